/*
 * Reads and writes one send telegram set as text of three CRLF-ended lines: a header line, an
 * extension line and a raw-byte line. Every field ends with the station's separator av.texts.tz.
 * Saving builds the text with SetFileText and hands it to DateiSichern. Loading decodes the bytes
 * and splits them into lines, then parses the header strictly, so any bad field rejects the whole
 * set. The extension and raw lines are parsed leniently, and fields they don't supply keep the
 * set's earlier values. Parsing works on a copy that reaches the caller only on success.
 */
#include "send/SetFile.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <cstring>

#include "core/DateiSichern.h"
#include "core/Text.h"
#include "decode/Addresses.h"

namespace telebench {

namespace {

constexpr double kLastDay = 2958465.0;  // 9999-12-31 as a date-time number

// True only when the trimmed text parses and lies in lo..hi inclusive; v is written even when out
// of range.
bool Int(QStringView f, qint64 lo, qint64 hi, qint64& v) {
  bool ok = false;
  v = f.trimmed().toLongLong(&ok);
  return ok && v >= lo && v <= hi;
}

// A date-time number in the locale's decimal notation (a point is read too).
bool DateTime(QStringView f, double& out) {
  QString s = f.trimmed().toString();
  s.replace(QLocale::system().decimalPoint(), QStringLiteral("."));
  s.replace(u',', u'.');
  bool ok = false;
  const double v = s.toDouble(&ok);
  // Non-finite, negative or later-than-kLastDay values are refused and leave out untouched.
  if (!ok || !std::isfinite(v) || v < 0 || v > kLastDay) return false;
  out = v + 0.0;  // -0 is 0
  return true;
}

QString DateTimeText(double v) {
  QLocale l = QLocale::system();
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(v, 'g', 17);
}

QStringList Fields(const QString& line, QChar tz) {
  QStringList f = line.split(tz);
  // Every field ends with the separator, so "a;b;" splits into a, b and an empty piece that is
  // dropped.
  if (line.endsWith(tz)) f.removeLast();
  return f;
}

}  // namespace

QStringList TextLines(const QString& text) {
  QStringList lines = text.split(u'\n');
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  // Accepts LF or CRLF endings; a final newline adds no empty line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString HeaderLine(const T_AllgVar& av, const T_SendHeader& h) {
  const QChar tz = av.texts.tz;
  QString name = h.name.str();
  name.replace(tz, u' ');  // a separator inside the name would shift every field
  QString s = name + tz;
  // ReadHeaderLine applies the same test to decide which member the second field fills.
  const int n = h.trigger <= trDataTransfer ? h.trigPar : h.trigMinute;
  // The seventh and eighth fields are written as 0; the reader range-checks them and drops them.
  for (const qint64 v : {qint64(h.trigger), qint64(n), qint64(h.count), qint64(h.endCode), qint64(h.linePos),
                         qint64(h.wait), qint64(0), qint64(0), qint64(h.typ), qint64(h.cot), qint64(h.ori),
                         qint64(h.ca), qint64(h.oa), qint64(h.value), qint64(h.qual)}) {
    s += QString::number(v);
    s += tz;
  }
  return s;
}

bool ReadHeaderLine(const T_AllgVar& av, const QString& line, T_SendHeader& out) {
  // Twelve separators guarantee f[0]..f[11] exist even after Fields drops a trailing empty piece.
  if (line.count(av.texts.tz) < 12) return false;
  const QStringList f = Fields(line, av.texts.tz);
  T_SendHeader h = out;
  qint64 v = 0;
  h.name.set(f[0].left(kNameMax));
  if (!Int(f[1], 0, 4, v)) return false;
  h.trigger = int32_t(v);
  if (!Int(f[2], 0, 257, v)) return false;
  if (h.trigger <= trDataTransfer)
    h.trigPar = uint16_t(v);
  else
    h.trigMinute = uint16_t(v);
  if (!Int(f[3], 0, 100000, v)) return false;
  h.count = int32_t(v);
  if (!Int(f[4], 1, 4, v)) return false;
  h.endCode = int32_t(v);
  if (!Int(f[5], 0, 100000, v)) return false;
  h.linePos = int32_t(v);
  if (!Int(f[6], 0, 100000, v)) return false;
  h.wait = int32_t(v);
  if (!Int(f[7], 0, 2, v) || !Int(f[8], 0, 65535, v)) return false;
  if (!Int(f[9], 0, 255, v)) return false;
  h.typ = uint8_t(v);
  if (!Int(f[10], 0, 255, v)) return false;
  h.cot = uint8_t(v);
  if (!Int(f[11], 0, 255, v)) return false;
  h.ori = uint8_t(v);
  uint32_t a = 0;
  // Address and value fields are optional, and unparseable ones become 0. A present quality field
  // must still be valid.
  if (f.size() > 12) h.ca = AdrParse(av, AdrKind::Common, f[12].trimmed(), a) ? a : 0;
  if (f.size() > 13) h.oa = AdrParse(av, AdrKind::Object, f[13].trimmed(), a) ? a : 0;
  if (f.size() > 14) h.value = Int(f[14], INT32_MIN, INT32_MAX, v) ? int32_t(v) : 0;
  if (f.size() > 15) {
    if (!Int(f[15], 0, 255, v)) return false;
    h.qual = uint8_t(v);
  }
  out = h;
  return true;
}

QString SetFileText(const T_AllgVar& av, const T_SendSet& s) {
  const QChar tz = av.texts.tz;
  const T_SendHeader& h = s.h;
  QString t = HeaderLine(av, h) + QStringLiteral("\r\n");
  // The fifth and seventh extension fields are written as 0 and are only range-checked on reading.
  for (const int v : {int(h.cotExt), int(h.ms1), int(h.numQual), int(h.flags1), 0, int(h.transient), 0})
    t += QString::number(v) + tz;
  QString file = s.file.str();
  file.replace(tz, u' ');
  t += file + tz + DateTimeText(h.time1) + tz + QString::number(h.flags2) + tz + QString::number(h.ms2) + tz +
       DateTimeText(h.time2) + tz + QStringLiteral("\r\n");
  // Clamped to the reader's range 0..kRawMax-1, so a saved count always loads.
  const int n = std::clamp(s.rawCount, 0, kRawMax - 1);
  t += QString::number(n) + tz;
  for (int i = 0; i < n; ++i) t += QString::number(s.raw[i]) + tz;
  t += QStringLiteral("\r\n");
  return t;
}

namespace {

// The extension line, field by field until the first that fails.
void ReadExtension(const QString& line, QChar tz, T_SendSet& s) {
  // With four or fewer separators the whole line is ignored and the set keeps its previous
  // extension values.
  if (line.count(tz) <= 4) return;
  const QStringList f = Fields(line, tz);
  T_SendHeader& h = s.h;
  qint64 v = 0;
  const qint64 hi[7] = {255, 59999, 255, 15, 1, 255, 1};
  // Fields apply in order up to the first invalid one; later fields keep their prior values.
  for (int i = 0; i < 7; ++i) {
    if (i >= f.size() || !Int(f[i], 0, hi[i], v)) return;
    switch (i) {
      case 0: h.cotExt = uint8_t(v); break;
      case 1: h.ms1 = uint16_t(v); break;
      case 2: h.numQual = int32_t(v); break;
      case 3: h.flags1 = uint8_t(v); break;
      case 5: h.transient = uint8_t(v); break;
      default: break;
    }
  }
  if (f.size() <= 7) return;
  s.file.set(f[7].left(s.file.maxLen()));
  double d = 0;
  if (f.size() <= 8 || !DateTime(f[8], d)) return;
  h.time1 = d;
  if (f.size() <= 9 || !Int(f[9], 0, 15, v)) return;
  h.flags2 = uint8_t(v);
  if (f.size() <= 10 || !Int(f[10], 0, 59999, v)) return;
  h.ms2 = uint16_t(v);
  if (f.size() <= 11 || !DateTime(f[11], d)) return;
  h.time2 = d;
}

void ReadRaw(const QString& line, QChar tz, T_SendSet& s) {
  const QStringList f = Fields(line, tz);
  qint64 n = 0, v = 0;
  // An invalid count leaves raw untouched.
  if (f.isEmpty() || !Int(f[0], 0, kRawMax - 1, n)) return;
  uint8_t raw[kRawMax] = {};
  int got = 0;
  while (got < n && got + 1 < f.size() && Int(f[got + 1], 0, 255, v)) raw[got++] = uint8_t(v);
  s.rawCount = got;
  std::memcpy(s.raw, raw, sizeof raw);
}

}  // namespace

SetLoadResult ReadSetText(const T_AllgVar& av, const QString& text, T_SendSet& out) {
  const QStringList lines = TextLines(text);
  // The header and extension lines are required; the raw line is optional.
  if (lines.size() < 2) return SetLoadResult::TooShort;
  T_SendSet s = out;
  if (!ReadHeaderLine(av, lines[0], s.h)) return SetLoadResult::BadHeader;
  ReadExtension(lines[1], av.texts.tz, s);
  if (lines.size() > 2) ReadRaw(lines[2], av.texts.tz, s);
  out = s;
  return SetLoadResult::Ok;
}

SetLoadResult LoadSendTelegramText(const T_AllgVar& av, const QString& path, T_SendSet& s) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return SetLoadResult::Unreadable;
  const QByteArray raw = f.readAll();
  // An error while reading counts as unreadable, just like a failed open.
  if (f.error() != QFile::NoError) return SetLoadResult::Unreadable;
  return ReadSetText(av, DecodeTextBytes(raw), s);
}

bool SaveSendTelegramText(const T_AllgVar& av, const QString& path, const T_SendSet& s, QString* error) {
  return DateiSichern(path, SetFileText(av, s).toUtf8(), error);
}

}  // namespace telebench
