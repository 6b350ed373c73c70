// The monitor function in the running station: ES1 opened as a monitor by
// going online, the capture read through the main tick, the telegrams of two
// scripted IEC 104 peers in the live log; a capture that cannot start leaves
// the end closed and says why.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/CaptureImport.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "config/TextTable.h"
#include "core/CaptureClock.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/ObjectLocator.h"
#include "log/LogStore.h"
#include "support/Aufzeichner.h"
#include "support/LogRecords.h"
#include "support/LoopbackTalk.h"
#include "support/QtApp.h"
#include "support/Packed.h"

namespace telebench {

namespace {

using test::Describe;
using test::HexOf;

std::vector<T_Telegramm> Telegrams(const std::vector<T_Telegramm>& all) {
  std::vector<T_Telegramm> v;
  for (const T_Telegramm& te : all)
    if (te.ta != taMeldung) v.push_back(te);
  return v;
}

QStringList Texts(const std::vector<T_Telegramm>& all) {
  QStringList v;
  for (const T_Telegramm& te : all)
    if (te.ta == taMeldung && te.stat != stEndeOffen && te.stat != stEndeZu) v << te.s0.str();
  return v;
}

// The station's start-up as the program does it, ticked by hand.
struct Started {
  QTemporaryDir basis;
  AufzeichnungsAnzeige display;
  std::unique_ptr<StationRuntime> runtime;

  QString Data() const { return basis.path() + QStringLiteral("/data"); }
  bool UnitStart() {
    CoreApp();
    qputenv("HOME", (basis.path() + "/home").toUtf8());
    QDir().mkpath(Data());
    runtime = std::make_unique<StationRuntime>(display);
    return runtime->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), basis.path()) == -1;
  }
  // Ticks (with the events between them) until `done` or `ms` have passed.
  bool TickUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      runtime->Takt();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (done()) return true;
    }
    return done();
  }
};

}  // namespace

TEST(MonitorStation, LoopbackPeersAreLoggedThroughTheTick) {
  if (geteuid() != 0) GTEST_SKIP() << "live capture needs root (or cap_net_raw,cap_net_admin)";
  Started s;
  ASSERT_TRUE(s.UnitStart());
  QTcpServer server;  // the controlled station's side: it has the IEC 104 port
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const uint16_t port = server.serverPort();
  const QString pcap = s.basis.filePath(QStringLiteral("live.pcap"));
  QString logPath, started, stopped, filter;
  test::LoopbackTalk talk;
  talk.secondIoa = 70000;  // three octets of object address
  {
    StationRuntime& lauf = *s.runtime;
    Station& st = lauf.station();
    KommandoZeile k = Kommandozeile(
        {s.Data(), "--es1", QStringLiteral("monitor:lo:%1:127.0.0.1").arg(port), "online"}, st.av, &DirectoryWritable);
    ASSERT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
    if (const QString why = lauf.ResolveEndpoints(k); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    lauf.Start(k, false);
    // The deferred start-up step goes online, which opens the monitor.
    ASSERT_TRUE(s.TickUntil([&] { return st.av.Tick > lauf.startStepTick(); }, 5000));
    ASSERT_TRUE(st.es1.open) << s.display.meldungen.join(u'|').toStdString();
    EXPECT_TRUE(st.av.online);
    EXPECT_EQ(st.es1.bp.fkt, fktMonitor);
    EXPECT_EQ(st.es1.se.lnk, lnkMonitor);
    EXPECT_EQ(st.es2.bp.fkt, fktAus);
    EXPECT_FALSE(st.es2.open);
    ASSERT_TRUE(lauf.monitor().source().SaveTo(pcap));
    started = st.av.GetText(kTxtCaptureStarted) + QStringLiteral("lo");
    stopped = st.av.GetText(kTxtCaptureStopped) + QStringLiteral("lo");
    filter = FormatText(st.av.GetText(kTxtMonitorFilter), {QString::number(port), QStringLiteral("127.0.0.1")});

    talk.Run(server);

    // The capture is read as it becomes readable and by the tick.
    const std::unique_ptr<LogReader> reader = lauf.log().NewReader();
    auto finCount = [&] {
      int n = 0;
      reader->LogReaderClose();
      reader->LogReaderOpen(false);
      do {
        const T_Telegramm& te = reader->Current();
        n += te.lga && te.ta == CodeOf(CaptureRecord::Fin).ta && te.stat == CodeOf(CaptureRecord::Fin).stat;
      } while (reader->LogStepForward());
      return n;
    };
    EXPECT_TRUE(s.TickUntil([&] { return finCount() == 2; }, 5000));
    lauf.Beenden();  // offline: the monitor closes
    EXPECT_FALSE(st.es1.open);
    EXPECT_EQ(st.es1.em.ekm, st.es1.em.enr);
    logPath = st.av.log.dtlog;
  }

  const std::vector<T_Telegramm> all = LogRecords(logPath);
  const std::vector<T_Telegramm> got = Telegrams(all);
  std::vector<std::string> described;
  for (const T_Telegramm& te : got) described.push_back(Describe(te));
  EXPECT_EQ(described, talk.Expected());

  // Identities: the sender is the source; the port side is the controlled station.
  for (const T_Telegramm& te : got) {
    if (te.ta > taU) continue;
    ASSERT_EQ(te.idm, sizeof(T_VId));
    T_VId v;
    std::memcpy(&v, te.b + te.lg - te.idm, sizeof v);
    const bool fromStation = te.ek == ekE1;
    EXPECT_EQ(qFromBigEndian(v.prts), fromStation ? port : talk.clientPort);
    EXPECT_EQ(qFromBigEndian(v.prtd), fromStation ? talk.clientPort : port);
    EXPECT_EQ(v.ips, qToBigEndian(uint32_t(0x7F000001)));
    EXPECT_EQ(v.ipd, qToBigEndian(uint32_t(0x7F000001)));
  }
  // Decoded values of the I frames: type, common address, object, value.
  for (size_t i : {size_t(4), size_t(5)}) {
    ASSERT_LT(i, got.size());
    const T_Telegramm& te = got[i];
    EXPECT_EQ(te.typ, 1);
    EXPECT_EQ(te.ca, 1);
    const ObjectPlace p = LocateObject(te, 1, te.lg - te.idm);
    EXPECT_EQ(p.address, i == 4 ? 100u : 70000u);
    EXPECT_EQ(te.b[p.elementOffset], i == 4 ? 1 : 0);
  }
  // Capture time stamps, in order.
  for (size_t i = 1; i < got.size(); ++i) EXPECT_GE(Unpacked(got[i].dt), Unpacked(got[i - 1].dt));

  // Opening and closing texts of the monitor, then the end's closing record.
  EXPECT_EQ(Texts(all), (QStringList{started, filter, filter, stopped}));
  EXPECT_EQ(all.back().ta, taMeldung);
  EXPECT_EQ(all.back().stat, stEndeZu);

  // The same traffic from the capture file decodes to the same telegrams.
  Station st2;
  st2.av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
  ASSERT_TRUE(LoadTextTable(st2.av, 0, nullptr));
  const QString fromFile = s.basis.filePath(QStringLiteral("fromfile.log"));
  const CaptureImportResult r = DecodeCaptureToLog(st2, pcap, fromFile, port);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  const std::vector<T_Telegramm> again = LogRecords(fromFile);
  ASSERT_EQ(again.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Describe(again[i]), Describe(got[i]));
    EXPECT_EQ(Unpacked(again[i].dt), Unpacked(got[i].dt));
    EXPECT_EQ(HexOf(QByteArray(reinterpret_cast<const char*>(again[i].b), again[i].lg)),
              HexOf(QByteArray(reinterpret_cast<const char*>(got[i].b), got[i].lg)));
  }
}

TEST(MonitorStation, ACaptureThatCannotStartLeavesTheEndClosedAndSaysWhy) {
  Started s;
  ASSERT_TRUE(s.UnitStart());
  StationRuntime& lauf = *s.runtime;
  Station& st = lauf.station();
  KommandoZeile k =
      Kommandozeile({s.Data(), "--es1", "monitor:tb-gone:2404", "online"}, st.av, &DirectoryWritable);
  ASSERT_TRUE(k.fehler.isEmpty());
  k.es1->anr = 0;  // listed once, gone since
  CaptureAdapter gone;
  gone.name = QStringLiteral("tb-gone");
  lauf.monitor().UseAdapters({gone});
  st.es2.bp.fkt = fktServer;  // what a stored parameter file might hold
  lauf.Start(k, false);
  EXPECT_EQ(st.es2.bp.fkt, fktAus);  // ES2 is off while ES1 monitors
  ASSERT_TRUE(s.TickUntil([&] { return st.av.Tick > lauf.startStepTick() + 2; }, 5000));
  EXPECT_FALSE(st.es1.open);
  EXPECT_FALSE(st.av.online);  // no end could be opened

  // The library's reason is logged, and the operator is told after the tick.
  const QString lead = FormatText(st.av.GetText(kTxtCaptureFailed), {QStringLiteral("tb-gone"), QString()});
  ASSERT_FALSE(s.display.meldungen.isEmpty());
  EXPECT_TRUE(s.display.meldungen.last().startsWith(lead)) << s.display.meldungen.last().toStdString();
  EXPECT_GT(s.display.meldungen.last().size(), lead.size());
  lauf.Beenden();
  const QStringList logged = Texts(LogRecords(st.av.log.dtlog));
  ASSERT_FALSE(logged.isEmpty());
  EXPECT_TRUE(logged[0].startsWith(lead)) << logged[0].toStdString();
}

TEST(MonitorStation, AnAdapterNotInTheListIsRefusedBeforeTheStart) {
  Started s;
  ASSERT_TRUE(s.UnitStart());
  KommandoZeile k = Kommandozeile({"--es1", "monitor:tb-no-such-adapter"}, s.runtime->station().av, &DirectoryWritable);
  ASSERT_TRUE(k.fehler.isEmpty());
  const QString why = s.runtime->ResolveEndpoints(k);
  EXPECT_TRUE(why.contains(QStringLiteral("tb-no-such-adapter"))) << why.toStdString();
  EXPECT_LT(k.es1->anr, 0);
  // A position in the list is taken as well.
  CaptureAdapter a, b;
  a.name = QStringLiteral("eth0");
  b.name = QStringLiteral("eth1");
  b.addresses = QStringList{QStringLiteral("10.0.0.1")};
  EXPECT_EQ(AdapterIndex({a, b}, QStringLiteral("eth1")), 1);
  EXPECT_EQ(AdapterIndex({a, b}, QStringLiteral("1")), 1);
  EXPECT_EQ(AdapterIndex({a, b}, QStringLiteral("2")), -1);
  EXPECT_EQ(AdapterTexts({a, b}), (QStringList{QStringLiteral("eth0"), QStringLiteral("eth1 (10.0.0.1)")}));
}

}  // namespace telebench
