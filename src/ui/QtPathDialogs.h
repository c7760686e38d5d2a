// The path handlers' dialogs as the player sees them: Qt's file and folder dialogs and a
// Retry/Cancel message box, owned by the main window.
#pragma once

#include "app/PathHandlers.h"

class QWidget;

namespace gobshelf::ui {

class QtPathDialogs : public PathDialogs {
public:
    explicit QtPathDialogs(QWidget* owner) : owner_(owner) {}
    std::string OpenFile(const OpenFileRequest& request) override;
    std::string ChooseFolder() override;
    bool AskRetry(const std::string& text, const std::string& title) override;
    void Tell(const std::string& text, const std::string& title) override;

private:
    QWidget* owner_;
};

} // namespace gobshelf::ui
