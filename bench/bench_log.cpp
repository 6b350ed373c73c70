// The telegram log: appending to a real file, and paging through a full
// 200 MB log (moves of 5000 shown records, jumps to any position).
// The files go to TELEBENCH_BENCH_DIR when set, else to the temp directory.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "core/Station.h"
#include "log/LogReader.h"
#include "log/LogStore.h"

namespace telebench {

namespace {

class Stumm : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

QString Verzeichnis(QTemporaryDir& tmp) {
  const QByteArray env = qgetenv("TELEBENCH_BENCH_DIR");
  return env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
}

// A received measured value with its connection identity: 16 APDU bytes + 12.
T_Telegramm Messwert(uint32_t i) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.ek = ekE1;
  te.stat = stOk;
  te.idm = 12;
  te.lg = 28;
  const uint8_t apdu[] = {0x68, 0x0E, uint8_t(i << 1), uint8_t(i >> 7), 0, 0, 0x0B, 0x01, 0x03, 0x00, 0x01, 0x00,
                          uint8_t(i), uint8_t(i >> 8), 0x00, 0x2A};
  std::memcpy(te.b, apdu, sizeof apdu);
  const uint8_t vid[] = {10, 0, 0, 1, 10, 0, 0, 2, 0x09, 0x64, 0xC3, 0x50};
  std::memcpy(te.b + 16, vid, sizeof vid);
  return te;
}

struct Umgebung {
  QTemporaryDir tmp;
  Station st;
  Stumm stumm;
  std::unique_ptr<LogStore> log;
  std::unique_ptr<LogReader> reader;
  explicit Umgebung(const QString& name) {
    st.display = &stumm;
    st.av.ap.MaxLog = 200;  // about 205 MB
    log = std::make_unique<LogStore>(st, LocalTimeMs);
    st.log = log.get();
    const QString pfad = Verzeichnis(tmp) + u'/' + name;
    QFile::remove(pfad);
    log->LogOpen(pfad, false);
  }
  ~Umgebung() {
    const QString pfad = st.av.log.dtlog;
    reader.reset();
    log.reset();
    QFile::remove(pfad);
  }
};

void BM_LogAppend(benchmark::State& state) {
  Umgebung u(QStringLiteral("bench_append.lg4"));
  uint32_t i = 0;
  for (auto _ : state) {
    T_Telegramm te = Messwert(i++);
    u.log->LogAppend(te);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 52);
}
BENCHMARK(BM_LogAppend)->Unit(benchmark::kNanosecond)->MinTime(3.0);

// One full 200 MB log for the paging benchmarks, written once.
Umgebung& VollesLog() {
  static Umgebung u(QStringLiteral("bench_paging.lg4"));
  static bool gefuellt = false;
  if (!gefuellt) {
    uint32_t i = 0;
    while (u.log->ring().alt == 0) {  // until the ring has wrapped: every block in use
      T_Telegramm te = Messwert(i++);
      u.log->LogAppend(te);
    }
    u.log->LogFlush();
    u.reader = u.log->NewReader();
    u.reader->LogReaderOpen(true);
    gefuellt = true;
  }
  return u;
}

void BM_LogMoveBy5000(benchmark::State& state) {
  Umgebung& u = VollesLog();
  LogReader& log = *u.reader;
  std::mt19937_64 rng(104);
  const int64_t gesamt = log.Total();
  for (auto _ : state) {
    state.PauseTiming();
    log.JumpTo(int64_t(rng() % uint64_t(gesamt - 10000)) + 5000);
    const int64_t vorher = log.Position();
    state.ResumeTiming();
    log.LogMoveBy(state.range(0));
    benchmark::DoNotOptimize(log.Current().nr);
    state.PauseTiming();
    if (log.Position() != vorher + state.range(0)) state.SkipWithError("moved wrongly");
    state.ResumeTiming();
  }
  state.counters["records"] = double(gesamt);
  state.counters["MB"] = double(u.log->ring().anz) * kBlockLength / 1e6;
}
BENCHMARK(BM_LogMoveBy5000)->Arg(5000)->Arg(-5000)->Unit(benchmark::kMillisecond);

void BM_LogJump(benchmark::State& state) {
  Umgebung& u = VollesLog();
  LogReader& log = *u.reader;
  std::mt19937_64 rng(2404);
  const int64_t gesamt = log.Total();
  for (auto _ : state) {
    const int64_t ziel = int64_t(rng() % uint64_t(gesamt));
    log.JumpTo(ziel);
    benchmark::DoNotOptimize(log.Current().nr);
  }
}
BENCHMARK(BM_LogJump)->Unit(benchmark::kMillisecond);

// The same jump with the file dropped from the page cache first, so every
// block head and the target block come from the disk.
void BM_LogJumpCold(benchmark::State& state) {
  Umgebung& u = VollesLog();
  LogReader& log = *u.reader;
  const int fd = ::open(QFile::encodeName(u.st.av.log.dtlog).constData(), O_RDONLY | O_CLOEXEC);
  std::mt19937_64 rng(60870);
  const int64_t gesamt = log.Total();
  for (auto _ : state) {
    state.PauseTiming();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    const int64_t ziel = int64_t(rng() % uint64_t(gesamt));
    state.ResumeTiming();
    log.JumpTo(ziel);
    benchmark::DoNotOptimize(log.Current().nr);
  }
  ::close(fd);
}
BENCHMARK(BM_LogJumpCold)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

}  // namespace telebench
