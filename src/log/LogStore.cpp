/*
 * Runs the live telegram log on top of LogFile. The open paths decide whether a path holds a
 * usable log, a foreign file or nothing; they start afresh or move to a substitute name as needed,
 * and each ends in Opened or Fresh. Append stamps, numbers and filters each telegram, stores it,
 * and hands it to the consumer views and to RecentRing. Pending data is flushed once the oldest
 * unsaved append is kFlushMs old, checked both in Append and in LogTick. Write failures only set
 * av.log.logerr, which ReportWriteError shows once.
 */
#include "log/LogStore.h"

#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <ctime>

#include "core/Meldung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "log/LogCommands.h"

namespace telebench {

// Adding tm_gmtoff moves the UTC seconds into local time: at UTC+1 the result is 3,600,000 ms
// ahead of the plain epoch count.
int64_t LocalTimeMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t s = ts.tv_sec;
  tm t{};
  localtime_r(&s, &t);
  return (int64_t(s) + t.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
}

namespace {
// A telegram handed in with impossible lengths is stored within bounds.
void BoundLengths(T_Telegramm& te) {
  if (te.lg < 0) te.lg = 0;
  if (te.lg > kTeBytes) te.lg = kTeBytes;
  // An idm pointing beyond the bounded length is dropped rather than clamped.
  if (te.idm > te.lg) te.idm = 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Recent-telegram ring

void RecentRing::Put(const T_Telegramm& te) {
  // Only lga bytes are copied and the rest of the slot is zeroed, so no bytes of the slot's
  // previous telegram survive behind a shorter one.
  T_Telegramm& p = slots_[size_t(head_)];
  const size_t d = te.lga <= sizeof(T_Telegramm) ? te.lga : sizeof(T_Telegramm);
  std::memcpy(&p, &te, d);
  std::memset(reinterpret_cast<uint8_t*>(&p) + d, 0, sizeof(T_Telegramm) - d);
  head_ = (head_ + 1) % kSlots;
  // head meeting tail would make a full ring look empty. Moving tail kDrop ahead keeps 50 − 16 =
  // 34 unread telegrams.
  if (head_ == tail_) tail_ = (tail_ + kDrop) % kSlots;
}

bool RecentRing::Get(T_Telegramm& te) {
  if (tail_ == head_) return false;
  te = slots_[size_t(tail_)];
  tail_ = (tail_ + 1) % kSlots;
  return true;
}

void RecentRing::Clear() {
  head_ = tail_ = 0;
  std::memset(slots_.data(), 0, sizeof slots_);
}

// ---------------------------------------------------------------------------
// Store

LogStore::LogStore(Station& st, LogClock clock) : st_(st), clock_(std::move(clock)) {}

LogStore::~LogStore() { LogClose(); }

// Only the first "%s" is replaced. Without one, the path is appended, with a space unless the text
// is empty or already ends in one.
void LogStore::Report(int text, const QString& path) const {
  if (!st_.display) return;
  QString t = st_.av.GetText(text);
  if (t.contains(QLatin1String("%s")))
    t.replace(t.indexOf(QLatin1String("%s")), 2, path);
  else
    t += (t.isEmpty() || t.endsWith(u' ') ? QString() : QStringLiteral(" ")) + path;
  st_.display->ShowMsg(t, MsgKind::Error);
}

// Only "another station writes it" returns false, and it changes nothing. A create that simply
// failed still counts as started: logerr is raised here, and lossReported_ stops Append from
// raising it again.
bool LogStore::Fresh(const QString& path) {
  const bool ok = telebench::LogNew(st_, file_, path);
  if (!ok && file_.busy()) return false;
  lossReported_ = !ok;
  if (lossReported_) st_.av.log.logerr = true;
  st_.av.log.dtlog = path;
  unsavedSince_ = -1;
  return true;
}

void LogStore::StartAfresh(const QString& path) {
  if (Fresh(path)) return;
  // Another running station writes that log: it is left to it.
  Refuse(kTxtLogInUse, path);
}

// The refused path is remembered so Refused can tell callers not to try it again.
void LogStore::Refuse(int text, const QString& path) {
  Report(text, path);
  refused_ = path;
  SubstituteLog(path);
}

void LogStore::Opened(const T_DateiKopf& header, bool load) {
  lossReported_ = false;
  // logsave false means nothing has been appended since opening, so LogClose only closes an
  // already finalised file instead of rewriting it.
  st_.av.log.logsave = false;
  st_.av.log.dtlog = file_.path();
  if (load) DateiKopfLaden(st_, header);
  if (file_.blockReadError()) Report(kTxtLogReadError, st_.av.log.dtlog);
  if (file_.failed) {
    st_.av.log.logerr = true;
    file_.failed = false;
  }
  unsavedSince_ = -1;
}

// The file asked for is not a log: the log goes on under the usual name, or,
// when that is the rejected file or another foreign one, under a numbered
// variant of it. No existing file is overwritten.
void LogStore::SubstituteLog(const QString& refused) {
  const QString base = LogFileName(st_.av, clock_());
  // Up to 1000 names are tried: the usual one first, then numbered variants, never the refused
  // file. If all fail, only logerr is left set.
  for (int i = 0; i < 1000; ++i) {
    const QString name = i == 0 ? base : NumberedName(base, i);
    if (SameFile(name, refused)) continue;
    T_DateiKopf header;
    const auto b = file_.Open(name, true, header);
    if (b == LogFile::Found::Log) {
      Opened(header, true);
      return;
    }
    // A missing name whose Fresh fails, because another station writes it, falls through to the
    // next name.
    if (b == LogFile::Found::Missing && Fresh(name)) return;
    // Not a log, or another station's: the next name.
  }
  st_.av.log.logerr = true;
}

void LogStore::LogOpen(const QString& path, bool checkDate) {
  LogClose();
  T_AllgVar& av = st_.av;
  av.log.logerr = false;
  av.log.logsave = true;
  T_DateiKopf header;
  const auto b = file_.Open(path, true, header);
  refused_.clear();
  if (b == LogFile::Found::Log) {
    // today is the whole day number. A dtalt of today − 1.5 is more than 1.0 away and starts
    // afresh, while dtalt 0 (an empty log) never does.
    const double today = std::floor(MsToDt(clock_()));
    if (checkDate && file_.ring.dtalt != 0 && std::fabs(file_.ring.dtalt - today) > 1.0) {
      file_.Close();
      StartAfresh(path);
    } else {
      Opened(header, true);
    }
  } else if (b == LogFile::Found::NotALog) {
    Refuse(kTxtNotALog, path);
  } else if (b == LogFile::Found::Busy) {
    Refuse(kTxtLogInUse, path);
  } else {
    StartAfresh(path);
  }
  // Runs after every branch, including refusals and fresh starts.
  if (afterOpen_) afterOpen_();
}

bool LogStore::Refused(const QString& path) const {
  return !refused_.isEmpty() && file_.isOpen() && SameFile(path, refused_);
}

bool LogStore::LogOpenReadOnly(const QString& path) {
  LogClose();
  T_DateiKopf header;
  if (file_.Open(path, false, header) != LogFile::Found::Log) {
    // dtlog still names the path even though no log was opened, and afterOpen_ does not run.
    st_.av.log.dtlog = path;
    return false;
  }
  Opened(header, true);
  if (afterOpen_) afterOpen_();
  return true;
}

void LogStore::LogNew() { StartAfresh(st_.av.log.dtlog); }

void LogStore::LogNewAt(const QString& path) {
  QString name = path;
  if (LogFile::Probe(path) == LogFile::Found::NotALog) {
    Report(kTxtNotALog, path);
    // Picks the first numbered variant that does not exist yet, so the foreign file is never
    // truncated.
    for (int i = 1; i < 1000; ++i) {
      name = NumberedName(path, i);
      if (!QFileInfo::exists(name)) break;
    }
  }
  StartAfresh(name);
}

void LogStore::ClearViews(bool onlyActive) {
  if (!consumer_) return;
  if (!onlyActive || consumer_->StatsActive()) consumer_->VbClear();
  if (!onlyActive || consumer_->ImageActive()) consumer_->ObjClear();
}

void LogStore::LogFinalize() {
  if (!file_.isOpen()) return;
  if (!telebench::LogFinalize(st_, file_)) st_.av.log.logerr = true;
  file_.failed = false;
  unsavedSince_ = -1;
}

void LogStore::LogClose() {
  if (!file_.isOpen()) return;
  // Finalised when writable and either appended to since opening or not finalised on disk;
  // otherwise closed untouched.
  if (!file_.readOnly() && (st_.av.log.logsave || !file_.finalized()))
    LogFinalize();
  else
    file_.Close();
}

// ---------------------------------------------------------------------------
// Appending

bool LogStore::Append(T_Telegramm& te) {
  T_AllgVar& av = st_.av;
  BoundLengths(te);
  // Counting happens before the log filter, so dropped telegrams are counted too; messages and ek
  // outside 1..4 are not.
  if (te.ta != taMeldung && te.ek >= 1 && te.ek <= 4) {
    ++counters_[te.ek - 1][0];
    if (StatFehler(te.stat)) ++counters_[te.ek - 1][1];
  }
  const int64_t now = clock_();
  te.dt = st_.es1.bp.fkt == fktMonitor && te.ta != taMeldung ? av.log.dt : MsToDt(now);
  // The number only becomes ring.nrneu at 783 when the telegram is stored, so filtered or unstored
  // telegrams use up no number.
  te.nr = NrAfter(file_.ring.nrneu);
  if (av.log.lfi.ein && filter_ && !filter_->LogFilterTest(te)) {
    // Called first so that a filter just switched on resets dropped_ to 0 before this telegram is
    // counted.
    LogFilterDropped();  // a filter switched on since the last look counts from 0
    ++dropped_;
    return false;
  }

  // A log that cannot take the record (its file could not be created, or it
  // is open for reading only) still lets the views show what was on the
  // wire; the loss is reported once.
  const bool store = file_.isOpen() && !file_.readOnly();
  if (store) {
    av.log.logsave = true;
    file_.ring.nrneu = te.nr;
    file_.ring.dtneu = te.dt;
    // Append returns true when the writer moved onto the oldest block. If the view reader sits on
    // that block, its contents were just replaced.
    if (file_.Append(te) && viewReader_ && viewReader_->LogAusg() && viewReader_->block() == file_.ring.akt)
      ++file_.ring.ueberholt;
    if (file_.failed) {
      av.log.logerr = true;
      file_.failed = false;
    }
    TellLost();
  } else {
    // Filled as a stored record would be, so views and Shown treat it like any other.
    te.lga = RecordLength(te.lg);
    te.lgv = 0;
    if (!lossReported_) av.log.logerr = true;
    lossReported_ = true;
  }
  if (consumer_) {
    consumer_->VbUpdate(te);
    consumer_->ObjUpdate(te);
  }
  if (Shown(te)) recent_.Put(te);
  if (!store) return false;

  // The first stored append starts the clock. With a start at 10,000 ms, an append at 10,999 waits
  // and one at 11,000 flushes; a clock that went backwards flushes at once.
  if (unsavedSince_ < 0)
    unsavedSince_ = now;
  else if (now - unsavedSince_ >= kFlushMs || now < unsavedSince_)
    LogFlush();
  return true;
}

int32_t LogStore::Count(uint8_t ek, bool faulty) const {
  return ek >= 1 && ek <= 4 ? counters_[ek - 1][faulty ? 1 : 0] : 0;
}

void LogStore::ClearCounters() { counters_ = {}; }

// The reset is lazy: it happens at the first look after the filter is switched on, not at the
// moment it is switched on.
int64_t LogStore::LogFilterDropped() {
  if (!st_.av.log.lfi.ein) {
    droppedOn_ = false;
    return 0;
  }
  if (!droppedOn_) {
    droppedOn_ = true;
    dropped_ = 0;
  }
  return dropped_;
}

void LogStore::LogTick(int64_t nowMs) {
  // The same rule as in Append, so records also reach the disk when no more telegrams arrive.
  if (unsavedSince_ >= 0 &&
      (nowMs - unsavedSince_ >= kFlushMs || nowMs < unsavedSince_))
    LogFlush();
}

void LogStore::LogFlush() {
  // Cleared even when nothing can be written, so a closed or read-only log does not trigger a
  // flush on every tick.
  unsavedSince_ = -1;
  if (!file_.isOpen() || file_.readOnly()) return;
  file_.Flush();
  if (file_.failed) {
    st_.av.log.logerr = true;
    file_.failed = false;
  }
  TellLost();
}

// Telegrams that could not be stored (a full disk) leave a gap in the
// numbering; once writing works again, one message in the log says how many.
void LogStore::TellLost() {
  const uint32_t n = file_.TakeLost();
  if (n == 0) return;
  // One message carries the whole count; TakeLost hands it over, so the next call reports only new
  // losses.
  MeldeTextOhneEnde(st_, FormatText(st_.av.GetText(kTxtTelegramsNotStored), {QString::number(n)}), msFehler, 0);
}

bool LogStore::ReportWriteError() {
  if (!st_.av.log.logerr) return false;
  st_.av.log.logerr = false;
  Report(kTxtLogWriteError, st_.av.log.dtlog);
  return true;
}

bool LogStore::Shown(const T_Telegramm& te) const {
  // An empty record (lga 0) is never shown, whatever the filter says.
  if (te.lga == 0) return false;
  return filter_ ? filter_->OutputFilterTest(te) : true;
}

int32_t LogStore::TakeOvertaken() {
  const int32_t n = file_.ring.ueberholt;
  file_.ring.ueberholt = 0;
  return n;
}

std::unique_ptr<LogReader> LogStore::NewReader() const {
  auto r = std::make_unique<LogReader>(file_, filter_);
  // The report callback captures this store, so the reader must not outlive it.
  r->SetReadErrorReport([this] { Report(kTxtLogReadError, st_.av.log.dtlog); });
  return r;
}

void LogStore::LogRebuildViews(bool imageToo, bool statsToo) {
  // Only offline and with a consumer; the replay runs from the oldest record until an empty record
  // or the newest.
  if (st_.av.online || !consumer_) return;
  const bool image = imageToo && consumer_->ImageActive();
  const bool stats = statsToo && consumer_->StatsActive();
  if (!image && !stats) return;
  const std::unique_ptr<LogReader> r = NewReader();
  r->LogReaderOpen(false);
  do {
    const T_Telegramm& te = r->Current();
    if (te.lga == 0) break;
    if (image && te.ta == taI) consumer_->ObjUpdate(te);
    if (stats && ((te.ta >= taI && te.ta <= taU) || te.ta == taCapture3 || (te.ta == taCapture1 && te.stat == 51)))
      consumer_->VbUpdate(te);
  } while (r->LogStepForward());
}

// ---------------------------------------------------------------------------
// A log of its own (export)

bool LogNew(Station& st, LogFile& sp, const QString& path) {
  // The ring size comes from RingBlocks(MaxLog).
  return sp.Create(path, DateiKopfBilden(st), RingBlocks(st.av.ap.MaxLog));
}

// te is taken by value, so the caller's telegram keeps its number. The export numbers its records
// 1, 2, 3 from the ring's nrneu.
void LogExportAppend(LogFile& sp, T_Telegramm te) {
  if (!sp.isOpen() || sp.readOnly()) return;
  BoundLengths(te);
  sp.ring.nrneu = NrAfter(sp.ring.nrneu);
  te.nr = sp.ring.nrneu;
  sp.ring.dtneu = te.dt;
  sp.Append(te);
}

bool LogFinalize(Station& st, LogFile& sp) { return sp.Finalize(DateiKopfBilden(st)); }

}  // namespace telebench
