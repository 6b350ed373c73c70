/*
 * Counts logged telegrams per TCP connection in a table kept sorted by client address, server
 * address, client port, server port and instance number. VbUpdate takes captured IPv4/TCP frames
 * and I, S and U telegrams that carry an appended identity, builds a template with the client side
 * first and hands it to Count. Count either updates the matching live instance or inserts a new
 * row, and LimitAllowsInsert may first clear the table, possibly after queuing a save in pending_
 * for TakePending. Display returns a re-sorted copy with per-pair run lengths, and RefreshDue and
 * Refreshed pace window updates through aend and tick.
 */
#include "log/ConnectionStats.h"

#include <algorithm>
#include <cstring>

#include "core/Station.h"
#include "core/TextIds.h"
#include "log/StatsTexts.h"

namespace telebench {

namespace {

// Big-endian read of two bytes at offset o: for example bytes 0x01, 0xBB give 443.
uint16_t Be16(const T_Telegramm& te, int o) { return uint16_t(te.b[o] << 8 | te.b[o + 1]); }
uint32_t Be32(const T_Telegramm& te, int o) { return uint32_t(Be16(te, o)) << 16 | Be16(te, o + 2); }

void SwapEnds(T_VId& v) {
  std::swap(v.ips, v.ipd);
  std::swap(v.prts, v.prtd);
}

// The addresses and ports of a captured Ethernet frame holding IPv4 and TCP;
// false for any other frame, or one cut short before the ports.
bool FrameIdentity(const T_Telegramm& te, int lg, T_VId& v) {
  int ip = 14;
  // A 0x8100 tag at bytes 12..13 moves the IP header from 14 to 18, and the two bytes before the
  // header must then hold 0x0800.
  if (lg >= 14 && te.b[12] == 0x81 && te.b[13] == 0x00) ip = 18;
  if (lg < ip + 20 || te.b[ip - 2] != 0x08 || te.b[ip - 1] != 0x00) return false;
  // Header length is the low nibble times 4: 0x45 gives 20 bytes, so the TCP ports start at ip +
  // 20. Version 4, a length of at least 20 and protocol 6 (TCP) are required.
  const int ihl = (te.b[ip] & 0x0F) * 4;
  if ((te.b[ip] >> 4) != 4 || ihl < 20 || te.b[ip + 9] != 6) return false;
  const int tcp = ip + ihl;
  // Only the two 16-bit ports of the TCP header are read, so 4 bytes past its start are enough.
  if (lg < tcp + 4) return false;
  // Be32 yields host order, so the stored addresses sort numerically.
  v.ips = Be32(te, ip + 12);
  v.ipd = Be32(te, ip + 16);
  v.prts = Be16(te, tcp);
  v.prtd = Be16(te, tcp + 2);
  // A frame sent towards the station names the client first.
  if (te.ek != ekS1) SwapEnds(v);
  return true;
}

// Same key order as the table, with subId last so the instances of one quadruple sit next to each
// other in ascending order. Count's lower_bound search depends on this.
bool Less(const T_VbEl& a, const T_VbEl& b) {
  if (a.vid.ips != b.vid.ips) return a.vid.ips < b.vid.ips;
  if (a.vid.ipd != b.vid.ipd) return a.vid.ipd < b.vid.ipd;
  if (a.vid.prts != b.vid.prts) return a.vid.prts < b.vid.prts;
  if (a.vid.prtd != b.vid.prtd) return a.vid.prtd < b.vid.prtd;
  return a.subId < b.subId;
}

bool SamePair(const T_VbEl& a, const T_VbEl& b) { return a.vid.ips == b.vid.ips && a.vid.ipd == b.vid.ipd; }

}  // namespace

uint32_t SwapAddress(uint32_t a) {
  return (a >> 24) | ((a >> 8) & 0xFF00) | ((a << 8) & 0xFF0000) | (a << 24);
}

// VbClear reserves the first room and sets hi to match it.
ConnectionStats::ConnectionStats(Station& st) : station_(st) { VbClear(); }

void ConnectionStats::VbClear() {
  st_.anz = 0;
  st_.AnzUs = 0;
  st_.vbt.clear();
  // Gives back capacity grown for a large table before reserving kVbStep again; hi = kVbStep - 1
  // describes exactly that room.
  st_.vbt.shrink_to_fit();
  st_.vbt.reserve(size_t(kVbStep));
  st_.hi = kVbStep - 1;
  st_.pcap = false;
  st_.start = 0;
  st_.ende = 0;
  ++st_.aend;  // the window shows the empty table
}

void ConnectionStats::VbUpdate(const T_Telegramm& te) {
  if (!on_) return;
  // Captures count only as taCapture3, or as taCapture1 with stat 51. Any other telegram must have
  // a ta from taI to taU.
  const bool captured = te.ta == taCapture3 || (te.ta == taCapture1 && te.stat == 51);
  if (!captured && (te.ta < taI || te.ta > taU)) return;
  ++st_.aend;
  st_.ende = te.dt;
  // start stays at the first telegram after a clear, because 0 means that none has been counted
  // yet.
  if (st_.start == 0) st_.start = te.dt;

  T_VbEl tpl;
  // Zeroing leaves fzl, syn and first at 0 and subId at instance 0 for Count.
  std::memset(&tpl, 0, sizeof tpl);
  tpl.last = te.dt;
  // lg is bounded to b, so the offsets taken from it stay inside the telegram.
  const int lg = std::clamp<int>(te.lg, 0, kTeBytes);
  if (captured) {
    if (!FrameIdentity(te, lg, tpl.vid)) return;
  } else {
    // idm is the length of the identity at the end of the valid bytes. For example lg 30 and idm
    // 12 give o 18: addresses at 18 and 22, ports at 26 and 28.
    if (te.idm < sizeof(T_VId) || te.idm > lg) return;
    const int o = lg - te.idm;
    tpl.vid = {Be32(te, o), Be32(te, o + 4), Be16(te, o + 8), Be16(te, o + 10)};
    // The stored identity names the sender first; the client goes first here.
    const T_ComVar& end = te.ek == ekE2 || te.ek == ekS2 ? station_.es2 : station_.es1;
    // When this end is the server and the telegram was received, the sender is the client and
    // nothing is swapped. When a server sends, or a client receives, the ends are swapped.
    if ((end.bp.fkt == fktServer) != EkEmpfangen(te.ek)) SwapEnds(tpl.vid);
  }
  // Telegrams with stat 46 are passed as openings, which Count adds to syn except on an instance's
  // first frame.
  Count(tpl, te.stat == 46);
}

// Takes tpl by value, because the search changes its subId.
void ConnectionStats::Count(T_VbEl tpl, bool opening) {
  const double time = tpl.last;
  auto update = [&](T_VbEl& e) {
    // The first telegram of a row sets first and is never counted in syn, even when it is an
    // opening.
    if (e.fzl == 0)
      e.first = time;
    else if (opening)
      ++e.syn;
    ++e.fzl;
    e.last = time;
  };
  // Walks instances 0, 1, 2 and so on. A row idle for more than kVbPause days is skipped for the
  // next instance. For example, last 1.0 and time 1.1 give a pause of 0.1 > 0.08333, so subId 1 is
  // tried; if it does not exist, a row with subId 1 is inserted. At kVbMaxInstance the stale row
  // is updated anyway.
  for (tpl.subId = 0;; ++tpl.subId) {
    const auto it = std::lower_bound(st_.vbt.begin(), st_.vbt.end(), tpl, Less);
    if (it == st_.vbt.end() || Less(tpl, *it)) break;  // no entry of this instance
    if (time - it->last > kVbPause && tpl.subId < kVbMaxInstance) continue;
    update(*it);
    return;
  }
  if (!LimitAllowsInsert()) return;
  // VbNr is the table size plus 1 at insertion and does not change when later rows are inserted
  // before it.
  tpl.VbNr = uint32_t(st_.anz + 1);
  tpl.fzl = 0;
  tpl.syn = 0;
  if (st_.anz > st_.hi) {
    // Grows by kVbStep while hi is at most kVbStepLimit, then by a third: 11775, 23551, 35327,
    // 47103, then 47103 + 15701 = 62804.
    st_.hi += st_.hi <= kVbStepLimit ? kVbStep : st_.hi / 3;
    st_.vbt.reserve(size_t(st_.hi) + 1);
  }
  // Inserting at the lower bound keeps the table sorted for the next search.
  const auto it = st_.vbt.insert(std::lower_bound(st_.vbt.begin(), st_.vbt.end(), tpl, Less), tpl);
  update(*it);
  ++st_.anz;
}

bool ConnectionStats::LimitAllowsInsert() {
  const int32_t max = station_.av.files.VbMax;
  // A VbMax of 0 or less means no limit. Otherwise the limit triggers when anz + 1 is a multiple
  // of VbMax: with VbMax 1000, the insert that would make row 1000 triggers it. A clear restarts
  // anz at 0, so the next trigger comes 999 rows later.
  if (max <= 0 || (st_.anz + 1) % max != 0) return true;
  // Online, the table is cleared without asking, and the telegram that hit the limit is not
  // counted.
  if (station_.av.online) {
    VbClear();
    return false;
  }
  const T_AllgVar& av = station_.av;
  const QString question = QString::number(st_.anz + 1).rightJustified(4) + av.GetText(kTxtStatsLimitQuestion) +
                           QStringLiteral("\r\n") + av.GetText(kTxtStatsLimitSave);
  // Without a display, or when the answer is no, the row is inserted, and the question returns
  // VbMax rows later.
  if (!station_.display || !station_.display->AskYesNo(question)) return true;
  // The save texts are built from the full table before the clear and wait in pending_ until
  // TakePending.
  pending_ += VbSaveTexts(station_, *this, sumsOnly_, true);
  VbClear();
  return false;
}

QStringList ConnectionStats::TakePending() {
  QStringList p;
  // The swap hands over the queued texts and leaves pending_ empty.
  p.swap(pending_);
  return p;
}

VbDisplay ConnectionStats::Display(bool sumsOnly) {
  VbDisplay d;
  d.rows = st_.vbt;
  // Unlike the table order, prts is left out and VbNr replaces subId, so all rows of one address
  // pair stay together in connection-number order.
  std::sort(d.rows.begin(), d.rows.end(), [](const T_VbEl& a, const T_VbEl& b) {
    if (a.vid.ips != b.vid.ips) return a.vid.ips < b.vid.ips;
    if (a.vid.ipd != b.vid.ipd) return a.vid.ipd < b.vid.ipd;
    if (a.vid.prtd != b.vid.prtd) return a.vid.prtd < b.vid.prtd;
    return a.VbNr < b.VbNr;
  });
  d.counts.assign(d.rows.size(), 0);
  std::vector<T_VbEl> compact;
  std::vector<uint32_t> compactCounts;
  // Groups runs of equal (ips, ipd) and stores the run length on the run's last row, with 0
  // elsewhere: three rows of pair A and one of pair B give counts 0, 0, 3, 1. The sums-only view
  // keeps each run's first row with its length.
  for (size_t i = 0; i < d.rows.size();) {
    size_t j = i + 1;
    while (j < d.rows.size() && SamePair(d.rows[i], d.rows[j])) ++j;
    ++d.pairs;
    const uint32_t run = uint32_t(j - i);
    d.counts[j - 1] = run;
    if (sumsOnly) {
      compact.push_back(d.rows[i]);
      compactCounts.push_back(run);
    }
    i = j;
  }
  if (sumsOnly) {
    d.rows.swap(compact);
    d.counts.swap(compactCounts);
  }
  // Display also updates AnzUs in the table, so the pair count reflects the last display.
  st_.AnzUs = d.pairs;
  return d;
}

bool ConnectionStats::RefreshDue(uint32_t tick) const {
  // Checked only on ticks divisible by 32, with changes pending and with enough ticks since the
  // last refresh: anz 5120 needs 14 + 5 = 19. The unsigned subtraction still works when tick
  // wraps.
  return tick % 32 == 0 && st_.aend != 0 && tick - st_.tick >= uint32_t(14 + st_.anz / 1024);
}

}  // namespace telebench
