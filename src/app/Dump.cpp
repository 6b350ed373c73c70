#include "app/Dump.h"

#include <QByteArray>
#include <cstring>

#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/LineGenerator.h"
#include "log/FilterDecision.h"
#include "log/LogFile.h"
#include "log/LogFormat.h"
#include "log/LogReader.h"

namespace telebench {

namespace {

// Lines collected and written in large pieces.
class Output {
 public:
  explicit Output(FILE* f) : f_(f) { buffer_.reserve(kLarge + 4096); }
  ~Output() { Flush(); }
  void Line(const QString& s) {
    buffer_ += s.toUtf8();
    buffer_ += "\r\n";
    if (buffer_.size() >= kLarge) Flush();
  }
  void Flush() {
    if (!buffer_.isEmpty() && f_) std::fwrite(buffer_.constData(), 1, size_t(buffer_.size()), f_);
    buffer_.clear();
  }

 private:
  static constexpr qsizetype kLarge = 1 << 16;
  FILE* f_;
  QByteArray buffer_;
};

QString ModeLine(const T_AllgVar& av, int view) {
  QString s = av.GetText(kTxtLogDisplay) + av.GetText(av.log.afi.ein ? kTxtFilterOn : kTxtFilterOff) +
              av.GetText(kTxtViewNameFirst + view - viewLogisch) +
              av.GetText(MitZeit(av) ? kTxtWithTime : kTxtWithoutTime) +
              av.GetText(MitLink(av) ? kTxtWithLink : kTxtWithoutLink);
  return s.leftJustified(80);
}

void PageHeader(Output& out, const T_AllgVar& av, LocaleTexts& texts, const QString& name, int view, int64_t day) {
  if (view == viewExport) {
    out.Line(av.GetText(kTxtCsvHeader));
    return;
  }
  out.Line(name.leftJustified(32) + av.GetText(kTxtPageDate) + texts.Date(day) + u' ' + av.GetText(kTxtPage) +
           QString::number(1).rightJustified(3));
  out.Line(ModeLine(av, view).rightJustified(60));
  out.Line(QString());
}

// What the chain check of the block leaves open: a kind or identity length
// no writer produces.
bool RecordValid(const T_Telegramm& te) { return te.ta <= taCapture3 && (te.idm == 0 || te.idm == sizeof(T_VId)); }

void Report(FILE* f, const QString& s) {
  if (f) std::fprintf(f, "%s\n", s.toUtf8().constData());
}

}  // namespace

int DumpLog(const QString& path, int view, Station& st, FILE* out, FILE* errors, const QString& shownName) {
  T_AllgVar& av = st.av;
  if (view < viewLogisch || view > viewExport) view = viewLogisch;

  LogFile file;
  T_DateiKopf header;
  const LogFile::Found found = file.Open(path, false, header);
  if (found != LogFile::Found::Log) {
    const int n = found == LogFile::Found::Missing ? kTxtFileMissing : kTxtDumpNotALog;
    Report(errors, FormatText(av.GetText(n), {path}));
    return 2;
  }
  // The log's settings: address structures, 100 % value, both ends' parameters.
  DateiKopfLaden(st, header);
  FilterPrepare(av.log.afi, av);
  FilterPrepare(av.log.lfi, av);
  RebuildAddressFormats(av);

  const T_LogRing ring = file.ring;
  FilterContext fc;
  fc.av = &av;
  fc.oldestNr = ring.nralt;
  fc.output = true;
  fc.mitLink = MitLink(av);
  fc.view = view;
  const StationFilters objects(av);

  Output o(out);
  T_TeleAusgabe ctx;
  PrepareOutput(ctx, st, view);
  ctx.objectFilter = &objects;

  T_Telegramm te;
  bool headerWritten = false;
  int64_t day = SplitTime(ring.dtalt).day;
  auto headerLines = [&] {
    if (headerWritten) return;
    PageHeader(o, av, ctx.texts, shownName.isEmpty() ? path : shownName, view, day);
    headerWritten = true;
  };

  // One pass over the blocks from the oldest on; the dump reports unreadable
  // blocks and corrupt records itself, as lines of the output.
  LogReader reader(file);
  reader.LogReaderOpen(false);
  int32_t block = -1;
  bool corrupt = false;
  bool unreadableRun = false;  // reported once for a run of unreadable blocks
  auto blockDone = [&] {
    if (block < 0 || !corrupt) return;
    headerLines();
    o.Line(FormatText(av.GetText(kTxtDumpCorruptRecord), {QString::number(block)}));
  };
  do {
    if (reader.block() != block) {
      blockDone();
      block = reader.block();
      corrupt = false;
      if (reader.blockUnreadable()) {
        if (!unreadableRun) {
          headerLines();
          o.Line(FormatText(av.GetText(kTxtDumpBlockUnreadable), {QString::number(block)}));
        }
        unreadableRun = true;
        continue;
      }
      unreadableRun = false;
      corrupt = reader.blockCorrupt();
    }
    const T_Telegramm& record = reader.Current();
    if (record.lga == 0) continue;
    std::memset(&te, 0, sizeof te);
    std::memcpy(&te, &record, std::min<size_t>(record.lga, sizeof te));
    if (!OutputFilterTest(te, fc)) continue;
    if (!RecordValid(te)) {
      headerLines();
      o.Line(FormatText(av.GetText(kTxtDumpRecordKind),
                        {QString::number(NrAfter(NrDistance(te.nr, ring.nralt))), QString::number(te.ta),
                         QString::number(te.idm)}));
      continue;
    }
    InitAusgabe(ctx, te, ring.nralt);
    const int64_t d = SplitTime(ctx.te.dt).day;
    if (!headerWritten) {
      day = d;
      headerLines();
    } else if (d != day) {
      day = d;
      o.Line(ctx.texts.Date(day));
    }
    int lines = 0;
    for (QString s = NextLine(ctx); !s.isEmpty(); s = NextLine(ctx)) {
      o.Line(s);
      ++lines;
    }
    if (lines > 0 && view != viewExport) o.Line(QString());
  } while (reader.LogStepForward());
  blockDone();
  headerLines();
  o.Line(av.GetText(kTxtEndOfOutput));
  o.Flush();
  return 0;
}

}  // namespace telebench
