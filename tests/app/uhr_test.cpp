#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Instanz.h"
#include "app/Uhr.h"

namespace telebench {

TEST(Uhr, CounterAnchoredToTheWallClockEdge) {
  int64_t zaehler = 5000;
  int64_t wand = 1700000000000;  // wall clock moves in 10 ms steps
  int aufrufe = 0;
  MsUhr uhr([&] { return zaehler; },
            [&] {
              // Each reading of the wall clock lets one millisecond pass.
              ++aufrufe;
              ++zaehler;
              return wand + ((zaehler - 5000) / 10) * 10;
            });
  uhr.Ausrichten();
  // Anchored right at a 10 ms edge of the wall clock.
  EXPECT_EQ(uhr.TagesMs() % 10, 0);
  const int64_t t0 = uhr.Jetzt();
  zaehler += 1234;
  EXPECT_EQ(uhr.Jetzt() - t0, 1234 + 1);  // the wall reading inside Jetzt advances the counter by one
}

TEST(Uhr, MidnightKeepsTheDate) {
  int64_t zaehler = 0;
  const int64_t mitternacht = 20000LL * 86400000;
  int64_t wand = mitternacht - 500;  // 23:59:59.500
  MsUhr uhr([&] { return zaehler; }, [&] { return wand; });
  zaehler += 400;                       // counter 23:59:59.900, wall still coarse
  EXPECT_EQ(uhr.Jetzt(), mitternacht - 100);
  wand = mitternacht + 10;              // wall already past midnight, counter not
  EXPECT_EQ(uhr.Jetzt(), mitternacht - 100);
  zaehler += 200;                       // counter past midnight, wall behind
  wand = mitternacht - 20;
  EXPECT_EQ(uhr.Jetzt(), mitternacht + 100);
}

TEST(Uhr, TimeStampsReadTheWallClockAtMostOnceASecond) {
  // Reading the local wall clock checks the time-zone files; a flood of
  // telegrams, each stamped, must not do that for every one of them.
  int64_t zaehler = 0;
  const int64_t tag = 20000LL * 86400000;
  int wandLesen = 0;
  MsUhr uhr([&] { return zaehler; }, [&] {
    ++wandLesen;
    return tag + 3600000 + zaehler;
  });
  const int vorher = wandLesen;
  int64_t letzte = uhr.Jetzt();
  for (int i = 0; i < 20000; ++i) {  // 20 s, one stamp per millisecond
    ++zaehler;
    const int64_t t = uhr.Jetzt();
    EXPECT_EQ(t, letzte + 1);
    letzte = t;
  }
  EXPECT_LE(wandLesen - vorher, 21);
  EXPECT_EQ(letzte, tag + 3600000 + 20000);
}

TEST(Uhr, TickMeasurementClampsTo45To70) {
  TickMessung m;
  EXPECT_EQ(m.Messen(0, 1000, 60), 60u);  // first measurement only sets the reference
  EXPECT_EQ(m.Messen(256, 1000 + 256 * 54, 60), 54u);
  EXPECT_EQ(m.Messen(512, 1000 + 256 * 54 + 256 * 80, 54), 70u);  // 80 ms ticks count as 70
  const uint32_t tick = m.Messen(768, 1000 + 256 * 54 + 256 * 80 + 256 * 30, 70);
  EXPECT_EQ(tick, 45u);
  EXPECT_EQ(m.Messen(1024, 10, 45), 45u);  // across midnight: no measurement
}

TEST(Instanz, ThirdCopyGetsNoInstance) {
  QTemporaryDir dir;
  Instanz a, b, c;
  EXPECT_EQ(a.Pruefen(dir.path()), 1);
  EXPECT_EQ(a.suffix(), "");
  EXPECT_EQ(b.Pruefen(dir.path()), 2);
  EXPECT_EQ(b.suffix(), "2");
  EXPECT_EQ(c.Pruefen(dir.path()), 0);
  a = Instanz();  // the first copy ends
  Instanz d;
  EXPECT_EQ(d.Pruefen(dir.path()), 1);
}

}  // namespace telebench
