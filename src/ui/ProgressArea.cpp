/*
 * Paints the loading window's progress area. Each paint copies the display's pixels into an RGB
 * image drawn at the top left, then writes the caption in the widget's font and the display's
 * caption colour. Without a display, the area is filled with the display's background colour.
 */
#include "ui/ProgressArea.h"

#include "core/ProgressDisplay.h"
#include "text/Text.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace gobshelf::ui {

ProgressArea::ProgressArea(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted from the display, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressArea::SetDisplay(const ProgressDisplay* display) {
    display_ = display;
    // Only schedules a repaint, so a later paintEvent picks up the new display.
    update();
}

void ProgressArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (display_ == nullptr) {
        const Rgb b = ProgressDisplay::Background;
        painter.fillRect(rect(), QColor(b.Red, b.Green, b.Blue));
        return;
    }
    // Rebuilt on every paint, with three bytes per pixel (red, green, blue) in each scan line.
    QImage image(ProgressDisplay::Width, ProgressDisplay::Height, QImage::Format_RGB888);
    for (int y = 0; y < ProgressDisplay::Height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < ProgressDisplay::Width; ++x) {
            const Rgb p = display_->Pixel(x, y);
            line[3 * x] = p.Red;
            line[3 * x + 1] = p.Green;
            line[3 * x + 2] = p.Blue;
        }
    }
    painter.drawImage(0, 0, image);

    // The caption's top left corner sits at (2, 2).
    const Rgb c = display_->CaptionColour();
    painter.setPen(QColor(c.Red, c.Green, c.Blue));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // drawText places text by its baseline, so the ascent is added to bring the caption's top to y
    // = 2.
    painter.drawText(2, 2 + metrics.ascent(),
                     QString::fromStdString(text::ToDisplayUtf8(display_->Caption())));
}

} // namespace gobshelf::ui
