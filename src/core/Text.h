#pragma once
// Helpers for the station's own text files and for texts used as formats.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace telebench {

// A text file's bytes as text: UTF-8 (a byte-order mark is honoured, UTF-16
// too); a file that is not valid UTF-8 is read as Windows-1252.
QString DecodeTextBytes(const QByteArray& raw);

// Fills a text used as a format: each "%s" or "%d" in turn takes the next
// argument, "%%" is a percent sign; missing arguments leave the rest empty.
// Texts from the language file never reach a printf-style function.
QString FormatText(const QString& format, const QStringList& args);

// A column title text "width,caption". A text without a leading number
// gives width 0 and the whole text as caption.
struct ColumnTitle {
  int width = 0;
  QString caption;
};
ColumnTitle ReadColumnTitle(const QString& text);

}  // namespace telebench
