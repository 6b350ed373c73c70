// Drawing telegrams into the back buffer of the telegram area: one measured
// value ASDU of 10 objects in the Logisch view (goal: well under 50 us per
// telegram), and the whole online tick for it (measuring, scrolling the
// buffer up, drawing at the bottom).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "log/LogStore.h"
#include "ui/LogView.h"

namespace telebench {

namespace {

class Stumm : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

// Measured values, normalised with quality (type 9), 10 objects, SQ = 0,
// received on end 1 with its connection identity.
T_Telegramm ZehnMesswerte(uint32_t i) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.ek = ekE1;
  te.stat = stOk;
  constexpr int n = 10;
  const int apdu = 12 + 6 * n;
  te.idm = 12;
  te.lg = int16_t(apdu + 12);
  te.lga = uint16_t((24 + te.lg + 1) & ~1);
  te.nr = int32_t(i + 1);
  te.dt = 45000.5 + i * 1e-6;
  te.b[0] = 0x68;
  te.b[1] = uint8_t(apdu - 2);
  te.b[2] = uint8_t(i << 1);
  te.b[6] = 9;
  te.b[7] = n;
  te.b[8] = 3;
  te.b[10] = 1;
  for (int j = 0; j < n; ++j) {
    uint8_t* o = te.b + 12 + 6 * j;
    o[0] = uint8_t(100 + j);
    o[3] = uint8_t(i + j);
    o[4] = uint8_t(j);
    o[5] = j == 3 ? 0x80 : 0;  // one invalid value: quality colour
  }
  const uint8_t vid[] = {10, 0, 0, 1, 10, 0, 0, 2, 0x09, 0x64, 0xC3, 0x50};
  std::memcpy(te.b + apdu, vid, sizeof vid);
  return te;
}

// A started station with the telegram area shown on the offscreen platform.
struct Umgebung {
  QTemporaryDir tmp;
  Stumm stumm;
  std::unique_ptr<StationRuntime> lauf;
  std::unique_ptr<LogView> ansicht;

  Umgebung() {
    qputenv("HOME", (tmp.path() + "/home").toUtf8());
    QDir().mkpath(tmp.path() + "/data");
    lauf = std::make_unique<StationRuntime>(stumm);
    if (lauf->UnitStart(QCoreApplication::applicationDirPath() + u'/', tmp.path()) != -1) std::abort();
    lauf->Start(Kommandozeile({tmp.path() + "/data", "offline"}, lauf->station().av, &DirectoryWritable), false);
    ansicht = std::make_unique<LogView>(*lauf);
    ansicht->resize(1000, 700);
    ansicht->show();
    QCoreApplication::processEvents();
    ansicht->SetOnlineDisplay();
    ansicht->OnlineTick();
  }
};

Umgebung& U() {
  static int argc = 1;
  static char name[] = "bench_loganzeige";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    return new QApplication(argc, argv);
  }();
  (void)app;
  static Umgebung u;
  return u;
}

void BM_TelegrammRendern(benchmark::State& state) {
  Umgebung& u = U();
  uint32_t i = 0;
  for (auto _ : state) {
    const int y = u.ansicht->RenderTelegram(ZehnMesswerte(i++), 40);
    benchmark::DoNotOptimize(y);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TelegrammRendern)->Unit(benchmark::kMicrosecond);

void BM_OnlineTick(benchmark::State& state) {
  Umgebung& u = U();
  RecentRing& ring = u.lauf->log().recent();
  uint32_t i = 0;
  for (auto _ : state) {
    ring.Put(ZehnMesswerte(i++));
    u.ansicht->OnlineTick();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OnlineTick)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace telebench
