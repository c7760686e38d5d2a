// The desktop program's Host: the loading window, message boxes and event processing.
//
// Long work paints progress and lets events run after every step, thousands of times a
// second; the window shows them at display rate instead: it is repainted at most every
// kRepaintInterval and events are processed at most every kEventsInterval. A paint held back
// is shown at the next chance: a later paint, a wait that processes events, and always before
// the window hides or a message appears.
#pragma once

#include "core/Host.h"
#include "core/ProgressDisplay.h"
#include "core/Throttle.h"

#include <chrono>

#include <memory>

class QWidget;

namespace gobshelf::ui {

class LoadingForm;

// Create it after the QApplication and destroy it before.
class QtHost : public Host {
public:
    static constexpr std::chrono::milliseconds kRepaintInterval{16};
    static constexpr std::chrono::milliseconds kEventsInterval{10};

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

private:
    // Repaints the loading window when a paint is held back.
    void ShowHeldPaint();
    void ProcessEventsNow();

    QWidget* mainWindow_ = nullptr;
    Throttle repaint_;
    Throttle events_;
    ProgressDisplay progress_;
    std::unique_ptr<LoadingForm> loadingForm_; // exists while progress_ is shown
};

} // namespace gobshelf::ui
