/*
 * Turns a capture file into a log file and hands it either to the window or to the dump printer.
 * DecodeCaptureToLog creates the log through LogNew and sends every decoded record into it through
 * LogFileSink, then finalises it. CaptureFiles::DecodeCapture and DumpCapture differ only in where
 * the log lives and how failures are reported. Both treat a log that cannot be written as fatal.
 * Both still use a capture that was read only in part, as long as at least one record came out of
 * it.
 */
#include "app/CaptureImport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/Dump.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "link/CaptureDecoder.h"
#include "log/LogCommands.h"
#include "log/LogFile.h"
#include "log/LogStore.h"

namespace telebench {

namespace {

// The decoder's records go into a log file of their own, numbered from 1.
class LogFileSink final : public TelegramLog {
 public:
  // Holds only a reference, so the LogFile must outlive the sink; DecodeCaptureToLog declares the
  // file before the sink for that reason.
  explicit LogFileSink(LogFile& file) : file_(file) {}
  void LogAppend(T_Telegramm& te) override { LogExportAppend(file_, te); }
  int32_t Count(uint8_t, bool) const override { return 0; }

 private:
  LogFile& file_;
};

QString Unreadable(const T_AllgVar& av, const QString& capture, const QString& why) {
  return FormatText(av.GetText(kTxtCaptureUnreadable), {capture, why});
}

}  // namespace

QString CaptureLogName(const T_AllgVar& av, const QString& capture) {
  const QString name = av.files.DataDir + QFileInfo(capture).fileName() + av.GetText(kTxtLogExt);
  QString free = name;
  // Tries the plain name first, then NumberedName with 1, 2, ... until no file of that name
  // exists, so the import does not pick the name of an existing file.
  for (int n = 1; QFileInfo::exists(free); ++n) free = NumberedName(name, n);
  return free;
}

CaptureImportResult DecodeCaptureToLog(Station& st, const QString& capture, const QString& logPath, int port) {
  CaptureImportResult r;
  LogFile file;
  // A log that cannot be created ends here with written still false, so callers can tell it apart
  // from an unreadable capture.
  if (!LogNew(st, file, logPath)) {
    r.error = QFile(logPath).errorString();
    return r;
  }
  r.written = true;
  LogFileSink sink(file);
  CaptureOptions opt;
  opt.port = port;
  const CaptureFileResult c = ReadCaptureFile(capture, st, sink, opt);
  r.ok = c.ok;
  r.error = c.error;
  r.frames = c.frames;
  r.records = c.records;
  // Finalising can fail even after a good read; the result then counts as not written, and the
  // file's error replaces any error from the capture.
  if (!LogFinalize(st, file)) {
    r.written = false;
    r.error = QFile(logPath).errorString();
  }
  return r;
}

QString CaptureFiles::DecodeCapture(const QString& capture) {
  const T_AllgVar& av = st_.av;
  auto tell = [&](const QString& text, MsgKind kind) {
    if (st_.display) st_.display->ShowMsg(text, kind);
  };
  if (!QFileInfo::exists(capture)) {
    tell(FormatText(av.GetText(kTxtFileMissing), {capture}), MsgKind::Warning);
    return {};
  }
  const QString logPath = CaptureLogName(av, capture);
  const CaptureImportResult r = DecodeCaptureToLog(st_, capture, logPath, port_);
  if (!r.written) {
    QFile::remove(logPath);
    tell(av.GetText(kTxtCannotSave) + u' ' + logPath + QStringLiteral(": ") + r.error, MsgKind::Error);
    return {};
  }
  // With no record, the log holds nothing worth keeping and is removed; with some records, a
  // partial read is only a warning and the log is still opened.
  if (!r.ok && r.records == 0) {
    QFile::remove(logPath);  // made just now under a free name: nothing of the user's
    tell(Unreadable(av, capture, r.error), MsgKind::Error);
    return {};
  }
  if (!r.ok) tell(Unreadable(av, capture, r.error), MsgKind::Warning);  // what was read is shown
  return logPath;
}

int DumpCapture(const QString& path, int view, Station& st, int port, FILE* out, FILE* errors,
                const QString& filterFile) {
  const T_AllgVar& av = st.av;
  auto report = [&](const QString& s) {
    if (errors) std::fprintf(errors, "%s\n", s.toUtf8().constData());
  };
  if (!QFileInfo::exists(path)) {
    report(FormatText(av.GetText(kTxtFileMissing), {path}));
    return 2;
  }
  // The temporary directory and the log in it are removed when tmp leaves scope, which is after
  // DumpLog has printed the log.
  QTemporaryDir tmp;
  const QString logPath = tmp.filePath(QStringLiteral("capture") + av.GetText(kTxtLogExt));
  const CaptureImportResult r = DecodeCaptureToLog(st, path, logPath, port);
  if (!r.written) {
    report(av.GetText(kTxtCannotSave) + u' ' + logPath + QStringLiteral(": ") + r.error);
    return 2;
  }
  // A damaged capture is always reported, but with at least one record it is still printed, and
  // the exit code then comes from DumpLog.
  if (!r.ok) {
    report(Unreadable(av, path, r.error));
    if (r.records == 0) return 2;
  }
  return DumpLog(logPath, view, st, out, errors, filterFile, path);
}

}  // namespace telebench
