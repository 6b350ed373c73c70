/*
 * Reads a log from its oldest record and writes each telegram the filter passes into one
 * destination: a text file or caller's device, a printer, a new log, the clipboard or a capture
 * file. Start (or StartOn) prepares the destination, and Open then positions a LogReader; only
 * after that does Step do anything. Step handles up to kCheckpoint records per call, then checks
 * the clipboard limit, progress and Cancel. Log and capture outputs take each telegram whole,
 * while the others get rendered lines through Line. Finish closes or discards the destination and
 * sets the final outcome.
 */
#include "log/LogOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>

#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/LineGenerator.h"
#include "log/LogCommands.h"
#include "log/LogFile.h"
#include "log/LogReader.h"
#include "log/LogStore.h"
#include "log/PcapngWriter.h"

namespace telebench {

namespace {

// Text is written out once the buffer reaches 65,536 bytes; Line reserves 4096 bytes more so the
// line that crosses the limit usually fits without reallocating.
constexpr qsizetype kWriteChunk = 1 << 16;

// s as UTF-8 and CR LF appended to b. Lines are nearly always ASCII: those
// are narrowed straight into b in one pass; others go the general way.
void AppendUtf8Line(QByteArray& b, const QString& s) {
  const qsizetype n = s.size();
  const qsizetype at = b.size();
  // Room for each UTF-16 unit as one byte plus CR LF: with at = 10 and n = 5 the buffer grows to
  // 17.
  b.resize(at + n + 2);
  char* q = b.data() + at;
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  char16_t all = 0;
  for (qsizetype i = 0; i < n; ++i) {
    // Any unit at or above 0x80 leaves the OR at or above 0x80, so one test after the loop tells
    // whether the byte-wise narrowing was lossless.
    all |= p[i];
    q[i] = char(p[i]);
  }
  if (all >= 0x80) {
    // The narrowed bytes are dropped and the line is encoded again with toUtf8, so a non-ASCII
    // line costs two passes.
    b.resize(at);
    b += s.toUtf8();
    b += "\r\n";
    return;
  }
  q[n] = '\r';
  q[n + 1] = '\n';
}

// What the block check leaves open: a kind or identity length no writer produces.
bool RecordValid(const T_Telegramm& te) { return te.ta <= taCapture3 && (te.idm == 0 || te.idm == sizeof(T_VId)); }

// The directory of a path, with a trailing "/" ("" for a bare name).
QString DirectoryOf(const QString& path) {
  // "/a/b.txt" gives "/a/", and "b.txt" gives "".
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

int ViewOf(const T_AllgVar& av) {
  const int v = av.files.paramRec.logView;
  // A stored view outside the known range counts as viewLogisch, so the extension and the
  // rendering never meet an unknown view.
  return v >= viewLogisch && v <= viewExport ? v : viewLogisch;
}

}  // namespace

QString OutputExtension(const T_AllgVar& av, OutputKind kind) {
  if (kind == OutputKind::Log) return av.GetText(kTxtLogExt);
  if (kind == OutputKind::Capture) return QStringLiteral(".pcapng");
  return ViewOf(av) == viewExport ? QStringLiteral(".csv") : QStringLiteral(".txt");
}

QString WithExtension(const QString& path, const QString& ext) {
  const QString dir = DirectoryOf(path);
  QString name = path.mid(dir.size());
  // Only the file name is searched, so "/a.b/x" becomes "/a.b/x.csv". A dot at position 0 is kept,
  // so ".x" becomes ".x.csv", and "/a/x.log" becomes "/a/x.csv".
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot > 0) name.truncate(dot);
  return dir + name + ext;
}

QString DefaultOutputName(const T_AllgVar& av, const QString& path, OutputKind kind, const QDate& today) {
  const QString p = path.isEmpty() ? av.files.DataDir : path;
  const QString dir = DirectoryOf(p);
  const QString name = p.mid(dir.size());
  // An empty name (a bare directory such as "/data/") or the placeholder "Log" is replaced by a
  // dated name; "/data/" gives "/data/Log104_" + date + ".txt" outside the Export view.
  if (!name.isEmpty() && name != QLatin1String("Log")) return p;
  return dir + QStringLiteral("Log104_") + today.toString(QStringLiteral("yyyy_MM_dd")) + OutputExtension(av, kind);
}

QString OutputPath(const T_AllgVar& av, const QString& field, const QString& remembered, OutputKind kind,
                   const QDate& today) {
  QString f = field.trimmed();
  // A relative field is resolved against the remembered path's directory. When that path is a bare
  // name its directory is empty, so the data directory is used instead.
  if (!f.startsWith(u'/')) {
    QString dir = DirectoryOf(remembered.isEmpty() ? av.files.DataDir : remembered);
    if (dir.isEmpty()) dir = av.files.DataDir;
    f = dir + f;
  }
  // A name made of "." and ".." steps is cleaned; a bare directory keeps its "/".
  if (!f.endsWith(u'/')) f = QDir::cleanPath(f);
  // The kind's extension is forced last, so a typed "out.dat" for a capture ends as "out.pcapng"
  // in the chosen directory.
  return WithExtension(DefaultOutputName(av, f, kind, today), OutputExtension(av, kind));
}

bool IsLiveLog(const T_AllgVar& av, const QString& path) {
  // Without a live log name nothing counts as the live log.
  return !av.log.dtlog.isEmpty() && SameFile(path, av.log.dtlog);
}

// ---------------------------------------------------------------------------

LogOutput::LogOutput(Station& st, Source source) : st_(st), src_(std::move(source)) {}

LogOutput::~LogOutput() {
  // A running output is finished as Cancelled, so what was written is finalised or discarded and
  // the reader is closed.
  if (outcome_ == Outcome::Running) Finish(Outcome::Cancelled);
}

bool LogOutput::Start(OutputKind kind, const QString& path, PageDevice* pages) {
  kind_ = kind;
  path_ = path;
  pages_ = pages;
  // Every early return below leaves Failed; only Open sets Running.
  outcome_ = Outcome::Failed;
  const T_AllgVar& av = st_.av;
  auto cannot = [&](const QString& why) {
    if (st_.display)
      st_.display->ShowMsg(av.GetText(kTxtCannotSave) + u' ' + path + QStringLiteral(": ") + why, MsgKind::Error);
    return false;
  };
  switch (kind) {
    case OutputKind::Printer:
      if (!pages_ || pages_->Busy()) {
        if (st_.display) st_.display->ShowMsg(av.GetText(kTxtPrinterBusy), MsgKind::Info);
        return false;
      }
      if (!pages_->Begin(g_)) return false;
      // Begin fills g_. A line height of at least 1 keeps y_ advancing, and with top 100 and
      // height 20 the page end is at least 180.
      g_.lineHeight = std::max(g_.lineHeight, 1);
      // A page holds at least its header and one line.
      g_.pageEnd = std::max(g_.pageEnd, g_.top + 4 * g_.lineHeight);
      y_ = g_.top;
      break;
    case OutputKind::Log: {
      // Written under a temporary name beside the target, which it replaces
      // only when it is complete: nothing existing is ever truncated.
      QTemporaryFile temp(DirectoryOf(QFileInfo(path).absoluteFilePath()) + QStringLiteral(".export-XXXXXX"));
      // The file must outlive this scope: LogFile::Create writes at its name, and Finish then
      // renames or removes it.
      temp.setAutoRemove(false);
      if (!temp.open()) return cannot(temp.errorString());
      logTemp_ = temp.fileName();
      temp.close();
      log_ = std::make_unique<LogFile>();
      // At least one block more than the source uses, even when MaxLog asks for fewer: a source
      // with 40 blocks in use and a MaxLog ring of 32 gives 41, capped at kMaxBlocks.
      int32_t blocks = std::max(RingBlocks(av.ap.MaxLog), src_.file ? src_.file->blocksInUse() + 1 : 1);
      blocks = std::min(blocks, kMaxBlocks);
      if (!log_->Create(logTemp_, DateiKopfBilden(st_), blocks)) {
        log_.reset();
        QFile::remove(logTemp_);
        return cannot(QString());
      }
      break;
    }
    case OutputKind::Capture: {
      // The writer keeps the file under a temporary name until Close.
      capture_ = std::make_unique<PcapngWriter>(PcapngOptions{src_.capturePort});
      if (!capture_->Open(path)) {
        // The reason is taken before reset, since it lives in the writer.
        const QString why = capture_->error();
        capture_.reset();
        return cannot(why);
      }
      break;
    }
    case OutputKind::Text:
      save_ = std::make_unique<QSaveFile>(path);
      if (!save_->open(QIODevice::WriteOnly)) return cannot(save_->errorString());
      break;
    case OutputKind::Clipboard:
      clip_.clear();
      break;
  }
  return Open();
}

bool LogOutput::StartOn(QIODevice& device) {
  kind_ = OutputKind::Text;
  // With device_ set, Flush writes there, Finish neither commits nor closes it, and no failure
  // message is shown.
  device_ = &device;
  return Open();
}

bool LogOutput::Open() {
  view_ = ViewOf(st_.av);
  written_ = 0;
  progress_ = 0;
  page_ = 0;
  headerWritten_ = false;
  block_ = -1;
  cancel_ = false;
  PrepareOutput(ctx_, st_, view_);
  ctx_.objectFilter = src_.objects;
  // Without a log the outcome stays Failed, so Step returns false at once and the destructor does
  // not finish it.
  if (!src_.file) {
    outcome_ = Outcome::Failed;
    return false;
  }
  const T_LogRing& ring = src_.file->ring;
  oldest_ = ring.nralt;
  // The record count at start serves both the untilStartCount stop and the progress percentage.
  total_ = NrAfter(NrDistance(ring.nrneu, ring.nralt));
  day_ = SplitTime(ring.dtalt).day;
  reader_ = std::make_unique<LogReader>(*src_.file);
  reader_->LogReaderOpen(false);
  outcome_ = Outcome::Running;
  return true;
}

bool LogOutput::Step() {
  if (outcome_ != Outcome::Running) return false;
  // No event runs until the checkpoint: one look at the locale serves the lot.
  const LocaleTexts::Batch batch(ctx_.texts);
  // The last record's position, kept for Progress; it stays 0 in a slice without records.
  int64_t rel = 0;
  for (int n = 0; n < kCheckpoint; ++n) {
    // The log was closed or replaced meanwhile (a new hourly file, another log opened).
    if (!reader_->LogAusg()) {
      Finish(Outcome::Cancelled);
      return false;
    }
    // BlockChanged runs before the record is used, so notes about the block being left come first.
    if (reader_->block() != block_) BlockChanged();
    if (!reader_->blockUnreadable()) {
      const T_Telegramm& r = reader_->Current();
      // A zero length means no record: Current returns a zeroed record for a block without a
      // chain.
      if (r.lga != 0) {
        // The record's position from the oldest, in the same measure as total_, so records
        // appended after the start compare greater.
        rel = NrAfter(NrDistance(r.nr, oldest_));
        // Telegrams appended after the start are not included.
        if (src_.untilStartCount && rel > total_) {
          Finish(Outcome::Complete);
          return false;
        }
        Record(r);
        // Set by Record for log and capture outputs and by Flush for text.
        if (writeFailed_) {
          Finish(Outcome::Failed);
          return false;
        }
      }
    }
    if (!reader_->LogStepForward()) {
      Finish(Outcome::Complete);
      return false;
    }
  }
  // A checkpoint: the window runs its events after this.
  if (kind_ == OutputKind::Clipboard && clip_.size() > kClipboardMax) {
    if (st_.display) st_.display->ShowMsg(st_.av.GetText(kTxtClipboardFull), MsgKind::Info);
    Finish(Outcome::Stopped);
    return false;
  }
  Progress(rel);
  if (cancel_) {
    Finish(Outcome::Cancelled);
    return false;
  }
  return true;
}

void LogOutput::Run() {
  while (Step()) {
  }
}

void LogOutput::Progress(int64_t rel) {
  // Large totals are divided by 256 first to keep rel * 100 small: total 1,000,000 and rel 500,000
  // give 1953 * 100 / 3906 = 50. The clamp covers rel beyond total_ on a grown log.
  int64_t p = total_ >= 256 ? (rel / 256) * 100 / (total_ / 256) : rel * 100 / std::max<int64_t>(total_, 1);
  progress_ = int(std::clamp<int64_t>(p, 0, 100));
}

void LogOutput::BlockChanged() {
  // Runs before block_ changes, so a corruption note names the block being left.
  BlockDone();
  block_ = reader_->block();
  corrupt_ = false;
  if (reader_->blockUnreadable()) {
    // Reported once for a run of unreadable blocks.
    if (!unreadableRun_) {
      Header();
      Line(FormatText(st_.av.GetText(kTxtDumpBlockUnreadable), {QString::number(block_)}));
    }
    unreadableRun_ = true;
    return;
  }
  unreadableRun_ = false;
  // Remembered and reported by BlockDone, so the note follows the block's readable records.
  corrupt_ = reader_->blockCorrupt();
}

void LogOutput::BlockDone() {
  // block_ is -1 before the first block is seen.
  if (block_ < 0 || !corrupt_) return;
  corrupt_ = false;
  Header();
  Line(FormatText(st_.av.GetText(kTxtDumpCorruptRecord), {QString::number(block_)}));
}

void LogOutput::Record(const T_Telegramm& r) {
  // The record's octets, the rest zero, straight into the output's telegram
  // (written once, not twice; the line generator works on it in place).
  T_Telegramm& te = ctx_.te;
  // At most sizeof te octets are copied, and the rest is zeroed, so no field of the previous
  // record reaches the filter or the line generator.
  const size_t n = std::min<size_t>(r.lga, sizeof te);
  std::memcpy(&te, &r, n);
  std::memset(reinterpret_cast<char*>(&te) + n, 0, sizeof te - n);
  if (src_.filter && !src_.filter->OutputFilterTest(te)) return;
  if (!RecordValid(te)) {
    // An invalid record gets a note with its position, kind and identity length, and does not
    // count in written_.
    Header();
    Line(FormatText(st_.av.GetText(kTxtDumpRecordKind),
                    {QString::number(NrAfter(NrDistance(te.nr, oldest_))), QString::number(te.ta),
                     QString::number(te.idm)}));
    return;
  }
  ++written_;
  // Log and capture outputs take the telegram itself; Line ignores them, and PageHeader writes
  // nothing for them.
  if (kind_ == OutputKind::Log) {
    LogExportAppend(*log_, te);
    writeFailed_ = log_->failed;
    return;
  }
  if (kind_ == OutputKind::Capture) {
    capture_->Append(te);
    writeFailed_ = !capture_->error().isEmpty();
    return;
  }
  InitAusgabe(ctx_, te, oldest_);
  const int64_t d = SplitTime(ctx_.te.dt).day;
  // The first written record sets day_, so the first page header shows its date; a later change of
  // day inserts a date line.
  if (!headerWritten_) {
    day_ = d;
    PageHeader();
  } else if (d != day_) {
    day_ = d;
    Line(ctx_.texts.Date(day_));
  }
  int lines = 0;
  // line_ is reused on every pass to keep its capacity; an empty line ends the record.
  for (NextLine(ctx_, line_); !line_.isEmpty(); NextLine(ctx_, line_)) {
    Line(line_);
    ++lines;
  }
  // A blank line separates records, except in a CSV text in the Export view.
  if (lines > 0 && (kind_ == OutputKind::Printer || view_ != viewExport)) Line(QString());
}

void LogOutput::Header() {
  if (!headerWritten_) PageHeader();
}

void LogOutput::PageHeader() {
  headerWritten_ = true;
  // The flag is set for log and capture outputs too, so Header never calls this again.
  if (kind_ == OutputKind::Log || kind_ == OutputKind::Capture) return;
  ++page_;
  // Page 1 was begun by Begin; only later pages need NewPage and a reset of y_.
  if (kind_ == OutputKind::Printer && page_ > 1) {
    if (!aborted_) pages_->NewPage();
    y_ = g_.top;
  }
  const T_AllgVar& av = st_.av;
  // In the Export view each page starts with the CSV header line alone.
  if (view_ == viewExport) {
    Line(av.GetText(kTxtCsvHeader));
    return;
  }
  Line(src_.name.leftJustified(32) + av.GetText(kTxtPageDate) + ctx_.texts.Date(day_) + u' ' +
       av.GetText(kTxtPage) + QString::number(page_).rightJustified(3));
  Line(ModeLine(av, src_.onlineDisplay, view_).rightJustified(60));
  Line(QString());
}

void LogOutput::Line(const QString& s) {
  switch (kind_) {
    case OutputKind::Log:
    case OutputKind::Capture:
      return;
    case OutputKind::Text:
      if (buffer_.capacity() < kWriteChunk + 4096) buffer_.reserve(kWriteChunk + 4096);
      AppendUtf8Line(buffer_, s);
      if (buffer_.size() >= kWriteChunk) Flush();
      return;
    case OutputKind::Printer:
      // Past the page end a new page starts, and this line goes at its top below the header. After
      // Abort nothing is drawn, but y_ still advances.
      if (y_ > g_.pageEnd) PageHeader();
      if (!aborted_) pages_->DrawLine(g_.left, y_, s);
      y_ += g_.lineHeight;
      return;
    case OutputKind::Clipboard:
      clip_ += s;
      clip_ += QStringLiteral("\r\n");
      return;
  }
}

void LogOutput::Flush() {
  // resize(0), not clear(): the buffer keeps its capacity for the next chunk.
  if (buffer_.isEmpty() || writeFailed_) {
    buffer_.resize(0);
    return;
  }
  QIODevice* d = device_ ? device_ : save_.get();
  // A short write counts as a failure; later Flushes then discard their data.
  if (d && d->write(buffer_) != buffer_.size()) writeFailed_ = true;
  buffer_.resize(0);
}

void LogOutput::Finish(Outcome o) {
  const T_AllgVar& av = st_.av;
  if (o == Outcome::Cancelled) {
    // The header comes before the cancel line, so even an empty output shows which log it was.
    Header();
    Line(av.GetText(kTxtOutputCancelled));
    if (pages_ && !aborted_) {
      pages_->Abort();
      aborted_ = true;
    }
  } else if (o == Outcome::Complete) {
    // A corrupt last block is reported before the closing line.
    BlockDone();
    Header();
    Line(av.GetText(kTxtEndOfOutput));
    progress_ = 100;
  }
  Flush();
  // A write failure overrides any other outcome, including Stopped and Cancelled.
  if (writeFailed_) o = Outcome::Failed;

  QString error;
  switch (kind_) {
    case OutputKind::Printer:
      // An aborted job stays Cancelled; End is not called for it.
      if (pages_ && !aborted_ && !pages_->End()) o = Outcome::Failed;
      break;
    case OutputKind::Log:
      if (log_) {
        // Whatever was written is a finalised log, also after a cancel.
        const bool ok = LogFinalize(st_, *log_) && o != Outcome::Failed && ReplaceFile(logTemp_, path_);
        if (!ok) {
          QFile::remove(logTemp_);
          o = Outcome::Failed;
        }
        log_.reset();
      }
      break;
    case OutputKind::Capture:
      if (capture_) {
        // Whatever was written is a complete capture file, also after a
        // cancel; after a failure the target stays as it was.
        if (o == Outcome::Failed) {
          error = capture_->error();
        } else if (!capture_->Close()) {
          error = capture_->error();
          o = Outcome::Failed;
        }
        capture_.reset();
      }
      break;
    case OutputKind::Text:
      if (save_) {
        if (o == Outcome::Failed) {
          error = save_->errorString();
          // Under QSaveFile, commit after cancelWriting removes the temporary file and leaves the
          // target untouched.
          save_->cancelWriting();
          save_->commit();
        } else if (!save_->commit()) {
          error = save_->errorString();
          o = Outcome::Failed;
        }
        save_.reset();
      } else if (device_) {
        // The caller's device (--dump) is flushed; it stays open.
        if (auto* f = qobject_cast<QFileDevice*>(device_)) f->flush();
      }
      break;
    case OutputKind::Clipboard:
      break;
  }
  // Device runs get no message; the caller reads the outcome.
  if (o == Outcome::Failed && !device_ && st_.display)
    st_.display->ShowMsg(av.GetText(kTxtCannotSave) + u' ' + path_ + (error.isEmpty() ? QString() : QStringLiteral(": ") + error),
                         MsgKind::Error);
  // The reader is closed but kept, so its handle is released while the object lives on.
  if (reader_) reader_->LogReaderClose();
  outcome_ = o;
}

}  // namespace telebench
