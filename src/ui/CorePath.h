// Paths between Qt's text and the core's 8-bit form, as each system names its files: on
// Windows the core's paths are UTF-8 (the platform layer turns them into Windows' UTF-16
// names), elsewhere they are the bytes the file system stores, in the local 8-bit encoding.
#pragma once

#include <QString>

#include <string>

namespace gobshelf::ui {

std::string ToCorePath(const QString& path);
// An 8-bit name that is not valid UTF-8 reads, on Windows, as Windows-1252, as the core does.
QString FromCorePath(const std::string& path);

// Text for a tooltip, shown as it is: Qt takes a tooltip that looks like markup for markup, so
// such text (a package's name, a path) is escaped into a paragraph of its own.
QString PlainToolTip(const QString& text);

} // namespace gobshelf::ui
