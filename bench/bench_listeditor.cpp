// Repainting the object table of the send list editor while scrolling
// through a full list of 3000 active rows of mixed types (goal: under 16 ms
// a frame). A page jump repaints the whole visible table; a one-row step is
// what a wheel or arrow key does (the view moves what it already drew and
// paints the row that comes in).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "send/ListRows.h"
#include "send/Sender.h"
#include "ui/TfmSeLi.h"

namespace telebench {

namespace {

class Silent : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

// Every row active, types cycling through single points, measured values
// (scaled, float) and commands, so the value column shows each display form.
void FillList(T_SendList& l) {
  static const uint8_t types[] = {1, 3, 11, 13, 30, 36, 45, 46, 50, 15};
  for (int r = 0; r < kRows; ++r) {
    const uint8_t typ = types[r % int(std::size(types))];
    const int32_t value = IsFloatType(typ) ? FloatAsValue(float(r) * 0.25f) : (r % 2);
    l.rows[r] = T_ListRow{uint32_t(1000 + r), value, 1, typ, uint8_t(typ >= 45 ? 6 : 3), uint8_t(r & 0x80)};
  }
  UpdateCounts(l);
}

// A started station and the list editor on list 1, shown on the offscreen platform.
struct Setup {
  QTemporaryDir tmp;
  Silent silent;
  std::unique_ptr<StationRuntime> run;
  std::unique_ptr<TfmSeLi> editor;

  Setup() {
    qputenv("HOME", (tmp.path() + "/home").toUtf8());
    QDir().mkpath(tmp.path() + "/data");
    run = std::make_unique<StationRuntime>(silent);
    if (run->UnitStart(QCoreApplication::applicationDirPath() + u'/', tmp.path()) != -1) std::abort();
    run->Start(Kommandozeile({tmp.path() + "/data", "offline"}, run->station().av, &DirectoryWritable), false);
    FillList(run->sender().list(1));
    editor = std::make_unique<TfmSeLi>(run->station(), run->sender(), 1);
    editor->show();
    QCoreApplication::processEvents();
  }
};

Setup& S() {
  static int argc = 1;
  static char name[] = "bench_listeditor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    return new QApplication(argc, argv);
  }();
  (void)app;
  static Setup s;
  return s;
}

// One frame per iteration: move the scroll bar by `step` rows (wrapping at
// the end) and paint the table's viewport at once; the editor as large as
// the argument says (a dialog's size, and full screen).
void Scroll(benchmark::State& state, int step) {
  Setup& s = S();
  const QSize size = state.range(0) == 0 ? QSize(900, 750) : QSize(1920, 1080);
  s.editor->resize(size);
  QCoreApplication::processEvents();
  SendListView& view = s.editor->table();
  QScrollBar* bar = view.verticalScrollBar();
  const int visible = view.rowAt(view.viewport()->height() - 1) - view.rowAt(0) + 1;
  for (auto _ : state) {
    const int rows = step ? step : visible;
    bar->setValue(bar->value() + rows > bar->maximum() ? 0 : bar->value() + rows);
    view.viewport()->repaint();
  }
  state.counters["visible_rows"] = double(visible);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_ListEditorPageDown(benchmark::State& state) { Scroll(state, 0); }
BENCHMARK(BM_ListEditorPageDown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ListEditorRowDown(benchmark::State& state) { Scroll(state, 1); }
BENCHMARK(BM_ListEditorRowDown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace telebench
