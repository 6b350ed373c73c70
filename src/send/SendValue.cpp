/*
 * Reads and shows the values and qualifiers of send definitions, steered by per-type texts from
 * the language table. ValueKindOf takes a type's value kind and range from text kTxtValueKindFirst
 * plus the type's pick position. ValueText, ParseValue and AdaptValue all work from that kind.
 * Bit-string characters come from text kTxtBitStringChars and the number markers from text
 * kTxtNumberMarks, and these drive the small parsers in the anonymous namespace. CauseFits and
 * CauseForType check a cause against the type's admissible causes, so that a row stays consistent
 * after its type changes.
 */
#include "send/SendValue.h"

#include <bit>
#include <cmath>
#include <limits>

#include "config/TextTable.h"
#include "decode/Catalogue.h"
#include "decode/TypeIds.h"
#include "send/SendRecords.h"
#include "core/TextIds.h"

namespace telebench {

namespace {

// A signed decimal number at the start of s from position i on; i moves past it.
bool TakeSigned(const QString& s, qsizetype& i, int32_t& out) {
  // The start, including any sign, is kept so that the sign is part of the converted number.
  const qsizetype from = i;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
  const qsizetype digits = i;
  while (i < s.size() && s[i].isDigit()) ++i;
  // A sign with no digits fails; i has still moved past the sign.
  if (i == digits) return false;
  bool ok = false;
  const qlonglong v = QStringView(s).mid(from, i - from).toLongLong(&ok);
  // Values outside the int32 range fail, and so does a digit run too long for qlonglong, because
  // ok is then false.
  if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = int32_t(v);
  return true;
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// Up to eight hexadecimal digits as the bits of a 32-bit value.
bool ParseHex(QStringView s, int32_t& out) {
  // More than eight digits would shift bits out of 32. "FFFFFFFF" is accepted and becomes -1.
  if (s.isEmpty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (QChar c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    // Each digit shifts the value by four bits: "1A" gives 0x1, then 0x1A = 26.
    v = v << 4 | uint32_t(d);
  }
  out = int32_t(v);
  return true;
}

bool ParseDecimal(QStringView s, int32_t& out) {
  bool ok = false;
  const qlonglong v = s.toLongLong(&ok);
  if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = int32_t(v);
  return true;
}

// Decimal, "$" hexadecimal or "0X" hexadecimal (s upper-cased).
bool ParseInteger(QStringView s, int32_t& out) {
  // Callers upper-case the text first, so "0x" arrives as "0X". A bare "$" leaves an empty string,
  // which ParseHex rejects.
  if (s.startsWith(u'$')) return ParseHex(s.mid(1), out);
  if (s.startsWith(u"0X")) return ParseHex(s.mid(2), out);
  return ParseDecimal(s, out);
}

// A bit string: characters 1..3 of text 28 are 0 bits, the later ones 1 bits.
bool ParseBits(const T_AllgVar& av, QStringView s, int maxBits, uint32_t& out) {
  const QString chars = av.GetText(kTxtBitStringChars);
  // maxBits limits the length so that no bit is shifted out of the result.
  if (s.isEmpty() || s.size() > maxBits) return false;
  uint32_t v = 0;
  for (QChar c : s) {
    const qsizetype p = chars.indexOf(c);
    if (p < 0) return false;
    // Characters at positions 0..2 of the text give a 0 bit and any later position gives a 1 bit.
    // The first character becomes the highest bit.
    v = v << 1 | (p >= 3 ? 1u : 0u);
  }
  out = v;
  return true;
}

// 1-based position of c in text 29, 0 when absent.
int MarkPosition(const T_AllgVar& av, QChar c) { return int(av.GetText(kTxtNumberMarks).indexOf(c)) + 1; }

// A comma is accepted as the decimal separator. Infinite or NaN results fail. The result is kept
// as the float's bit pattern.
bool ParseFloat(QString s, int32_t& out) {
  s.replace(u',', u'.');
  bool ok = false;
  const float f = s.trimmed().toFloat(&ok);
  if (!ok || !std::isfinite(f)) return false;
  out = FloatAsValue(f);
  return true;
}

// Returns the first name text of a point type, or 0 for a type without point names.
int PointNameText(int typ) {
  switch (typ) {
    case M_SP_NA_1: case M_SP_TB_1: case C_SC_NA_1: case C_SC_TA_1: return kTxtSinglePointValueFirst;
    case M_DP_NA_1: case M_DP_TB_1: case M_EP_TD_1: case C_DC_NA_1: case C_DC_TA_1: return kTxtDoublePointValueFirst;
    case C_RC_NA_1: case C_RC_TA_1: return kTxtRegulatingStepValueFirst;
    default: return 0;
  }
}

// Single points have names for values 0..1; double points and regulating steps have names for
// 0..3.
int PointMax(int text) { return text == kTxtSinglePointValueFirst ? 1 : 3; }

}  // namespace

// Reads the kind digit from position 0, skips position 1, then reads a signed lower bound, any
// separators and a signed upper bound. Any failure returns what has been set so far, with min =
// max = 0, which ranged() treats as no range. For example, a text "1 0 255" would give kind 1 with
// range 0..255.
ValueKind ValueKindOf(const T_AllgVar& av, int typ) {
  ValueKind k;
  const QString t = av.GetText(kTxtValueKindFirst + PickPos(av.texts, typ));
  if (t.isEmpty() || !t[0].isDigit()) return k;
  k.kind = t[0].digitValue();
  // A digit that names no known kind is returned as it is, without a range.
  if (k.kind < vkDecimal || k.kind > vkBits) return k;
  qsizetype i = 2;
  int32_t lo = 0, hi = 0;
  if (!TakeSigned(t, i, lo)) return k;
  while (i < t.size() && !t[i].isDigit() && t[i] != u'-' && t[i] != u'+') ++i;
  if (!TakeSigned(t, i, hi)) return k;
  k.min = lo;
  k.max = hi;
  return k;
}

QString ValueText(const T_AllgVar& av, int typ, int32_t value) {
  // Point types show a leading blank and the number, plus "=name" within the named range. For
  // example, double point 2 gives " 2=" followed by text kTxtDoublePointValueFirst + 2.
  if (const int names = PointNameText(typ)) {
    QString s = u' ' + QString::number(value);
    if (value >= 0 && value <= PointMax(names)) s += u'=' + av.GetText(names + value);
    return s;
  }
  switch (ValueKindOf(av, typ).kind) {
    case vkHex:
      // Negative values appear as their 32-bit pattern: -1 shows as the hex prefix followed by
      // FFFFFFFF.
      return av.texts.khex + QString::number(uint32_t(value), 16).toUpper();
    case vkBits: {
      const uint32_t v = uint32_t(value);
      if (v == 0) return QString(av.texts.bitz.left(1));
      QString s;
      // Bits are written from the highest set bit down, using bitz[0] for 0 and bitz[1] for 1. For
      // example, 5 gives bitz[1] bitz[0] bitz[1].
      for (int b = 31 - std::countl_zero(v); b >= 0; --b) s += av.texts.bitz[(v >> b) & 1];
      return s;
    }
    case vkFloat:
      return QString::number(double(ValueAsFloat(value)), 'g', 7);
    default:
      return QString::number(value);
  }
}

// Text after '=' is dropped, so a shown " 2=name" reads back as 2. Empty text reads as 0.
bool ParseValue(const T_AllgVar& av, int typ, const QString& text, int32_t& value) {
  value = 0;
  QString s = text.toUpper().trimmed();
  const qsizetype eq = s.indexOf(u'=');
  if (eq > 0) s = s.left(eq).trimmed();
  if (s.isEmpty()) s = QStringLiteral("0");
  const ValueKind k = ValueKindOf(av, typ);
  const int mark = MarkPosition(av, s[0]);
  // Marks 1 and 2 are dropped here. Marks 3 and 4 stay in the text for ParseInteger to handle.
  if (mark == 1 || mark == 2) s = s.mid(1).trimmed();
  int32_t v = 0;
  // Float types ignore any range and any mark beyond 1 and 2.
  if (k.kind == vkFloat) {
    if (!ParseFloat(s, v)) return false;
    value = v;
    return true;
  }
  bool ok;
  if (mark >= 5) {
    uint32_t bits = 0;
    // The mark character is skipped, and up to 32 bit characters follow it.
    ok = ParseBits(av, QStringView(s).mid(1), 32, bits);
    v = int32_t(bits);
  } else {
    ok = ParseInteger(s, v);
  }
  // An out-of-range value fails and leaves value at 0.
  if (!ok || (k.ranged() && (v < k.min || v > k.max))) return false;
  value = v;
  return true;
}

int32_t AdaptValue(const T_AllgVar& av, int typ, int32_t value) {
  const ValueKind k = ValueKindOf(av, typ);
  if (k.kind == vkFloat) {
    const float f = std::fabs(ValueAsFloat(value));
    // The negated test also catches NaN. A magnitude of 0, NaN or anything outside [1e-20, 1e20]
    // becomes 10000.0.
    if (!(f >= 1e-20f && f <= 1e20f)) return FloatAsValue(10000.0f);
    return value;
  }
  // For example, with range 0..255, a value of 300 becomes 1. With range 0..65535, it becomes
  // 10000.
  if (k.ranged() && (value < k.min || value > k.max)) return k.max > 20000 ? 10000 : 1;
  return value;
}

bool ParseQualifier(const T_AllgVar& av, const QString& text, uint8_t& q) {
  QString s = text.toUpper().trimmed();
  // Unlike ParseValue, empty text fails here and is not read as 0.
  if (s.isEmpty()) return false;
  const int mark = MarkPosition(av, s[0]);
  int32_t v = 0;
  if (mark >= 5) {
    QString bits = s.mid(1);
    if (bits.size() > 8) return false;
    // Shorter strings are padded on the right with blanks, so the bits given become the high-order
    // bits. For example, "101" is read as "101" plus five blanks.
    bits = bits.leftJustified(8, u' ');
    uint32_t b = 0;
    if (!ParseBits(av, bits, 8, b)) return false;
    q = uint8_t(b);
    return true;
  }
  // Marks 3 and 4 allow "$", "0X" or decimal syntax. Any other text is read as decimal only, after
  // dropping a decimal marker.
  if (mark == 3 || mark == 4) {
    if (!ParseInteger(s, v)) return false;
  } else {
    if (mark == 1 || mark == 2) s = s.mid(1).trimmed();
    if (!ParseDecimal(s, v)) return false;
  }
  if (v < 0 || v > 255) return false;
  q = uint8_t(v);
  return true;
}

// Only the six low bits are checked, so 0x46 is tested as cause 6.
bool CauseFits(const T_AllgVar& av, int typ, int cause) { return CauseAllowed(av.texts, PickPos(av.texts, typ), cause & 0x3F); }

int CauseForType(const T_AllgVar& av, int typ, int cause) {
  if (CauseFits(av, typ, cause)) return cause;
  if (CauseFits(av, typ, 3)) return 3;
  const QString allowed = av.GetText(kTxtAdmissibleCauses + PickPos(av.texts, typ));
  // Each character of the admissible-cause text is taken as a cause number by its code unit value,
  // limited to 1..63.
  for (QChar c : allowed)
    if (c.unicode() >= 1 && c.unicode() <= 63 && CauseFits(av, typ, c.unicode())) return c.unicode();
  // When no cause is admissible, the cause stays unchanged.
  return cause;
}

}  // namespace telebench
