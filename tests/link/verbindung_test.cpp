// Connection ends over recording sockets: which end takes a connection,
// losing and re-establishing it, t0, online/offline, identity, overview texts.
#include <QtEndian>

#include "LinkFixture.h"
#include "core/TextIds.h"
#include "link/Sequenz.h"
#include "link/OverviewTexts.h"
#include "support/Packed.h"

namespace telebench {

namespace {

class Verbindung : public LinkFixture {
 protected:
  void TickBis(uint32_t t) {
    while (st.av.Tick != t) Takt();
  }
  std::vector<QString> Texte(uint8_t stufe) const {
    std::vector<QString> r;
    for (const T_Telegramm& t : log.records)
      if (t.ta == taMeldung && t.stat == stufe && t.lg != 8) r.push_back(t.s0.str());
    return r;
  }
};

constexpr uint32_t kIpA = 0x0A00000A;  // 10.0.0.10
constexpr uint32_t kIpB = 0x0B00000A;  // 10.0.0.11

TEST_F(Verbindung, IncomingConnectionsAreOfferedToEs1ThenEs2) {
  // Both servers, ES1 accepting only A, ES2 any address.
  st.es1.bp.fkt = fktServer;
  st.es1.bp.ipa.addr = kIpA;
  st.es2.bp.fkt = fktServer;
  OnlineSetzen(st, true);
  EXPECT_EQ(ServerAnnehmen(st, Daten(kIpA, 40000)), &st.es1);
  EXPECT_EQ(ServerAnnehmen(st, Daten(kIpA, 40001)), &st.es2);
  EXPECT_EQ(st.es2.ipa, kIpA);
  EXPECT_EQ(st.es2.se.lnk, lnkVerbunden);
  // Both taken: a third peer is refused with 32, reported on ES1.
  EXPECT_EQ(ServerAnnehmen(st, Daten(kIpB, 40002)), nullptr);
  const auto ev = Ereignisse(evEndeBelegt);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(Unpacked(ev[0].fnr), kIpB);
  EXPECT_EQ(ev[0].ek, ekS1);
}

TEST_F(Verbindung, RefusedAddressGives31BusyEndGives32) {
  st.es1.bp.fkt = fktServer;
  st.es1.bp.ipa.addr = kIpA;
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  EXPECT_EQ(ServerAnnehmen(st, Daten(kIpB)), nullptr);
  ASSERT_EQ(Ereignisse(evAdrAbgelehnt).size(), 1u);
  EXPECT_EQ(Unpacked(Ereignisse(evAdrAbgelehnt)[0].fnr), kIpB);
  EXPECT_FALSE(st.es1.connected);

  EXPECT_EQ(ServerAnnehmen(st, Daten(kIpA)), &st.es1);
  EXPECT_EQ(ServerAnnehmen(st, Daten(kIpA, 40001)), nullptr);
  ASSERT_EQ(Ereignisse(evEndeBelegt).size(), 1u);
  EXPECT_EQ(Unpacked(Ereignisse(evEndeBelegt)[0].fnr), kIpA);
  EXPECT_EQ(Ereignisse(evAdrAbgelehnt).size(), 1u);
}

TEST_F(Verbindung, RefusalIsReportedOnEs2WhenEs1IsNoServer) {
  st.es1.bp.fkt = fktAus;
  st.es2.bp.fkt = fktServer;
  st.es2.bp.ipa.addr = kIpA;
  OnlineSetzen(st, true);
  EXPECT_EQ(ServerAnnehmen(st, Daten(kIpB)), nullptr);
  ASSERT_EQ(Ereignisse(evAdrAbgelehnt).size(), 1u);
  EXPECT_EQ(Ereignisse(evAdrAbgelehnt)[0].ek, ekS2);
}

TEST_F(Verbindung, ClientLosingItsPeerReconnectsAfter45Ticks) {
  Es1Client();
  st.es1.ctl.vs = 3;  // unacknowledged frames of the lost connection
  st.es1.ctl.t1[0] = st.av.Tick + 10;
  const uint32_t t = st.av.Tick;
  ClientGetrennt(st.es1);
  const auto ev = Ereignisse(evGetrennt);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(Unpacked(ev[0].port), 2404);  // logged before the ports are cleared
  EXPECT_FALSE(st.es1.connected);
  EXPECT_EQ(st.es1.rport, 0);
  EXPECT_EQ(st.es1.se.lnk, lnkOffen);
  EXPECT_FALSE(st.es1.se.startdt);

  TickBis(t + 20);
  EXPECT_EQ(Anzahl("ES1 close"), 0);
  Takt();
  EXPECT_EQ(Anzahl("ES1 close"), 1);
  TickBis(t + 45);
  EXPECT_EQ(c1.verbindungen, 1);
  Takt();
  EXPECT_EQ(c1.verbindungen, 2);
  EXPECT_TRUE(Ereignisse(evT1).empty());  // nothing of the old connection stays pending

  ClientVerbunden(st.es1, {kIp127, 50002, kIp127, 2404});
  EXPECT_TRUE(st.es1.connected);
  EXPECT_EQ(st.es1.ctl.vs, 0);
  EXPECT_EQ(st.es1.se.uhrstrtdt, st.av.Tick + 10);
}

// The operator switches a client off and on again (new parameters, or
// offline and online) while it waits to reopen after a failed attempt. The
// reopen that was pending must not fire on the new connection: it would log
// the end as opened a second time, show it as waiting, and cancel the close
// that a sequence error has scheduled.
TEST_F(Verbindung, SwitchingAnEndOffDropsItsPendingReopen) {
  st.es1.bp.fkt = fktClient;
  st.es1.bp.ipstr.set(QStringLiteral("127.0.0.1"));
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  const uint32_t t = st.av.Tick;
  SocketFehler(st.es1, 10061);  // connection refused: closed at t+20, reopened at t+45
  TickBis(t + 21);
  ASSERT_EQ(st.es1.se.uhrop, t + 45);

  EndeSchliessen(st.es1);
  EndeStarten(st.es1);
  ClientVerbunden(st.es1, {kIp127, 50004, kIp127, 2404});
  auto offen = [&] {
    int n = 0;
    for (const T_Telegramm& r : log.records) n += r.ta == taMeldung && r.stat == stEndeOffen;
    return n;
  };
  const int geoeffnet = offen();
  TickBis(t + 40);
  Empfange(st.es1, IFrame(5, 0));  // N(S) error: close at t+60
  ASSERT_EQ(st.es1.se.uhrcl, t + 60);
  const size_t ab = ablauf.size();
  TickBis(t + 61);
  EXPECT_EQ(offen(), geoeffnet);
  EXPECT_EQ(Seit(ab), Ablauf{"ES1 close"});
}

TEST_F(Verbindung, ServerTakingAPeerWhileWaitingToReopenIsNotReopenedOverIt) {
  Es1Server();
  const uint32_t t = st.av.Tick;
  SchliessenPlanen(st.es1);  // closed at t+20, reopened at t+45
  TickBis(t + 21);
  ASSERT_FALSE(st.es1.connected);
  ASSERT_EQ(ServerAnnehmen(st, Daten(kIp127, 50011)), &st.es1);
  auto offen = [&] {
    int n = 0;
    for (const T_Telegramm& r : log.records) n += r.ta == taMeldung && r.stat == stEndeOffen;
    return n;
  };
  const int geoeffnet = offen();
  TickBis(t + 50);
  EXPECT_EQ(offen(), geoeffnet);
  EXPECT_TRUE(st.es1.connected);
  EXPECT_EQ(st.es1.se.lnk, lnkVerbunden);
}

TEST_F(Verbindung, T0ExpiryTakesTheStationOffline) {
  st.es1.bp.fkt = fktClient;
  st.es1.bp.ipstr.set(QStringLiteral("127.0.0.1"));
  st.es1.bp.t0 = 2;
  st.es2.bp.fkt = fktServer;
  const uint32_t t = st.av.Tick;
  OnlineSetzen(st, true);
  ASSERT_TRUE(st.av.online);
  ASSERT_TRUE(st.es2.open);
  TickBis(t + S2T(2));
  EXPECT_TRUE(Ereignisse(evT0).empty());
  Takt();
  ASSERT_EQ(Ereignisse(evT0).size(), 1u);
  EXPECT_FALSE(st.av.online);
  EXPECT_EQ(st.av.files.paramRec.flag(kFlagOnline), 0);
  EXPECT_FALSE(st.es1.open);
  EXPECT_FALSE(st.es2.open);
  EXPECT_FALSE(server.lauscht);
}

TEST_F(Verbindung, AnEstablishedConnectionStopsT0AndALossArmsItAnew) {
  st.es1.bp.fkt = fktClient;
  st.es1.bp.ipstr.set(QStringLiteral("127.0.0.1"));
  st.es1.bp.t0 = 30;
  const uint32_t t = st.av.Tick;
  OnlineSetzen(st, true);
  ClientVerbunden(st.es1, {kIp127, 50005, kIp127, 2404});
  // The peer restarts 20 s later; the reconnection takes 15 s, past the
  // first t0's deadline but within the new one.
  TickBis(t + S2T(20));
  const uint32_t weg = st.av.Tick;
  ClientGetrennt(st.es1);
  TickBis(weg + S2T(15));
  EXPECT_TRUE(Ereignisse(evT0).empty());
  EXPECT_TRUE(st.av.online);
  ClientVerbunden(st.es1, {kIp127, 50006, kIp127, 2404});
  TickBis(weg + S2T(40));
  EXPECT_TRUE(Ereignisse(evT0).empty());
  EXPECT_TRUE(st.av.online);
  // Without a connection the new t0 still expires.
  ClientGetrennt(st.es1);
  const uint32_t weg2 = st.av.Tick;
  TickBis(weg2 + S2T(31));
  EXPECT_EQ(Ereignisse(evT0).size(), 1u);
  EXPECT_FALSE(st.av.online);
}

TEST_F(Verbindung, ServerLosingItsPeerKeepsListening) {
  Es1Server();
  st.es1.ctl.vs = 4;
  ServerGetrennt(st.es1);
  EXPECT_EQ(Ereignisse(evGetrennt).size(), 1u);
  EXPECT_EQ(st.es1.ctl.ack, 4);
  EXPECT_EQ(st.es1.se.lnk, lnkOffen);
  Ticks(200);
  EXPECT_EQ(Anzahl("ES1 close"), 0);
  EXPECT_TRUE(server.lauscht);
  EXPECT_TRUE(Ereignisse(evT1).empty());
  // The next peer is taken.
  EXPECT_EQ(ServerAnnehmen(st, Daten(kIp127, 50009)), &st.es1);
}

TEST_F(Verbindung, GoingOnlineWithNothingToOpenShowsMessageAndStaysOffline) {
  st.es1.bp.fkt = fktAus;
  st.es2.bp.fkt = fktClient;
  st.es2.bp.ipstr.set(QStringLiteral("0.0.0.0"));
  OnlineSetzen(st, true);
  EXPECT_FALSE(st.av.online);
  EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("no end can be opened")});
  EXPECT_TRUE(ablauf.empty());
}

TEST_F(Verbindung, ClientConnectsToTheLiteralAddressOrTheStoredOne) {
  struct Fall {
    const char* eingabe;
    uint32_t gespeichert;
    const char* ziel;  // nullptr: the end cannot be opened
  };
  const Fall faelle[] = {
      {"127.0.0.1", 0, "127.0.0.1"},
      {" 10.0.0.10 ", kIpB, "10.0.0.10"},
      {"localhost", kIp127, "127.0.0.1"},
      {"localhost", 0, nullptr},
      {"0.0.0.0", 0, nullptr},
      {"", 0, nullptr},
  };
  for (const Fall& f : faelle) {
    st.es1.bp.fkt = fktClient;
    st.es1.bp.ipstr.set(QString::fromLatin1(f.eingabe));
    st.es1.bp.ipa.addr = f.gespeichert;
    EXPECT_EQ(KannNichtOeffnen(st.es1), f.ziel == nullptr) << f.eingabe;
    if (!f.ziel) continue;
    EndeStarten(st.es1);
    EXPECT_EQ(c1.fern, QString::fromLatin1(f.ziel)) << f.eingabe;
    EndeSchliessen(st.es1);
  }
}

TEST_F(Verbindung, LateConnectionOfAnEndSwitchedOffIsClosed) {
  st.es1.bp.fkt = fktClient;
  st.es1.bp.ipstr.set(QStringLiteral("127.0.0.1"));
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  OnlineSetzen(st, false);
  const size_t ab = ablauf.size();
  ClientVerbunden(st.es1, {kIp127, 50001, kIp127, 2404});
  EXPECT_FALSE(st.es1.connected);
  EXPECT_EQ(Seit(ab), Ablauf{"ES1 close"});
}

TEST_F(Verbindung, ClientBindsToTheChosenLocalAddress) {
  st.av.ips = {QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.1")};
  st.es1.bp.anr = 5;  // beyond the list: the first address
  c1.bindFehler = 0x2741;
  Es1Client();
  EXPECT_EQ(st.es1.bp.anr, 0);
  EXPECT_EQ(c1.gebunden, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(c1.fern, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(c1.port, 2404);  // port 0 stands for 2404
  // The failed bind is reported and the attempt goes on.
  const auto fehler = Texte(msFehler);
  ASSERT_EQ(fehler.size(), 1u);
  EXPECT_EQ(fehler[0], QStringLiteral("127.0.0.1 bind failed 00002741"));
  EXPECT_EQ(c1.verbindungen, 1);
}

TEST_F(Verbindung, ListenFailureIsASocketErrorAndRetried) {
  server.lauschFehler = 10048;
  st.es1.bp.ipa.port = 2405;
  st.es1.bp.fkt = fktServer;
  st.es2.bp.fkt = fktAus;
  const uint32_t t = st.av.Tick;
  OnlineSetzen(st, true);
  ASSERT_EQ(Ereignisse(evSocketFehler).size(), 1u);
  EXPECT_EQ(Unpacked(Ereignisse(evSocketFehler)[0].fnr), 10048u);
  server.lauschFehler = 0;
  TickBis(t + 45);
  Takt();
  EXPECT_EQ(ablauf.back(), "listen 2405");
}

TEST_F(Verbindung, IdentityIsStoredInNetworkOrderAndSwappedForSentTelegrams) {
  Es1Server();
  const T_VId& v = st.es1.vid;
  EXPECT_EQ(v.ips, kIp127);
  EXPECT_EQ(v.prts, qToBigEndian<uint16_t>(50000));
  EXPECT_EQ(v.prtd, qToBigEndian<uint16_t>(2404));
  const uint8_t rohPrts[2] = {0xC3, 0x50};  // 50000 as it lies in the record
  EXPECT_EQ(std::memcmp(&v.prts, rohPrts, 2), 0);

  Empfange(st.es1, UFrame(uTestfrAct));
  const T_Telegramm& rein = log.records[log.records.size() - 2];
  const T_Telegramm& raus = log.records.back();
  ASSERT_EQ(rein.ek, ekE1);
  ASSERT_EQ(raus.ek, ekS1);
  T_VId r, s;
  std::memcpy(&r, rein.b + 6, 12);
  std::memcpy(&s, raus.b + 6, 12);
  EXPECT_EQ(r.prts, qToBigEndian<uint16_t>(50000));  // the sender is the source
  EXPECT_EQ(s.prts, qToBigEndian<uint16_t>(2404));
  EXPECT_EQ(s.prtd, qToBigEndian<uint16_t>(50000));
  // The end's receive telegram holds the bare APDU again.
  EXPECT_EQ(st.es1.em.te.lg, 6);
}

TEST_F(Verbindung, ConnectionTextsNameBothEnds) {
  Es1Server();
  const auto t = Texte(msVerbindung);
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), QStringLiteral("server 127.0.0.1:2404 from 127.0.0.1:50000"));
}

TEST_F(Verbindung, OverviewCellTexts) {
  st.es1.bp.fkt = fktServer;
  st.es1.bp.ipa.port = 0;
  st.es2.bp.fkt = fktServer;
  st.es2.bp.ipa.port = 2500;
  OnlineSetzen(st, true);
  ServerAnnehmen(st, Daten(kIp127, 50000));
  Empfange(st.es1, UFrame(uTestfrAct));
  const QStringList kopf = OverviewHeader(st);
  EXPECT_EQ(kopf.size(), kOverviewColumns);
  EXPECT_EQ(kopf[6], QStringLiteral("address"));
  // ES2 as server while ES1 is one shows ES1's port, the port of the shared socket.
  auto n = [&](uint8_t ek, bool f) { return QString::number(log.Count(ek, f)); };
  EXPECT_EQ(OverviewRow(st, st.es1), (QStringList{"ES1", n(ekE1, false), n(ekE1, true), n(ekS1, false),
                                                      n(ekS1, true), "connected", "127.0.0.1", "50000,2404", "server"}));
  EXPECT_EQ(OverviewRow(st, st.es2), (QStringList{"ES2", n(ekE2, false), n(ekE2, true), n(ekS2, false),
                                                      n(ekS2, true), "open", "0.0.0.0", "-,2404", "server"}));
  // An end switched off shows "off" and not the peer it last had.
  st.es2.bp.fkt = fktAus;
  st.es2.ipa = kIpA;
  st.es2.se.lnk = lnkVerbunden;
  EXPECT_EQ(OverviewRow(st, st.es2)[5], st.av.GetText(kTxtOff));
  EXPECT_EQ(OverviewRow(st, st.es2)[6], QStringLiteral("-"));
  // A client whose connection keeps failing says that it is trying again.
  st.es2.bp.fkt = fktClient;
  st.es2.se.lnk = lnkWiederholt;
  EXPECT_EQ(OverviewRow(st, st.es2)[5], st.av.GetText(kTxtLinkState + lnkWiederholt));

  st.es1.bp.fkt = fktMonitor;
  st.es1.bp.ipa2 = kIpA;
  st.es1.bp.und = true;
  st.av.texts.TxtList[383] = QStringLiteral(" eth");
  EXPECT_EQ(OverviewHeader(st)[6], QStringLiteral("monitored"));
  EXPECT_EQ(OverviewRow(st, st.es2)[6], QStringLiteral("&10.0.0.10"));
  EXPECT_EQ(OverviewRow(st, st.es1)[8], QStringLiteral("monitor eth"));
}

TEST_F(Verbindung, ReceiveIndicatorLightsOncePerReadAndGoesDarkAfterTwoTicks) {
  Es1Server();
  const QByteArray b = UFrame(uTestfrCon) + UFrame(uTestfrCon);
  int gelesen = 0;
  SocketLesen(st.es1, [&](uint8_t* p, int n) {
    if (gelesen >= b.size()) return 0;
    const int k = std::min<int>(n, 3);  // in pieces
    std::memcpy(p, b.constData() + gelesen, size_t(k));
    gelesen += k;
    return k;
  });
  EXPECT_EQ(st.es1.LedR.bild, 1);
  int rein = 0;
  for (const T_Telegramm& t : log.records) rein += t.ek == ekE1 && t.ta == taU && t.stat == stOk;
  EXPECT_EQ(rein, 2);
  Takt();
  EXPECT_EQ(st.es1.LedR.bild, 1);
  Takt();
  EXPECT_EQ(st.es1.LedR.bild, 0);
}

}  // namespace

}  // namespace telebench
