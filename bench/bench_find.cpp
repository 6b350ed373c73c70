// Find through a 200 MB log with the output filter on: the log is written by
// the station's own log store into a temporary directory (or
// TELEBENCH_BENCH_DIR), then a text that no telegram shows is searched from
// the oldest telegram to the end, in the slices the window runs (goal: under
// 2 s to the end, and no slice so long that the progress shown from 300 ms on
// could not follow).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>

#include "config/TextTable.h"
#include "core/Station.h"
#include "decode/Addresses.h"
#include "log/FilterDecision.h"
#include "log/LogFind.h"
#include "log/LogStore.h"

namespace telebench {

namespace {

class Stumm : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

// The mix of a busy substation link: measured values (10 objects), single
// points (5 objects), floats with time tags and acknowledgements, from four
// stations (common addresses 1 to 4), with the connection identity.
T_Telegramm Telegramm(uint32_t i) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ek = ekE1;
  te.stat = stOk;
  const int art = int(i % 10);
  if (art == 8 || art == 9) {
    te.ta = taS;
    te.ek = ekS1;
    const uint8_t s[] = {0x68, 0x04, 0x01, 0x00, uint8_t(i << 1), uint8_t(i >> 7)};
    std::memcpy(te.b, s, sizeof s);
    te.lg = 6;
    return te;
  }
  te.ta = taI;
  uint8_t typ, n, el;
  if (art < 4) {
    typ = 9, n = 10, el = 3;
  } else if (art < 7) {
    typ = 1, n = 5, el = 1;
  } else {
    typ = 36, n = 3, el = 12;
  }
  const int apdu = 12 + n * (3 + el);
  te.b[0] = 0x68;
  te.b[1] = uint8_t(apdu - 2);
  te.b[2] = uint8_t(i << 1);
  te.b[3] = uint8_t(i >> 7);
  te.b[6] = typ;
  te.b[7] = n;
  te.b[8] = 3;
  te.b[10] = uint8_t(1 + (i / 10) % 4);
  for (int j = 0; j < n; ++j) {
    uint8_t* o = te.b + 12 + j * (3 + el);
    const uint32_t ioa = 1000 + (i * 7 + uint32_t(j)) % 5000;
    o[0] = uint8_t(ioa);
    o[1] = uint8_t(ioa >> 8);
    o[3] = uint8_t(i + uint32_t(j));
  }
  const uint8_t vid[] = {10, 0, 0, 1, 10, 0, 0, 2, 0x09, 0x64, 0xC3, 0x50};
  std::memcpy(te.b + apdu, vid, sizeof vid);
  te.idm = 12;
  te.lg = int16_t(apdu + 12);
  return te;
}

struct Umgebung {
  QTemporaryDir tmp;
  Station st;
  Stumm stumm;
  std::unique_ptr<StationFilters> filter;
  std::unique_ptr<LogStore> log;
  int64_t telegramme = 0;
  int64_t bytes = 0;

  Umgebung() {
    st.display = &stumm;
    st.av.files.ProgDir = QCoreApplication::applicationDirPath() + u'/';
    if (!LoadTextTable(st.av, 1, &stumm)) std::abort();
    RebuildAddressFormats(st.av);
    st.av.ap.MaxLog = 200;  // about 205 MB
    filter = std::make_unique<StationFilters>(st.av);
    log = std::make_unique<LogStore>(st, LocalTimeMs);
    log->SetFilter(filter.get());
    filter->SetLog(log.get());
    st.log = log.get();
    const QByteArray env = qgetenv("TELEBENCH_BENCH_DIR");
    const QString pfad = (env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env)) + QStringLiteral("/bench_find.log");
    QFile::remove(pfad);
    log->LogOpen(pfad, false);
    // Fill the ring to 200 MB.
    for (uint32_t i = 0; bytes < 200LL * 1000 * 1000; ++i) {
      T_Telegramm te = Telegramm(i);
      log->LogAppend(te);
      bytes += te.lga;
      ++telegramme;
    }
    log->LogFlush();
    // The output filter: the telegrams of station 1.
    T_FilterEx& f = st.av.log.afi;
    FilterPrepare(f, st.av);
    for (int k = 0; k < f.anzvb; ++k)
      if (f.vg[k].id == fcCa1) {
        f.vg[k].ae = 1;
        f.vg[k].w1 = 1;
        f.vg[k].bis = 0;
      }
    FilterPrepare(f, st.av);
    f.ein = true;
  }
  ~Umgebung() {
    const QString pfad = st.av.log.dtlog;
    log.reset();
    QFile::remove(pfad);
  }
};

Umgebung& U() {
  static int argc = 1;
  static char name[] = "bench_find";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static Umgebung u;
  return u;
}

// The whole log, slice by slice as the window runs it (40 ms each), for a
// word (matched ignoring case) and for an object address (digits).
void BM_FindToEndOfLog(benchmark::State& state, const char* text) {
  Umgebung& u = U();
  LogSearch suche(*u.log, u.st, u.filter.get());
  int64_t laengste = 0, scheiben = 0, gepruefte = 0;
  for (auto _ : state) {
    suche.Start(QString::fromLatin1(text), true, false, 0, true);
    while (suche.running()) {
      QElapsedTimer t;
      t.start();
      while (suche.Step(1024) == LogSearch::State::Running && t.elapsed() < 40) {
      }
      laengste = std::max<int64_t>(laengste, t.elapsed());
      ++scheiben;
    }
    gepruefte = suche.done();
  }
  state.counters["MB"] = double(u.bytes) / 1e6;
  state.counters["telegrams"] = double(u.telegramme);
  state.counters["examined"] = double(gepruefte);
  state.counters["longest_slice_ms"] = double(laengste);
  state.counters["slices"] = double(scheiben) / double(state.iterations());
}
BENCHMARK_CAPTURE(BM_FindToEndOfLog, word, "no telegram shows this")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FindToEndOfLog, address, "987654")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace telebench
