/*
 * Walks a log from its oldest record to its newest and feeds each readable record to a
 * PcapngWriter, which builds the capture file. The two callers differ only in where the reader
 * comes from and how failures are reported: PcapFromLog opens a log file read-only and returns an
 * exit code with messages on a stream, while LogWriteCapture reads the running store and shows
 * failures to the operator. Both refuse an output path that is the log being read, before anything
 * is written.
 */
#include "log/PcapngExport.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "log/LogCommands.h"
#include "log/LogFile.h"
#include "log/LogReader.h"
#include "log/LogStore.h"

namespace telebench {

namespace {

QString CannotSave(const T_AllgVar& av, const QString& out, const QString& why) {
  return av.GetText(kTxtCannotSave) + u' ' + out + QStringLiteral(": ") + why;
}

}  // namespace

PcapngExportResult WritePcapng(LogReader& reader, const QString& out, const PcapngOptions& opt) {
  PcapngExportResult r;
  PcapngWriter w(opt);
  if (!w.Open(out)) {
    r.error = w.error();
    return r;
  }
  reader.LogReaderOpen(false);
  reader.ToOldest();
  T_Telegramm te;
  do {
    const T_Telegramm& record = reader.Current();
    if (record.lga == 0) continue;  // an unreadable block: the walk goes on behind it
    // Only the stored bytes belong to the record.
    std::memset(&te, 0, sizeof te);
    // Zeroing first makes every field beyond lga read as 0, and a length above the structure's
    // size is capped to it.
    std::memcpy(&te, &record, std::min<size_t>(record.lga, sizeof te));
    w.Append(te);
    ++r.records;
  } while (reader.LogStepForward());
  r.frames = w.frames();
  // Success is decided here. A write error during Append only shows up at Close, and an existing
  // file is replaced only when Close returns true.
  r.ok = w.Close();
  if (!r.ok) r.error = w.error();
  return r;
}

int PcapFromLog(const QString& logPath, const QString& out, int port, const T_AllgVar& av, FILE* errors) {
  auto report = [&](const QString& s) {
    if (errors) std::fprintf(errors, "%s\n", s.toUtf8().constData());
    return 2;
  };
  if (SameFile(logPath, out)) return report(CannotSave(av, out, QStringLiteral("it is the log being read")));
  LogFile file;
  T_DateiKopf header;
  const LogFile::Found found = file.Open(logPath, false, header);
  if (found != LogFile::Found::Log)
    return report(FormatText(av.GetText(found == LogFile::Found::Missing ? kTxtFileMissing : kTxtDumpNotALog), {logPath}));
  LogReader reader(file);
  const PcapngExportResult r = WritePcapng(reader, out, PcapngOptions{port});
  return r.ok ? 0 : report(CannotSave(av, out, r.error));
}

bool LogWriteCapture(LogStore& log, const QString& out, int port) {
  Station& st = log.station();
  QString why;
  if (SameFile(out, st.av.log.dtlog)) {
    why = QStringLiteral("it is the live log");
  } else {
    const std::unique_ptr<LogReader> reader = log.NewReader();
    const PcapngExportResult r = WritePcapng(*reader, out, PcapngOptions{port});
    if (r.ok) return true;
    why = r.error;
  }
  if (st.display) st.display->ShowMsg(CannotSave(st.av, out, why), MsgKind::Error);
  return false;
}

}  // namespace telebench
