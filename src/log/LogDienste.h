#pragma once
// What the telegram log consults and feeds beyond its file: the filters, the
// process image and the connection statistics, and the clock.
#include <cstdint>
#include <functional>

#include "core/Telegramm.h"

namespace telebench {

// The two filters as the log uses them.
class TelegrammFilter {
 public:
  virtual ~TelegrammFilter() = default;
  // The log filter `lfi`; asked only while it is switched on. False drops the telegram.
  virtual bool LogFilterTest(const T_Telegramm& te) = 0;
  // The output filter `afi` with the display options: is the record shown?
  virtual bool OutputFilterTest(const T_Telegramm& te) = 0;
  // The link display option.
  virtual bool MitLink() const = 0;
};

// The process image and the connection statistics, fed from the log.
class LogAbnehmer {
 public:
  virtual ~LogAbnehmer() = default;
  virtual void AbbildNeu(const T_Telegramm& te) = 0;
  virtual void StatistikNeu(const T_Telegramm& te) = 0;
  virtual bool AbbildAktiv() const = 0;     // its window is open
  virtual bool StatistikAktiv() const = 0;
  virtual void AbbildLoeschen() = 0;
  virtual void StatistikLoeschen() = 0;
};

// Local wall-clock time in milliseconds since 1970-01-01 00:00 local time.
using LogUhr = std::function<int64_t()>;
int64_t LokaleZeitMs();

// TDateTime (days since 1899-12-30) of a local time in ms, and back.
constexpr int64_t kMsProTag = 86400000;
constexpr double kDt1970 = 25569.0;
inline double MsZuDt(int64_t ms) {
  const int64_t tag = ms >= 0 ? ms / kMsProTag : -((-ms + kMsProTag - 1) / kMsProTag);
  return kDt1970 + double(tag) + double(ms - tag * kMsProTag) / double(kMsProTag);
}

}  // namespace telebench
