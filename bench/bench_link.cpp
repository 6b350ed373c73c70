// Receive path of one connection end over real loopback TCP: a peer in its
// own thread sends I frames as fast as its window k = 12 allows, waiting for
// the station's S frames (w = 8); the station logs every APDU. Reports the
// APDUs logged per second and fails when one is lost or faulty.
// BM_ReceiveLoopback's loop never sleeps: it spins on the event loop, so no
// wake-up is ever waited for. BM_ReceiveLoopbackSleeping waits for its
// events as the station process does.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <semaphore>
#include <thread>

#include "core/Station.h"
#include "link/Apci.h"
#include "link/LinkReceiveServices.h"
#include "link/QtSockets.h"
#include "link/Verbindung.h"
#include "log/LogStore.h"
#include "FloodPeer.h"

namespace telebench {

namespace {

// Counts what the station logs; stands in for the telegram log.
// With a store behind it, every telegram also goes into a real log file.
class ZaehlLog : public TelegramLog {
 public:
  int64_t iFrames = 0;
  int64_t fehler = 0;
  int64_t sFrames = 0;
  LogStore* speicher = nullptr;
  void LogAppend(T_Telegramm& te) override {
    if (speicher) speicher->LogAppend(te);
    if (te.ek == ekE1 && te.ta == taI) {
      ++iFrames;
      if (te.stat != stOk) ++fehler;
    } else if (te.ek == ekS1 && te.ta == taS) {
      ++sFrames;
    }
  }
  int32_t Count(uint8_t, bool) const override { return 0; }
};

QCoreApplication* App() {
  static int argc = 1;
  static char name[] = "bench_link";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return QCoreApplication::instance();
}

// The remote station (bench/FloodPeer.h) in its own thread.
class Peer {
 public:
  explicit Peer(quint16 port) : port_(port) {}
  ~Peer() {
    stop_ = true;
    go_.release();
    if (t_.joinable()) t_.join();
  }
  void Start() { t_ = std::thread([this] { Lauf(); }); }
  // Sends n more I frames.
  void Mehr(int64_t n) {
    ziel_ += n;
    go_.release();
  }
  // I frames the peer has seen acknowledged; its latencies are complete up to there.
  int64_t erledigt() const { return erledigt_; }
  // Latencies of the S frames so far; read once erledigt() reached the target.
  const std::vector<double>& latenzen() const { return latenzen_; }
  std::atomic<bool> bereit{false};
  std::atomic<bool> fehler{false};

 private:
  void Lauf() {
    auto peer = std::make_unique<FloodPeer>();
    QString warum;
    if (!peer->Connect(port_, 5000, &warum)) return Fehler();
    bereit = true;
    int64_t gesendet = 0;
    for (;;) {
      go_.acquire();
      if (stop_) return;
      const int64_t ziel = ziel_;
      const FloodResult r = peer->Flood(ziel - gesendet);
      gesendet = ziel;
      latenzen_.insert(latenzen_.end(), r.latencyUs.begin(), r.latencyUs.end());
      if (!r.error.isEmpty()) return Fehler();
      erledigt_ = ziel;
    }
  }
  void Fehler() {
    fehler = true;
    bereit = true;
  }

  quint16 port_;
  std::thread t_;
  std::counting_semaphore<> go_{0};
  std::atomic<int64_t> ziel_{0};
  std::atomic<int64_t> erledigt_{0};
  std::atomic<bool> stop_{false};
  std::vector<double> latenzen_;
};

quint16 FreierPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// `sleeps`: the station's loop waits for its next event as the station
// process's event loop does, woken by a 54 ms tick timer at the latest;
// otherwise it never sleeps (it spins on the event loop).
void RunLoopback(benchmark::State& state, bool sleeps) {
  App();
  Station st;
  ZaehlLog log;
  LinkReceiveServices dienste;
  st.log = &log;
  st.receive = &dienste;
  // Arg 1 = 1: the telegrams go into a real log file as well.
  QTemporaryDir dir;
  std::unique_ptr<LogStore> speicher;
  if (state.range(1)) {
    speicher = std::make_unique<LogStore>(st);
    st.av.log.dtlog = dir.path() + QStringLiteral("/bench.log");
    speicher->LogNew();
    log.speicher = speicher.get();
  }
  st.av.Tick = 1000;
  st.av.msjetick = 54;
  st.av.texts.UrsMengen.assign(200, ~uint64_t(0));
  QtNetz netz(st);
  const quint16 port = FreierPort();
  st.es1.bp.fkt = fktServer;
  st.es1.bp.ipa.port = port;
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);

  QElapsedTimer uhr;
  uhr.start();
  int64_t naechsterTakt = 0;
  // The station's side: event loop plus a 54 ms tick.
  QTimer wecker;
  if (sleeps) wecker.start(54);
  const QEventLoop::ProcessEventsFlags flags =
      sleeps ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents;
  auto laufen = [&] {
    QCoreApplication::processEvents(flags);
    if (uhr.elapsed() >= naechsterTakt) {
      naechsterTakt = uhr.elapsed() + 54;
      MainTickEnd(st.es1);
      MainTickEnd(st.es2);
      if (speicher) speicher->LogTick(speicher->NowMs());
      ++st.av.Tick;
    }
  };

  Peer peer(port);
  peer.Start();
  QElapsedTimer frist;
  frist.start();
  while (!peer.bereit && frist.elapsed() < 10000) laufen();
  if (peer.fehler || !st.es1.se.startdt) {
    state.SkipWithError("peer could not start data transfer");
    return;
  }

  const int64_t n = state.range(0);
  int64_t ziel = 0;
  for (auto _ : state) {
    ziel += n;
    peer.Mehr(n);
    frist.restart();
    while (log.iFrames < ziel && !peer.fehler && frist.elapsed() < 60000) laufen();
  }
  state.SetItemsProcessed(log.iFrames);
  state.counters["S_frames"] = double(log.sFrames);
  // S-frame latency in microseconds, once the peer has seen every acknowledgement.
  frist.restart();
  while (peer.erledigt() < ziel && !peer.fehler && frist.elapsed() < 5000) laufen();
  FloodResult lat;
  lat.latencyUs = peer.latenzen();
  state.counters["S_p50_us"] = lat.Percentile(0.5);
  state.counters["S_p90_us"] = lat.Percentile(0.9);
  state.counters["S_p99_us"] = lat.Percentile(0.99);
  if (log.iFrames != ziel || log.fehler != 0 || peer.fehler)
    state.SkipWithError("APDUs lost or faulty");
  OnlineSetzen(st, false);
}
void BM_ReceiveLoopback(benchmark::State& state) { RunLoopback(state, false); }
BENCHMARK(BM_ReceiveLoopback)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a loop that sleeps between its events like the station
// process's: in-process, but waking as the real process does.
void BM_ReceiveLoopbackSleeping(benchmark::State& state) { RunLoopback(state, true); }
BENCHMARK(BM_ReceiveLoopbackSleeping)->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace telebench
