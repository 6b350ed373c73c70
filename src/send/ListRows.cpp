/*
 * Parses and writes the single lines of list text files and moves rows within a list. LineFields
 * splits a line on the texts' separator and counts its fields, and ReadListRow picks the format
 * from that count: a 16-field header, a longer log export, the 8-field form WriteListRow writes, a
 * 4-field address form, or a short form without common address. Cut and paste shift rows and their
 * side records together, so the list always keeps kRows entries.
 */
#include "send/ListRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "decode/Addresses.h"
#include "decode/Catalogue.h"

namespace telebench {

namespace {

// Trims and parses a decimal integer and checks it against lo..hi; an empty or non-numeric field
// fails.
bool Int(QStringView f, qint64 lo, qint64 hi, qint64& v) {
  bool ok = false;
  v = f.trimmed().toLongLong(&ok);
  return ok && v >= lo && v <= hi;
}

// A missing field gives an empty view, which Int rejects.
QStringView Field(const QStringList& f, int i) { return i < f.size() ? QStringView(f[i]) : QStringView(); }

// A value field: a 32-bit integer as stored; for the floating-point types a
// decimal fraction is taken as the float it shows.
bool RowValue(QStringView f, int typ, int32_t& out) {
  qint64 v = 0;
  // The integer form is tried first, so "3" on a float type is taken as the stored integer, not as
  // 3.0; this is the form WriteListRow writes.
  if (Int(f, INT32_MIN, INT32_MAX, v)) {
    out = int32_t(v);
    return true;
  }
  if (!IsFloatType(typ)) return false;
  QString s = f.trimmed().toString();
  // Accepts a decimal comma: "1,5" reads as 1.5; an infinite or NaN result rejects the row.
  s.replace(u',', u'.');
  bool ok = false;
  const float x = s.toFloat(&ok);
  if (!ok || !std::isfinite(x)) return false;
  out = FloatAsValue(x);
  return true;
}

bool Address(const T_AllgVar& av, AdrKind kind, QStringView f, uint32_t& out) {
  return AdrParse(av, kind, f.trimmed(), out);
}

// An export line of the log: field k (1-based) is f[k - 1].
LineKind ReadExport(const T_AllgVar& av, const QStringList& f, T_ListRow& row, T_RowSide& side) {
  qint64 typ = 0, cot = 0, v = 0;
  // The type (field 12) must pass TypValid, the cause (field 14) must fit a byte, and the common
  // and object addresses (fields 16 and 18) must parse, or the line is rejected.
  if (!Int(Field(f, 11), 0, 255, typ) || !TypValid(int(typ))) return LineKind::Rejected;
  if (!Int(Field(f, 13), 0, 255, cot)) return LineKind::Rejected;
  uint32_t ca = 0, oa = 0;
  if (!Address(av, AdrKind::Common, Field(f, 15), ca) || !Address(av, AdrKind::Object, Field(f, 17), oa))
    return LineKind::Rejected;
  row.typ = uint8_t(typ);
  row.cot = uint8_t(cot);
  row.oa = oa;
  row.active = 1;
  side.ca = uint16_t(ca);
  // An unreadable originator (field 15) becomes 0 instead of rejecting the line.
  side.ori = Int(Field(f, 14), 0, 255, v) ? uint8_t(v) : 0;
  side.res = 0;
  // The value as the export shows it: a float for the floating-point types.
  const QString val = Field(f, 19).trimmed().toString();
  // An unreadable value (field 20) becomes 0 rather than a rejection.
  if (IsFloatType(row.typ)) {
    QString s = val;
    s.replace(u',', u'.');
    bool ok = false;
    const float x = s.toFloat(&ok);
    row.value = FloatAsValue(ok && std::isfinite(x) ? x : 0.0f);
  } else {
    row.value = Int(val, INT32_MIN, INT32_MAX, v) ? int32_t(v) : 0;
  }
  // Quality (field 21): empty or non-integer gives 0, but an integer outside 0..255 rejects the
  // line.
  if (Field(f, 20).trimmed().isEmpty() || !Int(Field(f, 20), INT32_MIN, INT32_MAX, v)) {
    row.qual = 0;
  } else if (v < 0 || v > 255) {
    return LineKind::Rejected;
  } else {
    row.qual = uint8_t(v);
  }
  return LineKind::Row;
}

}  // namespace

QStringList LineFields(const QString& line, QChar tz, int& n) {
  QString l = line;
  // Cuts the line at the first CR or LF.
  for (qsizetype i = 0; i < l.size(); ++i)
    if (l[i] == u'\r' || l[i] == u'\n') {
      l.truncate(i);
      break;
    }
  // A trailing separator closes the last field instead of opening an empty one: "1;2;3;" and
  // "1;2;3" both give n = 3; an empty line gives n = 1.
  n = int(l.count(tz)) + (l.endsWith(tz) ? 0 : 1);
  QStringList f = l.split(tz);
  if (l.endsWith(tz)) f.removeLast();
  return f;
}

LineKind ReadListRow(const T_AllgVar& av, const QString& line, T_ListRow& row, T_RowSide& side) {
  int n = 0;
  const QStringList f = LineFields(line, av.texts.tz, n);
  if (n == 16) return LineKind::Header;
  if (n > 16) return ReadExport(av, f, row, side);
  // Counts 9 to 15 fit no format.
  if (n > 8) return LineKind::Rejected;

  // Built in locals, so row and side stay untouched when a field is rejected.
  T_ListRow r{};
  T_RowSide s{};
  qint64 v = 0;
  uint32_t a = 0;
  // Four fields: common address, object address, type, cause; the row is active with value and
  // quality 0. The type is not checked with TypValid here.
  if (n == 4) {
    r.active = 1;
    if (!Address(av, AdrKind::Common, Field(f, 0), a)) return LineKind::Rejected;
    s.ca = uint16_t(a);
    if (!Address(av, AdrKind::Object, Field(f, 1), r.oa)) return LineKind::Rejected;
    if (!Int(Field(f, 2), 0, 255, v)) return LineKind::Rejected;
    r.typ = uint8_t(v);
    if (!Int(Field(f, 3), 0, 255, v)) return LineKind::Rejected;
    r.cot = uint8_t(v);
  } else if (n == 8) {
    if (!Int(Field(f, 0), 0, 1, v)) return LineKind::Rejected;
    r.active = uint8_t(v);
    if (!Address(av, AdrKind::Common, Field(f, 1), a)) return LineKind::Rejected;
    s.ca = uint16_t(a);
    if (!Address(av, AdrKind::Object, Field(f, 2), r.oa)) return LineKind::Rejected;
    if (!Int(Field(f, 3), 0, 255, v)) return LineKind::Rejected;
    r.typ = uint8_t(v);
    if (!Int(Field(f, 4), 0, 255, v)) return LineKind::Rejected;
    r.cot = uint8_t(v);
    if (!Int(Field(f, 5), 0, 255, v)) return LineKind::Rejected;
    s.ori = uint8_t(v);
    if (!RowValue(Field(f, 6), r.typ, r.value)) return LineKind::Rejected;
    if (!Int(Field(f, 7), 0, 255, v)) return LineKind::Rejected;
    r.qual = uint8_t(v);
  } else {
    // Active flag, object address, type, cause, value, quality; absent fields are 0.
    const auto field = [&](int i) { return i < n ? Field(f, i) : QStringView(u"0"); };
    if (!Int(field(0), 0, 1, v)) return LineKind::Rejected;
    r.active = uint8_t(v);
    if (!Address(av, AdrKind::Object, field(1), r.oa)) return LineKind::Rejected;
    if (!Int(field(2), 0, 255, v)) return LineKind::Rejected;
    r.typ = uint8_t(v);
    if (!Int(field(3), 0, 255, v)) return LineKind::Rejected;
    r.cot = uint8_t(v);
    if (!RowValue(field(4), r.typ, r.value)) return LineKind::Rejected;
    if (!Int(field(5), 0, 255, v)) return LineKind::Rejected;
    r.qual = uint8_t(v);
  }
  row = r;
  side = s;
  return LineKind::Row;
}

QString WriteListRow(const T_AllgVar& av, const T_ListRow& row, const T_RowSide& side) {
  const QChar tz = av.texts.tz;
  QString s;
  // Every field, the last included, is followed by the separator, so LineFields counts 8 and
  // ReadListRow reads the line back in its 8-field form; the value is written as its stored
  // integer.
  for (const qint64 v : {qint64(row.active), qint64(side.ca), qint64(row.oa), qint64(row.typ), qint64(row.cot),
                         qint64(side.ori), qint64(row.value), qint64(row.qual)}) {
    s += QString::number(v);
    s += tz;
  }
  return s;
}

void UpdateCounts(T_SendList& l) {
  int highest = 0, count = 0;
  // Scanning down from the last row, the first active row met is the highest; both results are 0
  // when no row is active.
  for (int r = kRows; r >= 1; --r)
    if (l.rows[r - 1].active) {
      if (highest == 0) highest = r;
      ++count;
    }
  l.highestActive = highest;
  l.activeCount = count;
}

int LastUsedRow(const T_SendList& l) {
  for (int r = kRows; r >= 1; --r)
    if (!IsDefaultRow(l.rows[r - 1])) return r;
  return 1;
}

namespace {
void Clamp(int& first, int& last) {
  // Keeps both in 1..kRows with last not below first, e.g. first 0 and last -5 become 1 and 1.
  first = std::clamp(first, 1, kRows);
  last = std::clamp(last, first, kRows);
}
}  // namespace

QString CopyRows(const T_AllgVar& av, const T_SendList& l, const RowSides& sides, int first, int last) {
  Clamp(first, last);
  QString s;
  for (int r = first; r <= last; ++r) s += WriteListRow(av, l.rows[r - 1], sides[size_t(r - 1)]) + QStringLiteral("\r\n");
  return s;
}

QString CutRows(const T_AllgVar& av, T_SendList& l, RowSides& sides, int first, int last) {
  Clamp(first, last);
  const QString text = CopyRows(av, l, sides, first, last);
  // Cutting rows 10..12 gives k = 3: rows 13..kRows move up by 3 and the last three rows are reset
  // to defaults.
  const int k = last - first + 1;
  const int rest = kRows - last;
  std::memmove(&l.rows[first - 1], &l.rows[last], sizeof(T_ListRow) * size_t(rest));
  std::memmove(&sides[size_t(first - 1)], &sides[size_t(last)], sizeof(T_RowSide) * size_t(rest));
  for (int r = kRows - k + 1; r <= kRows; ++r) {
    l.rows[r - 1] = DefaultRow();
    sides[size_t(r - 1)] = T_RowSide{};
  }
  return text;
}

int PasteRows(const T_AllgVar& av, T_SendList& l, RowSides& sides, int at, const QString& text) {
  at = std::clamp(at, 1, kRows);
  std::vector<std::pair<T_ListRow, T_RowSide>> neu;
  // Only lines that read as rows count, and at most as many as fit from `at` to the end; a CR left
  // by splitting on LF is cut off by LineFields.
  const int room = kRows - at + 1;
  for (const QString& line : text.split(u'\n')) {
    if (int(neu.size()) >= room) break;
    T_ListRow r;
    T_RowSide s;
    if (ReadListRow(av, line, r, s) == LineKind::Row) neu.emplace_back(r, s);
  }
  const int m = int(neu.size());
  if (m == 0) return 0;
  // Rows pushed past kRows are lost; pasting 2 rows at kRows - 1 gives moved = 0.
  const int moved = kRows - (at - 1) - m;  // rows that stay, shifted down
  std::memmove(&l.rows[at - 1 + m], &l.rows[at - 1], sizeof(T_ListRow) * size_t(moved));
  std::memmove(&sides[size_t(at - 1 + m)], &sides[size_t(at - 1)], sizeof(T_RowSide) * size_t(moved));
  for (int i = 0; i < m; ++i) {
    l.rows[at - 1 + i] = neu[size_t(i)].first;
    sides[size_t(at - 1 + i)] = neu[size_t(i)].second;
  }
  return m;
}

// True as soon as any line reads as a row in one of the formats ReadListRow accepts.
bool HasRowLine(const T_AllgVar& av, const QString& text) {
  for (const QString& line : text.split(u'\n')) {
    T_ListRow r;
    T_RowSide s;
    if (ReadListRow(av, line, r, s) == LineKind::Row) return true;
  }
  return false;
}

}  // namespace telebench
