#pragma once
// Capture time stamps and the log's time. Live captures and capture files
// stamp frames in microseconds since 1970-01-01 00:00 UTC; the log keeps
// local time as days since 1899-12-30. The conversion is exact to the
// microsecond both ways for dates before 2079.
#include <cstdint>

namespace telebench {

constexpr int64_t kMicrosPerDay = 86400000000;
constexpr double kDtOf1970 = 25569.0;

// Days since 1899-12-30 of a local time given in microseconds since 1970.
double LocalMicrosToDt(int64_t localMicros);
// Back to local microseconds, rounded to the nearest microsecond.
int64_t DtToLocalMicros(double dt);

// The local time zone's offset, looked up once per quarter hour of time.
class LocalClock {
 public:
  // The log's time of a capture stamp.
  double DtFromCapture(int64_t utcMicros);
  // The capture stamp of a log time.
  int64_t CaptureFromDt(double dt);

 private:
  int64_t OffsetSeconds(int64_t utcSeconds);

  int64_t slot_ = INT64_MIN;  // quarter hour of the cached offset
  int64_t offset_ = 0;
};

}  // namespace telebench
