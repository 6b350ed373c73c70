#pragma once
// The connection statistics: telegrams counted per TCP connection (both IPv4
// addresses and both ports), with first and last time and the connection
// openings seen. A connection that pauses for more than about two hours is
// counted as a further instance of the same quadruple. Lives in memory only;
// the log feeds it (VbUpdate) and the window TfmVb shows a sorted copy.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/Pack.h"
#include "core/Telegramm.h"

namespace telebench {

struct Station;

#pragma pack(push, 1)
// One connection instance. Addresses and ports in host byte order, so they
// sort numerically; ips/prts is the client (connecting) side.
struct T_VbEl {
  T_VId vid;
  uint32_t subId;  // instance of this quadruple: 0 for the first, then 1, 2, ...
  uint32_t VbNr;   // running connection number: table size + 1 at insertion
  uint32_t fzl;    // telegrams counted
  uint32_t syn;    // connection-opening frames counted, the instance's first frame not included
  double first;    // time of the first telegram
  double last;     // time of the latest telegram
};
#pragma pack(pop)

static_assert(sizeof(T_VbEl) == 44);
TB_ASSERT_OFFSET(T_VbEl, subId, 12);
TB_ASSERT_OFFSET(T_VbEl, VbNr, 16);
TB_ASSERT_OFFSET(T_VbEl, fzl, 20);
TB_ASSERT_OFFSET(T_VbEl, syn, 24);
TB_ASSERT_OFFSET(T_VbEl, first, 28);
TB_ASSERT_OFFSET(T_VbEl, last, 36);

// The table, sorted ascending by ips, ipd, prts, prtd, subId.
struct T_VbVar {
  int32_t anz = 0;
  int32_t aend = 0;     // counted telegrams since the last refresh
  uint32_t tick = 0;    // tick of the last refresh
  uint32_t AnzUs = 0;   // distinct (ips, ipd) pairs, computed at refresh
  int32_t hi = 0;       // highest index of the room allocated
  double start = 0;     // time of the first telegram since clearing (0: none)
  double ende = 0;      // time of the latest telegram
  std::vector<T_VbEl> vbt;
  bool pcap = false;    // the summary ends at the capture time (never set by this station)
};

constexpr int32_t kVbStep = 11776;      // first room, and the growth step up to kVbStepLimit
constexpr int32_t kVbStepLimit = 35328;
constexpr double kVbPause = 0.08333;    // days: a longer pause starts a new instance
constexpr uint32_t kVbMaxInstance = 10;

// The rows as shown: the table sorted by ips, ipd, prtd, VbNr, in the
// sums-only view compacted to one row per address pair.
struct VbDisplay {
  std::vector<T_VbEl> rows;
  std::vector<uint32_t> counts;  // column 1: the run length, 0 where it is not shown
  uint32_t pairs = 0;            // distinct (ips, ipd)
};

class ConnectionStats {
 public:
  explicit ConnectionStats(Station& st);

  // The statistics option: while it is off, VbUpdate does nothing.
  void SetOn(bool on) { on_ = on; }
  bool on() const { return on_; }

  // One logged telegram: I, S, U with connection identity, captured TCP frames.
  void VbUpdate(const T_Telegramm& te);
  void VbClear();

  const T_VbVar& table() const { return st_; }
  int32_t anz() const { return st_.anz; }

  // The sorted display copy (AnzUs is updated).
  VbDisplay Display(bool sumsOnly);
  // Is a refresh of the window due at this tick (every 32 ticks, with
  // changes, and not sooner than 14 + anz / 1024 ticks after the last)?
  bool RefreshDue(uint32_t tick) const;
  void Refreshed(uint32_t tick) {
    st_.aend = 0;
    st_.tick = tick;
  }

  // The view the window shows (its check box): a save at the limit writes its rows.
  void SetSumsOnly(bool sumsOnly) { sumsOnly_ = sumsOnly; }
  bool sumsOnly() const { return sumsOnly_; }
  // Messages the table asked for while the log was appending (the limit's
  // save); logged by whoever takes them.
  QStringList TakePending();

 private:
  void Count(T_VbEl tpl, bool opening);
  bool LimitAllowsInsert();

  Station& station_;
  T_VbVar st_;
  bool on_ = false;
  bool sumsOnly_ = false;
  QStringList pending_;
};

// Host-order address to the identification's order (first octet in the
// lowest byte) and back.
uint32_t SwapAddress(uint32_t a);

}  // namespace telebench
