#include "send/Responder.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "core/Ticks.h"
#include "core/Time.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "send/Build.h"

namespace telebench {

namespace {

// Causes are compared in the low 7 bits of the cause octet; an answer adds 1, so 6 becomes 7 and 8
// becomes 9.
constexpr uint8_t kCauseActivation = 6;
constexpr uint8_t kCauseDeactivation = 8;
constexpr uint8_t kCauseDeactCon = 9;          // a termination is built from it: + 1 gives 10
constexpr uint8_t kCauseNoObject = 46;         // + 1: 47, unknown object address
constexpr uint8_t kCauseNoStation = 45;        // + 1: 46, unknown common address
constexpr uint8_t kCauseReturnRemote = 11;     // return information caused by a remote command
constexpr uint8_t kCauseSpontaneous = 3;
// Set in an answer's cause octet when its status counts as an error.
constexpr uint8_t kPnBit = 0x40;

// The row's reference to the end that received its command.
uint32_t EndNumber(const T_ComVar& end) { return end.se.snr == ekS2 ? 2 : 1; }

bool IsSetPointOrBitstring(int c) { return (c >= C_SE_NA_1 && c <= C_BO_NA_1) || (c >= C_SE_TA_1 && c <= C_BO_TA_1); }
bool IsBitstring(int c) { return c == C_BO_NA_1 || c == C_BO_TA_1; }
bool IsDoubleOrStep(int c) { return c == C_DC_NA_1 || c == C_RC_NA_1 || c == C_DC_TA_1 || c == C_RC_TA_1; }
bool IsSingle(int c) { return c == C_SC_NA_1 || c == C_SC_TA_1; }
// Commands whose qualifier octet carries QU in bits 2..6; the other table commands carry QL in
// bits 0..6.
bool IsQuCommand(int c) { return (c >= C_SC_NA_1 && c <= C_RC_NA_1) || (c >= C_SC_TA_1 && c <= C_RC_TA_1); }
// Commands the table answers: 45..51 and 58..64.
bool IsTableCommand(int c) { return (c >= C_SC_NA_1 && c <= C_BO_NA_1) || (c >= C_SC_TA_1 && c <= C_BO_TA_1); }

// These return types get cause 11; every other return type gets cause 3.
bool ReturnCause11(int rt) {
  return rt == M_SP_NA_1 || rt == M_DP_NA_1 || rt == M_ST_NA_1 || rt == M_SP_TB_1 || rt == M_DP_TB_1 ||
         rt == M_ST_TB_1;
}

// Writes the n low octets of v, least significant first; for example v 0x123456 with n 3 gives 56
// 34 12.
void Put(uint8_t* p, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Keeps references to the station and the table, so both must outlive the responder.
Responder::Responder(Station& st, ResponseTable& table, Clock clock)
    : st_(st), table_(table), clock_(std::move(clock)) {}

// SU and SB flags from the station settings, passed to every time tag built here.
uint8_t Responder::TimeFlags() const {
  return uint8_t((st_.av.ap.szt ? tfSU : 0) | (st_.av.ap.gen ? tfSB : 0));
}

// The qualifier is the last octet of the first element before its time tag: offset + length - tag
// length - 1. For example, a single command with octet 0x85 gives select true and e = (0x85 >> 2)
// & 0x1F = 1.
bool Responder::CommandQualifier(const T_Telegramm& te, int& e, bool& select) {
  const int c = te.typ;
  const ObjectPlace p = LocateObject(te, 1, StoredApduLength(te));
  const int octet = p.elementOffset + p.elementLength - TimeTagLength(p.timeTag) - 1;
  // Fails when the element is empty or that octet lies outside the stored frame.
  if (p.elementLength <= 0 || !p.holds(octet)) return false;
  const uint8_t q = te.b[octet];
  // A bitstring has no qualifier and no select: its last octet is value.
  select = !IsBitstring(c) && (q & 0x80) != 0;
  e = IsBitstring(c) ? 0 : IsQuCommand(c) ? (q >> 2) & 0x1F : q & 0x7F;
  return true;
}

void Responder::BefehlEmpfangen(T_ComVar& end) {
  T_Telegramm& te = end.em.te;
  if (te.ta != taI || te.lg < kOfsOa) return;
  if (te.stat != stOk && te.stat != stTypUnbekannt && te.stat != stTyp101) return;
  const int typ = te.typ;
  const int cause = te.urs & 0x7F;
  const bool request = cause == kCauseActivation || cause == kCauseDeactivation;
  // Table commands return here even when they are not requests, so in simulation they never reach
  // the automatic confirmation.
  if (table_.simulation() && IsTableCommand(typ)) {
    if (request) TabelleSuchen(end, te);
    return;
  }
  if (end.bp.bcon && (TypAttrWort(typ) & taCmd) && request) QuittungMerken(end, te, te.stat);
}

// Every row is checked, not only the first. A row with the same 16-bit common address makes the
// station known. It takes the command when the 24-bit object address matches and its qualifier
// equals e or is -1; bitstrings ignore the qualifier.
void Responder::TabelleSuchen(T_ComVar& end, T_Telegramm& te) {
  int e = 0;
  bool select = false;
  if (!CommandQualifier(te, e, select)) return;
  const uint16_t ca = te.ca;
  const uint32_t oa = LocateObject(te, 1, StoredApduLength(te)).address & 0xFFFFFF;
  const bool bitstring = IsBitstring(te.typ);
  // A select, or a deactivation, gets only the confirmation; return information and termination
  // are armed only for an executing activation.
  const bool execute = !select && (te.urs & 0x7F) == kCauseActivation;
  const int n = std::clamp<int>(te.lg, 0, kStoredCommandMax);
  const uint32_t me = EndNumber(end);
  T_ResponseBlock& b = table_.block();
  bool known = false;
  bool taken = false;
  for (T_ResponseRow& r : b.rows) {
    if (uint16_t(r.ca) != ca) continue;
    known = true;
    if ((r.oa & 0xFFFFFF) != oa || !(r.qualifier == e || r.qualifier == -1 || bitstring)) continue;
    taken = true;
    std::memset(r.cmd, 0, sizeof r.cmd);
    std::memcpy(r.cmd, te.b, size_t(n));
    r.cmdLength = int16_t(n);
    r.cmdState = stOk;
    r.end = me;
    r.conPending = r.con;
    r.retPending = execute ? r.ret : 0;
    r.termPending = execute ? r.term : 0;
    if (execute) {
      // A tick length of 0 counts as 1. For example, wait 500 with msjetick 10 gives trunc(500 ×
      // 0.001 × 997 / 10) = 49, plus 1, so 50 ticks. The deadline is one per end, so a later
      // command moves it for every row pending on that end.
      const uint32_t ms = st_.av.msjetick ? st_.av.msjetick : 1;
      end.se.urm = st_.av.Tick + uint32_t(std::trunc(double(b.wait) * 0.001 * 997.0 / ms)) + 1;
    }
  }
  if (taken) return;
  // Confirmed negatively: the answer adds 1, giving 47 (unknown object) or
  // 46 (unknown common address). The received frame keeps its own cause.
  const uint8_t received = te.urs;
  te.urs = known ? kCauseNoObject : kCauseNoStation;
  QuittungMerken(end, te, stNegBest);
  te.urs = received;
}

// One slot per end: a command kept here replaces one not yet confirmed. The slot is zeroed first
// so no octets of an older, longer command remain. pcv points back to the end.
void Responder::QuittungMerken(T_ComVar& end, const T_Telegramm& te, uint8_t stat) {
  T_ConTele& c = end.se.c;
  const int n = std::clamp<int>(te.lg, 0, kStoredCommandMax);
  std::memset(c.b, 0, sizeof c.b);
  std::memcpy(c.b, te.b, size_t(n));
  c.lg = int16_t(n);
  c.stat = stat;
  c.pcv = &end;
}

// Starts from a zeroed frame. A frame not longer than the object-address offset keeps only its
// copied octets and a length octet of 0.
void Responder::BuildAnswer(T_ComVar& end, const uint8_t* octets, int lg, uint8_t stat, bool termination) {
  T_Telegramm& te = end.se.te;
  std::memset(&te, 0, sizeof te);
  const int n = std::clamp(lg, 0, kStoredCommandMax);
  std::memcpy(te.b, octets, size_t(n));
  te.ta = taI;
  te.stat = stat;
  te.lg = int16_t(n);
  if (n <= kOfsOa) return;
  // A termination sets the cause to 9, keeping the top bit; the +1 below makes it 10. Other
  // answers turn 6 into 7, 8 into 9, and the negative causes 45 and 46 into 46 and 47.
  if (termination) te.urs = uint8_t((te.urs & 0x80) | kCauseDeactCon);
  te.urs = uint8_t(te.urs + 1);
  if (StatFehler(stat)) te.urs |= kPnBit;
  // A test command goes back as it came; other tags are replaced by the time now.
  if (te.typ != C_TS_TA_1 && TypHasCP56(te.typ)) {
    const ObjectPlace p = LocateObject(te, 1, n);
    if (p.timeTag == TimeTagKind::CP56 && p.timeOffset >= kOfsElem && p.timeOffset <= n) {
      // The tag is rewritten in place; the length ends right after it, dropping any octets that
      // followed.
      const int o = p.timeOffset + BildeZeit(te.b + p.timeOffset, true, 0, 0, TimeFlags(), clock_());
      te.lg = int16_t(o);
    }
  }
  te.tlg = uint8_t(te.lg - 2);
}

bool Responder::QuittungBilden(T_ComVar& end) {
  T_ConTele& c = end.se.c;
  // Nothing is kept; clearing lg afterwards makes each kept command confirmed once.
  if (c.lg == 0) return false;
  BuildAnswer(end, c.b, c.lg, c.stat, false);
  c.lg = 0;
  return true;
}

// Rows are scanned in order and the first pending answer of this end wins; within a row the
// confirmation comes before return information, which comes before termination. The caller must
// call again for each further answer.
bool Responder::AntwortFaellig(T_ComVar& end) {
  if (!table_.simulation()) return false;
  const uint32_t me = EndNumber(end);
  const bool due = TickErreicht(st_.av.Tick, end.se.urm);
  for (T_ResponseRow& r : table_.block().rows) {
    if (r.end != me) continue;
    if (r.conPending) {
      r.conPending = 0;
      BuildAnswer(end, r.cmd, r.cmdLength, r.cmdState, false);
      return true;
    }
    // Return information and termination wait for the end's response time.
    if (!due) continue;
    if (r.retPending) {
      r.retPending = 0;
      RueckmeldungBilden(end, r);
      return true;
    }
    if (r.termPending) {
      r.termPending = 0;
      BuildAnswer(end, r.cmd, r.cmdLength, r.cmdState, true);
      return true;
    }
  }
  return false;
}

void Responder::RueckmeldungBilden(T_ComVar& end, T_ResponseRow& row) {
  T_Telegramm& te = end.se.te;
  std::memset(&te, 0, sizeof te);
  const int stored = std::clamp<int>(row.cmdLength, 0, kStoredCommandMax);
  // The stored command is copied into a zeroed 32-octet buffer, so fixed offsets past a short
  // command read 0.
  uint8_t cmd[kStoredCommandMax] = {};
  std::memcpy(cmd, row.cmd, size_t(stored));
  // Keeps the command's header up to the object address, then replaces type, cause and object
  // address.
  std::memcpy(te.b, cmd, kOfsOa);
  const int c = cmd[kOfsTyp];
  const int rt = row.retType;
  te.typ = uint8_t(rt);
  te.urs = ReturnCause11(rt) ? kCauseReturnRemote : kCauseSpontaneous;
  Put(te.b + kOfsOa, row.retOa, 3);

  uint32_t a = 0;
  // a is the first four octets of the command's element, holding its value or command octet.
  std::memcpy(&a, cmd + kOfsElem, sizeof a);
  const int64_t now = clock_();
  // Seeded from the clock for every answer.
  std::mt19937 random(uint32_t(now) ^ uint32_t(uint64_t(now) >> 32));
  const auto upTo = [&random](uint32_t hi) { return std::uniform_int_distribution<uint32_t>(0, hi)(random); };
  uint8_t* p = te.b + kOfsElem;
  int o = kOfsElem;
  switch (rt) {
    case M_SP_NA_1: case M_SP_TB_1: {
      uint32_t v = a;
      if (IsSetPointOrBitstring(c)) v = 0;
      else if (IsDoubleOrStep(c)) v = a - 1;
      p[0] = uint8_t(v & 1);
      o += 1;
      break;
    }
    case M_DP_NA_1: case M_DP_TB_1: {
      uint32_t v = a;
      if (IsSetPointOrBitstring(c)) v = 1;
      else if (IsSingle(c)) v = a + 1;
      p[0] = uint8_t(v & 3);
      o += 1;
      break;
    }
    case M_ST_NA_1: case M_ST_TB_1: {
      const uint8_t step = uint8_t(st_.av.files.dRmStg);
      uint8_t s = uint8_t(end.se.rmstep);
      // The step position is kept per end in se.rmstep. It goes down by dRmStg when the command's
      // low bits are 1 and up otherwise, wrapping in 8 bits; 7 bits are sent.
      s = (a & 3) == 1 ? uint8_t(s - step) : uint8_t(s + step);
      end.se.rmstep = int8_t(s);
      p[0] = uint8_t(s & 0x7F);
      p[1] = 0;
      o += 2;
      break;
    }
    case M_BO_NA_1: case M_PS_NA_1: case M_BO_TB_1:
      Put(p, IsBitstring(c) ? a : upTo(2147483646), 4);
      p[4] = 0;
      o += 5;
      break;
    case M_ME_NA_1: case M_ME_TD_1:
      Put(p, c == C_SE_NA_1 || c == C_SE_TA_1 ? a : upTo(1999), 2);
      p[2] = 0;
      o += 3;
      break;
    case M_ME_NB_1: case M_ME_TE_1:
      Put(p, c == C_SE_NB_1 || c == C_SE_TB_1 ? a : upTo(1999), 2);
      p[2] = 0;
      o += 3;
      break;
    case M_ME_NC_1: case M_ME_TF_1: {
      uint32_t v = a;
      if (c != C_SE_NC_1 && c != C_SE_TC_1) {
        const float x = std::uniform_real_distribution<float>(0.0f, 1000.0f)(random);
        std::memcpy(&v, &x, sizeof v);
      }
      Put(p, v, 4);
      p[4] = 0;
      o += 5;
      break;
    }
    // Other return types get no element, only the header and a possible time tag.
    default:
      break;
  }
  if (TypHasTime(rt)) o += BildeZeit(te.b + o, TypHasCP56(rt), 0, 0, TimeFlags(), now);
  te.ta = taI;
  te.stat = stOk;
  te.lg = int16_t(o);
  te.tlg = uint8_t(o - 2);
}

bool Responder::BefehlZeitPruefen(T_ComVar& end) {
  const T_Telegramm& te = end.em.te;
  const ObjectPlace p = LocateObject(te, 1, StoredApduLength(te));
  // A command without a full 7-octet CP56 tag passes.
  if (p.timeTag != TimeTagKind::CP56 || !p.holds(p.timeOffset, 7)) return true;  // no tag to test
  const uint8_t* t = te.b + p.timeOffset;
  const int ms = t[0] | t[1] << 8;
  if (t[2] & 0x80) return false;  // IV
  // The day-of-week bits of the day octet and the summer-time bit of the hour octet are masked off
  // and not checked.
  const int minute = t[2] & 0x3F, hour = t[3] & 0x1F, day = t[4] & 0x1F, month = t[5] & 0x0F;
  const int year = t[6] & 0x7F;
  if (year >= 100 || ms >= 60000 || minute > 59 || hour > 23) return false;
  const QDate date(2000 + year, month, day);
  if (!date.isValid()) return false;
  static const int64_t epoch = QDate(1970, 1, 1).toJulianDay();
  // The tag is read as local time in milliseconds since 1970, the same scale as the clock.
  const int64_t tag = (date.toJulianDay() - epoch) * kMsPerDay + int64_t(hour) * 3600000 + minute * 60000 + ms;
  const int64_t diff = std::llabs(clock_() - tag);
  // For example, a tag of 12:00:00.000 against a clock of 12:00:01.500 gives a difference of 1500,
  // which passes when BefTol is at least 1500; a difference of a day or more always fails.
  return diff < kMsPerDay && diff <= int64_t(end.bp.BefTol);
}

}  // namespace telebench
