// The desktop program's Host on the window's thread: the loading window and message boxes.
// Long work runs on a worker thread whose host hands its calls over to this one.
//
// Long work paints progress after every step, thousands of times a second; the window shows
// them at display rate instead: it is repainted at most every kRepaintInterval. A paint held
// back is shown at the next chance: a later paint, and always before the window hides or a
// message appears. This host never runs the event loop itself: its callers return to it.
#pragma once

#include "core/Host.h"
#include "core/ProgressDisplay.h"
#include "core/Throttle.h"

#include <chrono>
#include <functional>

#include <memory>

class QWidget;

namespace gobshelf::ui {

class LoadingForm;

// Create it after the QApplication and destroy it before.
class QtHost : public Host {
public:
    static constexpr std::chrono::milliseconds kRepaintInterval{16};

    explicit QtHost(SteadyClock clock = SystemSteadyClock());
    ~QtHost() override;
    void ShowLoading(double start) override;
    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override;
    void HideLoading() override;
    void ProcessPendingEvents() override;
    void ShowMessage(const std::string& text, const std::string& title) override;

    // The window message boxes are owned by (the main window once it exists).
    void SetMainWindow(QWidget* window) { mainWindow_ = window; }
    // What the loading window's Cancel button (and Escape) calls; none hides the button.
    void SetCancelHandler(std::function<void()> cancel) { cancel_ = std::move(cancel); }

private:
    // Repaints the loading window when a paint is held back.
    void ShowHeldPaint();

    QWidget* mainWindow_ = nullptr;
    std::function<void()> cancel_;
    Throttle repaint_;
    bool heldPaintTimer_ = false;
    ProgressDisplay progress_;
    std::unique_ptr<LoadingForm> loadingForm_; // exists while progress_ is shown
};

} // namespace gobshelf::ui
