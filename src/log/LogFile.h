#pragma once
// One log file: its ring header, the block being written held in memory and
// the file handle. The live log writes one; an export into a new log file
// writes a second, temporary one; --dump opens one read-only. Readers
// (log/LogReader.h) walk the blocks of a LogFile through handles of their own.
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

#include "log/BackgroundSync.h"
#include "log/LogFormat.h"

namespace telebench {

class LogFile {
 public:
  LogFile();
  ~LogFile();  // closes without writing anything
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // What the acceptance test found at a path. Busy: a log that another
  // running station writes (it holds the file's lock); never opened for writing.
  enum class Found { Log, NotALog, Missing, Busy };

  // A new empty log for `blocks` blocks: header (state 2128) and ring header
  // are written, an existing file is truncated. False (and `failed`) when the
  // file cannot be created; false and `busy` when another station writes it.
  bool Create(const QString& path, T_DateiKopf header, int32_t blocks);
  // Opens an existing log and loads its block being written. Blocks its ring
  // header does not know of (a file never finalised, or appended to after
  // finalising) are recovered from their block heads. `writable` false opens
  // read-only and never writes. `header` receives the file header.
  Found Open(const QString& path, bool writable, T_DateiKopf& header);
  // Acceptance test only; the file is not kept open.
  static Found Probe(const QString& path);
  // Writes the pending block and a finalised header, then closes.
  bool Finalize(T_DateiKopf header);
  // Closes without writing.
  void Close();
  // Writes the pending block and the ring header in place, so a crash of the
  // process loses nothing appended before, and has them synced to disk in the
  // background.
  bool Flush();

  // Appends one stamped and numbered record (te.nr, te.dt set; lga and lgv
  // are filled in). True when the writer moved onto the oldest block. The
  // first record after opening a finalised file marks it as being written.
  bool Append(T_Telegramm& te);

  bool isOpen() const { return fd_ >= 0; }
  bool readOnly() const { return readOnly_; }
  bool finalized() const { return finalized_; }          // the file on disk is finalised
  bool blockReadError() const { return blockReadError_; }  // last open could not read the pending block
  bool recovered() const { return recovered_; }          // last open recovered an unfinished log
  bool busy() const { return busy_; }                    // last open or creation met another station's log
  // Telegrams of blocks that could not be written, once a later write
  // succeeded again (0 while writing still fails); each loss is told once.
  uint32_t TakeLost() { return std::exchange(resumedAfter_, 0u); }
  const QString& path() const { return path_; }
  const T_LogBlock& block() const { return *wb_; }
  int32_t blocksInUse() const;
  // Counts every open, creation and close: a reader that saw another count
  // looks at a file that is no longer the one it opened.
  uint32_t generation() const { return generation_; }

  T_LogRing ring{};
  bool failed = false;  // a write failed since it was cleared

 private:
  bool MarkOpen();
  bool Lock();
  void CloseBlock();
  bool WriteBlock(const T_LogBlock& b, int32_t index);
  void Recover(BlockChain& chain);
  void TakeChain(const BlockChain& chain);
  bool ReadBlockHead(int32_t index, T_LogBlockKopf& k) const;

  int fd_ = -1;
  QString path_;
  std::unique_ptr<T_LogBlock> wb_;      // the block being written
  uint32_t last_ = kBlockHeadLength;    // offset of its last record
  bool empty_ = true;                   // it holds no record yet
  bool readOnly_ = false;
  bool finalized_ = false;
  bool blockReadError_ = false;
  bool recovered_ = false;
  bool busy_ = false;
  uint32_t lost_ = 0;                   // telegrams not stored since the last good write
  uint32_t resumedAfter_ = 0;           // of those, the ones a good write has followed
  int32_t onDisk_ = 0;                  // telegrams of the block being written whose head is on disk
  uint32_t generation_ = 0;
  BackgroundSync sync_;
};

// Both paths name one file on disk (the same device and inode: a hard link
// counts, as does a symbolic one). False when either does not exist.
bool SameInode(const QString& a, const QString& b);
// Moves `from` over `to` in one step (the old `to` is replaced, never
// truncated); false with `to` untouched when that fails.
bool ReplaceFile(const QString& from, const QString& to);

// Whole reads and writes at a file offset; false on error or short transfer
// (a read reports the bytes it got in `got`).
bool WriteAt(int fd, const void* p, size_t n, int64_t ofs);
bool ReadAt(int fd, void* p, size_t n, int64_t ofs, size_t* got = nullptr);

}  // namespace telebench
