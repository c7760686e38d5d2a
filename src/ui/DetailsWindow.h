// The details window: what an installed episode holds (its levels, the texts of the chosen
// level, its player starts, the thing-limit offer, the resources that hint at a mod) and the
// buttons that play it. Its controls come from DetailsWindow.ui; the text labels are made per
// chosen level. The main window opens it and is hidden while it is open.
#pragma once

#include "app/DetailsActions.h"
#include "core/AppState.h"
#include "core/Host.h"
#include "details/DetailsWindowLayout.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCloseEvent;
class QMoveEvent;
class QResizeEvent;
class QLabel;
class QScrollBar;

namespace Ui {
class DetailsWindow;
}

namespace gobshelf::ui {

class JobRunner;

class DetailsWindow : public QWidget {
    Q_OBJECT
public:
    // mainWindow is hidden and disabled while this window is open, and shown again when it
    // closes. The games are played as jobs of runner (the main window's).
    DetailsWindow(AppState& state, Host& host, QWidget& mainWindow, JobRunner& runner);
    ~DetailsWindow() override;

    // Fills the window for the episode: copies it into ModFolder and scans the copy, as a job
    // of the runner. When that fails the player is told and the window closes.
    void Open(const DetailsTarget& target, const std::optional<std::string>& modSelected,
              std::vector<int> modRows);

    // Stores the placement, places the controls and sets the play button's state. The window
    // does this itself when its size or place changes, a level is chosen and a play ends.
    void LayOutDetailsWindow();

    // Replaces the retry question asked when ModFolder cannot be removed; empty restores it.
    void SetRetryQuestion(RetryQuestion ask) { ask_ = std::move(ask); }

    // The text labels made for the chosen level, in order.
    const std::vector<QLabel*>& CogString() const { return cogString_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private slots:
    void EpisodeLevelsList_Click();
    void EpisodeLevelsList_DoubleClick();
    void CogstringsUNI_VScroll();
    void PlayAllMod_Click();
    void PlayOneLevel_Click();

private:
    bool DetailsWindow_Close();
    // Shows what the scan found.
    void ShowScan();
    bool AskRetry(const std::string& text);
    void AfterPlay();
    std::optional<LevelRow> SelectedLevel() const;

    AppState& state_;
    Host& host_;
    QWidget& mainWindow_;
    JobRunner& runner_;
    std::unique_ptr<Ui::DetailsWindow> ui_;
    QScrollBar* scroll_ = nullptr; // the vertical scroll bar of CogstringsUNI
    std::vector<QLabel*> cogString_;
    std::optional<DetailsTarget> target_;
    std::vector<int> modRows_; // the mods played with the package, in order
    RetryQuestion ask_;
    std::array<QWidget*, kDetailsControlCount> placed_{};
    DetailsWindowRects designed_{};
    bool closed_ = false;
    // The player starts of the level last inspected, as NWalkplayers shows them.
    std::int32_t walkplayers_ = 0;
};

} // namespace gobshelf::ui
