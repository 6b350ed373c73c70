// Capture time stamps and the log's local TDateTime, both ways, to the microsecond.
#include <gtest/gtest.h>

#include <QByteArray>
#include <random>

#include "core/CaptureClock.h"

using namespace telebench;

TEST(CaptureClock, LocalMicrosecondsSurviveTheLogsTime) {
  std::mt19937_64 rng(2404);
  const int64_t from = 315532800LL * 1000000;  // 1980
  const int64_t span = 2840000000LL * 1000000;  // to about 2070
  for (int i = 0; i < 200000; ++i) {
    const int64_t us = from + int64_t(rng() % uint64_t(span));
    ASSERT_EQ(DtToLocalMicros(LocalMicrosToDt(us)), us) << us;
  }
  EXPECT_DOUBLE_EQ(LocalMicrosToDt(0), kDtOf1970);
  EXPECT_EQ(DtToLocalMicros(kDtOf1970 + 0.5), kMicrosPerDay / 2);
  EXPECT_EQ(DtToLocalMicros(kDtOf1970 - 0.25), -kMicrosPerDay / 4);  // before 1970
}

TEST(CaptureClock, CaptureStampsRoundTripAcrossDaylightSavingChanges) {
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  LocalClock clock;
  // 2024-03-31 01:00 UTC summer time begins, 2024-10-27 01:00 UTC it ends.
  const int64_t spring = 1711846800LL * 1000000, autumn = 1729990800LL * 1000000;
  for (int64_t base : {spring, autumn}) {
    for (int64_t d = -7200; d <= 7200; d += 450) {
      const int64_t us = base + d * 1000000 + 123457;
      const int64_t back = clock.CaptureFromDt(clock.DtFromCapture(us));
      // The hour before summer time ends is lived twice in local time, and
      // the log keeps local time: there either hour is a right answer.
      if (base == autumn && d >= -3600 && d < 0)
        EXPECT_TRUE(back == us || back == us + 3600LL * 1000000) << d;
      else
        EXPECT_EQ(back, us) << d;
    }
  }
  // Local time is what the log keeps: noon UTC in winter is 13:00 in Berlin.
  const double dt = clock.DtFromCapture(1704110400LL * 1000000);  // 2024-01-01 12:00 UTC
  EXPECT_EQ(DtToLocalMicros(dt) % kMicrosPerDay, 13LL * 3600 * 1000000);
  if (saved.isNull())
    qunsetenv("TZ");
  else
    qputenv("TZ", saved);
}
