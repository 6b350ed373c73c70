#pragma once
// The live telegram log: every telegram and internal message passes through
// LogAppend into a disk-resident ring of 32 KiB blocks. Readers of the same
// file (log/LogReader.h) are made by NewReader; each user owns its own.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Interfaces.h"
#include "core/LogServices.h"
#include "core/Time.h"
#include "log/LogFile.h"
#include "log/LogFormat.h"
#include "log/LogReader.h"

namespace telebench {

struct Station;

// The log's own clock: local wall-clock time in ms since 1970-01-01 00:00 local time.
int64_t LocalTimeMs();

// The hand-off to the live view: the newest telegrams not yet drawn.
class RecentRing {
 public:
  static constexpr int kSlots = 50;
  static constexpr int kDrop = 16;  // a full ring drops this many of the oldest

  void Put(const T_Telegramm& te);
  // Takes the oldest telegram not yet shown; false when there is none.
  bool Get(T_Telegramm& te);
  void Clear();
  int head() const { return head_; }  // next slot to write
  int tail() const { return tail_; }  // oldest slot not yet shown
  const T_Telegramm& slot(int i) const { return slots_[size_t(((i % kSlots) + kSlots) % kSlots)]; }

 private:
  std::array<T_Telegramm, kSlots> slots_{};
  int head_ = 0;
  int tail_ = 0;
};

class LogStore : public TelegramLog {
 public:
  // Pending records and the ring header reach the disk at least this often.
  static constexpr int64_t kFlushMs = 1000;

  explicit LogStore(Station& st, LogClock clock = LocalTimeMs);
  ~LogStore() override;  // finalises and closes

  Station& station() { return st_; }
  int64_t NowMs() const { return clock_(); }

  // --- Wiring ---
  void SetFilter(TelegramFilter* f) { filter_ = f; }
  const TelegramFilter* filter() const { return filter_; }
  void SetConsumer(LogConsumer* c) { consumer_ = c; }
  // Runs after every open: normalise the loaded settings, prepare the filters.
  void SetAfterOpen(std::function<void()> f) { afterOpen_ = std::move(f); }
  // The reader of the log display while it is shown (null in the online
  // display): the writer counts the times it moves onto that reader's block.
  void SetViewReader(const LogReader* r) { viewReader_ = r; }
  // Decodes capture files that are opened as logs (log/LogCommands.h).
  void SetCaptureImport(CaptureImport* c) { captureImport_ = c; }
  CaptureImport* captureImport() const { return captureImport_; }

  // --- Store ---
  // Opens an existing log at `path` or starts a new one; sets dtlog. A file
  // that exists but is not a log is left untouched: text 1201 is shown and
  // the log goes on under LogFileName. With `checkDate`, a log whose oldest
  // telegram is more than a day away from today is started afresh.
  void LogOpen(const QString& path, bool checkDate);
  // Opens a log for reading only (nothing is ever written or created). False
  // when the file is not an accepted log.
  bool LogOpenReadOnly(const QString& path);
  // Starts the live log afresh at dtlog, truncating it.
  void LogNew();
  // Starts the live log afresh at `path` (truncating a log there). A file
  // there that is not a log is kept: text 1201, and the first free numbered
  // variant of the name is used instead.
  void LogNewAt(const QString& path);
  // Writes the pending block and a finalised header, then closes the file.
  void LogFinalize();
  // Finalises and closes the live log; every reader on it is closed with it.
  void LogClose();
  bool LogIsOpen() const { return file_.isOpen(); }
  // The last open refused `path` (not a log, or another station's) and the
  // log goes on under another name: opening it again would only refuse again.
  bool Refused(const QString& path) const;

  // --- Appending ---
  // Stamps, numbers, filters, stores and distributes one telegram. False when
  // it was not stored: dropped by the log filter, or the log cannot take it
  // (then it still reaches the views).
  bool Append(T_Telegramm& te);
  void LogAppend(T_Telegramm& te) override { Append(te); }
  int32_t Count(uint8_t ek, bool faulty) const override;
  void ClearCounters();
  // Telegrams the log filter dropped since it was last switched on; 0 while
  // it is off.
  int64_t LogFilterDropped();
  // Called by the main tick: saves pending records that have waited long enough.
  void LogTick(int64_t nowMs);
  // Saves the pending block and ring header now.
  void LogFlush();
  // Reports a failed write once (text 1202 + dtlog) and clears the flag; true when reported.
  bool ReportWriteError();

  // --- Readers and views ---
  // A reader of the live log with the output filter, reporting read errors
  // (text 1203 + dtlog). It follows the log while it stays open; reopening
  // or closing the log closes it.
  std::unique_ptr<LogReader> NewReader() const;
  // Times the writer moved onto the block the view reader showed; read and cleared by the view.
  int32_t TakeOvertaken();
  // Replays the whole log into the process image and statistics (offline
  // only), each while its window is open; `image` and `stats` false leave
  // that table alone (a window opening rebuilds only its own table).
  void LogRebuildViews(bool image = true, bool stats = true);
  RecentRing& recent() { return recent_; }
  // Clears the process image and the statistics (only those whose window is
  // open with `onlyActive`).
  void ClearViews(bool onlyActive);
  // Shows text n as an error, with `path` put in place of "%s" or behind it.
  void Report(int text, const QString& path) const;
  bool Shown(const T_Telegramm& te) const;  // the output filter test

  const T_LogRing& ring() const { return file_.ring; }
  const LogFile& file() const { return file_; }

  int lastMinute = -1;  // minute seen at the last hourly check of the file name

 private:
  void Opened(const T_DateiKopf& header, bool load);
  bool Fresh(const QString& path);  // false, nothing changed, when another station writes it
  void StartAfresh(const QString& path);
  void Refuse(int text, const QString& path);
  void SubstituteLog(const QString& refused);
  void TellLost();

  Station& st_;
  LogClock clock_;
  TelegramFilter* filter_ = nullptr;
  LogConsumer* consumer_ = nullptr;
  std::function<void()> afterOpen_;
  const LogReader* viewReader_ = nullptr;
  CaptureImport* captureImport_ = nullptr;

  LogFile file_;
  std::array<std::array<int32_t, 2>, 4> counters_{};
  RecentRing recent_;
  int64_t unsavedSince_ = -1;  // clock of the oldest append not yet on disk
  bool lossReported_ = false;  // a telegram the log could not take was reported
  QString refused_;            // the path the last open refused
  int64_t dropped_ = 0;        // by the log filter, since droppedOn_ became true
  bool droppedOn_ = false;     // the log filter was on when last looked at
};

// Store operations on a log of its own, for the export into a new log file.
// Creates or truncates the file; false when it cannot be written.
bool LogNew(Station& st, LogFile& file, const QString& path);
// Appends with renumbering 1, 2, 3, ... and no filter or counting.
void LogExportAppend(LogFile& file, T_Telegramm te);
bool LogFinalize(Station& st, LogFile& file);

}  // namespace telebench
