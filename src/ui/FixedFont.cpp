/*
 * Picks a font whose letters all have the same width. The candidates are listed in order of
 * preference, each is tested by measuring two letters, and the first one that passes is taken.
 */
#include "ui/FixedFont.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace gobshelf::ui {

bool IsFixedWidth(const QFont& font) {
    const QFontMetrics metrics(font);
    // A proportional font draws 'i' narrower than 'M' and fails; a monospaced one gives the same
    // advance for both.
    return metrics.horizontalAdvance(QLatin1Char('i')) ==
           metrics.horizontalAdvance(QLatin1Char('M'));
}

QList<QFont> FixedWidthCandidates() {
    QList<QFont> candidates{QFontDatabase::systemFont(QFontDatabase::FixedFont)};
    for (const char* family : {"Consolas", "Courier New", "Lucida Console", "DejaVu Sans Mono",
                               "Liberation Mono", "Courier"}) {
        QFont font(QString::fromLatin1(family));
        font.setStyleHint(QFont::TypeWriter);
        candidates << font;
    }
    return candidates;
}

QFont FixedWidthFont() {
    const QList<QFont> candidates = FixedWidthCandidates();
    for (const QFont& candidate : candidates)
        if (IsFixedWidth(candidate)) return candidate;
    // The list always starts with the system's fixed font, so front() exists even when no
    // candidate passes.
    return candidates.front();
}

} // namespace gobshelf::ui
