#include "core/CaptureClock.h"

#include <QDateTime>
#include <cmath>

namespace telebench {

namespace {
constexpr int64_t kSlotSeconds = 900;  // offsets change on quarter hours at the finest

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

double LocalMicrosToDt(int64_t localMicros) {
  const int64_t day = FloorDiv(localMicros, kMicrosPerDay);
  return kDtOf1970 + double(day) + double(localMicros - day * kMicrosPerDay) / double(kMicrosPerDay);
}

int64_t DtToLocalMicros(double dt) {
  if (!std::isfinite(dt)) return 0;
  const double day = std::floor(dt);
  // The fraction is exact (Sterbenz); only the day part can be large.
  const int64_t micros = std::llround((dt - day) * double(kMicrosPerDay));
  return (int64_t(day) - int64_t(kDtOf1970)) * kMicrosPerDay + micros;
}

int64_t LocalClock::OffsetSeconds(int64_t utcSeconds) {
  const int64_t slot = FloorDiv(utcSeconds, kSlotSeconds);
  if (slot != slot_) {
    slot_ = slot;
    offset_ = QDateTime::fromSecsSinceEpoch(slot * kSlotSeconds, Qt::LocalTime).offsetFromUtc();
  }
  return offset_;
}

double LocalClock::DtFromCapture(int64_t utcMicros) {
  return LocalMicrosToDt(utcMicros + OffsetSeconds(FloorDiv(utcMicros, 1000000)) * 1000000);
}

int64_t LocalClock::CaptureFromDt(double dt) {
  const int64_t local = DtToLocalMicros(dt);
  const int64_t localSeconds = FloorDiv(local, 1000000);
  // The offset in force at the UTC time the local time belongs to: a first
  // guess, then the offset at the time that guess gives.
  int64_t off = OffsetSeconds(localSeconds);
  off = OffsetSeconds(localSeconds - off);
  return local - off * 1000000;
}

}  // namespace telebench
