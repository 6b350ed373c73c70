// The sender on a station whose ends talk to recording sockets: operator
// starts and their refusals, the due test with its waits, the triggers, the
// U-frame sets, lists with passes, and failures.
#include <gtest/gtest.h>

#include "SendTestSupport.h"
#include "decode/Catalogue.h"
#include "link/LinkFixture.h"
#include "send/ListRows.h"
#include "core/TextIds.h"
#include "send/Sender.h"

namespace telebench {

namespace {

class Sending : public LinkFixture {
 protected:
  std::unique_ptr<Sender> sender;
  void SetUp() override {
    LinkFixture::SetUp();
    sendtest::LoadTexts(st.av);
    sender = std::make_unique<Sender>(st, [] { return sendtest::NowMs(); });
    st.sources = sender.get();
  }
  QString Text(int n) const { return st.av.GetText(n); }

  // I frames sent on ES1 (log records) from index `from` on.
  std::vector<T_Telegramm> Sent(size_t from = 0) const {
    std::vector<T_Telegramm> r;
    for (size_t i = from; i < log.records.size(); ++i)
      if (log.records[i].ek == ekS1 && log.records[i].ta == taI) r.push_back(log.records[i]);
    return r;
  }
  // Ticks at which ES1 sent I frames during n ticks.
  std::vector<uint32_t> TicksOfSent(int n) {
    std::vector<uint32_t> t;
    for (int k = 0; k < n; ++k) {
      const size_t vorher = log.records.size();
      const uint32_t tick = st.av.Tick;
      Takt();
      for (size_t i = vorher; i < log.records.size(); ++i)
        if (log.records[i].ek == ekS1 && log.records[i].ta == taI) t.push_back(tick);
    }
    return t;
  }
  // A command received on ES1 with the next N(S).
  void Befehl(int typ, int cause, uint16_t ca, uint16_t ns) {
    QByteArray b = QByteArray::fromHex("680E000000002D01060001000A000001");
    b[2] = char((ns << 1) & 0xFF);
    b[3] = char(ns >> 7);
    b[6] = char(typ);
    b[8] = char(cause);
    b[10] = char(ca & 0xFF);
    b[11] = char(ca >> 8);
    Empfange(st.es1, b);
  }
};

TEST_F(Sending, OperatorStartsAreRefusedWithTheirReason) {
  EXPECT_EQ(sender->SetStarten(1), StartResult::Refused);
  EXPECT_EQ(anzeige.meldungen.back(), Text(kTxtRefusedOffline));

  sender->set(2).h.endCode = 4;  // ES2 is switched off
  st.es1.bp.fkt = fktServer;
  st.es2.bp.fkt = fktAus;
  OnlineSetzen(st, true);
  EXPECT_EQ(sender->SetStarten(2), StartResult::Refused);
  EXPECT_EQ(anzeige.meldungen.back(), Text(kTxtRefusedEndOff));
  EXPECT_EQ(sender->SetStarten(1), StartResult::Refused);
  EXPECT_EQ(anzeige.meldungen.back(), Text(kTxtRefusedNotConnected));

  ASSERT_EQ(ServerAnnehmen(st, Daten()), &st.es1);
  st.es1.se.lt[ltStumm] = true;
  EXPECT_EQ(sender->SetStarten(1), StartResult::Refused);
  EXPECT_EQ(anzeige.meldungen.back(), Text(kTxtRefusedLinkTest6));
  st.es1.se.lt[ltStumm] = false;

  EXPECT_EQ(sender->ListeStarten(1), StartResult::Refused);
  EXPECT_EQ(anzeige.meldungen.back(), Text(kTxtNoActiveRows));
  EXPECT_EQ(sender->set(1).h.state, rsIdle);
  for (int i : {kTxtRefusedOffline, kTxtRefusedEndOff, kTxtRefusedNotConnected, kTxtRefusedLinkTest6, kTxtNoActiveRows})
    EXPECT_FALSE(Text(i).isEmpty());
}

TEST_F(Sending, OutsideDataTransferTheOperatorIsAsked) {
  Es1Server();
  anzeige.antwort = false;
  EXPECT_EQ(sender->SetStarten(1), StartResult::Declined);
  EXPECT_EQ(anzeige.meldungen.back(), Text(kTxtAskNoDataTransfer));
  Ticks(5);
  EXPECT_TRUE(Sent().empty());

  anzeige.antwort = true;
  EXPECT_EQ(sender->SetStarten(1), StartResult::Started);
  Ticks(5);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].stat, stOhneStartdt);  // sent on request without STARTDT
  EXPECT_EQ(sent[0].b[6], 30);
  EXPECT_EQ(sender->set(1).h.state, rsIdle);
}

TEST_F(Sending, AStartdtSetIsSentBeforeDataTransferWithoutAQuestion) {
  Es1Server();
  sender->set(3).h.typ = 128;
  const size_t ab = ablauf.size();
  EXPECT_EQ(sender->SetStarten(3), StartResult::Queued);
  EXPECT_TRUE(anzeige.meldungen.isEmpty());
  Takt();
  EXPECT_EQ(Seit(ab), Ablauf({"ES1 68 04 07 00 00 00"}));
  EXPECT_EQ(st.es1.se.sendufr, 0);
  EXPECT_NE(st.es1.se.uhrstrtcon, 0u);  // the act is supervised
}

TEST_F(Sending, CountAndWaitAreHonouredInTicks) {
  Es1Server();
  Gestartet(st.es1);
  T_SendSet& s = sender->set(1);
  s.h.count = 3;
  s.h.wait = 1000;  // 1000 * 0.997 / 50 + 1 = 20 ticks
  ASSERT_EQ(sender->SetStarten(1), StartResult::Started);
  const auto ticks = TicksOfSent(100);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[1] - ticks[0], 20u);
  EXPECT_EQ(ticks[2] - ticks[1], 20u);
  EXPECT_EQ(s.h.state, rsIdle);
  EXPECT_EQ(s.h.sent, 0);
  EXPECT_FALSE(sender->Running());

  // Without a wait the telegrams leave in one tick; count 0 never stops.
  s.h.wait = 0;
  s.h.count = 0;
  ASSERT_EQ(sender->SetStarten(1), StartResult::Started);
  Takt();
  EXPECT_EQ(Sent().size(), 12u);  // up to the window k
  EXPECT_TRUE(sender->Running());
  sender->SendenStop();
  EXPECT_FALSE(sender->Running());
}

TEST_F(Sending, ReceivedTypeStartsASet) {
  Es1Server();
  Gestartet(st.es1);
  T_SendSet& s = sender->set(2);
  s.h.trigger = trReceivedType;
  s.h.trigPar = 45;
  s.h.ca = 1;
  Befehl(45, 7, 1, 0);  // deactivation is no start
  EXPECT_EQ(s.h.state, rsIdle);
  Befehl(45, 6, 2, 1);  // another station
  EXPECT_EQ(s.h.state, rsIdle);
  Befehl(46, 6, 1, 2);
  EXPECT_EQ(s.h.state, rsIdle);
  Befehl(45, 6, 1, 3);
  EXPECT_EQ(s.h.state, rsSendNow);
  Takt();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].b[6], 31);
  // The global address starts it whatever the set's own; a monitor type needs no activation cause.
  Befehl(45, 0x48, 0xFFFF, 4);  // negative bit set, cause 8
  EXPECT_EQ(s.h.state, rsSendNow);
  s.h.state = rsIdle;
  s.h.trigPar = 1;
  Befehl(1, 3, 1, 5);
  EXPECT_EQ(s.h.state, rsSendNow);

  // With EmGleichSe a definition of ES2 ignores what ES1 receives.
  T_SendSet& t = sender->set(3);
  t.h = s.h;
  t.h.state = rsIdle;
  t.h.endCode = 4;
  st.av.texts.EmGleichSe = true;
  Befehl(1, 3, 1, 6);
  EXPECT_EQ(t.h.state, rsIdle);
  st.av.texts.EmGleichSe = false;
  Befehl(1, 3, 1, 7);
  EXPECT_EQ(t.h.state, rsSendNow);
}

TEST_F(Sending, TheStartOfDataTransferStartsASet) {
  sender->set(4).h.trigger = trDataTransfer;
  Es1Server();
  const size_t ab = ablauf.size();
  Empfange(st.es1, UFrame(uStartdtAct));
  Takt();
  const Ablauf a = Seit(ab);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], "ES1 68 04 0B 00 00 00");  // the con, then at once the set
  EXPECT_EQ(a[1].substr(0, 27), "ES1 68 19 00 00 00 00 21 01");
}

TEST_F(Sending, TheStartOfDataTransferCountsOnTheSendingEndOnly) {
  // EmGleichSe off, as the shipped texts have it: a received type starts the
  // definitions of both ends, but a start of data transfer only those of
  // its own end, so that one start seen on both ends starts a set once.
  ASSERT_FALSE(st.av.texts.EmGleichSe);
  T_SendHeader& onEs1 = sender->set(4).h;
  T_SendHeader& onEs2 = sender->set(5).h;
  T_SendHeader& listOnEs2 = sender->list(2).h;
  for (T_SendHeader* h : {&onEs1, &onEs2, &listOnEs2}) h->trigger = trDataTransfer;
  onEs2.endCode = 4;
  listOnEs2.endCode = 4;
  Es1Server();
  Empfange(st.es1, UFrame(uStartdtAct));
  Takt();
  EXPECT_EQ(Sent().size(), 1u);  // set 4 went out with the con
  EXPECT_EQ(onEs2.state, rsIdle);
  EXPECT_EQ(listOnEs2.state, rsIdle);
  // The same event again finds set 4 done; ES2's own start starts set 5 and list 2.
  st.es2.em.te = st.es1.em.te;
  sender->TriggerPruefen(st.es2);
  EXPECT_EQ(onEs1.state, rsIdle);
  EXPECT_EQ(onEs2.state, rsSendNow);
  EXPECT_EQ(listOnEs2.state, rsSendNow);
}

TEST_F(Sending, MinuteTriggers) {
  T_SendHeader& at15 = sender->set(4).h;
  T_SendHeader& every = sender->set(5).h;
  T_SendHeader& every5 = sender->list(6).h;
  at15.trigger = trMinute;
  at15.trigMinute = 15;
  every.trigger = trCycle;
  every.trigMinute = 0;  // every minute, no division by zero
  every5.trigger = trCycle;
  every5.trigMinute = 5;
  sender->StoreSendTelegram(4, sender->set(4));
  ASSERT_TRUE(sender->MinuteCheckActive());
  struct Case {
    int minute;
    bool a, b, c;
  };
  for (const Case c : {Case{14, false, true, false}, Case{15, true, true, true}, Case{10, false, true, true},
                       Case{0, false, true, true}, Case{59, false, true, false}}) {
    at15.state = every.state = every5.state = rsIdle;
    sender->MinutenTrigger(c.minute);
    EXPECT_EQ(at15.state == rsSendNow, c.a) << c.minute;
    EXPECT_EQ(every.state == rsSendNow, c.b) << c.minute;
    EXPECT_EQ(every5.state == rsSendNow, c.c) << c.minute;
  }
  sender->SendenStop();
  EXPECT_FALSE(sender->MinuteCheckActive());
  sender->MinutenTrigger(15);
  EXPECT_EQ(at15.state, rsIdle);
  sender->StoreSendTelegram(1, sender->set(1));  // any store looks again
  EXPECT_TRUE(sender->MinuteCheckActive());
}

TEST_F(Sending, ListPassesWithTheirWait) {
  auto edited = std::make_unique<T_SendList>(sender->list(1));
  for (int r = 1; r <= 5; ++r) edited->rows[r - 1] = T_ListRow{uint32_t(100 + r), FloatAsValue(1.5f), 1, 13, 3, 0};
  edited->h.ca = 1;
  edited->h.count = 2;
  edited->h.wait = 500;  // 10 ticks
  sender->StoreSendList(1, *edited, sender->sides(1));
  EXPECT_TRUE(sender->changed());
  T_SendList& l = sender->list(1);
  EXPECT_EQ(l.activeCount, 5);
  std::vector<int> passes;
  sender->passEnded = [&](int i) { passes.push_back(i); };
  Es1Server();
  Gestartet(st.es1);
  ASSERT_EQ(sender->ListeStarten(1), StartResult::Started);
  const auto ticks = TicksOfSent(40);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[1] - ticks[0], 10u);
  for (const T_Telegramm& te : Sent()) EXPECT_EQ(te.struk, 0x85);
  EXPECT_EQ(passes, std::vector<int>({1, 1}));
  EXPECT_EQ(l.h.state, rsIdle);

  // Two objects per pass go on from where the last pass ended, wrapping round.
  l.h.linePos = 2;
  l.h.wait = 0;
  l.h.count = 3;
  const size_t ab = log.records.size();
  ASSERT_EQ(sender->ListeStarten(1), StartResult::Started);
  Takt();
  const auto sent = Sent(ab);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(ObjAddr(1, sent[0]), 101u);
  EXPECT_EQ(ObjAddr(1, sent[1]), 103u);
  EXPECT_EQ(ObjAddr(1, sent[2]), 105u);
  EXPECT_EQ(ObjAddr(2, sent[2]), 101u);  // after the highest active row comes the first
  EXPECT_EQ(sent[2].struk, 0x02);
}

TEST_F(Sending, OwnAddressesStartTheRowsOfTheReceivedStation) {
  st.av.files.paramRec.options[8] = 1;
  T_SendList& l = sender->list(2);
  RowSides& s = sender->sides(2);
  for (int r = 1; r <= 5; ++r) {
    l.rows[r - 1] = T_ListRow{uint32_t(r), r, 1, 9, 20, 0};
    s[size_t(r - 1)] = T_RowSide{uint16_t(r <= 2 ? 1 : 2), 0, 0};
  }
  l.h.trigger = trReceivedType;
  l.h.trigPar = 100;
  sender->StoreSendList(2, l, s);
  Es1Server();
  Gestartet(st.es1);

  Befehl(100, 6, 9, 0);  // no row of that station
  EXPECT_EQ(l.h.state, rsIdle);
  Befehl(100, 6, 2, 1);
  EXPECT_EQ(l.curRow, 3);
  EXPECT_EQ(l.h.linePos, 3);
  const size_t ab = log.records.size();
  Takt();
  auto sent = Sent(ab);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].ca, 2);
  EXPECT_EQ(sent[0].struk, 0x83);
  EXPECT_EQ(ObjAddr(1, sent[0]), 3u);

  Befehl(100, 6, 0xFFFF, 2);  // the global address: the whole list
  EXPECT_EQ(l.h.linePos, 0);
  Takt();
  sent = Sent(ab);
  ASSERT_EQ(sent.size(), 3u);  // station 1, then station 2
  EXPECT_EQ(sent[1].ca, 1);
  EXPECT_EQ(sent[2].ca, 2);
}

TEST_F(Sending, AStopdtSetAcknowledgesFirstAndStopsDataTransfer) {
  Es1Server();
  Gestartet(st.es1);
  Befehl(45, 6, 1, 0);  // one I frame not yet acknowledged
  sender->set(7).h.typ = 129;
  ASSERT_EQ(sender->SetStarten(7), StartResult::Started);
  const size_t ab = ablauf.size();
  Takt();
  EXPECT_EQ(Seit(ab), Ablauf({"ES1 68 04 01 00 02 00", "ES1 68 04 13 00 00 00"}));
  EXPECT_FALSE(st.es1.se.startdt);
  EXPECT_TRUE(st.es1.se.stopdt);
}

TEST_F(Sending, ASetThatCannotBeBuiltStopsAndLogsTheReason) {
  Es1Server();
  Gestartet(st.es1);
  T_SendSet& s = sender->set(8);
  s.h.typ = 120;  // a file that is not there
  s.h.count = 5;
  ASSERT_EQ(sender->SetStarten(8), StartResult::Started);
  Takt();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Ereignisse(39).size(), 1u);
  EXPECT_EQ(s.h.state, rsIdle);
  EXPECT_EQ(s.h.sent, 0);
}

TEST_F(Sending, LinkTestSixAndPreparingTheEndStopEverything) {
  Es1Server();
  Gestartet(st.es1);
  T_SendSet& s = sender->set(1);
  s.h.count = 0;
  s.h.wait = 2000;
  ASSERT_EQ(sender->SetStarten(1), StartResult::Started);
  Ticks(2);
  EXPECT_EQ(s.h.state, rsWaiting);
  // Switch 6 keeps the pump from asking; asked, a definition goes idle.
  st.es1.se.lt[ltStumm] = true;
  s.h.waitEnd = int32_t(st.av.Tick);
  Ticks(2);
  EXPECT_EQ(s.h.state, rsWaiting);
  EXPECT_FALSE(sender->SetFaellig(s.h, st.es1));
  EXPECT_EQ(s.h.state, rsIdle);

  st.es1.se.lt[ltStumm] = false;
  ASSERT_EQ(sender->SetStarten(1), StartResult::Started);
  sender->list(3).h.state = rsSendNow;
  sender->PrepareEnd(st.es1);
  EXPECT_FALSE(sender->Running());
}

}  // namespace

}  // namespace telebench
