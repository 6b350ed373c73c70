// The largest file (16,777,215 octets) sent from ES1 to ES2 of one station
// over loopback TCP, both ends running their full link procedures. The
// station's ticks are driven by hand as fast as the sockets allow, so the run
// gives the ticks the transfer needs (the send pump's rate per tick bounds
// it: its time at the 54 ms tick is the real transfer time) and the CPU time
// the station spends on it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/Programmverzeichnis.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "decode/TypeIds.h"
#include "send/FileTransfer.h"
#include "send/SendRecords.h"
#include "send/Sender.h"

using namespace telebench;

namespace {

// 16777215 = 2^24 − 1 octets, the largest file size.
constexpr int kLof = 16777215;
constexpr double kTickMs = 54;

class SilentDisplay : public MessageDisplay {
 public:
  void ShowMsg(const QString&, MsgKind) override {}
  bool AskYesNo(const QString&) override { return false; }
};

// Adds user and system CPU time of the whole process, which includes the Qt and station threads.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Listens on port 0 to let the system choose a free port, and gives it up again when s goes out of
// scope.
int FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

void BM_LargestFileOverLoopback(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_filetransfer";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);

  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir base;
    // HOME points into the temporary directory from here to the end of the process.
    qputenv("HOME", (base.path() + "/home").toUtf8());
    const QString data = base.path() + "/data/";
    QDir().mkpath(data);
    {
      QFile f(data + "big.bin");
      if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no file to send");
        return;
      }
      QByteArray b(1 << 20, 0);
      for (int i = 0; i < b.size(); ++i) b[i] = char(i * 31 + (i >> 8));
      // 16777215 = 16 × 1048576 − 1, so there are 15 full 1 MiB writes and a last one of 1048575
      // octets.
      for (int left = kLof; left > 0; left -= int(b.size())) f.write(b.constData(), std::min<int>(left, int(b.size())));
    }
    SilentDisplay display;
    auto rt = std::make_unique<StationRuntime>(display);
    const QString prog = ProgrammVerzeichnis(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    // The check treats −1 as a successful start.
    if (rt->UnitStart(prog, base.path()) != -1) {
      state.SkipWithError("station did not start");
      return;
    }
    const int port = FreePort();
    // ES1 listens as a server on the free port and ES2 connects to it as a client, so both ends of
    // the transfer run in this one station.
    const QStringList args = {data, "--es1", QStringLiteral("server:%1").arg(port), "--es2",
                              QStringLiteral("client:127.0.0.1:%1").arg(port), "online"};
    Station& st = rt->station();
    const KommandoZeile k = Kommandozeile(args, st.av, &DirectoryWritable);
    rt->Start(k, false);
    // One tick is a Takt followed by three event passes of up to 1 ms each, which deliver the
    // socket data.
    const auto tick = [&] {
      rt->Takt();
      for (int j = 0; j < 3; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    // Runs at most 500 ticks for both ends to reach STARTDT; the transfer is started even if they
    // have not.
    for (int i = 0; i < 500 && !(st.es1.se.startdt && st.es2.se.startdt); ++i) tick();

    Sender& sender = rt->sender();
    T_SendSet s = DefaultSet(st.av, 1);
    s.h.typ = F_FR_NA_1;
    s.h.cot = 13;
    s.h.ca = 1;
    s.h.oa = 5;
    s.h.value = 1;
    s.h.endCode = ekS1;
    s.h.count = 1;
    s.file.set(QStringLiteral("big.bin"));
    sender.StoreSendTelegram(1, s);
    FileTransferService& ft = rt->fileTransfer();
    state.ResumeTiming();

    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    // Timing starts just before the transfer does; everything set up above is excluded.
    sender.SetStarten(1);
    int64_t ticks = 0;
    // Idle means that ES1's send state and ES2's receive state are both back at 0.
    const auto idle = [&] { return ft.of(st.es1).fts.stat == 0 && ft.of(st.es2).fte.stat == 0; };
    do {
      tick();
      ++ticks;
    } while ((!idle() || !QFile::exists(data + "1")) && ticks < 2000000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;

    state.PauseTiming();
    // Only the size of the received file is compared, not its contents.
    const bool same = QFileInfo(data + "1").size() == kLof;
    rt->Beenden();
    if (!same) state.SkipWithError("the file did not arrive whole");
    state.counters["ticks"] = double(ticks);
    state.counters["wall_s"] = wall;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_us_per_tick"] = cpu * 1e6 / double(ticks);
    // The same tick count mapped onto the 54 ms tick: 10000 ticks give 540 s.
    state.counters["s_at_54ms_tick"] = double(ticks) * kTickMs / 1000.0;
    state.counters["octets_per_s_at_54ms_tick"] = double(kLof) / (double(ticks) * kTickMs / 1000.0);
    state.counters["cpu_share_at_54ms_tick"] = cpu / (double(ticks) * kTickMs / 1000.0);
    state.SetBytesProcessed(kLof);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_LargestFileOverLoopback)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
