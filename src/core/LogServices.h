#pragma once
// What the telegram log consults and feeds beyond its file: the filters, the
// process image and the connection statistics, and its clock. The log calls
// these; the subsystems that own filters and views implement them and start-up
// wires them in.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/Telegramm.h"

namespace telebench {

// The two filters as the log uses them.
class TelegramFilter {
 public:
  virtual ~TelegramFilter() = default;
  // The log filter `lfi`; asked only while it is switched on. False drops the telegram.
  virtual bool LogFilterTest(const T_Telegramm& te) const = 0;
  // The output filter `afi` with the display options: is the record shown?
  virtual bool OutputFilterTest(const T_Telegramm& te) const = 0;
  // The link display option.
  virtual bool MitLink() const = 0;
  // The output filter `afi` is switched on.
  virtual bool OutputFilterOn() const = 0;
};

// The process image and the connection statistics, fed from the log.
class LogConsumer {
 public:
  virtual ~LogConsumer() = default;
  virtual void ObjUpdate(const T_Telegramm& te) = 0;
  virtual void VbUpdate(const T_Telegramm& te) = 0;
  virtual bool ImageActive() const = 0;  // the process image's window is open
  virtual bool StatsActive() const = 0;  // the statistics' window is open
  virtual void ObjClear() = 0;
  virtual void VbClear() = 0;
};

// Local wall-clock time in milliseconds since 1970-01-01 00:00 local time.
using LogClock = std::function<int64_t()>;

// Capture files (pcap, pcapng) are opened as logs: the log hands one to the
// subsystem that decodes captures, which writes a log file of its own from it.
class CaptureImport {
 public:
  virtual ~CaptureImport() = default;
  // Decodes the capture file at `path` into a new log file and returns that
  // file's path; empty, after telling the operator why, when it cannot.
  virtual QString DecodeCapture(const QString& path) = 0;
};

// A capture file by its name: ".pcap" or ".pcapng", exactly.
inline bool IsCaptureFileName(const QString& path) {
  return path.endsWith(QLatin1String(".pcap")) || path.endsWith(QLatin1String(".pcapng"));
}

}  // namespace telebench
