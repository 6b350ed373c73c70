// The APDU builder over a 3000-row send list of mixed types: objects packed
// into telegrams per second, by the packer alone and through the sender's
// due test and pass accounting.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

#include "app/Programmverzeichnis.h"
#include "config/TextTable.h"
#include "core/Station.h"
#include "send/Build.h"
#include "send/ListRows.h"
#include "send/Sender.h"

using namespace telebench;

namespace {

void Texts(T_AllgVar& av) {
  QFile f(ProgrammVerzeichnis(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()) +
          QStringLiteral("QorxText.usa"));
  QStringList t;
  if (f.open(QIODevice::ReadOnly) && LeseTextTabelle(f.readAll(), true, f.fileName(), t).fehler == 0) {
    av.texts.TxtList = t;
    ApplyTextSettings(av);
  }
}

// Runs of 1 to 12 rows of one type, cycling through monitored values with
// and without time tags, commands and set points; every fifth run has a gap
// in its addresses.
void Fill(T_SendList& l) {
  static const uint8_t types[] = {1, 3, 9, 11, 13, 15, 30, 31, 34, 36, 45, 50, 5, 7, 21, 37};
  uint32_t oa = 1;
  int r = 0;
  for (int run = 0; r < kRows; ++run) {
    const uint8_t typ = types[run % int(std::size(types))];
    const int len = 1 + run % 12;
    for (int k = 0; k < len && r < kRows; ++k, ++r) {
      l.rows[r] = T_ListRow{oa, IsFloatType(typ) ? FloatAsValue(float(r) * 0.5f) : r, 1, typ, 3, 0};
      oa += (run % 5 == 4 && k == len / 2) ? 2 : 1;
    }
    oa += 10;
  }
  UpdateCounts(l);
}

void BM_PackList(benchmark::State& state) {
  T_AllgVar av;
  Texts(av);
  auto l = std::make_unique<T_SendList>();
  DefaultList(av, 1, *l);
  Fill(*l);
  RowSides sides{};
  PackInput in;
  in.nowMs = 1710498030456;
  T_Telegramm te;
  int64_t objects = 0, telegrams = 0;
  for (auto _ : state) {
    l->curRow = 1;
    int left = l->activeCount;
    while (left > 0) {
      const int n = PackList(*l, sides, std::min(left, kMaxObjects), in, te);
      benchmark::DoNotOptimize(te.b);
      left -= n;
      objects += n;
      ++telegrams;
    }
  }
  state.SetItemsProcessed(objects);
  state.counters["objects/telegram"] = double(objects) / double(telegrams);
}
BENCHMARK(BM_PackList);

void BM_ListeSenden(benchmark::State& state) {
  Station st;
  Texts(st.av);
  Sender sender(st, [] { return int64_t(1710498030456); });
  T_SendList& l = sender.list(1);
  Fill(l);
  l.h.count = 0;
  l.h.state = rsSendNow;
  int64_t objects = 0;
  for (auto _ : state) {
    const int before = l.sentInPass;
    if (!sender.ListeSenden(st.es1, 1)) state.SkipWithError("list not sent");
    const int n = st.es1.se.te.struk & 0x7F;
    objects += n;
    benchmark::DoNotOptimize(before);
  }
  state.SetItemsProcessed(objects);
}
BENCHMARK(BM_ListeSenden);

}  // namespace
