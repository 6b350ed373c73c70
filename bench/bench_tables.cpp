// The process image and the connection statistics built from a 200 MB log
// (goal: each under 3 s), and that log exported as CSV into a file (goal: at
// least 500,000 telegrams per second). The log is written once per run by
// the station's own log writer, into TELEBENCH_BENCH_DIR when set, else the
// temp directory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "config/TextTable.h"
#include "core/Station.h"
#include "log/ConnectionStats.h"
#include "log/FilterDecision.h"
#include "log/LogOutput.h"
#include "log/LogReader.h"
#include "log/LogStore.h"
#include "log/ProcessImage.h"

namespace telebench {

namespace {

// Drops every message and answers every yes/no question with false, so writing and opening the log
// never waits on a dialog.
class Quiet : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

// Telegram i of the log: measured values and single points of 20 stations
// (64,000 objects) from 200 connections, with S and U frames between them.
T_Telegramm Telegram(uint32_t i) {
  T_Telegramm te;
  // Zeroes every byte, so fields and bytes not set below are zero in every telegram and each run
  // writes the same log.
  std::memset(&te, 0, sizeof te);
  te.ek = i % 2 ? ekE1 : ekS1;
  te.stat = stOk;
  te.strt = kStartByte;
  // lg counts the frame bytes written so far; S and U frames stay at 6.
  int lg = 6;
  switch (i % 5) {
    case 0:
      te.ta = taS;
      te.b[2] = 1;
      break;
    case 1:
      te.ta = taU;
      te.b[2] = 0x43;
      break;
    default: {
      te.ta = taI;
      te.ek = ekE1;
      // kind steps every five telegrams through 0, 1, 2: type 13 with three objects of 5 value
      // bytes, type 1 with one of 1 byte, type 30 with one of 8; e.g. i = 7 gives 7 / 5 % 3 = 1,
      // type 1.
      const int kind = int(i / 5 % 3);
      const int typ = kind == 0 ? 13 : kind == 1 ? 1 : 30;
      const int n = kind == 0 ? 3 : 1;
      const int len = typ == 13 ? 5 : typ == 1 ? 1 : 8;
      te.typ = uint8_t(typ);
      te.struk = uint8_t(n);
      // Every seventh telegram gets cause 20, all others 3.
      te.urs = i % 7 ? 3 : 20;
      // Common address 1 to 20; e.g. i = 7 gives 1 + 1 % 20 = 2.
      te.ca = uint16_t(1 + i / 5 % 20);
      lg = 12;
      for (int k = 0; k < n; ++k) {
        // The address stays the same for 100 consecutive telegrams and moves by 3 after each
        // hundred, wrapping at 2400; only two address bytes are set, and the third stays zero from
        // the memset. Example: i = 250, k = 1 gives 2 * 3 + 1 = 7.
        const uint32_t ioa = (i / 100 * 3 + uint32_t(k)) % 2400;
        te.b[lg] = uint8_t(ioa);
        te.b[lg + 1] = uint8_t(ioa >> 8);
        lg += 3;
        // Value bytes follow i, so consecutive updates of an object carry different values.
        for (int e = 0; e < len; ++e) te.b[lg + e] = uint8_t(i + uint32_t(e));
        lg += len;
      }
      break;
    }
  }
  te.tlg = uint8_t(lg - 2);
  // Only the port varies, over 200 values, which gives the 200 connection identities; e.g. i = 7
  // gives port 50007, stored high byte first.
  const uint16_t port = uint16_t(50000 + i % 200);
  const uint8_t vid[] = {10, 0, 0, 1, 10, 0, 0, 2, uint8_t(port >> 8), uint8_t(port), 0x09, 0x64};
  std::memcpy(te.b + lg, vid, sizeof vid);
  // The 12 identity bytes follow the frame and count in lg, and idm records their length.
  te.lg = int16_t(lg + 12);
  te.idm = 12;
  return te;
}

// The 200 MB log, written once.
struct Log200 {
  // When TELEBENCH_BENCH_DIR is unset, the log lives in this directory, which exists as long as
  // this static object.
  QTemporaryDir tmp;
  QString path;
  int64_t telegrams = 0;
  Log200() {
    const QByteArray env = qgetenv("TELEBENCH_BENCH_DIR");
    path = (env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env)) + QStringLiteral("/bench200.lg4");
    Station st;
    Quiet quiet;
    st.display = &quiet;
    st.av.ap.MaxLog = 200;
    // A fixed start that advances 1 ms per telegram, fed to LogStore as its clock, so time stamps
    // are the same in every run.
    int64_t clock = 19789LL * 86400000;
    LogStore log(st, [&clock] { return clock; });
    st.log = &log;
    log.LogOpen(path, false);
    const int32_t blocks = log.ring().anz;
    // Appends until the ring is one block short of its block count.
    for (uint32_t i = 0; log.file().blocksInUse() < blocks - 1; ++i) {
      T_Telegramm te = Telegram(i);
      log.LogAppend(te);
      clock += 1;
      ++telegrams;
    }
    log.LogClose();
  }
  // The function-local static builds the log on the first call, whichever benchmark runs first,
  // and never again.
  static Log200& Get() {
    static Log200 log;
    return log;
  }
};

// Created once and never deleted; argc and argv are static because QCoreApplication keeps
// references to them for its whole life.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "bench_tables";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// A station as --image and --stats see one: texts, and the log's settings.
struct Reading {
  Station st;
  Quiet quiet;
  LogFile file;
  Reading() {
    // The application must exist before applicationDirPath can be asked.
    App();
    st.display = &quiet;
    st.av.files.ProgDir = QCoreApplication::applicationDirPath() + u'/';
    LoadTextTable(st.av, 0, nullptr);
    T_DateiKopf header;
    // Aborts unless the file opens as a log, so a benchmark never times an empty replay.
    if (file.Open(Log200::Get().path, false, header) != LogFile::Found::Log) std::abort();
    // The log's own header settings are put into the station before decoding.
    DateiKopfLaden(st, header);
  }
};

// Starts at the beginning and hands each telegram to feed until one has lga 0 or no further step
// is possible; returns how many were fed, zero for an empty log.
template <typename Feed>
int64_t Replay(const LogFile& file, Feed feed) {
  LogReader r(file);
  r.LogReaderOpen(false);
  int64_t n = 0;
  do {
    const T_Telegramm& te = r.Current();
    if (te.lga == 0) break;
    feed(te);
    ++n;
  } while (r.LogStepForward());
  return n;
}

void BM_ImageFrom200MbLog(benchmark::State& state) {
  Reading rd;
  int64_t n = 0;
  int32_t objects = 0;
  for (auto _ : state) {
    // A new image in each iteration, so every pass builds all objects from empty.
    ProcessImage image(rd.st);
    image.SetOn(true);
    n = Replay(rd.file, [&](const T_Telegramm& te) { image.ObjUpdate(te); });
    objects = image.anz();
  }
  state.counters["telegrams"] = double(n);
  state.counters["objects"] = objects;
  // Decimal megabytes of the log file.
  state.counters["MB"] = double(QFile(Log200::Get().path).size()) / 1e6;
}
BENCHMARK(BM_ImageFrom200MbLog)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StatsFrom200MbLog(benchmark::State& state) {
  Reading rd;
  int64_t n = 0;
  int32_t connections = 0;
  for (auto _ : state) {
    // Fresh statistics each iteration, for the same reason as the image.
    ConnectionStats stats(rd.st);
    stats.SetOn(true);
    n = Replay(rd.file, [&](const T_Telegramm& te) { stats.VbUpdate(te); });
    connections = stats.anz();
  }
  state.counters["telegrams"] = double(n);
  state.counters["connections"] = connections;
}
BENCHMARK(BM_StatsFrom200MbLog)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportCsvFrom200MbLog(benchmark::State& state) {
  Reading rd;
  // Set before the filters are built from av.
  rd.st.av.files.paramRec.logView = viewExport;
  // One filter object serves as both the telegram filter and the object filter below.
  const StationFilters filters(rd.st.av, &rd.file);
  const QString target = QFileInfo(Log200::Get().path).path() + QStringLiteral("/bench200.csv");
  int64_t telegrams = 0;
  for (auto _ : state) {
    LogOutput::Source s;
    s.file = &rd.file;
    s.filter = &filters;
    s.objects = &filters;
    s.name = Log200::Get().path;
    s.untilStartCount = false;
    LogOutput o(rd.st, s);
    if (!o.Start(OutputKind::Text, target)) std::abort();
    o.Run();
    telegrams = o.telegrams();
  }
  state.counters["telegrams"] = double(telegrams);
  // Measured by wall time (UseRealTime below), so time spent writing the CSV file counts.
  state.counters["telegrams/s"] = benchmark::Counter(double(telegrams), benchmark::Counter::kIsRate);
  state.counters["CSV MB"] = double(QFile(target).size()) / 1e6;
  // Removed only after its size is read.
  QFile::remove(target);
}
BENCHMARK(BM_ExportCsvFrom200MbLog)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

}  // namespace telebench
