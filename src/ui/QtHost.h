// The desktop program's Host: the loading window, message boxes and event processing.
#pragma once

#include "app/Host.h"

#include <memory>

class QWidget;

namespace gobshelf::ui {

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
};

} // namespace gobshelf::ui
