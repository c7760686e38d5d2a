/*
 * Builds the loading window from its form, gives the drawing area a caption font and the shared
 * display, and sizes the window to its contents. CaptionFont keeps the form's font only when it
 * really resolves to a fixed-width Fixedsys. Otherwise it shrinks each fixed-width candidate until
 * 'M' fits in 8 pixels. The Cancel button and Escape both go through Cancel, which disables the
 * button before calling back, so the callback runs once.
 */
#include "ui/LoadingForm.h"

#include "ui/FixedFont.h"
#include "ui_LoadingForm.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace gobshelf::ui {

namespace {

// The font at the largest size whose characters are at most Fixedsys's 8 pixels wide.
QFont FixedsysWide(QFont font) {
    // Tries 15 down to 9 pixels; when no size fits, the font is left at 9.
    for (int pixels = 15; pixels > 8; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(QLatin1Char('M')) <= 8) break;
    }
    return font;
}

} // namespace

QFont CaptionFont(const QFont& designed) {
    // QFontInfo reports the family actually matched, so a system that puts another font in place
    // of Fixedsys fails this test.
    if (QFontInfo(designed).family().compare(QStringLiteral("Fixedsys"), Qt::CaseInsensitive) ==
            0 &&
        IsFixedWidth(designed))
        return designed;
    const QList<QFont> candidates = FixedWidthCandidates();
    for (const QFont& candidate : candidates) {
        const QFont font = FixedsysWide(candidate);
        // Widths are tested again after resizing, because a family can stop being fixed-width at
        // some pixel sizes.
        if (IsFixedWidth(font)) return font;
    }
    return FixedsysWide(candidates.front());
}

LoadingForm::LoadingForm(const ProgressDisplay& display, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::LoadingForm>()) {
    ui_->setupUi(this);
    ui_->picture->setFont(CaptionFont(ui_->picture->font()));
    ui_->picture->SetDisplay(&display);
    adjustSize();
}

LoadingForm::~LoadingForm() = default;

void LoadingForm::CentreOnScreen() {
    // Falls back to the primary screen when the window has no screen of its own.
    const QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (target == nullptr) return;
    QRect frame = frameGeometry();
    frame.moveCenter(target->availableGeometry().center());
    move(frame.topLeft());
}

void LoadingForm::RepaintNow() {
    ui_->picture->repaint();
}

void LoadingForm::OfferCancel(std::function<void()> cancel) {
    cancel_ = std::move(cancel);
    ui_->CancelJob->setVisible(true);
    ui_->CancelJob->setEnabled(true);
    connect(ui_->CancelJob, &QPushButton::clicked, this, &LoadingForm::Cancel,
            Qt::UniqueConnection);
    adjustSize();
}

void LoadingForm::Cancel() {
    // Ignored when no callback was offered or after the first press, since the button stays
    // disabled from then on.
    if (!cancel_ || !ui_->CancelJob->isEnabled()) return;
    ui_->CancelJob->setEnabled(false);
    ui_->CancelJob->setText(QStringLiteral("Cancelling..."));
    cancel_();
}

void LoadingForm::keyPressEvent(QKeyEvent* event) {
    // Escape only cancels once a cancel has been offered; otherwise it goes on to QFrame.
    if (event->key() == Qt::Key_Escape && cancel_) {
        Cancel();
        return;
    }
    QFrame::keyPressEvent(event);
}

void LoadingForm::closeEvent(QCloseEvent* event) {
    // Only spontaneous closes, which come from the window system, are refused; a close() from the
    // program goes through.
    if (event->spontaneous())
        event->ignore();
    else
        QFrame::closeEvent(event);
}

} // namespace gobshelf::ui
