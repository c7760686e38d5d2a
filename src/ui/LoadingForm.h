// The loading window: a small frameless window centred on the screen that shows the progress
// bar and its caption while long work runs.
#pragma once

#include <QFrame>

#include <functional>
#include <memory>

namespace Ui {
class LoadingForm;
}

namespace gobshelf {
class ProgressDisplay;
}

namespace gobshelf::ui {

class LoadingForm : public QFrame {
    Q_OBJECT
public:
    // display must outlive the window.
    explicit LoadingForm(const ProgressDisplay& display, QWidget* parent = nullptr);
    ~LoadingForm() override;

    // Puts the window in the middle of the screen it is on.
    void CentreOnScreen();
    // Paints the drawing area now, without waiting for the event loop.
    void RepaintNow();
    // Shows the Cancel button, which (like Escape) calls cancel once.
    void OfferCancel(std::function<void()> cancel);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The window lives as long as the work it reports on; closing it from outside would only
    // hide the progress, so such requests are ignored.
    void closeEvent(QCloseEvent* event) override;

private:
    void Cancel();

    std::unique_ptr<Ui::LoadingForm> ui_;
    std::function<void()> cancel_;
};

// "Fixedsys" where the system has it; otherwise the system's fixed-width font at the largest pixel
// size up to 15 whose characters are at most 8 pixels wide, the width of a Fixedsys cell, so that
// captions fit the 200 pixels the same way.
QFont CaptionFont(const QFont& designed);

} // namespace gobshelf::ui
