// The receive path of the real station process: the built `telebench
// --headless` runs as a process of its own with ES1 as server and logs into
// its log file; this program is the remote station (bench/FloodPeer.h) and
// floods it with I frames as fast as k = 12 allows, waiting for the S frames
// (w = 8). After an orderly shut-down of the station the log file is read
// back: every I frame must be in it, correct.
//
// Reported: I frames per second logged to the file, and the S-frame latency
// (from the w-th I frame to the S frame acknowledging it) at the median, the
// 90th and the 99th percentile in microseconds. bench/flood-compare.sh runs
// this beside bench_link's in-process loop.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <unistd.h>

#include "core/Station.h"
#include "log/LogFile.h"
#include "log/LogReader.h"
#include "FloodPeer.h"

namespace telebench {

namespace {

QCoreApplication* App() {
  static int argc = 1;
  static char name[] = "bench_process";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return QCoreApplication::instance();
}

quint16 FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// Correct I frames received on ES1 in a finished log file; -1 when it cannot be read.
int64_t LoggedIFrames(const QString& path) {
  LogFile file;
  T_DateiKopf header;
  if (file.Open(path, false, header) != LogFile::Found::Log) return -1;
  LogReader r(file);
  r.LogReaderOpen(false);
  int64_t n = 0;
  do {
    const T_Telegramm& te = r.Current();
    if (te.lga == 0) break;
    if (te.ta == taI && te.ek == ekE1 && te.stat == stOk) ++n;
  } while (r.LogStepForward());
  return n;
}

// A station process with a data directory, settings and instance locks of its own.
class StationProcess {
 public:
  bool Start(quint16 port, QString* error) {
    const QString d = dir_.path();
    for (const char* sub : {"data", "home", "run", "config", "share"}) QDir(d).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(d + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), d + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), d + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), d + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), d + QStringLiteral("/share"));
    p_.setProcessEnvironment(env);
    p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_.setStandardOutputFile(QProcess::nullDevice());
    log_ = d + QStringLiteral("/data/flood.log");  // fixed name ("-"): going online keeps it
    // TELEBENCH_STATION_PREFIX puts a profiler in front ("perf record -g -o FILE --").
    QStringList args = QString::fromLocal8Bit(qgetenv("TELEBENCH_STATION_PREFIX")).split(u' ', Qt::SkipEmptyParts);
    // TELEBENCH_STATION runs another build of the station (a before-and-after comparison).
    args << qEnvironmentVariable("TELEBENCH_STATION", QStringLiteral(TELEBENCH_EXECUTABLE)) << QStringLiteral("--headless") << QStringLiteral("--es1")
         << QStringLiteral("server:%1").arg(port) << QStringLiteral("--es2") << QStringLiteral("off")
         << d + QStringLiteral("/data") << QStringLiteral("-") + log_ << QStringLiteral("online");
    p_.start(args.takeFirst(), args);
    if (!p_.waitForStarted(10000)) {
      *error = QStringLiteral("telebench did not start: ") + p_.errorString();
      return false;
    }
    return true;
  }
  // SIGTERM: the station shuts down in order and finalises its log.
  bool Stop() {
    if (p_.state() == QProcess::NotRunning) return false;
    p_.terminate();
    return p_.waitForFinished(60000) && p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
  }
  const QString& log() const { return log_; }
  // CPU seconds the station has used so far (user and system), -1 where the
  // system does not tell (read from /proc on Linux).
  double CpuSeconds() const {
    QFile f(QStringLiteral("/proc/%1/stat").arg(p_.processId()));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray s = f.readAll();
    const QList<QByteArray> v = s.mid(s.lastIndexOf(')') + 2).split(' ');  // fields from the third on
    if (v.size() < 13) return -1;
    return double(v[11].toLongLong() + v[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
  }

 private:
  QTemporaryDir dir_;
  QProcess p_;
  QString log_;
};

void BM_ProcessFlood(benchmark::State& state) {
  App();
  const quint16 port = FreePort();
  StationProcess station;
  QString error;
  if (!station.Start(port, &error)) {
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  auto peer = std::make_unique<FloodPeer>();
  if (!peer->Connect(port, 10000, &error)) {
    station.Stop();
    state.SkipWithError(error.toStdString().c_str());
    return;
  }
  const int64_t n = state.range(0);
  FloodResult all;
  const double cpuBefore = station.CpuSeconds();
  for (auto _ : state) {
    FloodResult r = peer->Flood(n);
    all.frames += r.frames;
    all.seconds += r.seconds;
    all.latencyUs.insert(all.latencyUs.end(), r.latencyUs.begin(), r.latencyUs.end());
    if (!r.error.isEmpty()) {
      all.error = r.error;
      break;
    }
  }
  const double cpu = station.CpuSeconds() - cpuBefore;
  peer.reset();
  const bool stopped = station.Stop();
  const int64_t logged = LoggedIFrames(station.log());
  state.SetItemsProcessed(logged > 0 ? logged : 0);
  state.counters["acknowledged"] = double(all.frames);
  state.counters["logged"] = double(logged);
  state.counters["logged_per_s"] = all.seconds > 0 ? double(logged) / all.seconds : 0;
  if (cpuBefore >= 0 && all.frames > 0) state.counters["station_cpu_us_per_frame"] = cpu * 1e6 / double(all.frames);
  state.counters["S_p50_us"] = all.Percentile(0.5);
  state.counters["S_p90_us"] = all.Percentile(0.9);
  state.counters["S_p99_us"] = all.Percentile(0.99);
  if (!all.error.isEmpty())
    state.SkipWithError(all.error.toStdString().c_str());
  else if (!stopped)
    state.SkipWithError("telebench did not shut down in order");
  else if (logged != all.frames)
    state.SkipWithError("the log file does not hold every I frame correct");
}
BENCHMARK(BM_ProcessFlood)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace telebench
