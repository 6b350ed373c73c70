/*
 * Turns the information element at the cursor c.pb of c.te.b into display text, choosing long or
 * short wording by view and fetching every word by text id from the context's T_AllgVar. The
 * bounded readers Read8…Read32 advance pb only after a successful read, so a field that is cut
 * short stays unconsumed. Element dispatches on the type to value, qualifier, file-transfer and
 * protection helpers, and each of these returns false at the first cut field. FmtElement then
 * appends the trailing CP24 or CP56 tag only when the element was whole. All output functions
 * build on the shared building blocks defined after the anonymous namespace.
 */
#include "decode/Element.h"

#include <QDate>
#include <QLocale>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/TextIds.h"
#include "decode/Catalogue.h"
#include "decode/TypeIds.h"
#include "decode/LineGenerator.h"

namespace telebench {

namespace {

// Callers without a text table still get formatted numbers, because every text lookup then falls
// back to this default object.
const T_AllgVar& Av(const T_TeleAusgabe& c) {
  static const T_AllgVar leer;  // no texts: every word is empty
  return c.av ? *c.av : leer;
}
QString T(const T_TeleAusgabe& c, int n) { return Av(c).GetText(n); }
bool Logisch(const T_TeleAusgabe& c) { return c.v == viewLogisch; }

// ---- bounded reading at pb ----

int Limit(const T_TeleAusgabe& c) {
  // Clamping the stored length to the buffer size means that a corrupt lg can never let a read
  // leave b.
  const int l = c.te.lg;
  return l < 0 ? 0 : l > kTeBytes ? kTeBytes : l;
}
// For example, with a limit of 20 and pb at 17, Avail(c, 4) is false because 17 > 16.
bool Avail(const T_TeleAusgabe& c, int n) { return c.pb >= 0 && c.pb <= Limit(c) - n; }
bool Read8(T_TeleAusgabe& c, uint8_t& x) {
  if (!Avail(c, 1)) return false;
  x = c.te.b[c.pb++];
  return true;
}
bool Read16(T_TeleAusgabe& c, uint16_t& x) {
  if (!Avail(c, 2)) return false;
  // The value is little-endian: the octets 0x34, 0x12 give 0x1234.
  x = uint16_t(c.te.b[c.pb] | c.te.b[c.pb + 1] << 8);
  c.pb += 2;
  return true;
}
bool Read24(T_TeleAusgabe& c, uint32_t& x) {
  if (!Avail(c, 3)) return false;
  x = TeAdr24(c.te, c.pb);
  c.pb += 3;
  return true;
}
bool Read32(T_TeleAusgabe& c, uint32_t& x) {
  if (!Avail(c, 4)) return false;
  const uint8_t* p = c.te.b + c.pb;
  // The value is little-endian, so the least significant octet comes first.
  x = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  c.pb += 4;
  return true;
}

// Replaces the C decimal point of a printf result by the locale's.
QString LocaleDecimal(const char* s) {
  // Every '.' is replaced. The printf formats used here produce at most one of them.
  QString r = QString::fromLatin1(s);
  const QString dp = QLocale().decimalPoint();
  if (dp != QLatin1String(".")) r.replace(QLatin1Char('.'), dp);
  return r;
}

QString Num(long long x) { return QString::number(x); }

// Appends x as exactly n decimal digits (x < 10^n); cheaper than asprintf.
void Digits(QString& s, unsigned x, int n) {
  QChar d[8];
  // The digits are filled from the right. Higher digits beyond n are dropped, and d limits n to 8.
  // For example, x=7 with n=2 gives "07".
  for (int i = n - 1; i >= 0; --i, x /= 10) d[i] = QChar(u'0' + x % 10);
  s.append(d, n);
}

// ---- time tags ----

bool Cp16(T_TeleAusgabe& c, uint8_t q, QString& s) {
  uint16_t m;
  if (!Read16(c, m)) return false;
  // Bit 3 of q (EI) picks the wording for an invalid elapsed time. For example, m=1234 gives
  // "01,234s".
  s += T(c, (q & 0x08) ? kTxtElapsedInvalid : kTxtElapsed) + FmtSecMs(m) + QStringLiteral("s  ");
  return true;
}

// Milliseconds of a minute and minutes of an hour beyond their ranges make a
// time tag that looks like a time but is none.
constexpr uint16_t kMsMax = 59999;
constexpr int kMinuteMax = 59;
constexpr int kYearMax = 99;  // two digits

bool Cp24(T_TeleAusgabe& c, QString& s) {
  // The whole tag is checked first, so neither read below can fail and a cut tag consumes nothing
  // and appends nothing.
  if (!Avail(c, 3)) return false;
  uint16_t m = 0;
  uint8_t n = 0;
  Read16(c, m);
  Read8(c, n);
  // An out-of-range field is still printed as it is. For example, m=60000 is shown as "60,000"
  // behind the invalid marker.
  if (m > kMsMax || (n & 0x3F) > kMinuteMax) s += T(c, kTxtTimeTagInvalid);
  Digits(s, n & 0x3F, 2);
  s += QLatin1Char(':') + FmtSecMs(m) + QLatin1String("  ");
  if (n & 0x80) s += T(c, kTxtIvShort);
  if (n & 0x40) s += T(c, kTxtSbShort);
  return true;
}

bool Cp56(T_TeleAusgabe& c, QString& s) {
  // As with Cp24, the seven octets are checked together so that a cut tag leaves pb unchanged.
  if (!Avail(c, 7)) return false;
  uint16_t m = 0;
  uint8_t n = 0, h = 0, d = 0, o = 0, y = 0;
  Read16(c, m);
  Read8(c, n);
  Read8(c, h);
  Read8(c, d);
  Read8(c, o);
  Read8(c, y);
  QString zeit;
  if (n & 0x80) zeit += T(c, kTxtIvShort);
  if (n & 0x40) zeit += T(c, kTxtSbShort);
  if (h & 0x80) zeit += T(c, kTxtSummerTime);
  Digits(zeit, h & 0x1F, 2);
  zeit += QLatin1Char(':');
  Digits(zeit, n & 0x3F, 2);
  zeit += QLatin1Char(':') + FmtSecMs(m) + QLatin1String("  ");
  // Only the low 7 bits of the year octet are used, and they are counted from 2000.
  const int jahr = 2000 + (y & 0x7F);
  const int monat = o & 0x0F, tag = d & 0x1F;
  // Fields out of range are shown as they are, and the tag is marked.
  const bool gueltig = (y & 0x7F) <= kYearMax && QDate::isValid(jahr, monat, tag) && (h & 0x1F) <= 23 &&
                       (n & 0x3F) <= kMinuteMax && m <= kMsMax;
  if (!gueltig) s += T(c, kTxtTimeTagInvalid);
  // The day of week sits in bits 5..7 of the day octet, and FlagNum leaves it out when it is 0.
  s += FlagNum(Av(c), kTxtDayOfWeek, d >> 5) + c.texts.ShortDate(jahr, monat, tag) + QStringLiteral("  ") + zeit;
  return true;
}

// ---- qualifiers ----

QString SelectExecute(const T_TeleAusgabe& c, uint8_t a) {
  // Bit 7 (S/E) selects one of two consecutive texts.
  return T(c, (Logisch(c) ? kTxtSelectExecuteLong : kTxtSelectExecuteShort) + (a >> 7));
}

QString QualifierOfCommand(const T_TeleAusgabe& c, uint8_t a) {
  // QU sits in bits 2..6. The values 1..3 have their own texts, and every other value is shown as
  // a numbered qualifier.
  const int qu = (a >> 2) & 0x1F;
  QString s = SelectExecute(c, a);
  if (qu >= 1 && qu <= 3)
    s += T(c, kTxtQuFirst + qu - 1);
  else
    s += LabelNum(Av(c), Logisch(c) ? kTxtQualifierLong : kTxtQu, qu) + QStringLiteral("  ");
  return s;
}

QString Qos(const T_TeleAusgabe& c, uint8_t q) {
  // Bit 7 is S/E and the low 7 bits are QL.
  return SelectExecute(c, q) + T(c, Logisch(c) ? kTxtQualifierLong : kTxtQl) + Num(q & 0x7F) + QStringLiteral("  ");
}

QString Qpm(const T_TeleAusgabe& c, uint8_t q) {
  // Bit 7 is POP, bit 6 is LPC, and the low 6 bits give the kind, which has its own text for 1..4.
  const int kpa = q & 0x3F;
  QString s;
  if (q & 0x80) s += T(c, kTxtPop);
  if (q & 0x40) s += T(c, kTxtLpc);
  if (kpa >= 1 && kpa <= 4)
    s += T(c, kTxtKpaFirst + kpa - 1);
  else
    s += LabelNum(Av(c), Logisch(c) ? kTxtKpaLong : kTxtKpa, kpa);
  return s;
}

QString Coi(const T_TeleAusgabe& c, uint8_t a) {
  const int ursache = a & 0x7F;
  // The low 7 bits are the cause, with a text for 0..2, and bit 7 marks an initialisation after a
  // change.
  QString s = ursache <= 2 ? T(c, kTxtCoiFirst + ursache) : T(c, kTxtQualifierLong) + Num(ursache);
  s += QStringLiteral("  ");
  if (a & 0x80) s += T(c, kTxtCoiAfterChange);
  return s;
}

QString Qoi(const T_TeleAusgabe& c, uint8_t a) {
  // 20 is the station interrogation. 21..36 are groups 1..16, so a=25 is shown as group 5.
  if (a == 20) return T(c, kTxtStationInterrogation);
  if (a >= 21 && a <= 36) return T(c, kTxtGroupInterrogation) + Num(a - 20);
  return T(c, kTxtQualifierLong) + Num(a);
}

QString Qcc(const T_TeleAusgabe& c, uint8_t a) {
  // The low 6 bits are the request and bits 6..7 pick one of four freeze texts starting at
  // kTxtFreezeFirst.
  const int rqt = a & 0x3F;
  QString s;
  if (rqt == 0)
    s = T(c, kTxtNoCounter);
  else if (rqt <= 4)
    s = T(c, kTxtCounterGroup) + Num(rqt);
  else if (rqt == 5)
    s = T(c, kTxtGeneralCounterRequest);
  else
    s = T(c, kTxtQualifierLong) + Num(rqt);
  return s + QStringLiteral("  ") + T(c, kTxtFreezeFirst + (a >> 6));
}

// ---- value groups ----

bool Normalised(T_TeleAusgabe& c, QString& s) {
  uint16_t x;
  if (!Read16(c, x)) return false;
  // The two octets are reinterpreted as a signed two's complement value, so 0xFFFF is -1.
  s += FmtNormalised(c, int16_t(x));
  return true;
}
bool Scaled(T_TeleAusgabe& c, QString& s) {
  uint16_t x;
  if (!Read16(c, x)) return false;
  s += FmtScaled(int16_t(x));
  return true;
}
bool Float(T_TeleAusgabe& c, QString& s) {
  uint32_t x;
  if (!Read32(c, x)) return false;
  // The four octets are taken as the bit pattern of an IEEE single-precision float.
  s += FmtFloat(std::bit_cast<float>(x));
  return true;
}
bool Qds(T_TeleAusgabe& c, QString& s) {
  uint8_t q;
  if (!Read8(c, q)) return false;
  s += FmtQds(c, q);
  return true;
}
// Reads one octet and appends the text that the qualifier formatter F makes of it.
template <QString (*F)(const T_TeleAusgabe&, uint8_t)>
bool Octet(T_TeleAusgabe& c, QString& s) {
  uint8_t q;
  if (!Read8(c, q)) return false;
  s += F(c, q);
  return true;
}

// Protection quality descriptor QDP, then the CP16 elapsed time.
bool QdpCp16(T_TeleAusgabe& c, QString& s) {
  uint8_t p;
  if (!Read8(c, p)) return false;
  // Quality text is added only when any of bits 4..7 is set or the reserved bits 0..2 are not
  // zero. p is passed on so that Cp16 sees EI in bit 3.
  if (p > 15 || (p & 7) != 0) s += FmtQual(c, p, p & 7);
  return Cp16(c, p, s);
}

// Bit strings of 32 bits with QDS (7, 8, 20, 33). The QDS decides the form.
bool BitString(T_TeleAusgabe& c, int t, QString& s) {
  // The 32-bit value is consumed and printed even when the QDS octet is cut. The function then
  // returns false.
  uint32_t x;
  if (!Read32(c, x)) return false;
  uint8_t q;
  const bool mitQds = Read8(c, q);
  const QString qds = mitQds ? FmtQds(c, q) : QString();
  // Hex is used outside Logisch, for M_BO_TB_1, and for M_BO_NA_1 when the QDS text has at least
  // two characters. Otherwise each octet is shown in binary.
  const bool hex = !Logisch(c) || t == M_BO_TB_1 || (t == M_BO_NA_1 && qds.size() >= 2);
  const QChar kh = Av(c).texts.khex;
  // The octets are printed most significant first: 0x12345678 is shown as 12 34 56 78, each with
  // the khex prefix.
  for (int i = 3; i >= 0; --i) {
    const uint8_t o = uint8_t(x >> (8 * i));
    if (hex) {
      s += kh + Hex2(o);
      s += i > 0 ? QStringLiteral(" ") : QStringLiteral("  ");
    } else {
      s += Bin8(Av(c), o) + QStringLiteral("  ");
    }
  }
  s += qds;
  return mitQds;
}

bool Counter(T_TeleAusgabe& c, int t, QString& s) {
  // All five octets are checked together, so the two reads cannot fail and a cut counter consumes
  // nothing.
  if (!Avail(c, 5)) return false;
  uint32_t wert = 0;
  uint8_t sq = 0;
  Read32(c, wert);
  Read8(c, sq);
  // Long flag texts are used only in Logisch, with at most one of the flags in bits 5..7 set, and
  // for types without a CP56 tag.
  const int gesetzt = std::popcount(unsigned(sq & 0xE0));
  const int n = (Logisch(c) && gesetzt <= 1 && !TypHasCP56(t)) ? kTxtCounterFlagsLong : kTxtCounterFlagsShort;
  QString flags;
  if (sq & 0x80) flags += T(c, n);
  if (sq & 0x40) flags += T(c, n + 1);
  if (sq & 0x20) flags += T(c, n + 2);
  s += AddBlank(flags) + T(c, Logisch(c) ? kTxtSequenceLong : kTxtSequenceShort) + Num(sq & 0x1F) + QStringLiteral("  ") +
       Thousands(int32_t(wert), 7) + QStringLiteral("  ");
  return true;
}

// ---- file transfer ----

QString Nof(const T_TeleAusgabe& c, uint16_t x) { return LabelNum(Av(c), kTxtNof, x).leftJustified(8); }
QString Lof(const T_TeleAusgabe& c, uint32_t x) { return LabelNum(Av(c), kTxtLof, x).leftJustified(12); }
QString FtQualifier(const T_TeleAusgabe& c, int k, uint8_t q) {
  int erkl = 0;
  // erkl stays 0 for CHS, SOF and qualifier values outside the named ranges, and text 0 is then
  // appended.
  switch (k) {
    case kTxtFrq: erkl = kTxtFrqPositive + (q >> 7); break;
    case kTxtSrq: erkl = kTxtSrqReady + (q >> 7); break;
    case kTxtScq: erkl = (q >= 1 && q <= 7) ? kTxtScqFirst + q - 1 : 0; break;
    case kTxtLsq: erkl = (q >= 1 && q <= 4) ? kTxtLsqFirst + q - 1 : 0; break;
    case kTxtAfq: {
      const int a = q & 0x0F;
      erkl = (a >= 1 && a <= 4) ? kTxtAfqFirst + a - 1 : 0;
      break;
    }
    default: break;  // CHS, SOF
  }
  return T(c, k) + Hex2(q) + T(c, erkl);
}

bool FileTransfer(T_TeleAusgabe& c, int t, QString& s) {
  uint16_t nof;
  uint8_t o;
  uint32_t l;
  if (!Read16(c, nof)) return false;
  s += Nof(c, nof);
  // The lambdas share o, l and s. Each returns false when its field is cut, so the && chains below
  // stop at the first missing field and leave it unconsumed.
  auto nos = [&]() {
    if (!Read8(c, o)) return false;
    s += LabelNum(Av(c), kTxtNos, o);
    return true;
  };
  auto qual = [&](int k) {
    if (!Read8(c, o)) return false;
    s += FtQualifier(c, k, o);
    return true;
  };
  auto lof = [&]() {
    if (!Read24(c, l)) return false;
    s += Lof(c, l);
    return true;
  };
  switch (t) {
    case F_FR_NA_1: return lof() && qual(kTxtFrq);
    case F_SR_NA_1: return nos() && lof() && qual(kTxtSrq);
    case F_SC_NA_1: return nos() && qual(kTxtScq);
    case F_LS_NA_1: return nos() && qual(kTxtLsq) && qual(kTxtChs);
    case F_AF_NA_1: return nos() && qual(kTxtAfq);
    case F_SG_NA_1:
      // F_SG_NA_1 reads only NOS and the segment length octet here, and shows that octet with the
      // LOF label.
      if (!nos() || !Read8(c, o)) return false;
      s += QStringLiteral(" ") + LabelNum(Av(c), kTxtLof, o);
      return true;
    case F_DR_TA_1:
      if (!lof() || !qual(kTxtSof)) return false;
      s += QStringLiteral("  ");
      return Cp56(c, s);
    // This type carries two CP56 tags of its own, which is why FmtElement excludes it from the
    // trailing time tag.
    case F_SC_NB_1:
      s += T(c, kTxtFrom);
      if (!Cp56(c, s)) return false;
      s += T(c, kTxtTo);
      return Cp56(c, s);
    default: return true;
  }
}

// The element without the trailing time tag; false when it was cut short.
bool Element(T_TeleAusgabe& c, int t, QString& s) {
  // The first octet is only peeked at. eins consumes it in just the cases that decode it, while
  // the others read through their own bounded readers.
  const uint8_t a = c.te.b[c.pb];  // the caller made sure it is there
  auto eins = [&]() { ++c.pb; };   // consume the first octet
  switch (t) {
    case M_SP_NA_1: case M_SP_TA_1: case M_SP_TB_1:  // SIQ
      eins();
      // SIQ: bit 0 is the value, bits 1..3 are reserved, and the upper four bits are the quality
      // flags.
      s += T(c, kTxtSinglePointFirst + (a & 1)) + AddBlank(FmtQual(c, a, (a >> 1) & 7));
      return true;
    case M_DP_NA_1: case M_DP_TA_1: case M_DP_TB_1:  // DIQ
      eins();
      // DIQ: bits 0..1 are the state and bits 2..3 are reserved.
      s += T(c, kTxtDoublePointFirst + (a & 3)) + AddBlank(FmtQual(c, a, (a >> 2) & 3));
      return true;
    case M_ST_NA_1: case M_ST_TA_1: case M_ST_TB_1: {  // VTI + QDS
      eins();
      // VTI is a 7-bit two's complement value: a=0x3F gives 63 and a=0x7F gives -1. Bit 7 marks a
      // transient state.
      const int wert = (a & 0x40) ? int(a & 0x7F) - 128 : int(a & 0x7F);
      s += Num(wert) + QStringLiteral("  ");
      if (a & 0x80) s += T(c, Logisch(c) ? kTxtTransientLong : kTxtTransientShort);
      return Qds(c, s);
    }
    case M_BO_NA_1: case M_BO_TA_1: case M_PS_NA_1: case M_BO_TB_1:
      return BitString(c, t, s);
    case M_ME_NA_1: case M_ME_TA_1: case M_ME_TD_1:
      return Normalised(c, s) && Qds(c, s);
    case M_ME_NB_1: case M_ME_TB_1: case M_ME_TE_1:
      return Scaled(c, s) && Qds(c, s);
    case M_ME_NC_1: case M_ME_TC_1: case M_ME_TF_1:
      return Float(c, s) && Qds(c, s);
    case M_IT_NA_1: case M_IT_TA_1: case M_IT_TB_1:
      return Counter(c, t, s);
    case M_EP_TA_1: case M_EP_TD_1:  // SEP + CP16
      eins();
      s += T(c, kTxtDoublePointFirst + (a & 3));
      // Quality text is added when any of the upper four bits is set or the reserved bit 2 is set.
      if (a > 15 || (a & 4)) s += FmtQual(c, a, (a >> 2) & 1);
      return Cp16(c, a, s);
    case M_EP_TB_1: case M_EP_TE_1: {  // SPE + QDP + CP16
      eins();
      QString f = FlagNum(Av(c), kTxtReservedShort, a >> 6);
      // Bits 5..0 each add one flag text, starting with bit 5, and bits 6..7 are shown as a
      // reserved count.
      for (int bit = 5; bit >= 0; --bit)
        if (a & (1 << bit)) f += T(c, kTxtSpeFirst + (5 - bit));
      s += AddBlank(f);
      return QdpCp16(c, s);
    }
    case M_EP_TC_1: case M_EP_TF_1: {  // OCI + QDP + CP16
      eins();
      s += FlagNum(Av(c), kTxtReservedShort, a >> 4);
      for (int bit = 3; bit >= 0; --bit)
        if (a & (1 << bit)) s += T(c, kTxtOciFirst + (3 - bit));
      return QdpCp16(c, s);
    }
    case M_ME_ND_1:
      return Normalised(c, s);
    case C_SC_NA_1: case C_SC_TA_1:  // SCO
      eins();
      // SCO: bit 1 is reserved and is shown only when it is set.
      s += T(c, kTxtSinglePointFirst + (a & 1)) + QualifierOfCommand(c, a) + FlagNum(Av(c), kTxtReservedLong, (a >> 1) & 1);
      return true;
    case C_DC_NA_1: case C_DC_TA_1:  // DCO
      eins();
      s += T(c, kTxtDoublePointFirst + (a & 3)) + QualifierOfCommand(c, a);
      return true;
    case C_RC_NA_1: case C_RC_TA_1:  // RCO
      eins();
      s += T(c, kTxtRegulatingStepFirst + (a & 3)) + QualifierOfCommand(c, a);
      return true;
    case C_SE_NA_1: case C_SE_TA_1:
      return Normalised(c, s) && Octet<Qos>(c, s);
    case C_SE_NB_1: case C_SE_TB_1:
      return Scaled(c, s) && Octet<Qos>(c, s);
    case C_SE_NC_1: case C_SE_TC_1:
      return Float(c, s) && Octet<Qos>(c, s);
    case C_BO_NA_1: case C_BO_TA_1: {  // BSI
      uint32_t x;
      if (!Read32(c, x)) return false;
      for (int i = 3; i >= 0; --i) s += Bin8(Av(c), uint8_t(x >> (8 * i))) + QStringLiteral("  ");
      return true;
    }
    case M_EI_NA_1: return Octet<Coi>(c, s);
    case C_IC_NA_1: return Octet<Qoi>(c, s);
    case C_CI_NA_1: return Octet<Qcc>(c, s);
    case C_RD_NA_1:  // read command: no element; consuming an octet here would read past the ASDU
    case C_CS_NA_1:  // clock synchronisation: only the time tag
      return true;
    case C_TS_NA_1: case C_TS_TA_1: {  // test word
      uint16_t x;
      if (!Read16(c, x)) return false;
      s += Av(c).texts.khex + Hex4(x) + QStringLiteral("  ");
      return true;
    }
    case C_RP_NA_1:  // QRP
      eins();
      // QRP: 1 and 2 have their own texts, and every other value is shown as a numbered qualifier.
      s += a == 1 ? T(c, kTxtResetProcess) : a == 2 ? T(c, kTxtResetEventBuffer) : LabelNum(Av(c), kTxtQualifierLong, a);
      return true;
    case P_ME_NA_1:
      return Normalised(c, s) && Octet<Qpm>(c, s);
    case P_ME_NB_1:
      return Scaled(c, s) && Octet<Qpm>(c, s);
    case P_ME_NC_1:
      return Float(c, s) && Octet<Qpm>(c, s);
    case P_AC_NA_1:  // QPA
      eins();
      s += (a >= 1 && a <= 3) ? T(c, kTxtQpaFirst + a - 1) : LabelNum(Av(c), kTxtQualifierLong, a);
      return true;
    case F_FR_NA_1: case F_SR_NA_1: case F_SC_NA_1: case F_LS_NA_1: case F_AF_NA_1: case F_SG_NA_1: case F_DR_TA_1: case F_SC_NB_1:
      return FileTransfer(c, t, s);
    default:
      return true;  // unknown type: nothing read, empty text
  }
}

}  // namespace

// ---- building blocks ----

QString LabelNum(const T_AllgVar& av, int n, long long x) { return av.GetText(n) + QString::number(x); }

QString FlagNum(const T_AllgVar& av, int n, long long x) {
  // Because zero gives an empty string, callers can concatenate the result unconditionally.
  if (x == 0) return {};
  return av.GetText(n) + QString::number(x) + QLatin1Char(' ');
}

QString AddBlank(const QString& s) { return s.isEmpty() ? s : s + QLatin1Char(' '); }

QString FmtSecMs(uint16_t ms) {
  QString s;
  s.reserve(6);
  // For example, 60000 gives "60,000".
  Digits(s, ms / 1000, 2);  // up to 65 seconds
  s += QLatin1Char(',');
  Digits(s, ms % 1000, 3);
  return s;
}

// Only the low 8 or 16 bits are used, printed as uppercase hex with zero padding.
QString Hex2(unsigned x) { return QStringLiteral("%1").arg(x & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }
QString Hex4(unsigned x) { return QStringLiteral("%1").arg(x & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper(); }

QString Bin8(const T_AllgVar& av, uint8_t x) {
  // The first two characters of bitz stand for 0 and 1, with '0' and '1' used when bitz is
  // shorter.
  const QChar null = av.texts.bitz.size() > 0 ? av.texts.bitz[0] : QLatin1Char('0');
  const QChar eins = av.texts.bitz.size() > 1 ? av.texts.bitz[1] : QLatin1Char('1');
  QString s(8, null);
  for (int i = 0; i < 8; ++i)
    if (x & (0x80 >> i)) s[i] = eins;
  return s;
}

// A text longer than w is kept whole and is not cut.
QString Thousands(long long x, int w) { return QLocale().toString(qlonglong(x)).rightJustified(w); }

// ---- value texts ----

QString FmtNormalised(const T_TeleAusgabe& ctx, int16_t x) {
  // mw100 is the raw value shown as 100 %. For example, with 32000, x=16000 gives p=50, which
  // falls below 100 and so gets two decimals: "50.00%".
  int32_t mw = Av(ctx).ap.mw100;
  if (mw <= 0) mw = 32000;  // a corrupt file header must not divide by zero
  const float p = float(x) * 100.0f / float(mw);
  const float ap = std::fabs(p);
  // The number of decimals shrinks as the magnitude grows, so the field stays about the same
  // width.
  const int d = ap < 10 ? 3 : ap < 100 ? 2 : 1;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%6d=%6.*f%%  ", int(x), d, double(p));
  return LocaleDecimal(buf);
}

QString FmtScaled(int16_t x) { return QString::asprintf("%6d  ", int(x)); }

void AppendFloatText(QString& s, float f, const QString& decimalPoint) {
  // Not a number or infinite: said so, never shown as a plausible value.
  if (std::isnan(f)) {
    s += QLatin1String("NaN");
    return;
  }
  if (std::isinf(f)) {
    s += f > 0 ? QLatin1String("+Inf") : QLatin1String("-Inf");
    return;
  }
  // to_chars with a precision writes what printf's "%.7g" writes in the C
  // locale, at a fraction of its cost.
  char buf[40];
  // Seven significant digits in general format always fit in the 40-octet buffer.
  const char* end = std::to_chars(buf, buf + sizeof buf, double(f), std::chars_format::general, 7).ptr;
  for (const char* p = buf; p != end; ++p) {
    if (*p == '.')
      s += decimalPoint;
    else
      s += QLatin1Char(*p);
  }
}

QString FloatText(float f) {
  QString s;
  AppendFloatText(s, f, QLocale().decimalPoint());
  return s;
}

QString FmtFloat(float f) { return FloatText(f) + QLatin1String("  "); }

QString FmtQual(const T_TeleAusgabe& ctx, uint8_t q, int r) {
  // Long wording is used only in Logisch with at most two of IV, NT, SB and BL set. n+i walks
  // these four in the order of bits 7..4.
  const bool lang = Logisch(ctx) && std::popcount(unsigned(q & 0xF0)) <= 2;
  const int n = lang ? kTxtIvLong : kTxtIvShort;
  QString s;
  for (int i = 0; i < 4; ++i)
    if (q & (0x80 >> i)) s += T(ctx, n + i);
  return s + FlagNum(Av(ctx), lang ? kTxtReservedLong : kTxtReservedShort, r);
}

QString FmtQds(const T_TeleAusgabe& ctx, uint8_t q) {
  // QDS: bits 1..3 are reserved and bit 0 is OV.
  QString s = FmtQual(ctx, q, (q >> 1) & 7);
  if (q & 1) s += T(ctx, Logisch(ctx) ? kTxtOverflowLong : kTxtOverflowShort);
  return AddBlank(s);
}

// ---- time tags ----

QString FmtCP16(T_TeleAusgabe& ctx, uint8_t q) {
  QString s;
  // Cp16 appends only after a successful read, so a cut tag yields empty text.
  Cp16(ctx, q, s);
  return s;
}
QString FmtCP24(T_TeleAusgabe& ctx) {
  QString s;
  Cp24(ctx, s);
  return s;
}
QString FmtCP56(T_TeleAusgabe& ctx) {
  QString s;
  Cp56(ctx, s);
  return s;
}

// ---- dispatcher ----

QString FmtElement(T_TeleAusgabe& ctx) {
  const int t = ctx.te.typ;
  // Types from 128 up and an empty remainder give empty text with nothing consumed. This check
  // also ensures the octet that Element reads first is present.
  if (t >= 128 || !Avail(ctx, 1)) return {};
  QString s;
  s.reserve(96);
  // When the element was cut, the time tag is skipped, so pb still points at the first unread
  // octet for the caller.
  const bool ganz = Element(ctx, t, s);
  if (ganz && t != F_SC_NB_1 && TypHasTime(t)) {
    if (TypHasCP56(t))
      Cp56(ctx, s);
    else
      Cp24(ctx, s);
  }
  return s;
}

}  // namespace telebench
