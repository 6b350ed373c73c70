#pragma once
// Time stamps as the station stores them: TDateTime, days since 1899-12-30
// with the time of day as the fraction.
#include <QDateTime>
#include <cstdint>

namespace telebench {

constexpr int64_t kMsPerDay = 86400000;
constexpr double kDt1970 = 25569.0;  // 1970-01-01 as a TDateTime

// TDateTime of a local time given in ms since 1970-01-01 00:00 local time.
inline double MsToDt(int64_t ms) {
  const int64_t day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  return kDt1970 + double(day) + double(ms - day * kMsPerDay) / double(kMsPerDay);
}

// A TDateTime as a wall-clock date and time without a time zone (UTC fields),
// and back, to the millisecond; beyond what a date can hold: 1899-12-30.
QDateTime DtToDateTime(double dt);
double DateTimeToDt(const QDateTime& d);

}  // namespace telebench
