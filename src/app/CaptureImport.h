#pragma once
// Capture files (pcap, pcapng) as logs. A capture is decoded through the
// monitor's decoder into a log file of its own, which is then opened or
// printed like any log; the capture file itself is only ever read, and the
// live log is not written to.
#include <QString>
#include <cstdint>
#include <cstdio>

#include "core/LogServices.h"
#include "core/Station.h"

namespace telebench {

// The log a capture is decoded into: the data directory, the capture's file
// name, the log extension ("trace.pcapng" -> DATADIR/trace.pcapng.lg4); the
// first free numbered variant when that name is taken.
QString CaptureLogName(const T_AllgVar& av, const QString& capture);

struct CaptureImportResult {
  bool written = false;  // the log file was created
  bool ok = false;       // the capture was read to its end
  QString error;         // why not
  int64_t frames = 0;
  int64_t records = 0;
};

// Decodes `capture` into a new log file at `logPath` (created or truncated),
// its header carrying the station's settings, and finalises it. A capture
// damaged part way keeps the records before the damage. `port` is the IEC 104
// port (0: 2404).
CaptureImportResult DecodeCaptureToLog(Station& st, const QString& capture, const QString& logPath, int port);

// The station's capture import: what File > Open log, the recent files and
// the command line use for capture files.
class CaptureFiles final : public CaptureImport {
 public:
  explicit CaptureFiles(Station& st) : st_(st) {}

  // The IEC 104 port of the captures (--port); 0 stands for 2404.
  void SetPort(int port) { port_ = port; }
  int port() const { return port_; }

  // Decodes into CaptureLogName and returns that path. A capture that cannot
  // be read (text 615) or a log that cannot be written (text 1960) is
  // reported and gives an empty path; a capture read only in part is
  // reported and still opened.
  QString DecodeCapture(const QString& path) override;

 private:
  Station& st_;
  int port_ = 0;
};

// --dump of a capture file: decoded into a temporary log, printed as DumpLog
// prints a log (with `filterFile` as the output filter). 0, or 2 with a
// message on `errors` when the capture cannot be read.
int DumpCapture(const QString& path, int view, Station& st, int port, FILE* out, FILE* errors = stderr,
                const QString& filterFile = QString());

}  // namespace telebench
