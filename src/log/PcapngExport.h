#pragma once
// A log written as a capture file (pcapng): every record from the oldest to
// the newest goes through PcapngWriter. The log is only read; the capture
// file is put in place only when it is complete.
#include <QString>
#include <cstdint>
#include <cstdio>

#include "log/PcapngWriter.h"

namespace telebench {

class LogReader;
class LogStore;
struct T_AllgVar;

struct PcapngExportResult {
  bool ok = false;
  QString error;        // why the file could not be written
  int64_t records = 0;  // records read
  int64_t frames = 0;   // frames written
};

// Every record the reader walks from the oldest on, into `out`.
PcapngExportResult WritePcapng(LogReader& reader, const QString& out, const PcapngOptions& opt);

// --pcap: the log at `logPath`, opened read-only, into `out`. Returns 0, or 2
// with a message on `errors` when the log cannot be read, the output is the
// log itself, or the output cannot be written.
int PcapFromLog(const QString& logPath, const QString& out, int port, const T_AllgVar& av, FILE* errors = stderr);

// The File command: the live log as it is now into `out`. A target that is
// the live log itself, or a failed write, is reported to the operator
// (text 1960); false then.
bool LogWriteCapture(LogStore& log, const QString& out, int port);

}  // namespace telebench
