#include "ui/QtHost.h"

#include "text/Text.h"
#include "ui/LoadingForm.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

namespace gobshelf::ui {

namespace {

QString DisplayText(const std::string& s) {
    return QString::fromStdString(text::ToDisplayUtf8(s));
}

} // namespace

QtHost::QtHost(SteadyClock clock)
    : repaint_(kRepaintInterval, clock), events_(kEventsInterval, clock) {}
QtHost::~QtHost() = default;

void QtHost::ShowLoading(double start) {
    if (progress_.IsShown()) return;
    progress_.ShowLoading(start);
    loadingForm_ = std::make_unique<LoadingForm>(progress_);
    loadingForm_->CentreOnScreen();
    loadingForm_->show();
    loadingForm_->RepaintNow();
    repaint_.Shown();
    ProcessEventsNow();
}

void QtHost::PaintProgress(double fraction, int red, int green, int blue,
                           const std::string& caption) {
    if (!progress_.IsShown()) return;
    progress_.PaintProgress(fraction, red, green, blue, caption);
    // Long work calls this between steps without returning to the event loop, so the bar is
    // painted here rather than scheduled.
    if (repaint_.Change()) loadingForm_->RepaintNow();
}

void QtHost::HideLoading() {
    ShowHeldPaint();
    progress_.HideLoading();
    if (loadingForm_) {
        loadingForm_->hide();
        loadingForm_.reset();
    }
}

void QtHost::ProcessPendingEvents() {
    if (!events_.Due()) return;
    // A paint held back while the work waits (on the archiver, say) is shown meanwhile.
    if (repaint_.Due()) ShowHeldPaint();
    ProcessEventsNow();
}

void QtHost::ShowHeldPaint() {
    if (!loadingForm_ || !repaint_.Pending()) return;
    loadingForm_->RepaintNow();
    repaint_.Shown();
}

void QtHost::ProcessEventsNow() {
    QCoreApplication::processEvents();
    events_.Shown();
}

void QtHost::ShowMessage(const std::string& text, const std::string& title) {
    ShowHeldPaint();
    QMessageBox box(QMessageBox::Information, DisplayText(title), DisplayText(text),
                    QMessageBox::Ok, mainWindow_);
    box.exec();
}

} // namespace gobshelf::ui
