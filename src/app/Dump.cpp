/*
 * Prints a log file for the command line in three forms. OpenLog is shared by all three: it opens
 * the file, loads the header's settings into the station and prepares both filters, replacing the
 * output filter with a filter file when one is named. DumpLog hands the file to LogOutput, which
 * writes into a QFile wrapped around out. DumpImage and DumpStats instead replay the filtered
 * telegrams through Replay into a ProcessImage or a ConnectionStats, then write the text that
 * their Copy gives.
 */
#include "app/Dump.h"

#include <QFile>
#include <functional>

#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "log/ConnectionStats.h"
#include "log/FilterDecision.h"
#include "log/FilterFile.h"
#include "log/ImageTexts.h"
#include "log/LogFile.h"
#include "log/LogOutput.h"
#include "log/LogReader.h"
#include "log/ProcessImage.h"
#include "log/StatsTexts.h"

namespace telebench {

namespace {

constexpr int kExitUsage = 2;

void Report(FILE* f, const QString& s) {
  if (f) std::fprintf(f, "%s\n", s.toUtf8().constData());
}

// Opens the log read-only and takes the settings of its header (address
// structures, 100 % value, both ends' parameters); then the filter file, if
// one is named, becomes the output filter. 0 when all went well, else the
// exit code after the message.
int OpenLog(LogFile& file, const QString& path, Station& st, FILE* errors, const QString& filterFile) {
  T_AllgVar& av = st.av;
  T_DateiKopf header;
  const LogFile::Found found = file.Open(path, false, header);
  if (found != LogFile::Found::Log) {
    const int n = found == LogFile::Found::Missing ? kTxtFileMissing : kTxtDumpNotALog;
    Report(errors, FormatText(av.GetText(n), {path}));
    return kExitUsage;
  }
  // The header's settings are loaded before the address formats and both filters are prepared, so
  // these follow the log's settings rather than the station's earlier ones.
  DateiKopfLaden(st, header);
  RebuildAddressFormats(av);
  FilterPrepare(av.log.afi, av);
  FilterPrepare(av.log.lfi, av);
  if (!filterFile.isEmpty()) {
    switch (FilterFileLoad(filterFile, av.log.afi)) {
      case FilterLoadResult::Ok:
        break;
      case FilterLoadResult::Unreadable:
        Report(errors, FormatText(av.GetText(kTxtFileMissing), {filterFile}));
        return kExitUsage;
      default:
        Report(errors, FormatText(av.GetText(kTxtFilterNotAFile), {filterFile}));
        return kExitUsage;
    }
    // Prepared again after loading; the output filter is switched on only when its akt field is
    // nonzero after the load.
    FilterPrepare(av.log.afi, av);
    av.log.afi.ein = av.log.afi.akt != 0;
  }
  return 0;
}

// Every telegram of the file that the output filter passes, when it is on.
void Replay(const LogFile& file, const T_AllgVar& av, const std::function<void(const T_Telegramm&)>& feed) {
  const StationFilters filters(av, &file);
  LogReader reader(file);
  reader.LogReaderOpen(false);
  do {
    const T_Telegramm& te = reader.Current();
    // Records with lga 0 are skipped; continue inside a do-while still evaluates the step
    // condition, so the reader moves on and does not loop forever.
    if (te.lga == 0) continue;
    // With the output filter off, every remaining telegram is fed.
    if (!av.log.afi.ein || filters.OutputFilterTest(te)) feed(te);
  } while (reader.LogStepForward());
}

void Write(FILE* out, const QString& s) {
  if (!out) return;
  const QByteArray b = s.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), out);
  std::fflush(out);
}

}  // namespace

int DumpLog(const QString& path, int view, Station& st, FILE* out, FILE* errors, const QString& filterFile,
            const QString& shownName) {
  // A view outside viewLogisch..viewExport falls back to viewLogisch rather than failing.
  if (view < viewLogisch || view > viewExport) view = viewLogisch;
  LogFile file;
  if (const int rc = OpenLog(file, path, st, errors, filterFile)) return rc;
  st.av.files.paramRec.logView = view;

  const StationFilters filters(st.av, &file);
  QFile device;
  // The QFile wraps the caller's FILE; a null out gives exit code 2, which happens only after the
  // log has been opened and its settings taken.
  if (!out || !device.open(out, QIODevice::WriteOnly)) return kExitUsage;
  LogOutput output(st, {&file, &filters, &filters, shownName.isEmpty() ? path : shownName, false, false});
  output.StartOn(device);
  output.Run();
  return 0;
}

int DumpImage(const QString& path, Station& st, FILE* out, FILE* errors, const QString& filterFile) {
  LogFile file;
  if (const int rc = OpenLog(file, path, st, errors, filterFile)) return rc;
  ProcessImage image(st);
  image.SetOn(true);
  Replay(file, st.av, [&](const T_Telegramm& te) { image.ObjUpdate(te); });
  Write(out, ImageTexts(st, image).Copy());
  return 0;
}

int DumpStats(const QString& path, Station& st, FILE* out, FILE* errors, const QString& filterFile) {
  LogFile file;
  if (const int rc = OpenLog(file, path, st, errors, filterFile)) return rc;
  ConnectionStats stats(st);
  stats.SetOn(true);
  Replay(file, st.av, [&](const T_Telegramm& te) { stats.VbUpdate(te); });
  const VbDisplay d = stats.Display(false);
  Write(out, StatsTexts(st).Copy(d, stats));
  return 0;
}

}  // namespace telebench
