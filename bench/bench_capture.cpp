// Decoding a capture file of one million APDUs into a telegram log: libpcap's
// reader, frame parsing, TCP reassembly, the byte assemblers with their APCI
// and ASDU checks, and the log's append into its file.
// The files go to TELEBENCH_BENCH_DIR when set, else to the temp directory.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "core/CaptureClock.h"
#include "core/Station.h"
#include "link/CaptureDecoder.h"
#include "log/LogStore.h"
#include "log/PcapngWriter.h"

namespace telebench {

namespace {

// The capture holds exactly this many APDUs, and both benchmarks below skip with an error unless
// the decoder reports this same count.
constexpr int kApdus = 1000000;

// Drops every message and answers every yes/no question with false, so the station can run with no
// one at the screen.
class Quiet : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

// Only counts appended telegrams, so the decode-only benchmark measures decoding without any log
// file writes; Count always reports 0.
class Counting : public TelegramLog {
 public:
  int64_t n = 0;
  void LogAppend(T_Telegramm&) override { ++n; }
  int32_t Count(uint8_t, bool) const override { return 0; }
};

// Returns TELEBENCH_BENCH_DIR when it is set and not empty, else the path of tmp, so tmp has to
// live as long as the returned path is used.
QString Directory(QTemporaryDir& tmp) {
  const QByteArray env = qgetenv("TELEBENCH_BENCH_DIR");
  return env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
}

// One connection: measured values (M_ME_NC_1, one object) from the station,
// an S frame from the controlling station after every eighth.
struct CaptureFile {
  QTemporaryDir tmp;
  QString path;
  // Builds the file once; a failed Open or Close aborts the process, so no benchmark ever runs on
  // a partial capture.
  CaptureFile() {
    path = Directory(tmp) + QStringLiteral("/bench_capture.pcapng");
    PcapngWriter w;
    if (!w.Open(path)) std::abort();
    LocalClock clock;
    const uint8_t down[12] = {10, 0, 0, 1, 10, 0, 0, 2, 0x09, 0x64, 0xC3, 0x50};
    const uint8_t up[12] = {10, 0, 0, 2, 10, 0, 0, 1, 0xC3, 0x50, 0x09, 0x64};
    int64_t t = 1718000000000000;
    uint16_t ns = 0;
    for (int i = 0; i < kApdus; ++i) {
      T_Telegramm te;
      std::memset(&te, 0, sizeof te);
      const bool s = i % 9 == 8;
      if (s) {
        // ns << 1 and ns >> 7 split the 15-bit sequence number over two octets, with the lowest
        // bit left zero: ns = 200 gives 0x90, 0x01.
        const uint8_t b[] = {0x68, 0x04, 0x01, 0x00, uint8_t(ns << 1), uint8_t(ns >> 7)};
        std::memcpy(te.b, b, sizeof b);
        te.lg = sizeof b;
        std::memcpy(te.b + te.lg, up, 12);
        te.ek = ekS1;
        te.ta = taS;
      } else {
        const float v = float(i) / 7.0f;
        uint8_t f[4];
        std::memcpy(f, &v, 4);
        // The length octet 0x12 = 18 counts the octets after the first two (20 in all). The object
        // address takes the low 16 bits of i, so addresses repeat every 65536 APDUs.
        const uint8_t b[] = {0x68, 0x12, uint8_t(ns << 1), uint8_t(ns >> 7), 0, 0, 13, 1, 3, 0, 1, 0,
                             uint8_t(i), uint8_t(i >> 8), 0, f[0], f[1], f[2], f[3], 0};
        ns = (ns + 1) & 0x7FFF;
        std::memcpy(te.b, b, sizeof b);
        te.lg = sizeof b;
        std::memcpy(te.b + te.lg, down, 12);
        te.ek = ekE1;
        te.ta = taI;
      }
      te.lg = int16_t(te.lg + 12);
      te.idm = 12;
      // t grows by 250 before every conversion, so the time stamps in the file strictly increase.
      te.dt = clock.DtFromCapture(t += 250);
      w.Append(te);
    }
    if (!w.Close()) std::abort();
  }
  // The file is removed by hand only under TELEBENCH_BENCH_DIR, because otherwise QTemporaryDir
  // deletes it along with its directory.
  ~CaptureFile() {
    if (!qEnvironmentVariableIsEmpty("TELEBENCH_BENCH_DIR")) QFile::remove(path);
  }
};

// A function-local static, so the million-APDU file is written once, on first use outside the
// timed loop, and both benchmarks share it.
CaptureFile& File() {
  static CaptureFile f;
  return f;
}

void Texts(Station& st) { st.av.texts.UrsMengen.assign(200, ~uint64_t(0)); }

// Building the station, opening the log and tearing it down all run between PauseTiming and
// ResumeTiming, so only ReadCaptureFile is timed, including its appends into the log file.
void BM_CaptureFileIntoLog(benchmark::State& state) {
  CaptureFile& f = File();
  QTemporaryDir tmp;
  int64_t apdus = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Station st;
    Texts(st);
    Quiet quiet;
    st.display = &quiet;
    st.es1.bp.fkt = fktMonitor;  // the log takes the capture's time stamps
    st.av.ap.MaxLog = 200;
    auto log = std::make_unique<LogStore>(st, LocalTimeMs);
    st.log = log.get();
    const QString logPath = Directory(tmp) + QStringLiteral("/bench_capture.lg4");
    // Removes a log left by an earlier iteration, so every iteration starts from an empty file.
    QFile::remove(logPath);
    log->LogOpen(logPath, false);
    state.ResumeTiming();
    const CaptureFileResult r = ReadCaptureFile(f.path, st, *log);
    if (!r.ok || r.apdus != kApdus) state.SkipWithError("capture file not decoded in full");
    apdus += r.apdus;
    state.PauseTiming();
    // The store is destroyed before its file is removed.
    log.reset();
    QFile::remove(logPath);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(apdus);
  state.counters["apdus_per_s"] = benchmark::Counter(double(apdus), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureFileIntoLog)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Unlike the benchmark above, station setup is timed here too; the sink only counts, so no file is
// written.
void BM_CaptureFileDecodeOnly(benchmark::State& state) {
  CaptureFile& f = File();
  int64_t apdus = 0;
  for (auto _ : state) {
    Station st;
    Texts(st);
    Counting sink;
    const CaptureFileResult r = ReadCaptureFile(f.path, st, sink);
    if (!r.ok || r.apdus != kApdus) state.SkipWithError("capture file not decoded in full");
    apdus += r.apdus;
  }
  state.SetItemsProcessed(apdus);
  state.counters["apdus_per_s"] = benchmark::Counter(double(apdus), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureFileDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace telebench
