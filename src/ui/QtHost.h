// The desktop program's Host: the loading window, message boxes and event processing.
#pragma once

#include "core/Host.h"
#include "core/ProgressDisplay.h"

#include <memory>

class QWidget;

namespace gobshelf::ui {

class LoadingForm;

// Create it after the QApplication and destroy it before.
class QtHost : public Host {
public:
    QtHost();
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
    QWidget* mainWindow_ = nullptr;
    ProgressDisplay progress_;
    std::unique_ptr<LoadingForm> loadingForm_; // exists while progress_ is shown
};

} // namespace gobshelf::ui
