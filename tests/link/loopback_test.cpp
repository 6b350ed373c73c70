// The connection ends over real loopback TCP: the station's two ends talking
// to each other, and scripted peers that send exact bytes and check replies.
// Ticks are driven by hand, the event loop runs between them; every wait is
// bounded.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <chrono>
#include <functional>
#include <memory>

#include "LinkFixture.h"
#include "core/Meldung.h"
#include "link/QtSockets.h"
#include "support/LoopbackStation.h"
#include "support/Packed.h"

namespace telebench {

namespace {

class Loopback : public LoopbackStation {
 protected:
  IQuelle quelle;

  void SetUp() override {
    TestTexte(st.av);
    Wire(&quelle);
  }

  // Reads exactly n bytes from a peer socket, running the event loop.
  static QByteArray Lies(QTcpSocket& s, int n, int ms = 3000) {
    Warten([&] { return s.bytesAvailable() >= n; }, ms);
    return s.read(n);
  }
  static void Schreibe(QTcpSocket& s, const QByteArray& b) {
    s.write(b);
    s.flush();
  }
  std::vector<T_Telegramm> Ereignisse(uint8_t code) const {
    std::vector<T_Telegramm> r;
    for (const T_Telegramm& t : log.records)
      if (t.ta == taMeldung && t.stat == code && t.lg >= 8) r.push_back(t);
    return r;
  }
  // Index of the first record of kind ta from ek whose first control octet is c.
  int Finde(uint8_t ek, uint8_t ta, int c = -1, size_t ab = 0) const {
    for (size_t i = ab; i < log.records.size(); ++i) {
      const T_Telegramm& t = log.records[i];
      if (t.ek == ek && t.ta == ta && (c < 0 || t.b[2] == c)) return int(i);
    }
    return -1;
  }
};

TEST_F(Loopback, Es1ServerAndEs2ClientRunTheLinkWithEachOther) {
  const quint16 port = FreeLoopbackPort();
  Server(st.es1, port);
  st.es1.bp.t3 = 2;
  st.es1.bp.t2 = 1;
  Client(st.es2, port);
  st.es2.bp.t3 = 0;
  OnlineSetzen(st, true);
  ASSERT_TRUE(Warten([&] { return st.es1.connected && st.es2.connected; }));
  const uint32_t verbunden = st.av.Tick;
  EXPECT_EQ(st.es2.se.lnk, lnkVerbunden);
  EXPECT_EQ(st.es1.rport, st.es2.lport);
  EXPECT_EQ(st.es2.rport, port);

  ASSERT_TRUE(TaktBis([&] { return st.es2.se.startdt; }, 60));
  const int act = Finde(ekS2, taU, 0x07);
  const int actAn = Finde(ekE1, taU, 0x07);
  const int con = Finde(ekS1, taU, 0x0B);
  ASSERT_GE(act, 0);
  ASSERT_GT(actAn, act);
  ASSERT_GT(con, actAn);
  EXPECT_EQ(log.ticks[size_t(act)], verbunden + 10);  // the client's act 10 ticks after connecting
  // The server confirms on the tick that follows the act's arrival.
  EXPECT_EQ(log.ticks[size_t(con)], log.ticks[size_t(actAn)]);

  // I frames from ES2 to ES1, k and w doing their work on the way.
  quelle.nur = &st.es2;
  quelle.anzahl = 30;
  ASSERT_TRUE(TaktBis([&] { return st.es2.ctl.vs == 30 && st.es2.ctl.ack == 30; }, 300));
  int empfangen = 0;
  for (const T_Telegramm& t : log.records)
    if (t.ek == ekE1 && t.ta == taI) {
      ++empfangen;
      EXPECT_EQ(t.stat, stOk);
      ASSERT_EQ(t.idm, 12);
      T_VId v;
      std::memcpy(&v, t.b + t.lg - 12, 12);
      EXPECT_EQ(v.ips, kIp127);
      EXPECT_EQ(qFromBigEndian(v.prts), st.es2.lport);  // the sender is the source
      EXPECT_EQ(qFromBigEndian(v.prtd), port);
    }
  EXPECT_EQ(empfangen, 30);
  EXPECT_EQ(st.es1.ctl.vr, 30);
  EXPECT_GE(Finde(ekS1, taS), 0);

  // Silence: ES1 tests the link after t3, ES2 answers.
  const size_t ab = log.records.size();
  ASSERT_TRUE(TaktBis([&] { return Finde(ekE1, taU, 0x83, ab) >= 0; }, 100));
  EXPECT_GE(Finde(ekS1, taU, 0x43, ab), 0);
  EXPECT_TRUE(Ereignisse(evTestfrCon).empty());
  EXPECT_TRUE(Ereignisse(evSendFehler).empty());
}

TEST_F(Loopback, ScriptedServerPeerGetsExactRepliesThenDropsAndTheClientReconnects) {
  QTcpServer peer;
  ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
  Client(st.es1, peer.serverPort());
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  ASSERT_TRUE(Warten([&] { return peer.hasPendingConnections() && st.es1.connected; }));
  std::unique_ptr<QTcpSocket> p(peer.nextPendingConnection());

  ASSERT_TRUE(TaktBis([&] { return p->bytesAvailable() >= 6; }, 40));
  EXPECT_EQ(p->read(6).toHex(), "680407000000");
  Schreibe(*p, UFrame(uStartdtCon));
  Schreibe(*p, UFrame(uTestfrAct));
  EXPECT_EQ(Lies(*p, 6).toHex(), "680483000000");  // answered without a tick
  QByteArray acht;
  for (uint16_t i = 0; i < 8; ++i) acht += IFrame(i, 0);
  Schreibe(*p, acht);
  EXPECT_EQ(Lies(*p, 6).toHex(), "680401001000");  // the 8th acknowledged at once
  EXPECT_TRUE(st.es1.se.startdt);

  p->disconnectFromHost();
  ASSERT_TRUE(Warten([&] { return !st.es1.connected; }));
  EXPECT_EQ(Ereignisse(evGetrennt).size(), 1u);
  const uint32_t t = st.av.Tick;
  ASSERT_TRUE(TaktBis([&] { return peer.hasPendingConnections(); }, 100));
  EXPECT_GE(st.av.Tick - t, 45u);  // closed after 20, reopened 25 later
  ASSERT_TRUE(Warten([&] { return st.es1.connected; }));
  std::unique_ptr<QTcpSocket> p2(peer.nextPendingConnection());
  EXPECT_EQ(st.es1.ctl.vr, 0);
}

TEST_F(Loopback, GoingOfflineSendsThePendingSFrameBeforeTheConnectionCloses) {
  const quint16 port = FreeLoopbackPort();
  Server(st.es1, port);
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  QTcpSocket p;
  p.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return st.es1.connected; }));
  Schreibe(p, UFrame(uStartdtAct));
  ASSERT_TRUE(TaktBis([&] { return p.bytesAvailable() >= 6; }, 20));
  EXPECT_EQ(p.read(6).toHex(), "68040b000000");
  Schreibe(p, IFrame(0, 0) + IFrame(1, 0) + IFrame(2, 0));
  ASSERT_TRUE(Warten([&] { return st.es1.ctl.vr == 3; }));
  OnlineSetzen(st, false);
  ASSERT_TRUE(Warten([&] { return p.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(p.readAll().toHex(), "680401000600");
}

TEST_F(Loopback, AFrameIsOnTheWireWhenItsSendReturns) {
  // The S frame that the w-th I frame calls for must not wait for a later
  // turn of the event loop: the peer sees it while the station's loop stands.
  const quint16 port = FreeLoopbackPort();
  Server(st.es1, port);
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  QTcpSocket p;
  p.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return st.es1.connected && p.state() == QAbstractSocket::ConnectedState; }));
  QByteArray acht;
  for (uint16_t i = 0; i < 8; ++i) acht += IFrame(i, 0);
  Schreibe(p, acht);
  ASSERT_TRUE(Warten([&] { return st.es1.ctl.vr == 8; }));
  ASSERT_TRUE(p.bytesAvailable() >= 6 || p.waitForReadyRead(2000));  // runs no event of the station
  EXPECT_EQ(p.read(6).toHex(), "680401001000");
  // A control frame sent from the tick likewise.
  SendeU(st.es1, uTestfrAct);
  ASSERT_TRUE(p.bytesAvailable() >= 6 || p.waitForReadyRead(2000));
  EXPECT_EQ(p.read(6).toHex(), "680443000000");
}

// A peer in data transfer with ES1; the parameter says whether the station
// serves (true) or connects as client (false).
class StreamingPeer : public Loopback, public ::testing::WithParamInterface<bool> {
 protected:
  // Counts the I frames the station receives and lets the test answer each
  // one from inside the station's read, as a fast peer would.
  struct FeedLog : public TelegramLog {
    int received = 0;
    std::function<void()> onIFrame;
    void LogAppend(T_Telegramm& te) override {
      if (te.ta != taI || !EkEmpfangen(te.ek)) return;
      ++received;
      if (onIFrame) onIFrame();
    }
    int32_t Count(uint8_t, bool) const override { return 0; }
  } feed;
  QTcpServer listener;
  std::unique_ptr<QTcpSocket> peer;

  // Connects the peer and starts data transfer; then the feed log takes over.
  void Stream() {
    st.es2.bp.fkt = fktAus;
    if (GetParam()) {
      const quint16 port = FreeLoopbackPort();
      Server(st.es1, port);
      OnlineSetzen(st, true);
      peer = std::make_unique<QTcpSocket>();
      peer->connectToHost(QHostAddress::LocalHost, port);
      ASSERT_TRUE(Warten([&] { return st.es1.connected && peer->state() == QAbstractSocket::ConnectedState; }));
      Schreibe(*peer, UFrame(uStartdtAct));
      ASSERT_TRUE(TaktBis([&] { return peer->bytesAvailable() >= 6; }, 20));
      ASSERT_EQ(peer->read(6).toHex(), "68040b000000");
    } else {
      ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
      Client(st.es1, listener.serverPort());
      OnlineSetzen(st, true);
      ASSERT_TRUE(Warten([&] { return listener.hasPendingConnections() && st.es1.connected; }));
      peer.reset(listener.nextPendingConnection());
      peer->setParent(nullptr);  // owned here, and free to move to a peer thread
      ASSERT_TRUE(TaktBis([&] { return peer->bytesAvailable() >= 6; }, 40));
      ASSERT_EQ(peer->read(6).toHex(), "680407000000");
      Schreibe(*peer, UFrame(uStartdtCon));
      ASSERT_TRUE(Warten([&] { return st.es1.se.startdt; }));
    }
    // A fast peer sends small frames at once (no Nagle).
    peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    st.log = &feed;
  }
  void TearDown() override {
    feed.onIFrame = nullptr;
    st.log = &log;
    Loopback::TearDown();
  }
  // One turn of the event loop at a time until cond holds (processEvents
  // with a time limit would run several).
  static bool Turns(const std::function<bool()>& cond) {
    QTimer wake;  // no wait lasts longer than this
    wake.start(5);
    QDeadlineTimer deadline(3000);
    while (!cond() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return cond();
  }
};

TEST_P(StreamingPeer, FramesThatFollowTheStationsAnswerAreTakenInTheSameTurnOfTheEventLoop) {
  // The peer, in a thread of its own as a peer process would be, answers the
  // S frame for its 8 frames with the next 8 at once. The station takes them
  // in the turn of the event loop that sent the S frame instead of sleeping
  // and being woken for them. Generous limits keep the outcome independent of
  // the machine's speed.
  ASSERT_NO_FATAL_FAILURE(Stream());
  network->SetFollowLimits({std::chrono::milliseconds(300), std::chrono::seconds(3)});
  QByteArray first, next;
  for (uint16_t i = 0; i < 8; ++i) {
    first += IFrame(i, 0);
    next += IFrame(uint16_t(8 + i), 0);
  }
  QByteArray ack;
  QThread* const self = QThread::currentThread();
  std::unique_ptr<QThread> thread(QThread::create([&] {
    peer->write(first);
    peer->flush();
    if (peer->waitForReadyRead(3000)) {
      ack = peer->read(6);
      peer->write(next);
      peer->flush();
    }
    peer->moveToThread(self);
  }));
  peer->moveToThread(thread.get());
  ASSERT_EQ(peer->thread(), thread.get());
  thread->start();
  EXPECT_TRUE(Turns([&] { return feed.received >= 1; }));
  thread->wait();
  EXPECT_EQ(ack.toHex(), "680401001000");
  EXPECT_EQ(feed.received, 16);
}

TEST_P(StreamingPeer, APeerThatNeverPausesStillLetsTheEventLoopTurn) {
  // Each frame the station reads brings the next one at once: the station
  // still returns to its event loop (timers, the window, the other end).
  ASSERT_NO_FATAL_FAILURE(Stream());
  constexpr int kFrames = 20000;
  int atTimer = -1;
  feed.onIFrame = [&] {
    if (feed.received == 1) QTimer::singleShot(0, &listener, [&] { atTimer = feed.received; });
    if (feed.received < kFrames) Schreibe(*peer, IFrame(uint16_t(feed.received & 0x7FFF), 0));
  };
  Schreibe(*peer, IFrame(0, 0));
  ASSERT_TRUE(Turns([&] { return atTimer >= 0; }));
  EXPECT_LT(atTimer, kFrames);
}

INSTANTIATE_TEST_SUITE_P(Roles, StreamingPeer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "StationServes" : "StationConnects"; });

TEST_F(Loopback, APeerThatStopsReadingLosesItsConnectionAndTheBacklogStaysBounded) {
  // The peer keeps sending TESTFR act and reads nothing. The answers fill the
  // socket buffers, then 64 KiB queued in the station; the sends behind are
  // refused, the queue fills, and the connection is closed.
  const quint16 port = FreeLoopbackPort();
  Server(st.es1, port);
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  QTcpSocket p;
  p.setReadBufferSize(1);
  p.connectToHost(QHostAddress::LocalHost, port);
  p.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
  ASSERT_TRUE(Warten([&] { return st.es1.connected && p.state() == QAbstractSocket::ConnectedState; }));
  // Some hundred thousand records: counted, not kept.
  struct ZaehlLog : public TelegramLog {
    int sendFehler = 0;
    void LogAppend(T_Telegramm& te) override { sendFehler += te.ta == taMeldung && te.stat == evSendFehler && te.lg == 8; }
    int32_t Count(uint8_t, bool) const override { return 0; }
  } zaehler;
  st.log = &zaehler;
  const std::unique_ptr<Station, void (*)(Station*)> zurueck(&st, [](Station* s) { s->log = nullptr; });
  QByteArray acts;
  for (int i = 0; i < 1000; ++i) acts += UFrame(uTestfrAct);
  size_t hoechstens = 0;
  int gesendet = 0;
  for (; gesendet < 3000 && st.es1.connected; ++gesendet) {
    p.write(acts);
    Warten([&] { return p.bytesToWrite() == 0 || !st.es1.connected; }, 200);
    hoechstens = std::max(hoechstens, st.es1.se.warte.size());
    if (gesendet % 16 == 0) Takt();
  }
  ASSERT_TRUE(TaktBis([&] { return !st.es1.connected; }, 60)) << gesendet << " thousand acts sent";
  EXPECT_LE(hoechstens, kWarteMax);
  EXPECT_EQ(zaehler.sendFehler, 1);
  EXPECT_EQ(network->server.Verbindungen(), 0);
}

TEST_F(Loopback, ServerListensAgainAfterItsPeerLeft) {
  const quint16 port = FreeLoopbackPort();
  Server(st.es1, port);
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  {
    QTcpSocket p;
    p.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(Warten([&] { return st.es1.connected; }));
    p.disconnectFromHost();
    ASSERT_TRUE(Warten([&] { return !st.es1.connected; }));
  }
  EXPECT_EQ(Ereignisse(evGetrennt).size(), 1u);
  for (int i = 0; i < 50; ++i) Takt();
  EXPECT_TRUE(st.es1.open);
  QTcpSocket p2;
  p2.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return st.es1.connected; }));
  EXPECT_EQ(network->server.Verbindungen(), 1);
}

TEST_F(Loopback, PeersOfOtherAddressesAndSecondPeersAreRefused) {
  const quint16 port = FreeLoopbackPort();
  Server(st.es1, port, 0x0A00000A);  // only 10.0.0.10
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);

  QTcpSocket fremd;
  fremd.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return !Ereignisse(evAdrAbgelehnt).empty(); }));
  EXPECT_EQ(Unpacked(Ereignisse(evAdrAbgelehnt)[0].fnr), kIp127);
  EXPECT_TRUE(Warten([&] { return fremd.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_FALSE(st.es1.connected);

  st.es1.bp.ipa.addr = kIp127;
  QTcpSocket erster, zweiter;
  erster.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return st.es1.connected; }));
  zweiter.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return !Ereignisse(evEndeBelegt).empty(); }));
  EXPECT_TRUE(Warten([&] { return zweiter.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(erster.state(), QAbstractSocket::ConnectedState);
  EXPECT_TRUE(st.es1.connected);
}

TEST_F(Loopback, EachServerEndSendsOnTheConnectionItAcceptedEvenWithEqualRemotePorts) {
  // Two peers from different loopback addresses with the same source port.
  const quint16 port = FreeLoopbackPort();
  QTcpSocket p1, p2;
  const quint16 quelle = FreeLoopbackPort();
  if (!p1.bind(QHostAddress(QStringLiteral("127.0.0.1")), quelle) ||
      !p2.bind(QHostAddress(QStringLiteral("127.0.0.2")), quelle))
    GTEST_SKIP() << "no second loopback address to bind";
  Server(st.es1, port, kIp127);
  Server(st.es2, port);
  OnlineSetzen(st, true);
  p1.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return st.es1.connected; }));
  p2.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(Warten([&] { return st.es2.connected; }));
  ASSERT_EQ(st.es1.rport, st.es2.rport);

  Schreibe(p2, UFrame(uTestfrAct));
  EXPECT_EQ(Lies(p2, 6).toHex(), "680483000000");
  Schreibe(p1, UFrame(uStartdtAct));
  ASSERT_TRUE(TaktBis([&] { return p1.bytesAvailable() >= 6; }, 20));
  EXPECT_EQ(p1.read(6).toHex(), "68040b000000");
  EXPECT_EQ(p1.bytesAvailable() + p2.bytesAvailable(), 0);
}

TEST_F(Loopback, OwnAddressesIncludeLoopback) {
  LokaleAdressen(st.av);
  EXPECT_TRUE(st.av.ips.contains(QStringLiteral("127.0.0.1")));
  for (const QString& a : st.av.ips) EXPECT_FALSE(a.contains(u':')) << a.toStdString();
}

TEST_F(Loopback, T0ExpiryWithoutAPeerTakesTheStationOffline) {
  Client(st.es1, FreeLoopbackPort());  // nobody listens there
  st.es1.bp.t0 = 1;
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  ASSERT_TRUE(st.av.online);
  ASSERT_TRUE(TaktBis([&] { return !st.av.online; }, 60));
  const auto fehler = Ereignisse(evSocketFehler);
  ASSERT_FALSE(fehler.empty());
  EXPECT_EQ(Unpacked(fehler[0].fnr), 10061u);  // refused
  // The system's own words of the error travel in the record.
  EXPECT_GT(fehler[0].b[kEreignisText], 0);
  EXPECT_EQ(Ereignisse(evT0).size(), 1u);
  EXPECT_FALSE(st.es1.open);
}

}  // namespace

}  // namespace telebench
