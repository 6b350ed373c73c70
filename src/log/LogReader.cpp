#include "log/LogReader.h"

#include <QFile>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace telebench {

namespace {
// Index of the record at block offset p, or of the last one before it.
int IndexAt(const BlockChain& c, uint32_t p) {
  int i = 0;
  while (i + 1 < int(c.pos.size()) && c.pos[size_t(i) + 1] <= p) ++i;
  return i;
}
}  // namespace

LogReader::LogReader(const LogFile& file, const TelegramFilter* filter)
    : file_(file), filter_(filter), buffer_(std::make_unique<uint8_t[]>(kBlockLength + sizeof(T_Telegramm))) {
  std::memset(&empty_, 0, sizeof empty_);
}

LogReader::~LogReader() { LogReaderClose(); }

void LogReader::ReadError(int32_t k) {
  if (reported_.insert(k).second && report_) report_();
}

void LogReader::RefreshTotal() { total_ = NrAfter(NrDistance(file_.ring.nrneu, file_.ring.nralt)); }

void LogReader::Load(int32_t k) {
  auto& blk = *reinterpret_cast<T_LogBlock*>(buffer_.get());
  block_ = k;
  unreadable_ = false;
  if (file_.isOpen() && k == file_.ring.akt) {
    std::memcpy(&blk, &file_.block(), kBlockLength);
  } else if (fd_ < 0 || !ReadAt(fd_, &blk, kBlockLength, BlockOffset(k))) {
    std::memset(&blk, 0, kBlockLength);
    unreadable_ = true;
    ReadError(k);
  }
  CheckChain(blk, chain_);
  if (chain_.corrupt) ReadError(k);
  // Opening the file already cut its pending block at a corrupt record.
  if (k == file_.ring.akt && file_.blockReadError()) chain_.corrupt = true;
  RefreshTotal();
}

void LogReader::LogReaderOpen(bool atEnd) {
  if (LogAusg()) return;
  LogReaderClose();  // a handle on a file that has since been reopened
  open_ = true;
  generation_ = file_.generation();
  reported_.clear();
  const QString& path = file_.path();
  fd_ = path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0 && report_) report_();
  cursor_ = 0;
  if (file_.ring.anz <= 0) {
    chain_.pos.clear();
    return;
  }
  end_ = file_.ring.akt;
  if (atEnd) {
    Load(file_.ring.akt);
    cursor_ = chain_.pos.empty() ? 0 : int(chain_.pos.size()) - 1;
  } else {
    ToOldest();
  }
}

void LogReader::LogReaderClose() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
}

void LogReader::ToOldest() {
  if (!Valid() || file_.ring.anz <= 0) return;
  Load(file_.ring.alt);
  cursor_ = 0;
}

const T_Telegramm& LogReader::Current() const {
  if (!Valid() || chain_.pos.empty()) return empty_;
  return *reinterpret_cast<const T_Telegramm*>(buffer_.get() + chain_.pos[size_t(cursor_)]);
}

int64_t LogReader::Position() const {
  const T_Telegramm& te = Current();
  if (te.lga == 0) return 0;
  return NrDistance(te.nr, file_.ring.nralt);
}

bool LogReader::Shown(const T_Telegramm& te) const {
  if (te.lga == 0) return false;
  return filter_ ? filter_->OutputFilterTest(te) : true;
}

bool LogReader::LogStepBack() {
  const int32_t anz = file_.ring.anz;
  if (!Valid() || anz <= 0) return false;
  if (chain_.pos.empty() || cursor_ == 0) {
    if (block_ == file_.ring.alt) return false;
    Load((block_ - 1 + anz) % anz);
    cursor_ = chain_.pos.empty() ? 0 : int(chain_.pos.size()) - 1;
    return true;
  }
  --cursor_;
  return true;
}

bool LogReader::LogStepForward() {
  const int32_t anz = file_.ring.anz;
  if (!Valid() || anz <= 0) return false;
  const int n = int(chain_.pos.size());
  if (n > 0 && cursor_ < n - 1) {
    ++cursor_;
    return true;
  }
  if (block_ != end_) {
    Load((block_ + 1) % anz);
    cursor_ = 0;
    return true;
  }
  // On the last record of the end block: it may have grown meanwhile.
  const uint32_t p = n > 0 ? chain_.pos[size_t(cursor_)] : kBlockHeadLength;
  Load(block_);
  cursor_ = IndexAt(chain_, p);
  const int m = int(chain_.pos.size());
  if (n == 0 && m > 0) return true;  // the first record of an empty log arrived
  if (m > 0 && cursor_ < m - 1) {
    ++cursor_;
    return true;
  }
  if (file_.ring.akt == end_) return false;
  end_ = file_.ring.akt;
  Load((block_ + 1) % anz);
  cursor_ = 0;
  return true;
}

bool LogReader::LogNextShown() {
  while (LogStepForward())
    if (Shown(Current())) return true;
  return false;
}

bool LogReader::LogPrevShown() {
  while (LogStepBack())
    if (Shown(Current())) return true;
  // At the start: rest on a shown record when the filter or the display
  // options hide some.
  const bool restricts = filter_ && (filter_->OutputFilterOn() || !filter_->MitLink());
  if (restricts && !Shown(Current())) LogNextShown();
  return false;
}

void LogReader::LogMoveBy(int64_t count) {
  if (count >= -kBigMove && count <= kBigMove) {
    for (int64_t i = 0; i < count; ++i)
      if (!LogNextShown()) break;
    for (int64_t i = 0; i < -count; ++i)
      if (!LogPrevShown()) break;
    return;
  }
  // A big move goes over all records: numbers run on without gaps, so the
  // target is found through the block heads instead of record by record.
  JumpTo(Position() + count);
}

bool LogReader::JumpTo(int64_t index) {
  const T_LogRing& r = file_.ring;
  if (!Valid() || r.anz <= 0) return false;
  RefreshTotal();
  if (index >= total_) index = total_ - 1;
  if (index < 0) index = 0;
  // Blocks hold ascending numbers from the oldest block on: find the last
  // block whose first record is not beyond the target.
  auto key = [&](int32_t k) -> int64_t {
    T_LogBlockKopf h;
    if (file_.isOpen() && k == r.akt)
      h = file_.block().k;
    else if (fd_ < 0 || !ReadAt(fd_, &h, sizeof h, BlockOffset(k)))
      return INT64_MAX;
    return NrDistance(h.nrerst, r.nralt);
  };
  int32_t lo = 0, hi = file_.blocksInUse() - 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (key((r.alt + mid) % r.anz) <= index)
      lo = mid;
    else
      hi = mid - 1;
  }
  Load((r.alt + lo) % r.anz);
  end_ = r.akt;
  cursor_ = 0;
  if (chain_.pos.empty()) return false;
  const T_Telegramm& first = *reinterpret_cast<const T_Telegramm*>(buffer_.get() + chain_.pos[0]);
  int64_t i = index - NrDistance(first.nr, r.nralt);
  if (i < 0) i = 0;
  if (i >= int64_t(chain_.pos.size())) i = int64_t(chain_.pos.size()) - 1;
  cursor_ = int(i);
  return true;
}

}  // namespace telebench
