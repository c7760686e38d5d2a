/*
 * Converts paths between QString and the core's 8-bit strings: UTF-8 on Windows, Qt's local
 * file-name encoding elsewhere. Also escapes tooltip text.
 */
#include "ui/CorePath.h"

#include <QTextDocument>

#include "text/Text.h"

#include <QFile>

namespace gobshelf::ui {

std::string ToCorePath(const QString& path) {
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString FromCorePath(const std::string& path) {
#ifdef _WIN32
    return QString::fromStdString(text::ToDisplayUtf8(path));
#else
    return QFile::decodeName(QByteArray::fromStdString(path));
#endif
}

QString PlainToolTip(const QString& text) {
    // Only text that Qt might take for markup is escaped.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace gobshelf::ui
