// The main window, frm1: the three path fields with their browse buttons, the package trees,
// the install and uninstall buttons and the launch buttons. Its controls come from frm1.ui.
#pragma once

#include "core/AppState.h"

#include <QWidget>

#include <memory>

class QTimer;

namespace Ui {
class frm1;
}

namespace gobshelf::ui {

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(AppState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Puts each path that is not empty into its field.
    void FillPathFields();
    void SetLevelDetailsTip();

    // Called by startup and the main loop. Not written yet, so they do nothing: the package
    // trees are not filled, the controls keep their designed places and their states.
    void RebuildTrees();
    void LayOutMainWindow();
    void UpdateMainWindowState();

private slots:
    void PathJK_Change(const QString& text);
    void PathMotS_Change(const QString& text);
    void PathLevels_Change(const QString& text);

private:
    AppState& state_;
    std::unique_ptr<Ui::frm1> ui_;
    // A timer cannot be placed in a design file, so it is made here; it is named "fonttimer"
    // like the controls of the design.
    QTimer* fonttimer_ = nullptr;
};

} // namespace gobshelf::ui
