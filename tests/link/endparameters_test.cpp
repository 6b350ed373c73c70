// The connection parameters as the dialog hands them in: the address field's
// rules, the range of every field, and the apply that closes an open end,
// waits for later ticks and opens it again; the link-test switches.
#include "LinkFixture.h"
#include "core/TextIds.h"
#include "link/EndParameters.h"
#include "link/LinkTest.h"

namespace telebench {

namespace {

// Packs the first octet into the low byte, e.g. Ip(10, 0, 0, 1) == 0x0100000A.
constexpr uint32_t Ip(int a, int b, int c, int d) { return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24; }

EndEdit Edit(int32_t fkt, const QString& address, const QString& port = QStringLiteral("2404")) {
  // Starts from the default parameters in edit form, so only the function, address and port
  // differ.
  EndEdit e = EndEditOf(BetriebsParDefault());
  e.fkt = fkt;
  e.address = address;
  e.port = port;
  return e;
}

}  // namespace

TEST(AddressField, RulesOfTheFunctions) {
  struct Case {
    const char* text;
    int32_t fkt;
    AddressRefusal refusal;
    uint32_t first = 0, second = 0;
    bool und = false;
  };
  const Case cases[] = {
      {"10.0.0.1", fktClient, AddressRefusal::None, Ip(10, 0, 0, 1)},
      {"  10.0.0.1 ", fktServer, AddressRefusal::None, Ip(10, 0, 0, 1)},
      {"0.0.0.0", fktServer, AddressRefusal::None, 0},  // a server accepts any peer
      {"0.0.0.0", fktClient, AddressRefusal::ClientZero},
      {"10.0.0.1 10.0.0.2", fktClient, AddressRefusal::TwoAddresses},
      {"10.0.0.1 10.0.0.2", fktServer, AddressRefusal::TwoAddresses},
      {"10.0.0.1 10.0.0.2", fktMonitor, AddressRefusal::None, Ip(10, 0, 0, 1), Ip(10, 0, 0, 2), false},
      {"10.0.0.1 & 10.0.0.2", fktMonitor, AddressRefusal::None, Ip(10, 0, 0, 1), Ip(10, 0, 0, 2), true},
      {"10.0.0.1&0.0.0.0", fktMonitor, AddressRefusal::AndWithZero},
      {"0.0.0.0&10.0.0.1", fktMonitor, AddressRefusal::AndWithZero},
      {"0.0.0.0 10.0.0.1", fktMonitor, AddressRefusal::None, 0, Ip(10, 0, 0, 1)},
      {"x 10.0.0.1", fktMonitor, AddressRefusal::Malformed},  // a second without a valid first
      {"10.0.0.1&", fktMonitor, AddressRefusal::Malformed},
      {"10.0.0", fktClient, AddressRefusal::Malformed},
      {"10.0.0.256", fktClient, AddressRefusal::Malformed},
      {"10.0.0.+1", fktClient, AddressRefusal::Malformed},
      {"host.example", fktClient, AddressRefusal::Malformed},
      {"1.2.3.4 5.6.7.8 9.9.9.9", fktMonitor, AddressRefusal::Malformed},
      {"", fktServer, AddressRefusal::Malformed},
  };
  for (const Case& c : cases) {
    AddressField f;
    // A value no row expects, so a refusal that writes into the field would show.
    f.first = 99;
    const AddressRefusal r = ParseAddressField(QString::fromLatin1(c.text), c.fkt, f);
    EXPECT_EQ(int(r), int(c.refusal)) << c.text << " fkt " << c.fkt;
    if (c.refusal != AddressRefusal::None) {
      EXPECT_EQ(f.first, 99u) << c.text;  // untouched
      continue;
    }
    EXPECT_EQ(f.first, c.first) << c.text;
    EXPECT_EQ(f.second, c.second) << c.text;
    EXPECT_EQ(f.und, c.und) << c.text;
  }
}

TEST(EndEdit, EveryFieldIsCheckedAgainstItsRange) {
  struct Case {
    EndField field;
    const char* value;
    bool accepted;
  };
  // Ranges seen here: T0 from 1, T1 1 to 255, T2 below 256, T3 0 to 10000, K 1 to 1000, Length 40
  // to 253, Tolerance from 0, Port 0 to 65535 and not empty.
  const Case cases[] = {
      {EndField::T0, "1", true},          {EndField::T0, "0", false},      {EndField::T1, "0", false},
      {EndField::T1, "255", true},        {EndField::T2, "256", false},    {EndField::T3, "0", true},
      {EndField::T3, "10000", true},      {EndField::T3, "10001", false},  {EndField::K, "1000", true},
      {EndField::K, "0", false},          {EndField::W, "1001", false},    {EndField::Length, "40", true},
      {EndField::Length, "39", false},    {EndField::Length, "254", false}, {EndField::Tolerance, "10000000", true},
      {EndField::Tolerance, "-1", false}, {EndField::T1, "x", false},      {EndField::Port, "65535", true},
      {EndField::Port, "65536", false},   {EndField::Port, "", false},
  };
  for (const Case& c : cases) {
    EndEdit e = Edit(fktServer, QStringLiteral("0.0.0.0"));
    const QString v = QString::fromLatin1(c.value);
    switch (c.field) {
      case EndField::T0: e.timers[0] = v; break;
      case EndField::T1: e.timers[1] = v; break;
      case EndField::T2: e.timers[2] = v; break;
      case EndField::T3: e.timers[3] = v; break;
      case EndField::K: e.k = v; break;
      case EndField::W: e.w = v; break;
      case EndField::Length: e.length = v; break;
      case EndField::Tolerance: e.tolerance = v; break;
      case EndField::Port: e.port = v; break;
      default: break;
    }
    T_BetriebsPar bp = BetriebsParDefault();
    const T_BetriebsPar before = bp;
    // Each row changes one field of a server edit; a refusal must name that field and leave bp
    // byte-identical.
    const EndRefusal r = TakeEndEdit(e, bp);
    EXPECT_EQ(!r, c.accepted) << int(c.field) << " = " << c.value;
    if (!c.accepted) {
      EXPECT_EQ(int(r.field), int(c.field)) << c.value;
      EXPECT_EQ(std::memcmp(&bp, &before, sizeof bp), 0) << "a refusal leaves the record alone";
    }
  }
}

TEST(EndEdit, PortZeroOnlyForTheMonitorAndTheRecordTakesEveryField) {
  T_BetriebsPar bp = BetriebsParDefault();
  EXPECT_EQ(TakeEndEdit(Edit(fktClient, QStringLiteral("10.1.2.3"), QStringLiteral("0")), bp).text, kTxtRefusePortZero);
  EXPECT_EQ(TakeEndEdit(Edit(fktServer, QStringLiteral("0.0.0.0"), QStringLiteral("0")), bp).text, kTxtRefusePortZero);
  EXPECT_EQ(TakeEndEdit(Edit(fktClient, QStringLiteral("0.0.0.0")), bp).text, kTxtRefuseClientZero);
  // The monitor takes port 0 and the "&" pair: und set and the second address stored.
  EXPECT_FALSE(TakeEndEdit(Edit(fktMonitor, QStringLiteral("10.1.2.3&10.1.2.4"), QStringLiteral("0")), bp));
  EXPECT_EQ(bp.fkt, fktMonitor);
  EXPECT_EQ(bp.ipa.port, 0);
  EXPECT_TRUE(bp.und);
  EXPECT_EQ(bp.ipa2, Ip(10, 1, 2, 4));

  // The surrounding spaces are trimmed before the address is stored.
  EndEdit e = Edit(fktClient, QStringLiteral(" 10.1.2.3 "), QStringLiteral("2405"));
  e.timers = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("0")};
  e.k = QStringLiteral("3");
  e.w = QStringLiteral("2");
  e.length = QStringLiteral("100");
  e.tolerance = QStringLiteral("5000");
  e.bcon = true;
  e.btest = true;
  e.anr = 2;
  ASSERT_FALSE(TakeEndEdit(e, bp));
  EXPECT_EQ(bp.fkt, fktClient);
  EXPECT_EQ(bp.ipstr.str(), QStringLiteral("10.1.2.3"));
  EXPECT_EQ(bp.ipa.addr, Ip(10, 1, 2, 3));
  EXPECT_EQ(bp.ipa.port, 2405);
  EXPECT_EQ(bp.ipa2, 0u);
  EXPECT_FALSE(bp.und);
  EXPECT_EQ(bp.t0, 7u);
  EXPECT_EQ(bp.t1, 8u);
  EXPECT_EQ(bp.t2, 9u);
  EXPECT_EQ(bp.t3, 0u);  // no test frames
  EXPECT_EQ(bp.k, 3);
  EXPECT_EQ(bp.w, 2);
  EXPECT_EQ(bp.tlg, 100);
  EXPECT_EQ(bp.BefTol, 5000);
  EXPECT_TRUE(bp.bcon);
  EXPECT_TRUE(bp.btest);
  EXPECT_EQ(bp.anr, 2);
}

// Each tick runs apply.Tick() before the link's Takt().
class EndApply : public LinkFixture {
 protected:
  EndParameterApply apply{st};
  void TicksWithApply(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      apply.Tick();
      Takt();
    }
  }
};

TEST_F(EndApply, OfflineTheRecordIsTakenAtOnce) {
  T_BetriebsPar bp = st.es1.bp;
  bp.k = 5;
  apply.Apply(st.es1, bp);
  EXPECT_EQ(st.es1.bp.k, 5);
  EXPECT_FALSE(apply.Waiting(st.es1));
  // Taking a record offline marks the log header for saving.
  EXPECT_TRUE(st.av.log.logsave) << "the log header carries the new parameters";
}

TEST_F(EndApply, OnlineAnOpenEndIsClosedAndOpenedAgainAfterTheWait) {
  Es1Server();
  ASSERT_TRUE(st.es1.connected);
  T_BetriebsPar bp = st.es1.bp;
  bp.w = 3;
  // Online, applying closes the connected end and keeps the new record waiting.
  apply.Apply(st.es1, bp);
  EXPECT_FALSE(st.es1.open);
  EXPECT_FALSE(st.es1.connected);
  EXPECT_EQ(st.es1.bp.w, 8) << "taken in only after the wait";
  EXPECT_EQ(apply.Current(st.es1).w, 3) << "a second edit starts from the waiting record";

  // 200 ms at 50 ms per tick: four ticks.
  TicksWithApply(3);
  EXPECT_FALSE(st.es1.open);
  TicksWithApply(2);
  EXPECT_FALSE(apply.Waiting(st.es1));
  EXPECT_EQ(st.es1.bp.w, 3);
  EXPECT_TRUE(st.es1.open);
  // The end was closed exactly once during the whole wait.
  EXPECT_EQ(Anzahl("ES1 close"), 1);
}

TEST_F(EndApply, AMonitorSwitchesEs2OffAndEs2IsRefusedMeanwhile) {
  st.es2.bp.fkt = fktClient;
  T_BetriebsPar bp = st.es1.bp;
  bp.fkt = fktMonitor;
  apply.Apply(st.es1, bp);
  EXPECT_EQ(st.es1.bp.fkt, fktMonitor);
  // Making end 1 a monitor switches end 2 off.
  EXPECT_EQ(st.es2.bp.fkt, fktAus);

  bool edited = false;
  // Editing end 2 is refused before the edit callback runs, with one message on the display.
  EXPECT_FALSE(EditEndParameters(st, apply, st.es2, nullptr, [&](T_BetriebsPar&) { return edited = true; }));
  EXPECT_FALSE(edited);
  ASSERT_EQ(anzeige.meldungen.size(), 1);
  EXPECT_EQ(anzeige.meldungen[0], st.av.GetText(kTxtEs2WhileMonitor));
}

TEST_F(EndApply, CancelChangesNothingAndTheAddressesAreRefreshedFirst) {
  Es1Server();
  const T_BetriebsPar before = st.es1.bp;
  int refreshed = 0;
  // The refresh callback runs once; the edit callback changes k but returns false, so end 1's
  // record stays byte-identical and the end stays connected.
  EXPECT_FALSE(EditEndParameters(st, apply, st.es1, [&] { ++refreshed; }, [](T_BetriebsPar& bp) {
    bp.k = 1;
    return false;
  }));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(std::memcmp(&st.es1.bp, &before, sizeof before), 0);
  EXPECT_TRUE(st.es1.connected);
}

TEST_F(EndApply, ShutDownTakesAWaitingRecordIn) {
  Es1Server();
  T_BetriebsPar bp = st.es1.bp;
  bp.t3 = 0;
  apply.Apply(st.es1, bp);
  // Going offline and then flushing takes the waiting record in without opening the end again.
  OnlineSetzen(st, false);
  apply.Flush();
  EXPECT_EQ(st.es1.bp.t3, 0u);
  EXPECT_FALSE(st.es1.open);
}

TEST_F(LinkFixture, LinkTestSwitchesAndTheirCount) {
  st.av.PutText(kTxtLinkTestCount, QStringLiteral("10"));
  EXPECT_EQ(LinkTestEntries(st.av), 10);
  st.av.PutText(kTxtLinkTestCount, QStringLiteral("20"));
  // The count text is capped at 13; non-numeric text gives 0.
  EXPECT_EQ(LinkTestEntries(st.av), 13) << "never beyond the 13 switches";
  st.av.PutText(kTxtLinkTestCount, QStringLiteral("x"));
  EXPECT_EQ(LinkTestEntries(st.av), 0);

  SetLinkTest(st.es2, 12, true);
  SetLinkTest(st.es2, 13, true);  // ignored
  SetLinkTest(st.es2, 6, true);
  EXPECT_TRUE(st.es2.se.lt[12]);
  EXPECT_TRUE(st.es2.se.lt[6]);
  EXPECT_FALSE(st.es1.se.lt[6]);
  ClearLinkTests(st.es2);
  // After clearing, every switch of end 2 is off; end 1's switches were never touched.
  for (bool b : st.es2.se.lt) EXPECT_FALSE(b);
}

}  // namespace telebench
