#include "log/LogFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telebench {

bool WriteAt(int fd, const void* p, size_t n, int64_t ofs) {
  const auto* c = static_cast<const uint8_t*>(p);
  while (n > 0) {
    const ssize_t r = ::pwrite(fd, c, n, off_t(ofs));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    c += r;
    n -= size_t(r);
    ofs += r;
  }
  return true;
}

bool ReadAt(int fd, void* p, size_t n, int64_t ofs, size_t* got) {
  auto* c = static_cast<uint8_t*>(p);
  size_t g = 0;
  bool ok = true;
  while (g < n) {
    const ssize_t r = ::pread(fd, c + g, n - g, off_t(ofs + int64_t(g)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    g += size_t(r);
  }
  if (got) *got = g;
  return ok && g == n;
}

bool SameInode(const QString& a, const QString& b) {
  struct stat sa{}, sb{};
  if (a.isEmpty() || b.isEmpty()) return false;
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ReplaceFile(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

namespace {
int OpenFile(const QString& path, int flags) {
  if (path.isEmpty()) return -1;
  // Without O_NONBLOCK a named pipe would hold the open until a writer came;
  // opened at once, it is refused as no regular file by the acceptance test.
  const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

const T_Telegramm& RecordAt(const T_LogBlock& b, uint32_t pos) {
  return *reinterpret_cast<const T_Telegramm*>(b.b + pos);
}

bool RingValid(const T_LogRing& r) {
  return r.lg == kRingLength && r.anz >= 1 && r.anz <= kMaxBlocks && r.alt >= 0 &&
         r.alt < r.anz && r.akt >= 0 && r.akt < r.anz;
}
}  // namespace

LogFile::LogFile() : wb_(std::make_unique<T_LogBlock>()) {
  std::memset(wb_.get(), 0, sizeof(T_LogBlock));
}

LogFile::~LogFile() { Close(); }

void LogFile::Close() {
  if (fd_ < 0) return;
  sync_.Wait();  // the descriptor stays valid while a sync runs on it
  ::close(fd_);
  fd_ = -1;
  ++generation_;
}

int32_t LogFile::blocksInUse() const {
  if (ring.anz <= 0) return 0;
  return (ring.akt - ring.alt + ring.anz) % ring.anz + 1;
}

bool LogFile::Lock() {
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EINTR) return errno != EWOULDBLOCK;  // a file system without locks is not "held"
  }
}

bool LogFile::Create(const QString& path, T_DateiKopf header, int32_t blocks) {
  Close();
  ++generation_;
  path_ = path;
  busy_ = false;
  readOnly_ = false;
  finalized_ = false;
  blockReadError_ = false;
  recovered_ = false;
  header.lgdatei = kBlockStart;
  header.zustand = kBlockStart;
  header.null12 = 0;
  std::memset(&ring, 0, sizeof ring);
  ring.lg = kRingLength;
  ring.anz = blocks < 1 ? 1 : blocks;
  std::memset(wb_.get(), 0, sizeof(T_LogBlock));
  last_ = kBlockHeadLength;
  empty_ = true;
  onDisk_ = 0;
  lost_ = 0;
  resumedAfter_ = 0;

  // Truncated only once it is ours: a log another station writes is left alone.
  fd_ = OpenFile(path, O_RDWR | O_CREAT);
  if (fd_ >= 0 && !Lock()) {
    busy_ = true;
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) {
    failed = true;
    return false;
  }
  uint8_t start[kBlockStart];
  std::memcpy(start, &header, kHeaderLength);
  std::memcpy(start + kHeaderLength, &ring, kRingLength);
  if (!WriteAt(fd_, start, sizeof start, 0)) {
    failed = true;
    return false;
  }
  return true;
}

LogFile::Found LogFile::Probe(const QString& path) {
  const int fd = OpenFile(path, O_RDONLY);
  if (fd < 0) return QFileInfo::exists(path) ? Found::NotALog : Found::Missing;
  T_DateiKopf k;
  T_LogRing r;
  bool ok = ReadAt(fd, &k, sizeof k, 0) && ReadAt(fd, &r, sizeof r, kHeaderLength);
  ::close(fd);
  ok = ok && k.magic == kLogMagic && (k.zustand == kHeaderLength || k.zustand == kBlockStart) &&
       RingValid(r);
  return ok ? Found::Log : Found::NotALog;
}

LogFile::Found LogFile::Open(const QString& path, bool writable, T_DateiKopf& header) {
  Close();
  ++generation_;
  path_ = path;
  blockReadError_ = false;
  recovered_ = false;
  readOnly_ = !writable;
  busy_ = false;
  lost_ = 0;
  resumedAfter_ = 0;
  fd_ = OpenFile(path, writable ? O_RDWR : O_RDONLY);
  if (fd_ < 0 && writable && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A log on read-only media can still be viewed.
    fd_ = OpenFile(path, O_RDONLY);
    readOnly_ = true;
  }
  if (fd_ < 0) return QFileInfo::exists(path) ? Found::NotALog : Found::Missing;
  // One writer per log: a log another running station holds is not written.
  if (!readOnly_ && !Lock()) {
    busy_ = true;
    Close();
    return Found::Busy;
  }
  struct stat sb{};
  T_LogRing r;
  const bool ok = ::fstat(fd_, &sb) == 0 && S_ISREG(sb.st_mode) &&
                  ReadAt(fd_, &header, sizeof header, 0) && header.magic == kLogMagic &&
                  (header.zustand == kHeaderLength || header.zustand == kBlockStart) &&
                  ReadAt(fd_, &r, sizeof r, kHeaderLength) && RingValid(r);
  if (!ok) {
    Close();
    return Found::NotALog;
  }
  ring = r;
  finalized_ = header.zustand == kHeaderLength;

  std::memset(wb_.get(), 0, sizeof(T_LogBlock));
  size_t got = 0;
  ReadAt(fd_, wb_.get(), sizeof(T_LogBlock), BlockOffset(ring.akt), &got);
  if (got < sizeof(T_LogBlock)) {
    std::memset(wb_->b + got, 0, sizeof(T_LogBlock) - got);
    // A log still being written may not have reached its block on disk yet.
    blockReadError_ = finalized_;
  }
  BlockChain chain;
  if (finalized_) {
    // A finalised block must be intact up to the record its head names.
    CheckChain(*wb_, chain);
    if (chain.corrupt) blockReadError_ = true;
  }
  CheckChain(*wb_, chain, true);
  // A finalised header is no proof that nothing followed: other versions
  // finalise at going online and then keep appending without touching it.
  Recover(chain);
  TakeChain(chain);
  if (!chain.pos.empty()) {
    // The newest number is the last record kept, so numbering runs on
    // without a gap (a gap would cut the block off at the next open).
    const T_Telegramm& l = RecordAt(*wb_, last_);
    ring.nrneu = l.nr;
    ring.dtneu = l.dt;
    recovered_ = !finalized_;
  }
  if (!finalized_ && !readOnly_) Flush();
  return Found::Log;
}

bool LogFile::ReadBlockHead(int32_t index, T_LogBlockKopf& k) const {
  if (index == ring.akt) {
    k = wb_->k;
    return true;
  }
  return fd_ >= 0 && ReadAt(fd_, &k, sizeof k, BlockOffset(index));
}

// The ring header on disk may lag behind the blocks (a log not finalised, or
// one appended to after finalising). Follow the blocks whose first number
// continues the chain.
void LogFile::Recover(BlockChain& chain) {
  auto next = std::make_unique<T_LogBlock>();
  BlockChain k2;
  for (int32_t i = 0; i + 1 < ring.anz && !chain.pos.empty(); ++i) {
    const int32_t n = (ring.akt + 1) % ring.anz;
    const int32_t following = NrAfter(RecordAt(*wb_, chain.pos.back()).nr);
    if (!ReadAt(fd_, next.get(), sizeof(T_LogBlock), BlockOffset(n))) break;
    if (next->k.nrerst != following) break;
    CheckChain(*next, k2, true);
    if (k2.pos.empty()) break;
    ring.akt = n;
    if (ring.akt == ring.alt) ring.alt = (ring.alt + 1) % ring.anz;
    std::swap(wb_, next);
    std::swap(chain, k2);
  }
  // A ring header written while the log was new never learnt of a wrap: the
  // blocks before its oldest one whose numbers end just before it are older
  // parts of the same log.
  for (int32_t i = 0; i + 1 < ring.anz && !chain.pos.empty(); ++i) {
    const int32_t v = (ring.alt - 1 + ring.anz) % ring.anz;
    T_LogBlockKopf h;
    if (v == ring.akt || !ReadBlockHead(ring.alt, h)) break;
    if (!ReadAt(fd_, next.get(), sizeof(T_LogBlock), BlockOffset(v))) break;
    CheckChain(*next, k2, true);
    if (k2.pos.empty() || NrAfter(RecordAt(*next, k2.pos.back()).nr) != h.nrerst) break;
    ring.alt = v;
  }
  // The oldest block's head gives the oldest number and time.
  T_LogBlockKopf h;
  if (ring.alt == ring.akt) {
    if (!chain.pos.empty()) {
      ring.nralt = wb_->k.nrerst;
      ring.dtalt = wb_->k.dterst;
    }
  } else if (ReadBlockHead(ring.alt, h)) {
    ring.nralt = h.nrerst;
    ring.dtalt = h.dterst;
  }
}

// Takes the checked chain as the block's contents; anything behind it is
// cleared so that it is never written back.
void LogFile::TakeChain(const BlockChain& chain) {
  if (chain.pos.empty()) {
    std::memset(wb_.get(), 0, sizeof(T_LogBlock));
    last_ = kBlockHeadLength;
    empty_ = true;
    onDisk_ = 0;
    return;
  }
  last_ = chain.pos.back();
  empty_ = false;
  onDisk_ = int32_t(chain.pos.size());
  const uint32_t ende = last_ + RecordAt(*wb_, last_).lga;
  std::memset(wb_->b + ende, 0, kBlockLength - ende);
  wb_->k.letzt = last_ - kBlockHeadLength;
}

void LogFile::CloseBlock() {
  wb_->k.adr = 0;
  if (empty_) return;
  const T_Telegramm& l = RecordAt(*wb_, last_);
  wb_->k.letzt = last_ - kBlockHeadLength;
  wb_->k.nrletzt = l.nr;
  wb_->k.dtletzt = l.dt;
  wb_->k.anz = NrDistance(l.nr, wb_->k.nrerst) + 1;
}

// The records first, the head last: a block is taken as good by its head, so
// the head goes to disk only once everything it names is there. When the
// records cannot all be written (a full disk), a head written before for this
// block still names what is there; without one, the block is left reading as
// empty rather than with a record cut off.
bool LogFile::WriteBlock(const T_LogBlock& b, int32_t index) {
  const int64_t at = BlockOffset(index);
  if (fd_ >= 0 && !readOnly_ && WriteAt(fd_, b.b + kBlockHeadLength, kBlockLength - kBlockHeadLength, at + kBlockHeadLength) &&
      WriteAt(fd_, &b.k, kBlockHeadLength, at)) {
    onDisk_ = NrDistance(b.k.nrletzt, b.k.nrerst) + 1;
    resumedAfter_ += std::exchange(lost_, 0u);
    return true;
  }
  failed = true;
  if (fd_ >= 0 && !readOnly_ && onDisk_ == 0) {
    const uint8_t leer[kBlockHeadLength + 4] = {};  // the head and the first record's lengths
    WriteAt(fd_, leer, sizeof leer, at);
  }
  return false;
}

bool LogFile::MarkOpen() {
  const uint32_t state = kBlockStart;
  const bool ok = fd_ >= 0 && !readOnly_ &&
                  WriteAt(fd_, &state, sizeof state, offsetof(T_DateiKopf, zustand));
  if (ok)
    finalized_ = false;
  else
    failed = true;
  return ok;
}

bool LogFile::Append(T_Telegramm& te) {
  // From the first new record on, the file on disk no longer matches its
  // finalised ring header: mark it, so that an open after a crash recovers it.
  if (finalized_) MarkOpen();
  const uint16_t d = RecordLength(te.lg);
  uint16_t len = empty_ ? 0 : RecordAt(*wb_, last_).lga;
  uint32_t pos = empty_ ? kBlockHeadLength : last_ + len;
  bool wrapped = false;
  if (pos + d > kBlockUsableEnd) {
    CloseBlock();
    // Telegrams of the block that never reached the disk leave a gap. A
    // block of which nothing is on disk gives its place in the ring to the
    // next one, so that the ring never holds an empty block between others.
    const bool geschrieben = WriteBlock(*wb_, ring.akt);
    if (!geschrieben && !empty_) lost_ += uint32_t(std::max(0, wb_->k.anz - onDisk_));
    const bool weiter = geschrieben || onDisk_ > 0;
    onDisk_ = 0;
    if (weiter) ring.akt = (ring.akt + 1) % ring.anz;
    if (weiter && ring.akt == ring.alt) {
      ring.alt = (ring.alt + 1) % ring.anz;
      wrapped = true;
      T_LogBlockKopf h;
      if (fd_ >= 0 && ReadAt(fd_, &h, sizeof h, BlockOffset(ring.akt))) {
        ring.nralt = NrAfter(h.nrletzt);
        ring.dtalt = h.dtletzt;
      }
    }
    std::memset(wb_.get(), 0, sizeof(T_LogBlock));
    empty_ = true;
    len = 0;
    pos = kBlockHeadLength;
  }
  if (empty_) {
    wb_->k.nrerst = te.nr;
    wb_->k.dterst = te.dt;
    if (ring.alt == ring.akt) {
      ring.nralt = te.nr;
      ring.dtalt = te.dt;
    }
  }
  te.lga = d;
  te.lgv = len;
  std::memcpy(wb_->b + pos, &te, d);
  last_ = pos;
  empty_ = false;
  wb_->k.letzt = pos - kBlockHeadLength;
  return wrapped;
}

bool LogFile::Flush() {
  if (fd_ < 0 || readOnly_) return false;
  bool ok = !finalized_ || MarkOpen();
  if (!empty_) {
    // The copy on disk carries the closing fields, so it reads like a closed
    // block. Records first, head last: when the records cannot all be
    // written, the head on disk keeps naming what was written before.
    T_LogBlock copy;
    std::memcpy(&copy, wb_.get(), sizeof copy);
    const T_Telegramm& l = RecordAt(*wb_, last_);
    copy.k.adr = 0;
    copy.k.nrletzt = l.nr;
    copy.k.dtletzt = l.dt;
    copy.k.anz = NrDistance(l.nr, copy.k.nrerst) + 1;
    ok = WriteBlock(copy, ring.akt) && ok;
  }
  ring.belegt = blocksInUse();
  ok = WriteAt(fd_, &ring, sizeof ring, kHeaderLength) && ok;
  // Written is safe from a crash of the process; on the disk it is a moment
  // later, without holding up the telegrams that keep arriving.
  sync_.Request(fd_);
  if (!ok) failed = true;
  return ok;
}

bool LogFile::Finalize(T_DateiKopf header) {
  if (fd_ < 0) return false;
  if (readOnly_) {
    Close();
    return true;
  }
  CloseBlock();
  bool ok = WriteBlock(*wb_, ring.akt);
  ring.belegt = blocksInUse();
  header.zustand = kHeaderLength;
  header.lgdatei = uint32_t(int64_t(ring.belegt) * kBlockLength + kBlockStart);
  uint8_t start[kBlockStart];
  std::memcpy(start, &header, kHeaderLength);
  std::memcpy(start + kHeaderLength, &ring, kRingLength);
  ok = WriteAt(fd_, start, sizeof start, 0) && ok;
  sync_.Wait();
  SyncFile(fd_);
  if (!ok) failed = true;
  finalized_ = ok;
  Close();
  return ok;
}

}  // namespace telebench
