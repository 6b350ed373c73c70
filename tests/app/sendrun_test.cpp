// Sending through the whole station: a headless process whose ES1 is the
// server of its own ES2, with a set and a list loaded from the command line
// and started at the start of data transfer; what the log holds afterwards.
// And the minute triggers run by the station's tick.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>

#include "StationProcess.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "send/Sender.h"
#include "support/QtApp.h"

namespace telebench {

namespace {

void Write(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.toUtf8());
}

int64_t Ms(const T_Telegramm& te) { return std::llround(te.dt * 86400000.0); }

std::vector<T_Telegramm> IFrames(const std::vector<T_Telegramm>& log, uint8_t ek, int typ) {
  std::vector<T_Telegramm> out;
  for (const T_Telegramm& te : log)
    if (te.ek == ek && te.ta == taI && te.typ == typ) out.push_back(te);
  return out;
}

std::string Hex(const uint8_t* p, int n) {
  QByteArray b(reinterpret_cast<const char*>(p), n);
  return b.toHex(' ').toUpper().toStdString();
}

// A wait of w ms is kept to within a few ticks of the 54 ms main timer.
constexpr int64_t kTolerance = 4 * 54;

}  // namespace

TEST(SendRun, SetAndListFromTheCommandLineReachTheOtherEndAsDefined) {
  QTemporaryDir base;
  const QString data = base.path() + "/data";
  QDir().mkpath(data);
  // Set 1 on ES2: a short float 12.5 with quality 0x10 and the time tag
  // 2024-06-30 08:09:10.011 with SU, three telegrams 1000 ms apart.
  const double day = double(QDate(1899, 12, 30).daysTo(QDate(2024, 6, 30)));
  const QString time1 = QString::number(day + (8 * 3600 + 9 * 60 + 10) / 86400.0, 'g', 17);
  Write(data + "/meter.set", "Meter;2;0;3;4;0;1000;0;0;36;3;5;7;1000;1095237632;16;\r\n"
                             "0;11;0;4;0;0;0;;" + time1 + ";0;0;0;\r\n"
                             "0;\r\n");
  // List 2 on ES2: five measured values at 2001 to 2005, two passes 500 ms apart.
  QString rows;
  for (int r = 1; r <= 5; ++r) rows += QStringLiteral("1;7;%1;13;3;9;%2;0;\r\n").arg(2000 + r).arg(r * 0.5 + 0.25);
  Write(data + "/feeders.txt", "Feeders;2;0;2;4;0;500;0;0;13;3;9;7;0;0;0;\r\n" + rows);

  const int port = FreePort();
  QProcess p;
  p.setProcessEnvironment(ChildEnvironment(base.path()));
  p.start(kStationExe, {"--headless", data, "--es1", QStringLiteral("server:%1").arg(port), "--es2",
                        QStringLiteral("client:127.0.0.1:%1").arg(port), "--set", "1=" + data + "/meter.set",
                        "--list", "2=" + data + "/feeders.txt", "online"});
  ASSERT_TRUE(p.waitForStarted());
  const QString logFile = data + "/Telebench.lg4";
  // The log reaches the disk at least every 2 seconds.
  const bool all = WaitUntil(
      [&] {
        const auto r = ReadLog(logFile);
        return IFrames(r, ekE1, 36).size() >= 3 && IFrames(r, ekE1, 13).size() >= 2;
      },
      15000);
  QThread::msleep(1500);  // time for anything that should not come
  ::kill(pid_t(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  ASSERT_TRUE(all);
  const auto log = ReadLog(logFile);

  // The set: its count of three, as defined, on both sides.
  const auto sent = IFrames(log, ekS2, 36);
  const auto got = IFrames(log, ekE1, 36);
  ASSERT_EQ(sent.size(), 3u);
  ASSERT_EQ(got.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const T_Telegramm& te = got[k];
    EXPECT_EQ(te.stat, stOk);
    // type 36, one object, cause 3, originator 5, common address 7, object
    // 1000, 12.5, quality 0x10, 08:09:10.011 with SU on Sunday 2024-06-30
    EXPECT_EQ(Hex(te.b + 6, StoredApduLength(te) - 6), "24 01 03 05 07 00 E8 03 00 00 00 48 41 10 1B 27 09 88 1E 06 18");
    EXPECT_EQ(Hex(te.b + 6, StoredApduLength(te) - 6), Hex(sent[k].b + 6, StoredApduLength(sent[k]) - 6));
  }
  for (size_t k = 1; k < 3; ++k) EXPECT_NEAR(double(Ms(sent[k]) - Ms(sent[k - 1])), 1000.0, double(kTolerance)) << k;

  // The list: five consecutive objects in one ASDU (SQ = 1), two passes.
  const auto lsent = IFrames(log, ekS2, 13);
  const auto lgot = IFrames(log, ekE1, 13);
  ASSERT_EQ(lsent.size(), 2u);
  ASSERT_EQ(lgot.size(), 2u);
  for (const T_Telegramm& te : lgot) {
    EXPECT_EQ(te.stat, stOk);
    EXPECT_EQ(te.struk, 0x85);
    EXPECT_EQ(te.urs, 3);
    EXPECT_EQ(te.ori, 9);
    EXPECT_EQ(te.ca, 7);
    for (int j = 1; j <= 5; ++j) {
      const ObjectPlace o = LocateObject(te, j, StoredApduLength(te));
      EXPECT_EQ(o.address, uint32_t(2000 + j));
      float v = 0;
      std::memcpy(&v, te.b + o.elementOffset, 4);
      EXPECT_EQ(v, float(j * 0.5 + 0.25));
      EXPECT_EQ(te.b[o.elementOffset + 4], 0);
    }
  }
  EXPECT_NEAR(double(Ms(lsent[1]) - Ms(lsent[0])), 500.0, double(kTolerance));
}

TEST(SendRun, TheTickRunsTheMinuteTriggers) {
  CoreApp();
  QTemporaryDir base;
  qputenv("HOME", (base.path() + "/home").toUtf8());
  QDir().mkpath(base.path() + "/data");
  // A clock the test moves (wall clock and counter together); the counter
  // also runs on by itself so that aligning the clock ends.
  int64_t wall = (int64_t(QDate(1970, 1, 1).daysTo(QDate(2024, 3, 15))) * 86400 + 10 * 3600 + 21 * 60 + 50) * 1000;
  int64_t counter = 0;
  AufzeichnungsAnzeige display;
  StationRuntime run(display, MsUhr([&] { return counter += 1; }, [&] { return wall; }));
  ASSERT_EQ(run.UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), base.path()), -1);
  const int port = FreePort();
  const KommandoZeile k =
      Kommandozeile({base.path() + "/data", "--es1", QStringLiteral("server:%1").arg(port), "--es2",
                     QStringLiteral("client:127.0.0.1:%1").arg(port), "online"},
                    run.station().av, &DirectoryWritable);
  ASSERT_TRUE(k.fehler.isEmpty());
  run.Start(k, false);
  Station& st = run.station();
  // Set 3 on ES2, every two minutes.
  T_SendSet s = run.sender().set(3);
  s.h.trigger = trCycle;
  s.h.trigMinute = 2;
  s.h.endCode = 4;
  run.sender().StoreSendTelegram(3, s);
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) {
      run.Takt();
      for (int j = 0; j < 4; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
  };
  tick(60);
  ASSERT_TRUE(st.es2.se.startdt);
  const auto sentOnEs2 = [&] { return run.log().Count(ekS2, false); };
  // Minute 21 is odd: nothing goes out.
  const int32_t before = sentOnEs2();
  tick(6);
  EXPECT_EQ(sentOnEs2(), before);
  wall += 10000;  // 10:22:00
  counter += 10000;
  tick(6);
  // Sent once on ES2 (one telegram per start), and idle again.
  EXPECT_EQ(sentOnEs2(), before + 1);
  EXPECT_EQ(run.sender().set(3).h.state, rsIdle);
  wall += 60000;  // 10:23:00, odd again
  counter += 60000;
  tick(6);
  EXPECT_EQ(sentOnEs2(), before + 1);
  run.Beenden();
}

}  // namespace telebench
