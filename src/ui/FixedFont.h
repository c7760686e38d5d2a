// Fixed-width fonts for text laid out in columns (the loading window's caption, readmes).
#pragma once

#include <QFont>
#include <QList>

namespace gobshelf::ui {

// Whether every character of font is as wide as every other: fixedPitch() is not reliable (some
// monospaced families do not declare it), so the widths of a narrow and a wide letter are
// compared.
bool IsFixedWidth(const QFont& font);

// The fonts to try for fixed-width text, best first: the system's fixed-width font, then the
// common monospaced families, for a system where that one is missing or not fixed-width (such
// as Wine without the Windows fonts).
QList<QFont> FixedWidthCandidates();

// The first of FixedWidthCandidates that is fixed-width; the system's own when none is.
QFont FixedWidthFont();

} // namespace gobshelf::ui
