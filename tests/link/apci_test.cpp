// Link procedures tick by tick over recording sockets: windows k and w, the
// timers, STARTDT/STOPDT/TESTFR, sequence errors, send retries and duplex.
#include "LinkFixture.h"
#include "support/Packed.h"

#include <QtEndian>

namespace telebench {

namespace {

bool Beginnt(const std::string& s, const std::string& anfang) { return s.rfind(anfang, 0) == 0; }

class Apci : public LinkFixture {
 protected:
  // Runs the ticks before t; the next Takt() processes tick t.
  void TickBis(uint32_t t) {
    while (st.av.Tick != t) Takt();
  }
  int IFrames(size_t ab, const char* ende = "ES1 68 0E") const {
    int n = 0;
    for (const std::string& s : Seit(ab)) n += s.rfind(ende, 0) == 0;
    return n;
  }
  std::vector<T_Telegramm> Gesendet(uint8_t ta) const {
    std::vector<T_Telegramm> r;
    for (const T_Telegramm& t : log.records)
      if (t.ek == ekS1 && t.ta == ta) r.push_back(t);
    return r;
  }
};

TEST_F(Apci, ThirteenthIFrameWaitsForAnAcknowledgement) {
  Es1Server();
  Gestartet(st.es1);
  quelle.anzahl = 20;
  const size_t ab = ablauf.size();
  Takt();
  EXPECT_EQ(IFrames(ab), 12);
  EXPECT_EQ(ablauf[ab], "ES1 68 0E 00 00 00 00 01 01 03 00 01 00 01 00 00 01");
  EXPECT_TRUE(Beginnt(ablauf[ab + 11], "ES1 68 0E 16 00 00 00"));  // N(S) 11
  Ticks(5);
  EXPECT_EQ(IFrames(ab), 12);

  Empfange(st.es1, SFrame(1));
  EXPECT_EQ(st.es1.ctl.ack, 1);
  Takt();
  EXPECT_EQ(IFrames(ab), 13);
  EXPECT_TRUE(Beginnt(ablauf.back(), "ES1 68 0E 18 00 00 00"));  // N(S) 12
  // Every sent I frame is logged as S1 with the identity behind it.
  const auto i = Gesendet(taI);
  ASSERT_EQ(i.size(), 13u);
  EXPECT_EQ(i[0].idm, 12);
  EXPECT_EQ(i[0].lg, 16 + 12);
}

TEST_F(Apci, EighthIFrameIsAcknowledgedAtOnceFewerAfterT2) {
  Es1Server();
  Gestartet(st.es1);
  const size_t ab = ablauf.size();
  for (uint16_t i = 0; i < 7; ++i) Empfange(st.es1, IFrame(i, 0));
  EXPECT_TRUE(Seit(ab).empty());
  EXPECT_EQ(st.es1.ctl.uhrt2, S2T(10));
  Ticks(S2T(10) - 1);
  EXPECT_TRUE(Seit(ab).empty());
  Takt();
  EXPECT_EQ(Seit(ab), Ablauf{"ES1 68 04 01 00 0E 00"});  // N(R) 7

  const size_t ab2 = ablauf.size();
  for (uint16_t i = 7; i < 14; ++i) Empfange(st.es1, IFrame(i, 0));
  EXPECT_TRUE(Seit(ab2).empty());
  Empfange(st.es1, IFrame(14, 0));
  EXPECT_EQ(Seit(ab2), Ablauf{"ES1 68 04 01 00 1E 00"});  // N(R) 15, before any tick
  EXPECT_EQ(st.es1.ctl.uhrt2, 0u);
  EXPECT_EQ(st.es1.ctl.wzl, 0u);
}

TEST_F(Apci, T1ExpiryLogsEventClosesAfter20AndReopens25Later) {
  Es1Client();
  Ticks(11);
  ASSERT_EQ(Anzahl("ES1 68 04 07 00 00 00"), 1);
  Empfange(st.es1, UFrame(uStartdtCon));
  ASSERT_TRUE(st.es1.se.startdt);
  quelle.anzahl = 1;
  const uint32_t gesendet = st.av.Tick;
  Takt();
  ASSERT_EQ(st.es1.ctl.vs, 1);

  TickBis(gesendet + S2T(15));
  EXPECT_TRUE(Ereignisse(evT1).empty());
  Takt();
  const auto ev = Ereignisse(evT1);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(Unpacked(ev[0].fnr), 0u);  // the oldest unacknowledged N(S)
  EXPECT_EQ(ev[0].ek, ekS1);
  EXPECT_EQ(Unpacked(ev[0].port), 2404);

  const uint32_t t = st.av.Tick - 1;
  TickBis(t + 20);
  EXPECT_EQ(Anzahl("ES1 close"), 0);
  Takt();
  EXPECT_EQ(Anzahl("ES1 close"), 1);
  EXPECT_TRUE(st.es1.open);
  EXPECT_FALSE(st.es1.connected);
  TickBis(t + 45);
  EXPECT_EQ(c1.verbindungen, 1);
  Takt();
  EXPECT_EQ(c1.verbindungen, 2);
  EXPECT_EQ(ablauf.back(), "ES1 connect");
  // One end-closed and two end-opened records.
  int offen = 0, zu = 0;
  for (const T_Telegramm& r : log.records) {
    offen += r.ta == taMeldung && r.stat == stEndeOffen;
    zu += r.ta == taMeldung && r.stat == stEndeZu;
  }
  EXPECT_EQ(offen, 2);
  EXPECT_EQ(zu, 1);
}

TEST_F(Apci, ClientWithoutStartdtConLogsEvent21AndCloses) {
  Es1Client();
  const uint32_t t0 = st.av.Tick;
  TickBis(t0 + 10);
  EXPECT_EQ(Anzahl("ES1 68 04 07 00 00 00"), 0);
  Takt();  // STARTDT act 10 ticks after connecting
  EXPECT_EQ(ablauf.back(), "ES1 68 04 07 00 00 00");
  TickBis(t0 + 10 + S2T(15));
  EXPECT_TRUE(Ereignisse(evStartdtCon).empty());
  Takt();
  EXPECT_EQ(Ereignisse(evStartdtCon).size(), 1u);
  EXPECT_EQ(st.es1.se.uhrcl, t0 + 10 + S2T(15) + 20);
}

TEST_F(Apci, TestfrAfterT3OfSilenceAndItsSupervision) {
  Es1Server();
  const uint32_t t0 = st.av.Tick;  // connected: t3 runs from here
  TickBis(t0 + S2T(20));
  EXPECT_EQ(Anzahl("ES1 68 04 43 00 00 00"), 0);
  Takt();
  EXPECT_EQ(ablauf.back(), "ES1 68 04 43 00 00 00");

  // Confirmed: no event; t3 runs again from the confirmation.
  Empfange(st.es1, UFrame(uTestfrCon));
  const uint32_t t1 = st.av.Tick;
  TickBis(t1 + S2T(20));
  EXPECT_EQ(Anzahl("ES1 68 04 43 00 00 00"), 1);
  Takt();
  EXPECT_EQ(Anzahl("ES1 68 04 43 00 00 00"), 2);
  EXPECT_TRUE(Ereignisse(evTestfrCon).empty());

  // Not confirmed: event 24 after t1.
  TickBis(t1 + S2T(20) + S2T(15));
  Takt();
  EXPECT_EQ(Ereignisse(evTestfrCon).size(), 1u);
}

TEST_F(Apci, TestfrActIsAnsweredAtOnce) {
  Es1Server();
  const size_t ab = ablauf.size();
  Empfange(st.es1, UFrame(uTestfrAct));
  EXPECT_EQ(Seit(ab), Ablauf{"ES1 68 04 83 00 00 00"});
}

TEST_F(Apci, T3ZeroNeverTests) {
  st.es1.bp.t3 = 0;
  Es1Server();
  Ticks(3000);
  EXPECT_EQ(Anzahl("ES1 68 04 43 00 00 00"), 0);
}

struct ConFall {
  int schalter;     // -1 none, else the link-test switch set
  int verzoegerung; // ticks until STARTDT con, -1 never
};
class StartdtCon : public Apci, public ::testing::WithParamInterface<ConFall> {};

TEST_P(StartdtCon, IsSentOnTheNextTickLateOrNever) {
  const ConFall f = GetParam();
  Es1Server();
  if (f.schalter >= 0) st.es1.se.lt[f.schalter] = true;
  const uint32_t t = st.av.Tick;
  Empfange(st.es1, UFrame(uStartdtAct));
  if (f.verzoegerung < 0) {
    Ticks(400);
    EXPECT_EQ(Anzahl("ES1 68 04 0B 00 00 00"), 0);
    EXPECT_FALSE(st.es1.se.startdt);
    return;
  }
  TickBis(t + uint32_t(f.verzoegerung));
  EXPECT_EQ(Anzahl("ES1 68 04 0B 00 00 00"), 0);
  Takt();
  EXPECT_EQ(Anzahl("ES1 68 04 0B 00 00 00"), 1);
  EXPECT_TRUE(st.es1.se.startdt);
}
// t2/2 = 5 s at 50 ms per tick: 5 * 997 / 50 = 99 ticks.
INSTANTIATE_TEST_SUITE_P(Faelle, StartdtCon,
                         ::testing::Values(ConFall{-1, 0}, ConFall{ltConSpaet, 99}, ConFall{ltKeineCon, -1}),
                         [](const ::testing::TestParamInfo<ConFall>& i) {
                           return std::string(i.param.schalter < 0 ? "NextTick" : i.param.verzoegerung < 0 ? "Switch5Never" : "Switch9Late");
                         });

TEST_F(Apci, StopdtActReceivedIsConfirmedOnTheNextTick) {
  Es1Server();
  Gestartet(st.es1);
  Empfange(st.es1, UFrame(uStopdtAct));
  EXPECT_FALSE(st.es1.se.startdt);
  EXPECT_TRUE(st.es1.se.stopdt);
  // While stopping, an S frame from the peer is no fault on a server.
  Empfange(st.es1, SFrame(0));
  EXPECT_EQ(log.records.back().stat, stOk);
  Takt();
  EXPECT_EQ(ablauf.back(), "ES1 68 04 23 00 00 00");
  EXPECT_FALSE(st.es1.se.stopdt);
  // Stopped: I frames are marked but still counted.
  Empfange(st.es1, IFrame(0, 0));
  EXPECT_EQ(log.records.back().stat, stOhneStartdt);
  EXPECT_EQ(st.es1.ctl.vr, 1);
}

TEST_F(Apci, StopdtActSentIsSupervisedByT1) {
  Es1Server();
  Gestartet(st.es1);
  SendeU(st.es1, uStopdtAct);
  st.es1.se.stopdt = true;  // as a send set sending STOPDT act does
  EXPECT_EQ(ablauf.back(), "ES1 68 04 13 00 00 00");
  Empfange(st.es1, UFrame(uStopdtCon));
  EXPECT_FALSE(st.es1.se.stopdt);
  Ticks(S2T(15) + 5);
  EXPECT_TRUE(Ereignisse(evStopdtCon).empty());

  const uint32_t t = st.av.Tick;
  SendeU(st.es1, uStopdtAct);
  TickBis(t + S2T(15));
  Takt();
  EXPECT_EQ(Ereignisse(evStopdtCon).size(), 1u);
  EXPECT_EQ(st.es1.se.uhrcl, t + S2T(15) + 20);
}

TEST_F(Apci, SequenceErrorsNsClosesNrOnlyMarks) {
  Es1Server();
  Gestartet(st.es1);
  const uint32_t t = st.av.Tick;
  Empfange(st.es1, IFrame(1, 0));  // 0 expected
  EXPECT_EQ(log.records.back().stat, stNs);
  EXPECT_EQ(st.es1.ctl.vr, 0);
  EXPECT_EQ(st.es1.se.uhrcl, t + 20);

  Empfange(st.es1, SFrame(5));  // nothing sent yet
  EXPECT_EQ(log.records.back().stat, stNr);
  EXPECT_EQ(st.es1.ctl.ack, 0);

  // An I frame with a bad N(R) still advances V(R).
  Empfange(st.es1, IFrame(0, 3));
  EXPECT_EQ(log.records.back().stat, stNr);
  EXPECT_EQ(st.es1.ctl.vr, 1);

  TickBis(t + 20);
  EXPECT_EQ(Anzahl("ES1 close"), 0);
  Takt();
  EXPECT_EQ(Anzahl("ES1 close"), 1);
}

TEST_F(Apci, SequenceNumbersWrapAt32768) {
  Es1Server();
  Gestartet(st.es1);
  st.es1.ctl.vs = st.es1.ctl.ack = 32767;
  st.es1.ctl.vr = 32767;
  Empfange(st.es1, IFrame(32767, 32767));
  EXPECT_EQ(log.records.back().stat, stOk);
  EXPECT_EQ(st.es1.ctl.vr, 0);

  quelle.anzahl = 2;
  const size_t ab = ablauf.size();
  Takt();
  ASSERT_EQ(Seit(ab).size(), 2u);
  EXPECT_TRUE(Beginnt(Seit(ab)[0], "ES1 68 0E FE FF 00 00 01"));  // N(S) 32767, N(R) 0
  EXPECT_TRUE(Beginnt(Seit(ab)[1], "ES1 68 0E 00 00 00 00 01"));  // N(S) 0
  EXPECT_EQ(st.es1.ctl.vs, 1);

  Empfange(st.es1, SFrame(1));  // acknowledges both across the wrap
  EXPECT_EQ(log.records.back().stat, stOk);
  EXPECT_EQ(st.es1.ctl.ack, 1);
  Empfange(st.es1, SFrame(2));  // beyond V(S)
  EXPECT_EQ(log.records.back().stat, stNr);
  EXPECT_EQ(st.es1.ctl.ack, 1);
}

TEST_F(Apci, GoingOfflineSendsThePendingSFrameFirst) {
  Es1Server();
  Gestartet(st.es1);
  for (uint16_t i = 0; i < 3; ++i) Empfange(st.es1, IFrame(i, 0));
  const size_t ab = ablauf.size();
  OnlineSetzen(st, false);
  EXPECT_EQ(Seit(ab), (Ablauf{"ES1 68 04 01 00 06 00", "ES1 close", "unlisten"}));
  EXPECT_FALSE(st.av.online);
  EXPECT_FALSE(st.es1.open);
}

TEST_F(Apci, RefusedSendIsRetriedEvery300MsAndLaterSendsQueueBehind) {
  Es1Server();
  Gestartet(st.es1);
  const uint32_t warte = Millis2Ticks(300, st.av.msjetick);
  ASSERT_EQ(warte, 6u);
  server.skript.ergebnisse = {-1, -1, -1};
  const size_t ab = ablauf.size();
  const size_t logAb = log.records.size();
  const uint32_t t = st.av.Tick;
  quelle.anzahl = 5;
  Takt();  // the first I frame is refused; the pump stops behind it
  Empfange(st.es1, UFrame(uTestfrAct));  // the answer is built while the I frame waits
  EXPECT_TRUE(Seit(ab).empty());
  TickBis(t + 2 * warte);
  Takt();  // third attempt, refused
  EXPECT_TRUE(Seit(ab).empty());
  TickBis(t + 3 * warte);
  Takt();  // fourth attempt: the I frame, unharmed, then the answer, then the pump goes on
  const Ablauf raus = Seit(ab);
  ASSERT_GE(raus.size(), 3u);
  EXPECT_EQ(raus[0], "ES1 68 0E 00 00 00 00 01 01 03 00 01 00 01 00 00 01");
  EXPECT_EQ(raus[1], "ES1 68 04 83 00 00 00");
  EXPECT_TRUE(Beginnt(raus[2], "ES1 68 0E 02 00"));
  EXPECT_TRUE(Ereignisse(evSendFehler).empty());
  EXPECT_FALSE(st.es1.se.socketerr);
  // Each logged once it went out: act received, I frame, answer.
  std::vector<std::pair<uint8_t, uint8_t>> folge;
  for (size_t i = logAb; i < logAb + 3 && i < log.records.size(); ++i)
    folge.push_back({log.records[i].ek, log.records[i].ta});
  EXPECT_EQ(folge, (std::vector<std::pair<uint8_t, uint8_t>>{{ekE1, taU}, {ekS1, taI}, {ekS1, taU}}));
}

TEST_F(Apci, TwentyRefusalsReportEvent17AndStopThePump) {
  Es1Server();
  Gestartet(st.es1);
  server.skript.ergebnisse.assign(kSendeVersuche, -1);
  const uint32_t t = st.av.Tick;
  Empfange(st.es1, UFrame(uTestfrAct));
  TickBis(t + 19 * 6);
  EXPECT_TRUE(Ereignisse(evSendFehler).empty());
  Takt();  // the 20th attempt
  const auto ev = Ereignisse(evSendFehler);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(Unpacked(ev[0].fnr), 1u);
  EXPECT_TRUE(st.es1.se.socketerr);
  ASSERT_EQ(Gesendet(taU).size(), 2u);  // STARTDT con and the failed TESTFR con, both logged
  EXPECT_EQ(Gesendet(taU)[1].b[2], 0x83);

  // Nothing more is sent on this connection, control frames included, and
  // it is closed 20 ticks later.
  quelle.anzahl = 3;
  const size_t ab = ablauf.size();
  Ticks(3);
  EXPECT_EQ(IFrames(ab), 0);
  Empfange(st.es1, UFrame(uTestfrAct));
  for (uint16_t i = 0; i < 8; ++i) Empfange(st.es1, IFrame(i, 0));
  EXPECT_TRUE(Seit(ab).empty());
  TickBis(t + 19 * 6 + 20);
  Takt();
  EXPECT_EQ(Seit(ab), (Ablauf{"ES1 close"}));
}

TEST_F(Apci, APeerThatStopsReadingFillsABoundedQueueAndLosesTheConnection) {
  // The peer keeps asking (TESTFR act) but takes nothing: every send is
  // refused as "would block". The answers may not pile up without end.
  Es1Server();
  Gestartet(st.es1);
  server.skript.ergebnisse.assign(100000, -1);
  const size_t logAb = log.records.size();
  const uint32_t t = st.av.Tick;
  QByteArray acts;
  for (int i = 0; i < 1000; ++i) acts += UFrame(uTestfrAct);
  for (int i = 0; i < 50; ++i) {
    Empfange(st.es1, acts);
    EXPECT_LE(st.es1.se.warte.size(), kWarteMax);
  }
  EXPECT_TRUE(st.es1.se.socketerr);
  const auto ev = Ereignisse(evSendFehler);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(Unpacked(ev[0].fnr), 1u);
  EXPECT_TRUE(st.es1.se.warte.empty());
  // Received: 50,000 acts; sent and logged: the one refused answer.
  EXPECT_EQ(Gesendet(taU).size(), 2u);  // STARTDT con and that TESTFR con
  EXPECT_EQ(log.records.size() - logAb, 50000u + 2u);
  TickBis(t + 20);
  Takt();
  EXPECT_EQ(ablauf.back(), "ES1 close");
  EXPECT_FALSE(st.es1.connected);
}

TEST_F(Apci, AFrameLongerThanTheStandardAllowsIsNeverSent) {
  // At most 253 octets behind the length octet. A longer one, however it was
  // built (a definition, or raw bytes of the operator), is logged with the
  // length error and spends no sequence number; the longest allowed goes out.
  Es1Server();
  Gestartet(st.es1);
  auto lang = [](int laenge, uint8_t stat) {
    T_Telegramm te{};
    te.ta = taI;
    te.stat = stat;
    te.lg = int16_t(laenge + 2);
    te.b[0] = 0x68;
    te.b[1] = uint8_t(laenge);
    te.b[6] = 0x01;
    return te;
  };
  struct Fall {
    int laenge;
    uint8_t stat;
    bool raus;
  };
  for (const Fall f : {Fall{255, stOk, false}, Fall{254, stRoh, false}, Fall{253, stOk, true}}) {
    SCOPED_TRACE(f.laenge);
    const size_t ab = ablauf.size();
    const uint16_t vs = st.es1.ctl.vs;
    st.es1.se.te = lang(f.laenge, f.stat);
    Senden(st.es1);
    EXPECT_EQ(Seit(ab).size(), f.raus ? 1u : 0u);
    const T_Telegramm& l = log.records.back();
    EXPECT_EQ(l.ek, ekS1);
    EXPECT_EQ(l.lg - l.idm, f.laenge + 2);
    EXPECT_EQ(l.stat, f.raus ? stOk : stLaenge);
    EXPECT_EQ(st.es1.ctl.vs, f.raus ? vs + 1 : vs);
  }
  // Raw bytes that claim a short length but run on are refused as well.
  T_Telegramm te = lang(20, stRoh);
  te.lg = 260;
  st.es1.se.te = te;
  const size_t ab = ablauf.size();
  Senden(st.es1);
  EXPECT_TRUE(Seit(ab).empty());
  EXPECT_EQ(log.records.back().stat, stLaenge);
}

TEST_F(Apci, DuplexCopyNotSendableGivesEvent33After300Ms) {
  st.av.ap.duplex = 1;
  Es1Server();
  Gestartet(st.es1);
  quelle.anzahl = 2;
  const size_t ab = ablauf.size();
  const uint32_t t = st.av.Tick;
  Takt();
  EXPECT_EQ(IFrames(ab), 1);  // the pump waits for the copy
  TickBis(t + 6);
  EXPECT_TRUE(Ereignisse(evDuplex).empty());
  Takt();
  auto ev = Ereignisse(evDuplex);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].ek, ekS2);
  EXPECT_EQ(IFrames(ab), 1);
  Takt();
  EXPECT_EQ(IFrames(ab), 2);
  Ticks(6);
  EXPECT_EQ(Ereignisse(evDuplex).size(), 2u);
}

TEST_F(Apci, DuplexCopyGoesOutOnTheOtherEndWithItsOwnNumbers) {
  st.av.ap.duplex = 1;
  st.es2.bp.fkt = fktServer;
  st.es1.bp.fkt = fktServer;
  OnlineSetzen(st, true);
  ASSERT_EQ(ServerAnnehmen(st, Daten(kIp127, 50000)), &st.es1);
  ASSERT_EQ(ServerAnnehmen(st, Daten(kIp127, 50001)), &st.es2);
  Gestartet(st.es1);
  Gestartet(st.es2);
  for (uint16_t i = 0; i < 3; ++i) Empfange(st.es2, IFrame(i, 0));  // ES2's V(R) = 3
  quelle.anzahl = 1;
  const size_t ab = ablauf.size();
  Takt();
  EXPECT_EQ(Seit(ab), (Ablauf{"ES1 68 0E 00 00 00 00 01 01 03 00 01 00 01 00 00 01",
                              "ES2 68 0E 00 00 06 00 01 01 03 00 01 00 01 00 00 01"}));
  // The copy is logged on ES2 with ES2's identity, not ES1's.
  const T_Telegramm& kopie = log.records.back();
  EXPECT_EQ(kopie.ek, ekS2);
  EXPECT_EQ(kopie.lg, 16 + 12);
  T_VId v;
  std::memcpy(&v, kopie.b + 16, 12);
  EXPECT_EQ(v.prtd, qToBigEndian<uint16_t>(50001));
}

TEST_F(Apci, LinkTestSwitchesBreakTheProceduresAsAsked) {
  Es1Server();
  Gestartet(st.es1);
  T_ComVar& e = st.es1;
  quelle.anzahl = 2;

  e.ctl.vs = e.ctl.ack = 2;
  e.se.lt[ltNsMinus] = true;
  size_t ab = ablauf.size();
  NaechstesTelegramm(e);
  EXPECT_TRUE(Beginnt(Seit(ab)[0], "ES1 68 0E 02 00"));  // N(S) 1 instead of 2
  EXPECT_EQ(e.ctl.vs, 2);
  e.se.lt[ltNsMinus] = false;

  e.se.lt[ltNsPlus] = true;
  ab = ablauf.size();
  NaechstesTelegramm(e);
  EXPECT_TRUE(Beginnt(Seit(ab)[0], "ES1 68 0E 06 00"));  // N(S) 3 instead of 2
  e.se.lt[ltNsPlus] = false;

  e.ctl.vr = 5;
  e.se.lt[ltNrPlus] = true;
  ab = ablauf.size();
  SendeS(e);
  EXPECT_EQ(Seit(ab), Ablauf{"ES1 68 04 01 00 0C 00"});  // N(R) 6
  e.se.lt[ltNrPlus] = false;

  // Switch 2: the due S frame is held back and retried every 6 ticks.
  e.se.lt[ltKeinS] = true;
  ab = ablauf.size();
  SendeS(e);
  EXPECT_EQ(e.ctl.uhrt2, 6u);
  Ticks(6);
  EXPECT_TRUE(Seit(ab).empty());
  EXPECT_EQ(e.ctl.uhrt2, 6u);
  e.se.lt[ltKeinS] = false;
  Ticks(6);
  EXPECT_EQ(Seit(ab), Ablauf{"ES1 68 04 01 00 0A 00"});

  // Switch 6: received frames go no further and the pump is silent.
  e.se.lt[ltStumm] = true;
  const int trigger = quelle.trigger;
  e.ctl.ack = e.ctl.vs;
  Empfange(e, IFrame(e.ctl.vr, e.ctl.vs));
  EXPECT_EQ(quelle.trigger, trigger);
  quelle.anzahl = 1;
  ab = ablauf.size();
  Takt();
  EXPECT_EQ(IFrames(ab), 0);
  e.se.lt[ltStumm] = false;
  Empfange(e, IFrame(e.ctl.vr, e.ctl.vs));
  EXPECT_EQ(quelle.trigger, trigger + 1);
  EXPECT_EQ(quelle.befehle, 1);
}

TEST_F(Apci, ClientLinkTestSwitch4SendsNoStartdtAndDoesNotWait) {
  st.es1.se.lt[ltKeinStartdt] = true;
  Es1Client();
  const uint32_t t = st.av.Tick;
  st.es1.se.sofse = true;  // a send set sent on request before data transfer
  quelle.anzahl = 1;
  const size_t ab = ablauf.size();
  Takt();
  EXPECT_EQ(IFrames(ab), 1);
  EXPECT_EQ(Gesendet(taI).back().stat, stOhneStartdt);
  TickBis(t + 20);
  Takt();
  EXPECT_EQ(Anzahl("ES1 68 04 07 00 00 00"), 0);
  EXPECT_EQ(st.es1.se.uhrstrtdt, t + 10 + 12);  // moved on by 6 each time
}

// An end that stays connected for more than 2^31 ticks (over three and a half years)
// still closes on errors, sends, supervises its acts and restarts t0: values
// disarmed long ago must not read as timers running into the future.
TEST_F(Apci, TimersKeepWorkingOnAnEndOpenForMoreThan2To31Ticks) {
  Es1Client();
  Ticks(11);
  Empfange(st.es1, UFrame(uStartdtCon));
  ASSERT_TRUE(st.es1.se.startdt);
  st.av.Tick += 0xC0000000u;
  const uint32_t t = st.av.Tick;

  quelle.anzahl = 1;
  const size_t ab = ablauf.size();
  Takt();
  EXPECT_EQ(IFrames(ab), 1);

  SendeU(st.es1, uStopdtAct);
  EXPECT_EQ(st.es1.se.uhrstopcon, st.av.Tick + S2T(15));

  Empfange(st.es1, IFrame(5, 0));  // N(S) error
  EXPECT_EQ(log.records.back().stat, stNs);
  EXPECT_EQ(st.es1.se.uhrcl, t + 1 + 20);

  ClientGetrennt(st.es1);
  EXPECT_EQ(st.es1.se.uhrt0, t + 1 + S2T(30));
}

TEST_F(Apci, ClientWaitsForItsStartdtTimeBeforeSendingIFrames) {
  Es1Client();
  st.es1.se.startdt = true;  // as if confirmed early
  quelle.anzahl = 1;
  const uint32_t t = st.av.Tick;
  const size_t ab = ablauf.size();
  TickBis(t + 11);
  EXPECT_EQ(IFrames(ab), 0);
  Takt();
  EXPECT_EQ(IFrames(ab), 1);
}

}  // namespace

}  // namespace telebench
