/*
 * Builds IEC 60870-5-104 I-format telegrams from send list rows. BildeKopf writes the zeroed
 * header, BildeElement the information element and BildeZeit the time tag. PackList chooses which
 * rows go together and places each object where ObjectOffsetsOf puts it, then SetLength closes the
 * telegram. PackList also changes the list: it moves curRow past the packed rows and, when
 * counting up is on, advances the integrated totals.
 */
#include "send/Build.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

#include "core/Time.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "decode/TypeIds.h"

namespace telebench {

namespace {

// Day number of 1970-01-01 in dt days; it turns a count of days since 1970 into a dt date.
constexpr int64_t kUnixEpochDay = int64_t(kDt1970);

// Octet i of v, lowest first: V(0x12345678, 1) is 0x56.
uint8_t V(int32_t v, int i) { return uint8_t(uint32_t(v) >> (8 * i)); }

int Put4(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = V(v, i);
  return 4;
}

// Rounds toward minus infinity: FloorDiv(-1, 86400000) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int BildeElement(uint8_t* p, int typ, const ElementInput& in) {
  const int32_t v = in.value;
  const uint8_t q = in.q;
  const uint8_t n1 = uint8_t(in.n), n2 = uint8_t(in.n >> 8);
  switch (typ) {
    case M_SP_NA_1: case M_SP_TB_1:
      // Value bit 0 replaces bit 0 of the quality octet.
      p[0] = uint8_t((q & ~1) | (V(v, 0) & 1));
      return 1;
    case M_DP_NA_1: case M_DP_TB_1:
      p[0] = uint8_t((q & ~3) | (V(v, 0) & 3));
      return 1;
    case M_ST_NA_1: case M_ST_TB_1:
      // Seven value bits plus the transient bit; a value of -1 gives 0x7F.
      p[0] = uint8_t((V(v, 0) & 0x7F) + (in.transient & 0x80));
      p[1] = q;
      return 2;
    case M_BO_NA_1: case M_ME_NC_1: case M_PS_NA_1: case M_BO_TB_1: case M_ME_TF_1:
      Put4(p, v);
      p[4] = q;
      return 5;
    case C_BO_NA_1: case C_BO_TA_1:
      return Put4(p, v);
    case M_ME_NA_1: case M_ME_NB_1: case M_ME_TD_1: case M_ME_TE_1:
      // Sixteen bits, low octet first: 0x1234 gives 0x34, 0x12.
      p[0] = V(v, 0);
      p[1] = V(v, 1);
      p[2] = q;
      return 3;
    case M_IT_NA_1: case M_IT_TB_1:
      Put4(p, v);
      // Quality in the top three bits, the sequence number from n1 in the low five.
      p[4] = uint8_t((q & 0xE0) + (n1 & 0x1F));
      return 5;
    case M_ME_ND_1: case C_TS_TA_1:
      p[0] = V(v, 0);
      p[1] = V(v, 1);
      return 2;
    case M_EP_TD_1:
      p[0] = uint8_t((q & 0xFC) + (V(v, 0) & 3));
      p[1] = n1;
      p[2] = n2;
      return 3;
    case M_EP_TE_1: case M_EP_TF_1:
      p[0] = V(v, 0);
      p[1] = q;
      p[2] = n1;
      p[3] = n2;
      return 4;
    case C_SC_NA_1:
      // n1 * 4 fills bits 2 to 6 and bit 7 comes from q: n1 1, value 1, q 0x80 give 0x85.
      p[0] = uint8_t(((n1 * 4) & 0x7F) + (V(v, 0) & 1) + (q & 0x80));
      return 1;
    case C_DC_NA_1: case C_RC_NA_1: case C_SC_TA_1: case C_DC_TA_1: case C_RC_TA_1:
      p[0] = uint8_t(((n1 * 4) & 0x7F) + (V(v, 0) & 3) + (q & 0x80));
      return 1;
    case C_SE_NA_1: case C_SE_NB_1: case C_SE_TA_1: case C_SE_TB_1:
      p[0] = V(v, 0);
      p[1] = V(v, 1);
      p[2] = uint8_t((n1 & 0x7F) | q);
      return 3;
    case C_SE_NC_1: case C_SE_TC_1:
      Put4(p, v);
      p[4] = uint8_t((n1 & 0x7F) | q);
      return 5;
    case M_EI_NA_1: case C_IC_NA_1: case C_RP_NA_1: case P_AC_NA_1:
      p[0] = V(v, 0);
      return 1;
    case C_CI_NA_1:
      // qualIndex goes in the top two bits and the value's low six bits below it: qualIndex 1 and
      // value 5 give 0x45.
      p[0] = uint8_t(in.qualIndex * 64 + (V(v, 0) & 0x3F));
      return 1;
    case P_ME_NA_1: case P_ME_NB_1:
      p[0] = V(v, 0);
      p[1] = V(v, 1);
      p[2] = uint8_t((n1 & 0x3F) | q);
      return 3;
    case P_ME_NC_1:
      Put4(p, v);
      p[4] = uint8_t((n1 & 0x3F) | q);
      return 5;
    default:
      // An unknown type writes nothing, so PackList leaves its place zeroed.
      return 0;
  }
}

int BildeZeit(uint8_t* p, bool cp56, double dt, uint16_t ms, uint8_t flags, int64_t nowMs) {
  const int64_t nowDay = FloorDiv(nowMs, kMsPerDay);
  int64_t days = 0, msOfDay = 0;
  // A dt out of range, or not finite, is handled as 0: today's date at the current time.
  if (std::isfinite(dt) && dt > 0 && dt < 3e6) {
    days = int64_t(std::floor(dt));
    // The time of day to the second: the milliseconds are those of the
    // separate field (the editor keeps them in the fraction as well).
    msOfDay = int64_t(std::floor((dt - double(days)) * 86400.0 + 1e-6)) * 1000;
    if (msOfDay >= kMsPerDay) msOfDay = kMsPerDay - 1000;
  }
  if (msOfDay == 0) {
    // A time of exactly midnight also counts as none, so it takes the current time and ignores ms.
    msOfDay = nowMs - nowDay * kMsPerDay;  // the current time of day
  } else {
    msOfDay += ms;
    // The added ms can carry into the next day: 86399000 + 1500 gives one more day and 500.
    days += msOfDay / kMsPerDay;
    msOfDay %= kMsPerDay;
  }
  if (days == 0) days = nowDay + kUnixEpochDay;

  // Seconds and milliseconds of the minute as one number, low octet first: 56.789 s gives 56789.
  const int msOfMinute = int(msOfDay % 60000);
  p[0] = uint8_t(msOfMinute);
  p[1] = uint8_t(msOfMinute >> 8);
  p[2] = uint8_t(((msOfDay / 60000) % 60) | ((flags & tfIV) ? 0x80 : 0) | ((flags & tfSB) ? 0x40 : 0));
  if (!cp56) return 3;
  // Adding dt days to the Julian day of 1899-12-30 gives the calendar date.
  static const int64_t base = QDate(1899, 12, 30).toJulianDay();
  const QDate d = QDate::fromJulianDay(base + days);
  p[3] = uint8_t((msOfDay / 3600000) | ((flags & tfSU) ? 0x80 : 0));
  // The weekday, Qt's 1 for Monday to 7, goes into the top three bits only with tfWeekday.
  p[4] = uint8_t(d.day() | ((flags & tfWeekday) ? d.dayOfWeek() << 5 : 0));
  p[5] = uint8_t(d.month());
  p[6] = uint8_t(d.year() % 100);
  return 7;
}

int ObjectOctets(int typ) {
  // The element's size as the object locator reads it, so that what is
  // packed is found where a receiver looks for it.
  return ObjectOffsetsOf(typ, false, 2).element - ObjectOffsetsOf(typ, false, 1).element - 3;
}

void BildeKopf(T_Telegramm& te, const T_SendHeader& h) {
  std::memset(&te, 0, sizeof te);
  te.stat = stOk;
  te.ta = taI;
  te.b[0] = kStartByte;
  te.b[6] = h.typ;
  te.b[7] = h.vsq;
  te.b[8] = uint8_t(h.cot | h.cotExt);
  te.b[9] = h.ori;
  te.b[10] = uint8_t(h.ca);
  te.b[11] = uint8_t(h.ca >> 8);
}

void SetLength(T_Telegramm& te, int octets) {
  // The length octet leaves out the start and length octets: 16 octets give 14.
  te.b[1] = uint8_t(octets - 2);
  te.lg = int16_t(octets);
}

namespace {

// Rows are 1-based; the first active row at or after r, wrapping after the
// highest active row. The list has at least one active row.
int ActiveFrom(const T_SendList& l, int r) {
  if (r < 1 || r > l.highestActive) r = 1;
  // After kRows tries without an active row, the result is 0.
  for (int k = 0; k < kRows; ++k, ++r) {
    if (r > l.highestActive) r = 1;
    if (l.rows[r - 1].active) return r;
  }
  return 0;
}

// Length octet of n objects of `octets` each, with one address (SQ = 1) or one per object.
int LengthOctet(int n, int octets, bool sq) { return kHeadOctets - 2 + (sq ? 3 + n * octets : n * (3 + octets)); }

void PutAddress(uint8_t* p, uint32_t a) {
  p[0] = uint8_t(a);
  p[1] = uint8_t(a >> 8);
  p[2] = uint8_t(a >> 16);
}

}  // namespace

int PackList(T_SendList& l, const RowSides& sides, int maxObjects, const PackInput& in, T_Telegramm& te) {
  // A highestActive out of range means nothing can be packed.
  if (l.highestActive < 1 || l.highestActive > kRows) return 0;
  const int first = ActiveFrom(l, l.curRow);
  if (first == 0) return 0;
  maxObjects = std::clamp(maxObjects, 1, kMaxObjects);

  const T_ListRow& r0 = l.rows[first - 1];
  // Each row's own common address with option 8, otherwise the list header's.
  const auto caOf = [&](int r) -> uint16_t { return in.ownAddress ? sides[size_t(r - 1)].ca : uint16_t(l.h.ca); };
  const int typ = r0.typ;
  const uint16_t ca = caOf(first);
  const uint16_t attr = TypAttrWort(typ);
  const int octets = ObjectOctets(typ);
  const int maxL = in.maxLengthOctet;

  // Which rows go into this telegram.
  int rows[kMaxObjects];
  int n = 1;
  rows[0] = first;
  bool sq = (attr & taSeq) != 0;
  // Only types that allow several objects gather more rows.
  if (attr & taMulti) {
    int r = first;
    while (n < maxObjects) {
      const int next = ActiveFrom(l, r + 1);
      const T_ListRow& x = l.rows[next - 1];
      // A different type, cause or common address ends the telegram.
      if (x.typ != typ || x.cot != r0.cot || caOf(next) != ca) break;
      // Addresses run on at 24 bits: 0xFFFFFF is followed by 0.
      const bool runsOn = x.oa == ((l.rows[r - 1].oa + 1) & 0xFFFFFF);
      if (sq && !runsOn) {
        // The first gap: one address per object from now on. What no
        // longer fits that way goes into the next telegram.
        sq = false;
        const int before = n;
        while (n > 1 && LengthOctet(n, octets, false) > maxL) --n;
        if (n < before) break;
      }
      if (LengthOctet(n + 1, octets, sq) > maxL) break;
      rows[n++] = next;
      r = next;
    }
  }
  // A single object is always sent with SQ = 0.
  if (n == 1) sq = false;

  T_SendHeader h = l.h;
  h.typ = uint8_t(typ);
  h.cot = r0.cot;
  h.cotExt = 0;
  h.ca = ca;
  if (in.ownAddress) h.ori = sides[size_t(first - 1)].ori;
  // Object count in the low seven bits, SQ in bit 0x80.
  h.vsq = uint8_t(n | (sq ? 0x80 : 0));
  BildeKopf(te, h);

  int o = kHeadOctets;
  for (int k = 0; k < n; ++k) {
    T_ListRow& x = l.rows[rows[k] - 1];
    if (in.countUp && (typ == M_IT_NA_1 || typ == M_IT_TB_1)) {
      // Each send adds 15 to the row's value and 1 to the five-bit sequence, 31 wrapping to 0, and
      // keeps the top three quality bits.
      x.value = int32_t(uint32_t(x.value) + 15u);
      x.qual = uint8_t((x.qual & 0xE0) | ((x.qual + 1) & 0x1F));
    }
    const ObjectOffsets at = ObjectOffsetsOf(typ, sq, k + 1);
    // With SQ only the first object carries an address.
    if (k == 0 || !sq) PutAddress(te.b + at.address, x.oa);
    ElementInput e;
    e.value = x.value;
    e.q = x.qual;
    e.n = x.qual;
    e.qualIndex = uint8_t((uint32_t(x.value) >> 6) & 3);
    // The element is built aside and fills its place; a type whose element
    // the builder does not know keeps its place zeroed.
    uint8_t element[32] = {};
    int m = BildeElement(element, typ, e);
    // dt 0 stamps today's date at the current time.
    if (TypHasTime(typ)) m += BildeZeit(element + m, TypHasCP56(typ), 0, 0, in.timeFlags, in.nowMs);
    // No more than the locator's size is copied, so a longer element is cut and a shorter one
    // leaves zeros.
    std::memcpy(te.b + at.element, element, size_t(std::min(m, octets)));
    o = at.element + octets;
  }
  SetLength(te, o);
  // curRow may pass highestActive; ActiveFrom then starts again at row 1.
  l.curRow = rows[n - 1] + 1;
  return n;
}

}  // namespace telebench
