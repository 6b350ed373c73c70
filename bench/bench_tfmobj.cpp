// One refresh of the process image window holding 50,000 objects (goal:
// under 16 ms): caption, row count, the changed cells, and the repaint of
// what the grid shows; with fixed and with automatic column widths.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "log/ImageTexts.h"
#include "log/ProcessImage.h"
#include "ui/TfmObj.h"

namespace telebench {

namespace {

// Swallows messages and answers no, so start-up never waits for a user.
class Quiet : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

// A measured value (type 13) of station 1 + i / 5000, object i % 5000.
T_Telegramm Value(uint32_t i, uint32_t v) {
  T_Telegramm te;
  // Zeroed so bytes not set below, such as the third address byte, are zero.
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.ek = ekE1;
  te.stat = stOk;
  // Each value v gets its own time stamp, so every update changes the time cell.
  te.dt = 45358.5 + v * 1e-6;
  te.strt = kStartByte;
  te.typ = 13;
  te.struk = 1;
  te.urs = 3;
  // 5000 objects per station; e.g. i = 12345 gives station 3, object 2345.
  te.ca = uint16_t(1 + i / 5000);
  const uint32_t ioa = i % 5000;
  te.b[12] = uint8_t(ioa);
  te.b[13] = uint8_t(ioa >> 8);
  const float f = float(v) / 10.0f;
  // Value v / 10 as a float, copied into bytes 15 to 18 after the address; e.g. v = 25 stores 2.5.
  std::memcpy(te.b + 15, &f, 4);
  te.lg = 20;
  te.tlg = 18;
  return te;
}

struct Window {
  QTemporaryDir tmp;
  Quiet quiet;
  std::unique_ptr<StationRuntime> run;
  std::unique_ptr<TfmObj> w;
  Window() {
    // HOME is redirected into the temporary directory, so start-up reads and writes nothing under
    // the real home.
    qputenv("HOME", (tmp.path() + "/home").toUtf8());
    QDir().mkpath(tmp.path() + "/data");
    run = std::make_unique<StationRuntime>(quiet);
    // Aborts unless UnitStart returns -1.
    if (run->UnitStart(QCoreApplication::applicationDirPath() + u'/', tmp.path()) != -1) std::abort();
    run->Start(Kommandozeile({tmp.path() + "/data", "offline"}, run->station().av, &DirectoryWritable), false);
    ProcessImage& image = run->image();
    image.SetOn(true);
    for (uint32_t i = 0; i < 50000; ++i) image.ObjUpdate(Value(i, i));
    // 50,000 objects are expected, one for each station and address pair.
    if (image.anz() != 50000) std::abort();
    w = std::make_unique<TfmObj>(*run);
    w->resize(1200, 800);
    w->show();
    // Lets the shown window lay out and paint once before any timing.
    QCoreApplication::processEvents();
  }
};

Window& W() {
  static int argc = 1;
  static char name[] = "bench_tfmobj";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The platform and test mode must be set before QApplication is constructed, so the window
    // runs without a display and standard paths point to test locations.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    return new QApplication(argc, argv);
  }();
  (void)app;
  static Window w;
  return w;
}

void Refresh(benchmark::State& state, bool automatic) {
  Window& w = W();
  w.w->autoWidths()->setChecked(automatic);
  uint32_t v = 0;
  for (auto _ : state) {
    // A telegram updates an object; the tick's refresh shows it.
    w.run->image().ObjUpdate(Value(v % 50000, v));
    ++v;
    w.w->Refresh();
    // repaint paints at once, unlike update, so the painting cost falls inside the timed loop.
    w.w->grid()->viewport()->repaint();
    w.w->grid()->verticalHeader()->viewport()->repaint();
  }
  state.counters["objects"] = w.run->image().anz();
}

void BM_ImageWindowRefresh50k(benchmark::State& state) { Refresh(state, false); }
BENCHMARK(BM_ImageWindowRefresh50k)->Unit(benchmark::kMillisecond);

void BM_ImageWindowRefresh50kAutoWidths(benchmark::State& state) { Refresh(state, true); }
BENCHMARK(BM_ImageWindowRefresh50kAutoWidths)->Unit(benchmark::kMillisecond);

// The parts: the texts of the rows shown, and the grid's painting of them.
void BM_ImageWindowTextsShown(benchmark::State& state) {
  Window& w = W();
  ImageTexts texts(w.run->station(), w.run->image());
  for (auto _ : state)
    for (int r = 1; r <= 40; ++r)
      for (int c = 0; c < 17; ++c) benchmark::DoNotOptimize(texts.ObjRowText(c, r));
}
BENCHMARK(BM_ImageWindowTextsShown)->Unit(benchmark::kMillisecond);

void BM_ImageWindowPaintOnly(benchmark::State& state) {
  Window& w = W();
  w.w->autoWidths()->setChecked(false);
  for (auto _ : state) w.w->grid()->viewport()->repaint();
}
BENCHMARK(BM_ImageWindowPaintOnly)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace telebench
