#include "ui/QtHost.h"

#include "text/Text.h"
#include "ui/LoadingForm.h"

#include <QMessageBox>
#include <QString>
#include <QTimer>

namespace gobshelf::ui {

namespace {

QString DisplayText(const std::string& s) {
    return QString::fromStdString(text::ToDisplayUtf8(s));
}

} // namespace

QtHost::QtHost(SteadyClock clock) : repaint_(kRepaintInterval, clock) {}
QtHost::~QtHost() = default;

void QtHost::ShowLoading(double start) {
    if (progress_.IsShown()) return;
    progress_.ShowLoading(start);
    loadingForm_ = std::make_unique<LoadingForm>(progress_);
    if (cancel_) loadingForm_->OfferCancel(cancel_);
    loadingForm_->CentreOnScreen();
    loadingForm_->show();
    loadingForm_->RepaintNow();
    repaint_.Shown();
}

void QtHost::PaintProgress(double fraction, int red, int green, int blue,
                           const std::string& caption) {
    if (!progress_.IsShown()) return;
    progress_.PaintProgress(fraction, red, green, blue, caption);
    if (repaint_.Change()) {
        loadingForm_->RepaintNow();
    } else if (!heldPaintTimer_) {
        // The work may go quiet for a while (waiting for the archiver, say): the paint held
        // back is shown once its interval is over.
        heldPaintTimer_ = true;
        QTimer::singleShot(kRepaintInterval, loadingForm_.get(), [this] {
            heldPaintTimer_ = false;
            ShowHeldPaint();
        });
    }
}

void QtHost::HideLoading() {
    ShowHeldPaint();
    progress_.HideLoading();
    if (loadingForm_) {
        loadingForm_->hide();
        loadingForm_.reset();
    }
    heldPaintTimer_ = false; // its timer went with the window
}

// Work on this thread is short; it only shows a paint held back meanwhile.
void QtHost::ProcessPendingEvents() {
    if (repaint_.Due()) ShowHeldPaint();
}

void QtHost::ShowHeldPaint() {
    if (!loadingForm_ || !repaint_.Pending()) return;
    loadingForm_->RepaintNow();
    repaint_.Shown();
}

void QtHost::ShowMessage(const std::string& text, const std::string& title) {
    ShowHeldPaint();
    QMessageBox box(QMessageBox::Information, DisplayText(title), DisplayText(text),
                    QMessageBox::Ok, mainWindow_);
    box.setTextFormat(Qt::PlainText); // the text names packages and their files
    box.exec();
}

} // namespace gobshelf::ui
