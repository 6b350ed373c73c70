#pragma once
// Helpers for the station's own text files and for texts used as formats.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace telebench {

// A text file's bytes as text: UTF-8 (a byte-order mark is honoured, UTF-16
// too); a file that is not valid UTF-8 is read as Windows-1252.
QString DecodeTextBytes(const QByteArray& raw);

// Fills a text used as a format: each "%s" or "%d" in turn takes the next
// argument, "%%" is a percent sign; missing arguments leave the rest empty.
// Texts from the language file never reach a printf-style function.
QString FormatText(const QString& format, const QStringList& args);

// The same filling, appended to s: argument k (below count) is written by
// fill(k) straight into s, so a hot line needs no argument list.
template <typename Fill>
void AppendFormat(QString& s, QStringView format, int count, Fill fill) {
  int next = 0;
  qsizetype plain = 0;  // start of the text not yet copied
  for (qsizetype i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != u'%') continue;
    const QChar f = format[i + 1];
    if (f != u'%' && f != u's' && f != u'd') continue;
    s.append(format.mid(plain, i - plain));
    if (f == u'%')
      s.append(u'%');
    else if (next < count)
      fill(next++);
    else
      ++next;
    ++i;
    plain = i + 1;
  }
  s.append(format.mid(plain));
}

// A column title text "width,caption". A text without a leading number
// gives width 0 and the whole text as caption.
struct ColumnTitle {
  int width = 0;
  QString caption;
};
ColumnTitle ReadColumnTitle(const QString& text);

}  // namespace telebench
