#include "log/ShownCount.h"

#include <cstring>

#include "core/AllgVar.h"
#include "decode/LineGenerator.h"
#include "log/LogFind.h"
#include "log/LogReader.h"
#include "log/LogStore.h"

namespace telebench {

namespace {
// nr lies after `ref` (in wrapping numbers, within half the range).
bool After(int32_t nr, int32_t ref) {
  const int32_t d = NrDistance(nr, ref);
  return d != 0 && d < (kNrMask >> 1);
}
}  // namespace

bool ShownCount::Key::operator==(const Key& o) const {
  return std::memcmp(&afi, &o.afi, sizeof afi) == 0 && mitLink == o.mitLink && view == o.view &&
         generation == o.generation;
}

ShownCount::ShownCount(const LogStore& log, const T_AllgVar& av) : log_(log), av_(av) {}

ShownCount::~ShownCount() = default;

int64_t ShownCount::total() const { return LogTotal(log_); }

ShownCount::Key ShownCount::CurrentKey() const {
  Key k;
  k.afi = av_.log.afi;
  k.mitLink = MitLink(av_);
  k.view = av_.files.paramRec.logView;
  k.generation = log_.file().generation();
  return k;
}

void ShownCount::Restart() {
  key_ = CurrentKey();
  reader_ = log_.NewReader();
  reader_->LogReaderOpen(false);
  started_ = false;
  complete_ = false;
  shown_ = 0;
  segments_.clear();
}

void ShownCount::Count() {
  const T_Telegramm& te = reader_->Current();
  if (segments_.empty() || segments_.back().block != reader_->block())
    segments_.push_back({reader_->block(), te.nr, 0});
  segments_.back().lastNr = te.nr;
  lastNr_ = te.nr;
  if (reader_->Shown(te)) {
    ++segments_.back().shown;
    ++shown_;
  }
}

bool ShownCount::Step(int64_t records) {
  if (!reader_ || !reader_->LogAusg() || !(CurrentKey() == key_)) Restart();
  const T_LogRing& ring = log_.ring();
  // Blocks the writer took over left the log with their records.
  while (!segments_.empty() && After(ring.nralt, segments_.front().lastNr)) {
    shown_ -= segments_.front().shown;
    segments_.pop_front();
  }
  if (total() == 0) {
    complete_ = true;
    return true;
  }
  // Nothing arrived since everything was counted.
  if (complete_ && started_ && ring.nrneu == lastNr_) return true;
  complete_ = false;
  for (int64_t i = 0; i < records; ++i) {
    if (!started_) {
      if (reader_->Current().lga == 0) {
        // An empty log, or one that got its first record only now.
        reader_->LogReaderClose();
        reader_->LogReaderOpen(false);
        if (reader_->Current().lga == 0) {
          complete_ = true;
          return true;
        }
      }
      started_ = true;
      Count();
      continue;
    }
    if (!reader_->LogStepForward()) {
      complete_ = true;
      return true;
    }
    // A record that does not follow the last one counted: the writer came
    // round onto the reader's block. Count afresh.
    if (NrDistance(reader_->Current().nr, lastNr_) != 1) {
      Restart();
      return false;
    }
    Count();
  }
  return false;
}

}  // namespace telebench
