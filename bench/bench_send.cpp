// The APDU builder over a 3000-row send list of mixed types: objects packed
// into telegrams per second, by the packer alone and through the sender's
// due test and pass accounting. And the real send path: a list that never
// stops, sent by an end at the pump's 40 telegrams per 54 ms tick to a peer
// over loopback TCP that acknowledges them, every telegram logged to disk;
// reported as telegrams per second and the share of one core the station
// takes (its tick's thread alone, and the whole process but the peer).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <atomic>
#include <ctime>
#include <thread>

#include "app/Programmverzeichnis.h"
#include "config/TextTable.h"
#include "core/Station.h"
#include "link/Apci.h"
#include "link/LinkReceiveServices.h"
#include "link/QtSockets.h"
#include "link/Verbindung.h"
#include "log/LogStore.h"
#include "decode/TypeIds.h"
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

// CPU time of the calling thread, or of the whole process, in milliseconds.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

// Forwards to the log file and counts the I frames the end sent.
class CountingLog : public TelegramLog {
 public:
  LogStore* store = nullptr;
  int64_t sent = 0;
  int64_t faulty = 0;
  void LogAppend(T_Telegramm& te) override {
    store->LogAppend(te);
    if (te.ek == ekS1 && te.ta == taI) {
      ++sent;
      faulty += te.stat != stOk;
    }
  }
  int32_t Count(uint8_t ek, bool bad) const override { return store->Count(ek, bad); }
};

// The controlling station at the other end: starts data transfer, takes
// every I frame and acknowledges each eighth, in its own thread.
class SinkPeer {
 public:
  explicit SinkPeer(quint16 port) : port_(port) { t_ = std::thread([this] { Run(); }); }
  ~SinkPeer() {
    stop_ = true;
    t_.join();
  }
  std::atomic<bool> ready{false};
  std::atomic<bool> failed{false};
  std::atomic<int64_t> received{0};
  // The peer's own CPU time, so that the station's share can be told apart.
  std::atomic<double> cpuMs{0};

 private:
  void Run() {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port_);
    if (!s.waitForConnected(5000)) return Fail();
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    s.write(QByteArray::fromHex("680407000000"));  // STARTDT act
    s.flush();
    QByteArray in;
    int64_t unacked = 0;
    while (!stop_) {
      cpuMs = ThreadCpuMs();
      if (!s.waitForReadyRead(100)) continue;
      in += s.readAll();
      qsizetype at = 0;
      while (in.size() - at >= 2 && in.size() - at >= 2 + uint8_t(in[at + 1])) {
        const uint8_t c0 = uint8_t(in[at + 2]);
        if (c0 == 0x0B) ready = true;  // STARTDT con
        if ((c0 & 1) == 0) {
          ++received;
          if (++unacked >= 8) {
            const uint16_t nr = uint16_t((received & 0x7FFF) << 1);
            const char sf[6] = {0x68, 0x04, 0x01, 0x00, char(nr & 0xFF), char(nr >> 8)};
            s.write(sf, 6);
            s.flush();
            unacked = 0;
          }
        }
        at += 2 + uint8_t(in[at + 1]);
      }
      in.remove(0, at);
    }
  }
  void Fail() {
    failed = true;
    ready = true;
  }
  quint16 port_;
  std::thread t_;
  std::atomic<bool> stop_{false};
};

void BM_SendLoopback(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_send";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  Station st;
  Texts(st.av);
  QTemporaryDir dir;
  LogStore store(st);
  st.av.log.dtlog = dir.path() + QStringLiteral("/bench.log");
  store.LogNew();
  CountingLog log;
  log.store = &store;
  st.log = &log;
  LinkReceiveServices receive;
  st.receive = &receive;
  Sender sender(st);
  st.sources = &sender;
  st.av.Tick = 1000;
  st.av.msjetick = 54;

  // A list of single commands: each row is a telegram of its own. It never
  // stops (passes 0, no wait) and goes out on ES1.
  T_SendList& l = sender.list(1);
  for (int r = 0; r < kRows; ++r) l.rows[r] = T_ListRow{uint32_t(100 + r), r & 1, 1, C_SC_NA_1, 6, 0};
  l.h.count = 0;
  l.h.wait = 0;
  l.h.ca = 1;
  UpdateCounts(l);

  QtNetz net(st);
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  st.es1.bp.fkt = fktServer;
  st.es1.bp.ipa.port = port;
  st.es1.bp.k = 100;  // the pump's 40 a tick must fit into the window
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);

  // The station's 54 ms tick, as the running station has it.
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(54);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    MainTickEnd(st.es1);
    MainTickEnd(st.es2);
    store.LogTick(store.NowMs());
    ++st.av.Tick;
  });
  tick.start();
  const auto runFor = [](int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  };
  SinkPeer peer(port);
  for (int i = 0; i < 100 && !peer.ready; ++i) runFor(100);
  if (peer.failed || !st.es1.se.startdt) {
    state.SkipWithError("the peer could not start data transfer");
    return;
  }
  l.h.state = rsSendNow;
  runFor(500);  // into its stride

  QElapsedTimer clock;
  clock.start();
  double wallMs = 0, tickThreadMs = 0, stationMs = 0;
  int64_t sent = 0;
  for (auto _ : state) {
    const int64_t before = log.sent;
    const double thread0 = ThreadCpuMs(), process0 = ProcessCpuMs(), peer0 = peer.cpuMs;
    const int64_t t0 = clock.elapsed();
    runFor(int(state.range(0)));
    wallMs += double(clock.elapsed() - t0);
    tickThreadMs += ThreadCpuMs() - thread0;
    // The whole process but the peer: the tick's thread and the log's writer.
    stationMs += (ProcessCpuMs() - process0) - (peer.cpuMs - peer0);
    sent += log.sent - before;
  }
  state.counters["telegrams_per_s"] = double(sent) / (wallMs / 1e3);
  state.counters["per_tick"] = double(sent) / (wallMs / 54.0);
  state.counters["tick_thread_cpu_percent"] = 100.0 * tickThreadMs / wallMs;
  state.counters["station_cpu_percent"] = 100.0 * stationMs / wallMs;
  if (log.faulty) state.SkipWithError("faulty telegrams were sent");
  OnlineSetzen(st, false);
}
BENCHMARK(BM_SendLoopback)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
