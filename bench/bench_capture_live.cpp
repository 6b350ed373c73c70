// The monitor on the loopback adapter while two IEC 104 peers run as fast as
// their link procedures let them: the station side sends I frames up to k = 12
// unacknowledged, the controlling side answers with an S frame after every
// w = 8. Reports the rate and whether every APDU the peers counted reached
// the log. Needs root (or the capture capabilities); skipped otherwise.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "core/Station.h"
#include "link/Monitor.h"

namespace telebench {

namespace {

constexpr int kFrames = 300000;
constexpr int kK = 12, kW = 8;

class Counting : public TelegramLog {
 public:
  int64_t apdus = 0, faulty = 0, other = 0;
  // The key is ta * 100 + stat, so a record with ta 5 and stat 2 is counted under 502.
  std::map<int, int> codes;  // frame records by kind * 100 + status
  void LogAppend(T_Telegramm& te) override {
    // Records whose ta lies from taI to taU count as APDUs, and those whose stat is not stOk also
    // count as faulty; taMeldung records are ignored, and every other record is counted per kind
    // and status.
    if (te.ta >= taI && te.ta <= taU) {
      ++apdus;
      faulty += te.stat != stOk;
    } else if (te.ta != taMeldung) {
      ++other;
      ++codes[te.ta * 100 + te.stat];
    }
  }
  int32_t Count(uint8_t, bool) const override { return 0; }
};

// Reads until all n octets have arrived. It returns false on end of stream or on an error, and
// octets read before that stay in p.
bool ReadAll(int fd, uint8_t* p, size_t n) {
  while (n) {
    const ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

// Turns off Nagle's algorithm, so each small frame goes out at once instead of waiting for earlier
// data to be acknowledged.
void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The controlled station: I frames, never more than k unacknowledged.
void Station104(int listener, std::atomic<int64_t>& sent) {
  const int fd = ::accept(listener, nullptr, nullptr);
  NoDelay(fd);
  uint16_t ns = 0, acked = 0;
  uint8_t s[6];
  for (int i = 0; i < kFrames; ++i) {
    while (uint16_t(ns - acked) >= kK) {
      if (!ReadAll(fd, s, 6)) return;
      acked = uint16_t((s[4] | s[5] << 8) >> 1);
    }
    // The last octet alternates 0 and 1 with i. The object address is the low 16 bits of i.
    const uint8_t f[16] = {0x68, 0x0E, uint8_t(ns << 1), uint8_t(ns >> 7), 0, 0, 1, 1, 3, 0, 1, 0,
                           uint8_t(i), uint8_t(i >> 8), 0, uint8_t(i & 1)};
    if (::write(fd, f, sizeof f) != sizeof f) return;
    ns = (ns + 1) & 0x7FFF;
    // The count rises only after a complete write, so it holds only frames that were actually
    // handed to the socket.
    sent.fetch_add(1);
  }
  while (uint16_t(ns - acked) != 0 && ReadAll(fd, s, 6)) acked = uint16_t((s[4] | s[5] << 8) >> 1);
  ::close(fd);
}

// The controlling station: an S frame after every w I frames.
void Master104(uint16_t port, std::atomic<int64_t>& sent) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  NoDelay(fd);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  uint8_t f[16];
  uint16_t nr = 0;
  for (int i = 0; i < kFrames; ++i) {
    if (!ReadAll(fd, f, sizeof f)) break;
    nr = (nr + 1) & 0x7FFF;
    if (nr % kW == 0 || i == kFrames - 1) {
      const uint8_t s[6] = {0x68, 0x04, 0x01, 0x00, uint8_t(nr << 1), uint8_t(nr >> 7)};
      if (::write(fd, s, sizeof s) != sizeof s) break;
      sent.fetch_add(1);
    }
  }
  ::close(fd);
}

void BM_LiveCaptureOfLoopbackPeers(benchmark::State& state) {
  // The application object is static: it is created on the first call and kept for every
  // iteration, so processEvents has an application to run in.
  static int argc = 1;
  static char name[] = "bench_capture_live";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  // Only effective user id 0 passes this check.
  if (geteuid() != 0) {
    state.SkipWithError("live capture needs root");
    return;
  }
  for (auto _ : state) {
    Station st;
    st.av.texts.UrsMengen.assign(200, ~uint64_t(0));
    Counting log;
    st.log = &log;
    Monitor monitor(st);
    int lo = -1;
    // If several adapters are flagged as loopback, the last one is chosen.
    const auto& adapters = monitor.Adapters();
    for (size_t i = 0; i < adapters.size(); ++i)
      if (adapters[i].loopback) lo = int(i);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back into
    // a.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (lo < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      state.SkipWithError("no loopback adapter or socket");
      return;
    }
    const uint16_t port = ntohs(a.sin_port);
    // The monitor is set to the chosen adapter index and to the peers' port before Open.
    st.es1.bp.fkt = fktMonitor;
    st.es1.bp.anr = lo;
    st.es1.bp.ipa.port = port;
    if (!monitor.Open(st.es1)) {
      state.SkipWithError("capture did not start");
      return;
    }
    std::atomic<int64_t> iSent{0}, sSent{0};
    QElapsedTimer clock;
    clock.start();
    // The listener is already listening, so the master's connect is queued even if accept has not
    // yet run in the station thread.
    std::thread station(Station104, listener, std::ref(iSent));
    std::thread master(Master104, port, std::ref(sSent));
    std::atomic<bool> done{false};
    // Joining in a separate thread keeps this thread processing Qt events until both peers have
    // finished.
    std::thread joiner([&] {
      station.join();
      master.join();
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The rate is measured over the peers' run only, before the tail wait below.
    const double peersSeconds = double(clock.nsecsElapsed()) / 1e9;
    joiner.join();
    const int64_t want = iSent + sSent + 4;  // and the SYN, SYN ACK and both FIN records... counted below
    QElapsedTimer tail;
    tail.start();
    while (log.apdus < iSent + sSent && tail.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The kernel drop count and the decoder counters are read before Close.
    const int64_t drops = monitor.source().KernelDrops();
    const auto& c = monitor.decoder()->counters();
    state.counters["frames"] = double(c.frames);
    state.counters["kernel_drops"] = double(drops);
    monitor.Close(st.es1);
    ::close(listener);
    (void)want;
    state.counters["peer_apdus"] = double(iSent + sSent);
    state.counters["logged_apdus"] = double(log.apdus);
    // The APDUs the peers counted minus those that reached the log.
    state.counters["lost"] = double(iSent + sSent - log.apdus);
    state.counters["faulty"] = double(log.faulty);
    state.counters["frame_records"] = double(log.other);
    for (const auto& [code, n] : log.codes) state.counters["record_" + std::to_string(code)] = double(n);
    state.counters["apdus_per_s"] = double(iSent + sSent) / peersSeconds;
  }
}
BENCHMARK(BM_LiveCaptureOfLoopbackPeers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

}  // namespace telebench
