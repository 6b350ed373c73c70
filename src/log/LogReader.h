#pragma once
// A cursor over one log file, independent of the writer: it walks the records
// from the oldest to the newest, record by record or only over those the
// output filter shows, jumps to a place, and follows the writer while
// telegrams keep arriving (the block being written is read from the writer's
// memory, every other block through the reader's own file handle).
//
// Each user owns one: the log view, --dump, the rebuild of the process image
// and statistics, printing and export. Nothing shares a cursor.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "core/LogServices.h"
#include "log/LogFile.h"

namespace telebench {

class LogReader {
 public:
  // Larger moves than this go over all records, without the filter test.
  static constexpr int64_t kBigMove = 5000;

  // `file` must outlive the reader. Without a filter every record is shown.
  explicit LogReader(const LogFile& file, const TelegramFilter* filter = nullptr);
  ~LogReader();
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

  // Called once per block that cannot be read or ends in a corrupt record
  // (the log shows text 1203 with the file's name); the reader goes on with
  // what it could read.
  void SetReadErrorReport(std::function<void()> report) { report_ = std::move(report); }
  void SetFilter(const TelegramFilter* filter) { filter_ = filter; }

  // Opens the reader's handle on the file; with `atEnd` on the newest
  // record, else on the oldest. Does nothing when already open.
  void LogReaderOpen(bool atEnd);
  void LogReaderClose();
  // The reader is open on the file as it is now (reopening or closing the
  // file closes every reader on it).
  bool LogAusg() const { return open_ && generation_ == file_.generation(); }

  // One record back or forward; false at either end. Forward at the newest
  // record looks again whether the writer has added one.
  bool LogStepBack();
  bool LogStepForward();
  // To the previous or next record the output filter shows.
  bool LogPrevShown();
  bool LogNextShown();
  // Moves by `count` shown records; beyond kBigMove over all records.
  void LogMoveBy(int64_t count);
  // Puts the cursor on the record `index` places after the oldest (clamped).
  bool JumpTo(int64_t index);
  // To the first record of the oldest block.
  void ToOldest();

  // The record under the cursor; an empty record (lga 0) when there is none.
  // Its bytes behind `lga` belong to whatever follows in the block.
  const T_Telegramm& Current() const;
  // Place of the cursor's record counted from the oldest, and the number of
  // telegrams in the log (refreshed whenever the reader loads a block).
  int64_t Position() const;
  int64_t Total() const { return total_; }
  // Does the output filter show this record?
  bool Shown(const T_Telegramm& te) const;

  // The block under the cursor, and what loading it found.
  int32_t block() const { return block_; }
  bool blockUnreadable() const { return unreadable_; }
  bool blockCorrupt() const { return chain_.corrupt; }

 private:
  bool Valid() const { return LogAusg(); }
  void Load(int32_t k);
  void ReadError(int32_t k);
  void RefreshTotal();

  const LogFile& file_;
  const TelegramFilter* filter_;
  std::function<void()> report_;
  int fd_ = -1;
  uint32_t generation_ = 0;  // of the file when the reader opened
  bool open_ = false;
  std::unique_ptr<uint8_t[]> buffer_;  // block plus room for a whole record behind it
  BlockChain chain_;
  int32_t block_ = 0;   // current block
  int32_t end_ = 0;     // end block: the writer's block as last seen
  int cursor_ = 0;      // index of the cursor in chain_.pos
  bool unreadable_ = false;
  int64_t total_ = 0;
  std::set<int32_t> reported_;  // blocks whose read error was already reported
  T_Telegramm empty_{};
};

}  // namespace telebench
