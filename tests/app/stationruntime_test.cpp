// The whole station without a window: both ends talking to each other over
// loopback, driven tick by tick in-process, and as a real process with
// signals, crashes, restarts and instances.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "support/QtApp.h"

#include <csignal>
#include <vector>

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "log/LogStore.h"
#include "StationProcess.h"
#include "support/Aufzeichner.h"
#include "support/Packed.h"

namespace telebench {

namespace {
QCoreApplication& App() { return CoreApp(); }

bool IstU(const T_Telegramm& te, uint8_t ek, uint8_t ctl) { return te.ta == taU && te.ek == ek && te.b[2] == ctl; }

int Finde(const std::vector<T_Telegramm>& r, uint8_t ek, uint8_t ctl, int ab = 0) {
  for (size_t i = size_t(ab); i < r.size(); ++i)
    if (IstU(r[i], ek, ctl)) return int(i);
  return -1;
}

}  // namespace

TEST(StationRuntime, BothEndsOverLoopbackTickByTick) {
  App();
  QTemporaryDir basis;
  qputenv("HOME", (basis.path() + "/home").toUtf8());
  QDir().mkpath(basis.path() + "/data");
  AufzeichnungsAnzeige anzeige;
  const QString dlog = basis.path() + "/data/";
  {
    StationRuntime lauf(anzeige);
    ASSERT_EQ(lauf.UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), basis.path()), -1);
    const int port = FreePort();
    const KommandoZeile k = Kommandozeile(
        {basis.path() + "/data", "--es1", QStringLiteral("server:%1").arg(port), "--es2",
         QStringLiteral("client:127.0.0.1:%1").arg(port), "online"},
        lauf.station().av, &DirectoryWritable);
    ASSERT_TRUE(k.fehler.isEmpty());
    lauf.Start(k, false);
    Station& st = lauf.station();
    // Ticks by hand; socket events run between them.
    uint32_t verbunden = 0;
    for (int i = 0; i < 500; ++i) {
      lauf.Takt();
      for (int j = 0; j < 5; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      if (!verbunden && st.es2.connected) verbunden = st.av.Tick;
    }
    EXPECT_TRUE(st.av.online);
    EXPECT_TRUE(st.es1.connected);
    EXPECT_TRUE(st.es2.connected);
    EXPECT_TRUE(st.es1.se.startdt);
    EXPECT_TRUE(st.es2.se.startdt);
    EXPECT_GT(verbunden, lauf.startStepTick());
    lauf.Beenden();
    EXPECT_TRUE(anzeige.meldungen.isEmpty()) << anzeige.meldungen.join("|").toStdString();
  }
  const auto r = ReadLog(dlog + "Telebench.lg4");
  ASSERT_FALSE(r.empty());
  const int act = Finde(r, ekS2, 0x07);   // the client's STARTDT act
  const int con = Finde(r, ekS1, 0x0B);   // the server's confirmation
  ASSERT_GE(act, 0);
  ASSERT_GT(con, act);
  // After t3 of silence one end tests the link and the other answers at once.
  int test = Finde(r, ekS1, 0x43);
  const bool vomServer = test >= 0;
  if (!vomServer) test = Finde(r, ekS2, 0x43);
  ASSERT_GT(test, con);
  EXPECT_GT(Finde(r, vomServer ? ekS2 : ekS1, 0x83, test), test);
  // Every telegram carries its connection identity; sent and received mirror it.
  for (const T_Telegramm& te : r) {
    if (te.ta == taU) {
      EXPECT_EQ(te.idm, 12) << int(te.ek);
    }
  }
}

TEST(StationRuntime, TimersHoldTheirTimesFromTheFirstTick) {
  // Ticks of a faked clock last the nominal 54 ms. t0, armed when the start
  // step takes the station online, must expire after its 30 s, long before
  // the tick is first measured (256 ticks).
  App();
  QTemporaryDir basis;
  qputenv("HOME", (basis.path() + "/home").toUtf8());
  QDir().mkpath(basis.path() + "/data");
  int64_t ms = 0;
  int wandLesen = 0;
  const int64_t tag = 20000LL * 86400000 + 8 * 3600000;
  AufzeichnungsAnzeige anzeige;
  // The wall clock moves a millisecond back and forth on every reading, so
  // that aligning the clock to its next value does not wait.
  StationRuntime lauf(anzeige, MsUhr([&] { return ms; }, [&] { return tag + ms + (++wandLesen & 1); }));
  ASSERT_EQ(lauf.UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), basis.path()), -1);
  const KommandoZeile k =
      Kommandozeile({basis.path() + "/data", "--es1", QStringLiteral("client:127.0.0.1:%1").arg(FreePort()), "--es2",
                     "off", "online"},
                    lauf.station().av, &DirectoryWritable);
  ASSERT_TRUE(k.fehler.isEmpty());
  lauf.Start(k, false);
  Station& st = lauf.station();
  ASSERT_EQ(st.es1.bp.t0, 30u);
  int64_t online = -1, offline = -1;
  for (int i = 0; i < 800 && offline < 0; ++i) {  // nobody listens: t0 expires
    lauf.Takt();
    ms += 54;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (online < 0 && st.av.online) online = ms;
    if (online >= 0 && !st.av.online) offline = ms;
  }
  ASSERT_GE(online, 0);
  ASSERT_GE(offline, 0);
  EXPECT_NEAR(double(offline - online), 30000.0, 300.0);
  lauf.Beenden();
}

TEST(StationRuntime, ProcessRunsStopsOnSigtermAndContinuesItsLog) {
  QTemporaryDir basis;
  const QString data = basis.path() + "/data";
  QDir().mkpath(data);
  const int port = FreePort();
  const QStringList args = {"--headless", data, "--es1", QStringLiteral("server:%1").arg(port), "--es2",
                            QStringLiteral("client:127.0.0.1:%1").arg(port), "online"};
  const QString logDatei = data + "/Telebench.lg4";
  int32_t letzteNr = 0;
  for (int lauf = 0; lauf < 2; ++lauf) {
    QProcess p;
    p.setProcessEnvironment(ChildEnvironment(basis.path()));
    p.start(kStationExe, args);
    ASSERT_TRUE(p.waitForStarted());
    // The confirmation reaches the disk within the log's save interval.
    EXPECT_TRUE(WaitUntil([&] { return Finde(ReadLog(logDatei), ekS1, 0x0B) >= 0 || lauf == 1; }, 8000));
    QThread::msleep(lauf == 1 ? 1500 : 200);
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const auto r = ReadLog(logDatei);
    ASSERT_FALSE(r.empty());
    if (lauf == 1) {
      // The second run went on numbering where the first stopped.
      EXPECT_GT(Unpacked(r.back().nr), letzteNr);
      EXPECT_GE(Finde(r, ekS1, 0x0B), 0);
      int bestaetigungen = 0;
      for (const auto& te : r) bestaetigungen += IstU(te, ekS1, 0x0B);
      EXPECT_EQ(bestaetigungen, 2);
    }
    letzteNr = r.back().nr;
  }
}

TEST(StationRuntime, SigkillLosesAtMostTheLastSecondsAndTheLogIsRecovered) {
  QTemporaryDir basis;
  const QString data = basis.path() + "/data";
  QDir().mkpath(data);
  const int port = FreePort();
  const QStringList args = {"--headless", data, "--es1", QStringLiteral("server:%1").arg(port), "--es2",
                            QStringLiteral("client:127.0.0.1:%1").arg(port), "online"};
  QProcess p;
  p.setProcessEnvironment(ChildEnvironment(basis.path()));
  p.start(kStationExe, args);
  ASSERT_TRUE(p.waitForStarted());
  const QString logDatei = data + "/Telebench.lg4";
  ASSERT_TRUE(WaitUntil([&] { return Finde(ReadLog(logDatei), ekS1, 0x0B) >= 0; }, 8000));
  QThread::msleep(2500);  // more telegrams and at least one save interval
  ::kill(pid_t(p.processId()), SIGKILL);
  p.waitForFinished(5000);
  const auto vorher = ReadLog(logDatei);
  ASSERT_GE(Finde(vorher, ekS1, 0x0B), 0);

  // The next start takes the log over and keeps appending to it.
  QProcess q;
  q.setProcessEnvironment(ChildEnvironment(basis.path()));
  q.start(kStationExe, args);
  ASSERT_TRUE(q.waitForStarted());
  QThread::msleep(2000);
  ::kill(pid_t(q.processId()), SIGTERM);
  ASSERT_TRUE(q.waitForFinished(10000));
  EXPECT_EQ(q.exitCode(), 0);
  const auto nachher = ReadLog(logDatei);
  ASSERT_GT(nachher.size(), vorher.size());
  EXPECT_EQ(nachher[0].nr, vorher[0].nr);
  EXPECT_GT(Unpacked(nachher.back().nr), Unpacked(vorher.back().nr));
}

TEST(StationRuntime, ThirdInstanceEndsAtOnceSecondUsesSuffixedNames) {
  QTemporaryDir basis;
  const auto env = ChildEnvironment(basis.path());
  QDir().mkpath(basis.path() + "/d1");
  QDir().mkpath(basis.path() + "/d2");
  QProcess a, b, c;
  for (QProcess* p : {&a, &b}) p->setProcessEnvironment(env);
  a.start(kStationExe, {"--headless", basis.path() + "/d1", "offline"});
  ASSERT_TRUE(a.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(basis.path() + "/d1/Telebench.lg4"); }, 8000));
  b.start(kStationExe, {"--headless", basis.path() + "/d2", "offline"});
  ASSERT_TRUE(b.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(basis.path() + "/d2/Telebench2.lg4"); }, 8000));
  c.setProcessEnvironment(env);
  c.start(kStationExe, {"--headless", basis.path() + "/d1", "offline"});
  ASSERT_TRUE(c.waitForFinished(10000));  // at once, saying why
  EXPECT_EQ(c.exitCode(), StationRuntime::kExitZweiLaufen);
  EXPECT_TRUE(c.readAllStandardError().contains("two stations run already"));
  for (QProcess* p : {&a, &b}) {
    ::kill(pid_t(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_EQ(p->exitCode(), 0);
  }
  EXPECT_TRUE(QFile::exists(basis.path() + "/d2/Quarnel_Param2.prm"));
  EXPECT_TRUE(QFile::exists(basis.path() + "/d2/zTarvik_Dateinamen2.txt"));
}

// A station started on the same data directory with a runtime directory of
// its own is instance 1 as well; the log the first one writes is refused to it.
TEST(StationRuntime, TwoStationsNeverWriteOneLog) {
  QTemporaryDir basis;
  const QString data = basis.path() + "/data";
  QDir().mkpath(data);
  QProcess a, b;
  a.setProcessEnvironment(ChildEnvironment(basis.path()));
  auto env = ChildEnvironment(basis.path() + "/zweite");
  b.setProcessEnvironment(env);
  a.start(kStationExe, {"--headless", data, "offline"});
  ASSERT_TRUE(a.waitForStarted());
  const QString logDatei = data + "/Telebench.lg4";
  ASSERT_TRUE(WaitUntil([&] { return QFile::exists(logDatei); }, 8000));
  b.start(kStationExe, {"--headless", data, "offline"});
  ASSERT_TRUE(b.waitForStarted());
  ASSERT_TRUE(WaitUntil([&] { return QDir(data).entryList({"*.lg4"}).size() == 2; }, 8000));
  QThread::msleep(500);
  for (QProcess* p : {&a, &b}) {
    ::kill(pid_t(p->processId()), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(10000));
    EXPECT_EQ(p->exitCode(), 0);
  }
  EXPECT_TRUE(b.readAllStandardError().contains("being written by another running station"));
  // Each station finalised a log of its own.
  const QStringList logs = QDir(data).entryList({"*.lg4"});
  ASSERT_EQ(logs.size(), 2);
  for (const QString& l : logs) {
    Station s;
    LogStore log(s);
    EXPECT_TRUE(log.LogOpenReadOnly(data + "/" + l)) << l.toStdString();
  }
}

// A data directory on the command line brings its own settings: the live log
// its memory file names, and its language when that can be loaded. A
// send-definition file given is the one to load.
TEST(StationRuntime, DataDirectoryOnTheCommandLineBringsItsOwnSettings) {
  App();
  QTemporaryDir basis;
  const QString b = basis.path();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, b + "/config");
  const QString prog = b + "/prog/", alt = b + "/alt/", neu = b + "/neu/";
  for (const QString& d : {prog, alt, neu}) QDir().mkpath(d);
  // Only the German language file beside the program.
  ASSERT_TRUE(QFile::copy(QStringLiteral(TELEBENCH_BINARY_DIR "/QorxText.ger"), prog + "QorxText.ger"));
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Velmor", "Quarnel").setValue("DataDirectory", alt);

  // The new directory: a log of its own named in its memory file, and
  // English in its parameter file.
  {
    Station s;
    AufzeichnungsAnzeige a;
    s.display = &a;
    LogStore l(s);
    l.LogOpen(neu + "eigen.log", false);
    l.LogClose();
  }
  QFile m(neu + "zTarvik_Dateinamen.txt");
  ASSERT_TRUE(m.open(QIODevice::WriteOnly));
  m.write(("\n\n1;100000;100000;\n\n" + neu + "eigen.log\n0\n\n").toUtf8());
  m.close();
  T_ParamRec englisch = ParamRecDefault();
  englisch.language = 1;
  englisch.options[10] = 1;
  QFile par(neu + "Quarnel_Param.prm");
  ASSERT_TRUE(par.open(QIODevice::WriteOnly));
  par.write(reinterpret_cast<const char*>(&englisch), sizeof englisch);
  par.close();

  AufzeichnungsAnzeige anzeige;
  StationRuntime lauf(anzeige);
  ASSERT_EQ(lauf.UnitStart(prog, b), -1);
  T_AllgVar& av = lauf.station().av;
  ASSERT_EQ(av.files.DataDir, alt);
  {
    auto defs = DefaultDefinitions(av);
    defs->sets[0].h.name.set(QStringLiteral("From defs"));
    QFile f(neu + "defs.sdf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DefinitionFileBytes(lauf.station(), DefaultResponseBlock(), *defs, av.view.pft, av.view.pfu));
  }
  const KommandoZeile k = Kommandozeile({neu, "defs.sdf", "offline"}, av, &DirectoryWritable);
  ASSERT_TRUE(k.meldungen.isEmpty());
  anzeige.meldungen.clear();
  lauf.Start(k, false);
  EXPECT_EQ(av.files.DataDir, neu);
  EXPECT_EQ(av.log.dtlog, neu + "eigen.log");
  EXPECT_EQ(av.files.dtSeTeLi, neu + "defs.sdf");
  EXPECT_EQ(lauf.sender().set(1).h.name.str(), QStringLiteral("From defs"));
  EXPECT_EQ(av.files.paramRec.options[10], 0);
  // English cannot be loaded here: the loader says so and German stays, as
  // the choice as well.
  ASSERT_EQ(anzeige.meldungen.size(), 1);
  EXPECT_TRUE(anzeige.meldungen[0].startsWith("Program text file missing/wrong"));
  EXPECT_EQ(av.texts.Sprache, 0);
  EXPECT_EQ(av.files.paramRec.language, 0);
  lauf.Beenden();
}

}  // namespace telebench
