#include "core/Time.h"

#include <cmath>

namespace telebench {

QDateTime DtToDateTime(double dt) {
  // Beyond what a date field can show (or not a number): the base date.
  if (!std::isfinite(dt) || dt < -650000.0 || dt > 2900000.0) dt = 0;
  const int64_t ms = std::llround(dt * double(kMsPerDay));
  int64_t day = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --day;
  }
  return QDateTime(QDate(1899, 12, 30).addDays(day), QTime::fromMSecsSinceStartOfDay(int(rest)), Qt::UTC);
}

double DateTimeToDt(const QDateTime& d) {
  return double(QDate(1899, 12, 30).daysTo(d.date())) + double(d.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

}  // namespace telebench
