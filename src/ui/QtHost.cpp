#include "ui/QtHost.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

namespace gobshelf::ui {

QtHost::QtHost() = default;
QtHost::~QtHost() = default;

// The loading window is drawn by LoadingForm once it lands; until then these show nothing.
void QtHost::ShowLoading(double) { ProcessPendingEvents(); }
void QtHost::PaintProgress(double, int, int, int, const std::string&) {}
void QtHost::HideLoading() {}

void QtHost::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void QtHost::ShowMessage(const std::string& text, const std::string& title) {
    QMessageBox::information(mainWindow_, QString::fromLocal8Bit(title.c_str()),
                             QString::fromLocal8Bit(text.c_str()));
}

} // namespace gobshelf::ui
