/*
 * Turns the bytes of a text file into text, fills "%s"/"%d" formats from a string list through
 * AppendFormat, and splits column titles at their first comma.
 */
#include "core/Text.h"

#include <QStringDecoder>

#include "core/ShortString.h"

namespace telebench {

QString DecodeTextBytes(const QByteArray& raw) {
  if (raw.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(raw.mid(3));
  if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
    QStringDecoder dec(QStringConverter::encodingForData(raw).value_or(QStringConverter::Utf16));
    return dec.decode(raw);
  }
  // With a stateless decoder any invalid byte sets hasError, so a file that is not valid UTF-8
  // falls through to FromCp1252.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString s = utf8.decode(raw);
  if (!utf8.hasError()) return s;
  return FromCp1252(raw.constData(), int(raw.size()));
}

QString FormatText(const QString& format, const QStringList& args) {
  qsizetype size = format.size();
  for (const QString& a : args) size += a.size();
  QString out;
  // Reserving the format plus all argument lengths leaves room for the filled text.
  out.reserve(size);
  AppendFormat(out, format, int(args.size()), [&](int k) { out.append(args[k]); });
  return out;
}

ColumnTitle ReadColumnTitle(const QString& text) {
  ColumnTitle t;
  const qsizetype comma = text.indexOf(u',');
  bool ok = false;
  // A width counts only when a non-negative number precedes a comma that is not the first
  // character: "-5,x", ",x" and "abc,x" keep the whole text as caption.
  const int w = comma > 0 ? text.left(comma).trimmed().toInt(&ok) : 0;
  if (ok && w >= 0) {
    t.width = w;
    t.caption = text.mid(comma + 1);
  } else {
    t.caption = text;
  }
  return t;
}

}  // namespace telebench
