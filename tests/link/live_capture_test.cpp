// The monitor on the loopback adapter: two scripted IEC 104 peers talk over
// loopback while ES1 captures; their telegrams and the connection's opening
// and closing are logged with the right sources, identities and times, and a
// capture file of the same traffic decodes to the same records.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/CaptureClock.h"
#include "core/Station.h"
#include "link/CaptureDecoder.h"
#include "core/TextIds.h"
#include "link/Monitor.h"
#include "support/Aufzeichner.h"
#include "support/CaptureBuilder.h"
#include "support/LoopbackTalk.h"
#include "support/QtApp.h"
#include "support/Packed.h"

using namespace telebench;
using namespace telebench::test;

namespace {

using test::Describe;

// Every record that is not a text message, that is, the logged telegrams.
std::vector<T_Telegramm> Telegrams(const std::vector<T_Telegramm>& all) {
  std::vector<T_Telegramm> v;
  for (const auto& te : all)
    if (te.ta != taMeldung) v.push_back(te);
  return v;
}

std::vector<std::string> Texts(const std::vector<T_Telegramm>& all) {
  std::vector<std::string> v;
  for (const auto& te : all)
    if (te.ta == taMeldung) v.push_back(te.s0.str().toStdString());
  return v;
}

// Only the text ids the monitor uses get wording here. The expected strings at the end of each
// test depend on exactly these texts.
void SetTexts(T_AllgVar& av) {
  av.texts.TxtList = QStringList(3000, QString());
  av.texts.TxtList[kTxtCaptureStarted] = QStringLiteral("capturing on ");
  av.texts.TxtList[kTxtCaptureStopped] = QStringLiteral("stopped on ");
  av.texts.TxtList[kTxtMonitorFilter] = QStringLiteral("port %s, %s");
  av.texts.TxtList[kTxtCaptureFailed] = QStringLiteral("cannot capture on %s: %s");
  av.texts.TxtList[kTxtCapturePrivilege] = QStringLiteral("setcap");
  av.texts.TxtList[kTxtCaptureDrops] = QStringLiteral("dropped %s");
  av.texts.TxtList[kTxtNoAdapter] = QStringLiteral("no adapter");
  av.texts.UrsMengen.assign(200, ~uint64_t(0));
}

}  // namespace

TEST(LiveCapture, LoopbackPeersAreLoggedAsTheyTalk) {
  if (geteuid() != 0) GTEST_SKIP() << "live capture needs root (or cap_net_raw,cap_net_admin)";
  CoreApp();
  Station st;
  SetTexts(st.av);
  AufzeichnungsLog log;
  st.log = &log;
  Monitor monitor(st);
  int lo = -1;
  const auto& adapters = monitor.Adapters();
  // Only the adapter that is named "lo" and flagged as loopback is used; if several match, the
  // last one wins.
  for (size_t i = 0; i < adapters.size(); ++i)
    if (adapters[i].loopback && adapters[i].name == QStringLiteral("lo")) lo = int(i);
  if (lo < 0) GTEST_SKIP() << "no loopback adapter to capture on";

  QTcpServer server;
  // Port 0 lets the system choose a free port.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const uint16_t port = server.serverPort();
  T_ComVar& es1 = st.es1;
  es1.bp.fkt = fktMonitor;
  es1.bp.anr = lo;
  es1.bp.ipa.port = port;
  es1.bp.ipa.addr = qToBigEndian(uint32_t(0x7F000001));
  es1.bp.ipstr.set(QStringLiteral("127.0.0.1"));
  // A failed Open whose second text is the privilege hint is a missing capability, and the test is
  // skipped; any other failure fails it.
  if (!monitor.Open(es1)) {
    const auto t = Texts(log.records);
    if (t.size() > 1 && t[1] == "setcap") GTEST_SKIP() << t[0];
    FAIL() << (t.empty() ? std::string("no reason") : t[0]);
  }
  EXPECT_TRUE(es1.open);
  EXPECT_EQ(es1.se.lnk, lnkMonitor);
  QTemporaryDir tmp;
  const QString file = tmp.filePath(QStringLiteral("live.pcap"));
  // The file is saved from before the traffic starts, so it holds every frame the capture sees.
  ASSERT_TRUE(monitor.source().SaveTo(file));
  // Microseconds, the unit CaptureFromDt returns.
  const int64_t before = QDateTime::currentMSecsSinceEpoch() * 1000;

  test::LoopbackTalk talk;
  talk.Run(server);
  const uint16_t clientPort = talk.clientPort;
  const std::vector<std::string> want = talk.Expected();
  QElapsedTimer wait;
  wait.start();
  // Waits at most 5 seconds, running events in slices of 20 ms, until every expected telegram has
  // been logged.
  while (Telegrams(log.records).size() < want.size() && wait.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(Telegrams(log.records).size(), want.size());  // read as the capture became readable
  monitor.Close(es1);
  // One second of slack after closing, in microseconds.
  const int64_t after = QDateTime::currentMSecsSinceEpoch() * 1000 + 1000;

  const std::vector<T_Telegramm> got = Telegrams(log.records);
  std::vector<std::string> described;
  for (const auto& te : got) described.push_back(Describe(te));
  EXPECT_EQ(described, want);

  LocalClock clock;
  int64_t previous = before;
  for (const auto& te : got) {
    const int64_t t = clock.CaptureFromDt(te.dt);
    EXPECT_GE(t, previous);
    EXPECT_LE(t, after);
    previous = t;
    // Only records of kinds up to taU are checked for an identity block.
    if (te.ta > taU) continue;
    T_VId v;
    // The identity block is the last idm bytes of the record; memcpy copies it out whatever the
    // alignment.
    std::memcpy(&v, te.b + te.lg - te.idm, sizeof v);
    // Records from ekE1 carry the listening server's port as source and the client's port as
    // destination.
    const bool fromStation = te.ek == ekE1;
    EXPECT_EQ(qFromBigEndian(v.prts), fromStation ? port : clientPort);
    EXPECT_EQ(qFromBigEndian(v.prtd), fromStation ? clientPort : port);
    EXPECT_EQ(v.ips, qToBigEndian(uint32_t(0x7F000001)));
  }

  const auto texts = Texts(log.records);
  const std::string filter = "port " + std::to_string(port) + ", 127.0.0.1";
  EXPECT_EQ(texts, (std::vector<std::string>{"capturing on lo", filter, filter, "stopped on lo"}));
  EXPECT_EQ(es1.em.ekm, es1.em.enr);
  EXPECT_FALSE(monitor.Active());

  // The frames the capture saw, read back from its file, give the same records.
  Station st2;
  SetTexts(st2.av);
  AufzeichnungsLog log2;
  // A second station reads the saved file with the same port, and must yield the same records,
  // times, identity lengths and bytes.
  CaptureOptions opt;
  opt.port = port;
  const CaptureFileResult r = ReadCaptureFile(file, st2, log2, opt);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  ASSERT_EQ(log2.records.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    const T_Telegramm& a = got[i];
    const T_Telegramm& b = log2.records[i];
    EXPECT_EQ(Describe(a), Describe(b));
    EXPECT_EQ(Unpacked(a.dt), Unpacked(b.dt));
    EXPECT_EQ(a.idm, b.idm);
    EXPECT_EQ(test::HexOf(QByteArray(reinterpret_cast<const char*>(a.b), a.lg)),
              test::HexOf(QByteArray(reinterpret_cast<const char*>(b.b), b.lg)));
  }
}

TEST(LiveCapture, ACaptureThatCannotStartLeavesTheEndClosed) {
  CoreApp();
  Station st;
  SetTexts(st.av);
  AufzeichnungsLog log;
  st.log = &log;
  Monitor monitor(st);
  st.es1.bp.fkt = fktMonitor;
  st.es1.bp.anr = 3;

  // With no adapters at all the name in the message is empty.
  monitor.UseAdapters({});
  EXPECT_FALSE(monitor.Open(st.es1));
  EXPECT_FALSE(st.es1.open);
  EXPECT_EQ(Texts(log.records), (std::vector<std::string>{"cannot capture on : no adapter"}));

  // The adapter has gone since it was listed: the library's reason is logged.
  log.records.clear();
  CaptureAdapter gone;
  gone.name = QStringLiteral("tb-no-such-adapter");
  monitor.UseAdapters({gone});
  EXPECT_FALSE(monitor.Open(st.es1));
  // Index 3 is out of range for a one-adapter list, so Open falls back to index 0.
  EXPECT_EQ(st.es1.bp.anr, 0);  // out of range: the first adapter
  EXPECT_FALSE(st.es1.open);
  EXPECT_FALSE(monitor.Active());
  const auto texts = Texts(log.records);
  ASSERT_FALSE(texts.empty());
  // rfind at position 0 is a prefix test; the next line requires a nonempty reason from the
  // library behind it.
  EXPECT_EQ(texts[0].rfind("cannot capture on tb-no-such-adapter: ", 0), 0u) << texts[0];
  EXPECT_GT(texts[0].size(), std::string("cannot capture on tb-no-such-adapter: ").size());
}
