#pragma once
// How many telegrams of the log the output filter lets through ("shown n of
// m"). Counted in slices beside the display, from the oldest record on, and
// kept up to date as telegrams arrive and old blocks are overwritten; a
// change of the filter, the view options or the log starts it afresh.
#include <cstdint>
#include <deque>
#include <memory>

#include "core/Filter.h"

namespace telebench {

class LogReader;
class LogStore;
struct T_AllgVar;

class ShownCount {
 public:
  ShownCount(const LogStore& log, const T_AllgVar& av);
  ~ShownCount();

  // Counts at most `records` further records. True when every record of the
  // log has been counted.
  bool Step(int64_t records);
  bool complete() const { return complete_; }
  int64_t shown() const { return shown_; }
  // Telegrams in the log.
  int64_t total() const;

 private:
  // What the output decision depends on besides the record.
  struct Key {
    T_FilterEx afi{};
    bool mitLink = false;
    int view = 0;
    uint32_t generation = 0;
    bool operator==(const Key& o) const;
  };
  Key CurrentKey() const;
  void Restart();
  void Count();

  const LogStore& log_;
  const T_AllgVar& av_;
  std::unique_ptr<LogReader> reader_;
  Key key_{};
  bool started_ = false;   // the record under the reader is counted
  bool complete_ = false;
  int32_t lastNr_ = 0;     // number of the record counted last
  int64_t shown_ = 0;
  // Shown records per block walked, oldest first: a block the writer
  // overwrites takes its share with it.
  struct Segment {
    int32_t block, lastNr;
    int64_t shown;
  };
  std::deque<Segment> segments_;
};

}  // namespace telebench
