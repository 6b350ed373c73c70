// The log and output filters: the order of checks in FilterTest, the reduced
// default output test, FilterPrepare, named filter files, and both filters
// wired into the live log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/TextIds.h"
#include "decode/TypeIds.h"
#include "decode/LineGenerator.h"
#include "log/FilterFile.h"
#include "log/FilterDecision.h"
#include "log/LogTestHilfe.h"

namespace telebench {

namespace {

// Builds an address structure from component bit widths in order, so {8, 8} gives anz 2 with fd[0]
// = fd[1] = 8; FilterPrepare derives the CA and IOA criterion rows from these.
T_AdrStruktur Fields(std::initializer_list<int> widths) {
  T_AdrStruktur s{};
  s.anz = int32_t(widths.size());
  int i = 0;
  for (int w : widths) s.fd[i++] = w;
  return s;
}

// Fills the text list with 1300 empty entries before putting the filter extension "flt", which
// FilterFilePath and FilterNames use; by default the CA is one 16-bit component and the IOA one
// 24-bit component.
T_AllgVar Station1(std::initializer_list<int> ca = {16}, std::initializer_list<int> ioa = {24}) {
  T_AllgVar av;
  for (int i = 0; i < 1300; ++i) av.texts.TxtList.append(QString());
  av.PutText(kTxtFilterExtension, QStringLiteral("flt"));
  av.ap.adrca = Fields(ca);
  av.ap.adrioa = Fields(ioa);
  return av;
}

// Zeroes the whole telegram, then sets what every test telegram shares: a nonzero stored length
// (lga 0 marks an unstored one in DefaultTestWhenSwitchedOff), source E1, status ok, number 1 and
// the time that InternalMessages uses as t.
T_Telegramm Zero() {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.lga = 60;  // stored
  te.ek = ekE1;
  te.stat = stOk;
  te.nr = 1;
  te.dt = 45000.5;
  return te;
}

// An I-format APDU: 12 header octets, then `objects` (addresses and elements) as given.
T_Telegramm ITele(uint8_t typ, uint8_t struk, std::vector<uint8_t> objects, uint16_t ca = 1, uint8_t urs = 3,
                  uint8_t ori = 0) {
  // Objects start after the 12 header octets, lg counts all octets and tlg two fewer; kMeasured2
  // with 12 object octets gets lg 24, the value the "length 24" case expects.
  T_Telegramm te = Zero();
  te.ta = taI;
  te.strt = kStartByte;
  te.typ = typ;
  te.struk = struk;
  te.urs = urs;
  te.ori = ori;
  te.ca = ca;
  int o = 12;
  for (uint8_t x : objects) te.b[o++] = x;
  te.lg = int16_t(o);
  te.tlg = uint8_t(o - 2);
  return te;
}

// A six-octet S frame: start byte, length 4 and the S-format control octet 0x01; the rest stays
// zero from Zero.
T_Telegramm SFrame() {
  T_Telegramm te = Zero();
  te.ta = taS;
  te.lg = 6;
  te.b[0] = kStartByte;
  te.b[1] = 4;
  te.b[2] = 0x01;
  return te;
}

// Reuses the S frame layout with another first control octet; the tests use 0x07 for STARTDT act,
// 0x23 for STOPDT con and 0x43 for TESTFR act.
T_Telegramm UFrame(uint8_t ctl) {
  T_Telegramm te = SFrame();
  te.ta = taU;
  te.b[2] = ctl;
  return te;
}

// An internal message telegram whose length is its text plus one, 14 for "ES1 connected"; its stat
// decides whether the ok/err criteria see it as good or faulty.
T_Telegramm Message(uint8_t stat = msVerbindung) {
  T_Telegramm te = Zero();
  te.ta = taMeldung;
  te.stat = stat;
  te.ek = 9;  // no source bit of the filter
  te.s0.set(QStringLiteral("ES1 connected"));
  te.lg = int16_t(te.s0.length() + 1);
  return te;
}

// Appends the connection identity: addresses as four octets in transmission order.
T_Telegramm WithId(T_Telegramm te, std::array<uint8_t, 4> src, std::array<uint8_t, 4> dst, uint16_t sport,
                   uint16_t dport) {
  // The identity goes right after the current length, so lg grows by 12 and idm records that size;
  // ports are big-endian, 2404 giving 0x09 0x64 and 49152 giving 0xC0 0x00.
  int o = te.lg;
  for (uint8_t x : src) te.b[o++] = x;
  for (uint8_t x : dst) te.b[o++] = x;
  te.b[o++] = uint8_t(sport >> 8);
  te.b[o++] = uint8_t(sport);
  te.b[o++] = uint8_t(dport >> 8);
  te.b[o++] = uint8_t(dport);
  te.lg = int16_t(o);
  te.idm = 12;
  return te;
}

// A captured Ethernet frame with IPv4 and TCP headers; `vlan` inserts a tag.
T_Telegramm Captured(uint8_t ta, std::array<uint8_t, 4> src, std::array<uint8_t, 4> dst, uint16_t sport,
                     uint16_t dport, bool vlan = false, uint8_t ihl = 5) {
  // Octets 0..11 stay zero for the two MAC addresses; without a tag and with ihl 5 the IPv4 header
  // starts at 14, the addresses sit at 26..33, TCP at 34 and lg is 54.
  T_Telegramm te = Zero();
  te.ta = ta;
  te.stat = 50;
  int o = 12;
  // The tag adds 0x8100 and two zero octets, moving the IPv4 header to 18 and the TCP ports to 38.
  if (vlan) {
    te.b[o++] = 0x81;
    te.b[o++] = 0x00;
    o += 2;
  }
  te.b[o++] = 0x08;
  te.b[o++] = 0x00;
  // IPv4 fields are addressed from here: version/IHL octet, protocol 6 at +9, source at +12,
  // destination at +16.
  const int ip = o;
  te.b[ip] = uint8_t(0x40 | ihl);
  te.b[ip + 9] = 6;
  for (int i = 0; i < 4; ++i) {
    te.b[ip + 12 + i] = src[size_t(i)];
    te.b[ip + 16 + i] = dst[size_t(i)];
  }
  // IHL counts 32-bit words, so ihl 8 puts the ports at 14 + 32 = 46 instead of 34, as the "port
  // after IPv4 options" case relies on.
  const int tcp = ip + ihl * 4;
  te.b[tcp] = uint8_t(sport >> 8);
  te.b[tcp + 1] = uint8_t(sport);
  te.b[tcp + 2] = uint8_t(dport >> 8);
  te.b[tcp + 3] = uint8_t(dport);
  te.lg = int16_t(tcp + 20);
  return te;
}

// Packs the first octet into the low byte, the layout the filter's ip.w1 has in the file; Ip(10,
// 0, 0, 1) is 0x0100000A, so ranges compare by the last octet first.
int32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return int32_t(uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24);
}

// Criterion fields are id, ae, w1, bis, w2; id stays 0 and ae 1 makes it active, while an all-zero
// record is off.
T_VonBisVar Crit(int32_t w1, int32_t bis = 0, int32_t w2 = 0, int32_t ae = 1) { return {0, ae, w1, bis, w2}; }

// Searches only the first anzvb rows, as FilterPrepare laid them out; an id with no row fails the
// test and hands back vg[13] so the caller's assignment still has a target.
T_VonBisVar& Row(T_FilterEx& f, int32_t id) {
  for (int r = 0; r < f.anzvb; ++r)
    if (f.vg[r].id == id) return f.vg[r];
  ADD_FAILURE() << "no row for criterion " << id;
  return f.vg[13];
}

// A prepared filter: reset, edited, prepared again (as the dialog does on OK).
T_FilterEx Filter(const T_AllgVar& av, const std::function<void(T_FilterEx&)>& edit) {
  // Preparing again after the edit recomputes the derived fields (akt, vgdata, ioavb) that
  // FilterTest reads.
  T_FilterEx f = FilterReset(av);
  edit(f);
  FilterPrepare(f, av);
  return f;
}

// The context keeps a pointer to av, so av must outlive it; oldestNr is the number the number
// criterion counts positions from.
FilterContext Ctx(const T_AllgVar& av, int32_t oldest = 1) {
  FilterContext c;
  c.av = &av;
  c.oldestNr = oldest;
  return c;
}

// Type 9 with two objects, SQ 0: IOA 0x0003E8 = 1000, value, QDS 0x00, then IOA 0x0007D0 = 2000,
// value, QDS 0x80; lg is 24.
const T_Telegramm kMeasured2 =  // M_ME_NA_1, two objects 1000 and 2000, QDS 0x00 and 0x80
    ITele(9, 2, {0xE8, 0x03, 0x00, 0x10, 0x00, 0x00, 0xD0, 0x07, 0x00, 0x20, 0x00, 0x80});

}  // namespace

// Comparison kinds read from the table: bis 0 is equality with w1, bis 1 matches w1 or w2, bis 2
// is the range w1..w2 inclusive, wrapping when w1 > w2 (10..5 matches 12 and 3 but not 7), and ae
// 2 negates the result.
TEST(FilterRow, ComparisonKinds) {
  struct Case {
    T_VonBisVar v;
    int32_t x;
    bool match;
  };
  const Case cases[] = {
      {Crit(10, 2, 5), 12, true},  {Crit(10, 2, 5), 3, true},   {Crit(10, 2, 5), 7, false},  // wrapping range
      {Crit(10, 2, 5), 10, true},  {Crit(10, 2, 5), 5, true},   {Crit(10, 2, 5), 6, false},
      {Crit(5, 2, 10), 5, true},   {Crit(5, 2, 10), 10, true},  {Crit(5, 2, 10), 11, false},
      {Crit(5, 2, 10), 4, false},  {Crit(-5, 7, 5), -3, true},  {Crit(-5, 7, 5), -6, false},  // signed
      {Crit(4), 4, true},          {Crit(4), 5, false},                                        // equal
      {Crit(4, 1, 9), 9, true},    {Crit(4, 1, 9), 4, true},    {Crit(4, 1, 9), 6, false},   // either
      {Crit(4, 0, 0, 2), 5, true}, {Crit(4, 0, 0, 2), 4, false}, {Crit(4, 0, 0, 2), -4, true},  // negated
      {Crit(10, 2, 5, 2), 7, true}, {Crit(10, 2, 5, 2), 12, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FilterRowMatch(c.v, c.x), c.match)
        << "ae " << c.v.ae << " bis " << c.v.bis << " w1 " << c.v.w1 << " w2 " << c.v.w2 << " x " << c.x;
}

// Rows 6..11 and the IOA rows from 15 are laid out from the address structures: one CA component
// gives no rows 12..14, two give row 12, and the five-component CA still stops at 14 before IOA
// rows 15..19.
TEST(FilterPrepare, RowsFollowTheAddressStructures) {
  struct Case {
    std::initializer_list<int> ca, ioa;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {{16}, {24}, {6, 7, 8, 9, 10, 11, 15}},
      {{8, 8}, {8, 8, 8}, {6, 7, 8, 9, 10, 11, 12, 15, 16, 17}},
      {{4, 4, 4, 2, 2}, {4, 4, 4, 4, 8}, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  for (const Case& c : cases) {
    const T_AllgVar av = Station1(c.ca, c.ioa);
    T_FilterEx f = FilterExDefault();
    f.vg[2].ae = 1;  // settings stay with their row
    f.vg[2].w1 = 77;
    FilterPrepare(f, av);
    ASSERT_EQ(f.anzvb, int32_t(c.ids.size()));
    for (size_t r = 0; r < c.ids.size(); ++r) EXPECT_EQ(f.vg[r].id, c.ids[r]);
    // Row index 2 holds criterion 8 in all three layouts, so its edited w1 must survive the
    // re-layout.
    EXPECT_EQ(f.vg[2].w1, 77);
  }
}

// A reset filter has all four source bits (ken 15), all six kinds (ta 0x3F) and both ok and err
// set, which together restrict nothing, so akt is 0; fltInd -1 names no saved filter.
TEST(FilterPrepare, ComputedFields) {
  const T_AllgVar av = Station1({8, 8}, {8, 8, 8});
  const T_FilterEx plain = FilterReset(av);
  EXPECT_EQ(plain.akt, 0);
  EXPECT_EQ(plain.ken, 15);
  EXPECT_EQ(plain.ta, 0x3F);
  EXPECT_TRUE(plain.ok && plain.err);
  EXPECT_EQ(plain.fltInd, -1);

  // Each of these restricts something.
  const std::vector<std::function<void(T_FilterEx&)>> restricting = {
      [](T_FilterEx& f) { f.von = true; },      [](T_FilterEx& f) { f.bis = true; },
      [](T_FilterEx& f) { f.err = true; },      [](T_FilterEx& f) { f.ken = 1; },
      [](T_FilterEx& f) { f.ta = 0x04; },       [](T_FilterEx& f) { f.qua1 = fqIV; },
      [](T_FilterEx& f) { f.qua0 = fqOV; },     [](T_FilterEx& f) { f.ip.ae = 2; },
      [](T_FilterEx& f) { f.prt.ae = 1; },      [](T_FilterEx& f) { Row(f, fcNumber).ae = 1; },
  };
  // Each case starts from reset with ok and err cleared and applies one edit; every edit activates
  // the filter, yet none touches a row from criterion 8 on, so vgdata stays false and ioavb 0.
  for (size_t i = 0; i < restricting.size(); ++i) {
    T_FilterEx f = FilterReset(av);
    f.ok = f.err = false;
    restricting[i](f);
    FilterPrepare(f, av);
    EXPECT_EQ(f.akt, 1) << "case " << i;
    EXPECT_FALSE(f.vgdata) << "case " << i;
    EXPECT_EQ(f.ioavb, 0) << "case " << i;
  }

  // vgdata from criterion 8 on; ioavb is the first active address component row.
  T_FilterEx f = Filter(av, [](T_FilterEx& f) {
    Row(f, fcType).ae = 1;
    Row(f, fcIoa1 + 1).ae = 1;
    Row(f, fcIoa1 + 2).ae = 1;
  });
  EXPECT_TRUE(f.vgdata);
  EXPECT_EQ(f.ioavb, 9);  // rows 6..10, 11..12, 15 (row 8), 16 (row 9)
  // A negated length row is active but is a header criterion, so vgdata stays false.
  f = Filter(av, [](T_FilterEx& f) { Row(f, fcLength).ae = 2; });
  EXPECT_EQ(f.akt, 1);
  EXPECT_FALSE(f.vgdata);
}

// FilterPrepare must ignore the stored anzvb, ioavb and vgdata and rebuild them from the station:
// seven rows for the default structures.
TEST(FilterPrepare, DamagedComputedFieldsAreRebuilt) {
  const T_AllgVar av = Station1();
  T_FilterEx f = FilterExDefault();
  f.anzvb = 1000;
  f.ioavb = 200;
  f.vgdata = true;
  // Writing through the raw byte puts 7 in a bool field, which an assignment could not;
  // FilterPrepare must bring it back to 1.
  reinterpret_cast<unsigned char*>(&f)[offsetof(T_FilterEx, ein)] = 7;  // as a file may hold it
  FilterPrepare(f, av);
  EXPECT_EQ(f.anzvb, 7);
  EXPECT_EQ(f.ioavb, 0);
  EXPECT_FALSE(f.vgdata);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&f)[offsetof(T_FilterEx, ein)], 1);
  // An unprepared record with absurd counts is tested without reading past it.
  T_FilterEx raw = FilterExDefault();
  raw.anzvb = -3;
  raw.ioavb = 250;
  raw.qua1 = fqOV;  // neither object has OV
  raw.ken = 15;
  raw.ta = 0x3F;
  // QDS 0x00 and 0x80 carry no OV bit, so the quality test rejects the telegram while the negative
  // row count and the ioavb of 250 must not make it read past the row array.
  EXPECT_FALSE(FilterTest(raw, kMeasured2, Ctx(av)));
}

// Internal messages pass the kind, source, length, type, quality and IP criteria; only the time
// bounds, the number and the good/faulty choice can reject them.
TEST(FilterTest, InternalMessages) {
  const T_AllgVar av = Station1();
  const double t = 45000.5;
  struct Case {
    const char* what;
    std::function<void(T_FilterEx&)> edit;
    uint8_t stat;
    bool pass;
  };
  const Case cases[] = {
      {"kind restricted", [](T_FilterEx& f) { f.ta = fkData; }, msVerbindung, true},
      {"source restricted", [](T_FilterEx& f) { f.ken = 2; }, msVerbindung, true},
      {"length row", [](T_FilterEx& f) { Row(f, fcLength).ae = 1; }, msVerbindung, true},
      {"type row", [](T_FilterEx& f) { Row(f, fcType).ae = 1; }, msVerbindung, true},
      {"quality", [](T_FilterEx& f) { f.qua1 = fqIV; }, msVerbindung, true},
      {"IP address", [](T_FilterEx& f) { f.ip = Crit(Ip(10, 0, 0, 1)); }, msVerbindung, true},
      {"lower bound after", [t](T_FilterEx& f) { f.von = true; f.dtvon = t + 0.1; }, msVerbindung, false},
      {"upper bound before", [t](T_FilterEx& f) { f.bis = true; f.dtbis = t - 0.1; }, msVerbindung, false},
      {"bounds inclusive", [t](T_FilterEx& f) { f.von = f.bis = true; f.dtvon = f.dtbis = t; }, msVerbindung, true},
      {"number outside", [](T_FilterEx& f) { Row(f, fcNumber) = {fcNumber, 1, 2, 2, 9}; }, msVerbindung, false},
      {"only good, event 19", [](T_FilterEx& f) { f.ok = true; }, evGetrennt, false},
      {"only faulty, text 50", [](T_FilterEx& f) { f.err = true; }, msVerbindung, false},
      {"only faulty, text 30", [](T_FilterEx& f) { f.err = true; }, msFehler, true},
  };
  // Clearing ok and err first leaves the case's edit as the only restriction on status.
  for (const Case& c : cases) {
    const T_FilterEx f = Filter(av, [&](T_FilterEx& f) {
      f.ok = f.err = false;
      c.edit(f);
    });
    EXPECT_EQ(FilterTest(f, Message(c.stat), Ctx(av)), c.pass) << c.what;
  }
}

// The number criterion compares a telegram's position counted from oldestNr, not the stored nr; a
// record older than the oldest counts as 0, so nr 3 with oldest 4 passes the equality with 0.
TEST(FilterTest, HeaderChecks) {
  const T_AllgVar av = Station1();
  T_Telegramm e2 = kMeasured2;
  e2.ek = ekE2;
  T_Telegramm faulty = kMeasured2;
  faulty.stat = stUrsache;
  T_Telegramm numbered = kMeasured2;
  numbered.nr = 3;  // 3rd telegram when the oldest is 1; 5th after a wrap from 0x7FFFFFFF
  const T_Telegramm startdt = UFrame(0x07), testfr = UFrame(0x43), stopdtCon = UFrame(0x23);
  struct Case {
    const char* what;
    std::function<void(T_FilterEx&)> edit;
    T_Telegramm te;
    int32_t oldest;
    bool pass;
  };
  // Source bits, from the cases: 1 is E1, 2 is S1, 4 is E2, so ken 6 admits E2 but ken 1 does not.
  // A faulty telegram skips the type row, while the quality and type criteria reject S and U
  // frames, which carry no objects.
  const Case cases[] = {
      {"number 3 in 2..4", [](T_FilterEx& f) { Row(f, fcNumber) = {fcNumber, 1, 2, 2, 4}; }, numbered, 1, true},
      {"number 3 not in 4..9", [](T_FilterEx& f) { Row(f, fcNumber) = {fcNumber, 1, 4, 2, 9}; }, numbered, 1, false},
      {"number after wrap", [](T_FilterEx& f) { Row(f, fcNumber) = {fcNumber, 1, 5}; }, numbered, 0x7FFFFFFF, true},
      {"number of a record older than the oldest", [](T_FilterEx& f) { Row(f, fcNumber) = {fcNumber, 1, 0}; },
       numbered, 4, true},
      {"length 24", [](T_FilterEx& f) { Row(f, fcLength) = {fcLength, 1, 24}; }, kMeasured2, 1, true},
      {"length not 24", [](T_FilterEx& f) { Row(f, fcLength) = {fcLength, 2, 24}; }, kMeasured2, 1, false},
      {"source E1 only, E1", [](T_FilterEx& f) { f.ken = 1; }, kMeasured2, 1, true},
      {"source E1 only, E2", [](T_FilterEx& f) { f.ken = 1; }, e2, 1, false},
      {"source S1+E2, E2", [](T_FilterEx& f) { f.ken = 6; }, e2, 1, true},
      {"only good, faulty", [](T_FilterEx& f) { f.ok = true; }, faulty, 1, false},
      {"only faulty, good", [](T_FilterEx& f) { f.err = true; }, kMeasured2, 1, false},
      {"only faulty, faulty", [](T_FilterEx& f) { f.err = true; }, faulty, 1, true},
      {"faulty passes type filter", [](T_FilterEx& f) { Row(f, fcType).ae = 1; }, faulty, 1, true},
      {"data kind, I", [](T_FilterEx& f) { f.ta = fkData; }, kMeasured2, 1, true},
      {"data kind, S", [](T_FilterEx& f) { f.ta = fkData; }, SFrame(), 1, false},
      {"ack kind, S", [](T_FilterEx& f) { f.ta = fkAck; }, SFrame(), 1, true},
      {"start kind, STARTDT", [](T_FilterEx& f) { f.ta = fkStart; }, startdt, 1, true},
      {"start kind, STOPDT con", [](T_FilterEx& f) { f.ta = fkStart; }, stopdtCon, 1, true},
      {"start kind, TESTFR", [](T_FilterEx& f) { f.ta = fkStart; }, testfr, 1, false},
      {"test kind, TESTFR", [](T_FilterEx& f) { f.ta = fkTest; }, testfr, 1, true},
      {"only quality, S frame", [](T_FilterEx& f) { f.qua1 = fqIV; }, SFrame(), 1, false},
      {"only type row, U frame", [](T_FilterEx& f) { Row(f, fcType).ae = 1; }, startdt, 1, false},
  };
  for (const Case& c : cases) {
    const T_FilterEx f = Filter(av, [&](T_FilterEx& f) {
      f.ok = f.err = false;
      c.edit(f);
    });
    EXPECT_EQ(FilterTest(f, c.te, Ctx(av, c.oldest)), c.pass) << c.what;
  }
}

// Kind fkFrame admits raw telegrams and the first two capture kinds but not the third, which
// fkFrame104 admits; IP and port criteria read the captured headers and pass if source or
// destination matches.
TEST(FilterTest, CapturedFramesAndKinds) {
  const T_AllgVar av = Station1();
  const T_Telegramm roh = [] {
    T_Telegramm te = Zero();
    te.ta = taRoh;
    te.stat = stOhneStart;
    te.lg = 3;
    return te;
  }();
  const T_Telegramm f5 = Captured(taCapture1, {10, 0, 0, 1}, {10, 0, 0, 2}, 2404, 50000);
  const T_Telegramm f7vlan = Captured(taCapture3, {10, 0, 0, 3}, {10, 0, 0, 4}, 50001, 2404, true);
  T_Telegramm f6 = Captured(taCapture2, {10, 0, 0, 5}, {10, 0, 0, 6}, 1, 2);
  T_Telegramm f6ip = f6;
  // The second capture kind yields an IP match only with status 53, not with the 50 that Captured
  // sets; its port test still fails.
  f6ip.stat = 53;
  T_Telegramm f5ihl = Captured(taCapture1, {10, 0, 0, 1}, {10, 0, 0, 2}, 7000, 7001, false, 8);
  T_Telegramm f5short = f5;
  // lg 30 ends before the destination address, so the IP test must fail rather than read beyond
  // the stored length.
  f5short.lg = 30;  // the addresses end at 34
  struct Case {
    const char* what;
    std::function<void(T_FilterEx&)> edit;
    T_Telegramm te;
    bool pass;
  };
  // Each helper returns an edit that sets one active equality criterion on the IP address or the
  // port.
  const auto ip = [](int32_t a) { return [a](T_FilterEx& f) { f.ip = Crit(a); }; };
  const auto port = [](int32_t p) { return [p](T_FilterEx& f) { f.prt = Crit(p); }; };
  const Case cases[] = {
      {"#104 kind admits 0", [](T_FilterEx& f) { f.ta = fkFrame; }, roh, true},
      {"#104 kind admits 5", [](T_FilterEx& f) { f.ta = fkFrame; }, f5, true},
      {"#104 kind admits 6", [](T_FilterEx& f) { f.ta = fkFrame; }, f6, true},
      {"#104 kind refuses 7", [](T_FilterEx& f) { f.ta = fkFrame; }, f7vlan, false},
      {" 104 kind admits 7", [](T_FilterEx& f) { f.ta = fkFrame104; }, f7vlan, true},
      {"ip source of 5", ip(Ip(10, 0, 0, 1)), f5, true},
      {"ip destination of 5", ip(Ip(10, 0, 0, 2)), f5, true},
      {"ip other than 5", ip(Ip(10, 0, 0, 9)), f5, false},
      {"ip behind VLAN tag", ip(Ip(10, 0, 0, 4)), f7vlan, true},
      {"ip of 6 status 50", ip(Ip(10, 0, 0, 5)), f6, false},
      {"ip of 6 status 53", ip(Ip(10, 0, 0, 5)), f6ip, true},
      {"ip of 0", ip(0), roh, false},
      {"ip of a frame too short", ip(Ip(10, 0, 0, 1)), f5short, false},
      {"port of 5", port(2404), f5, true},
      {"port of 5 no match", port(2405), f5, false},
      {"port of 7 behind VLAN", port(50001), f7vlan, true},
      {"port after IPv4 options", port(7001), f5ihl, true},
      {"port of 6", port(1), f6ip, false},
      {"port of 0", port(0), roh, false},
  };
  for (const Case& c : cases) {
    const T_FilterEx f = Filter(av, c.edit);
    EXPECT_EQ(FilterTest(f, c.te, Ctx(av)), c.pass) << c.what;
  }
}

// The identity is used only when idm is 12; without it the IP and port criteria are skipped and
// every kind of telegram passes them.
TEST(FilterTest, ConnectionIdentity) {
  const T_AllgVar av = Station1();
  const T_Telegramm i = WithId(kMeasured2, {192, 168, 1, 10}, {192, 168, 1, 20}, 2404, 49152);
  const T_Telegramm s = WithId(SFrame(), {192, 168, 1, 10}, {192, 168, 1, 20}, 2404, 49152);
  struct Case {
    const char* what;
    T_VonBisVar ip, prt;
    T_Telegramm te;
    bool pass;
  };
  const T_VonBisVar off{};
  // Address range 192.168.1.30..40 packs to 0x1E01A8C0..0x2801A8C0, while .10 and .20 pack to
  // 0x0A01A8C0 and 0x1401A8C0, so neither end of i falls inside. Address and port must both hold.
  const Case cases[] = {
      {"no identity: ip skipped", Crit(Ip(1, 2, 3, 4)), off, kMeasured2, true},
      {"no identity: S", Crit(Ip(1, 2, 3, 4)), off, SFrame(), true},
      {"no identity: U", Crit(Ip(1, 2, 3, 4)), off, UFrame(0x43), true},
      {"no identity: port skipped", off, Crit(1), kMeasured2, true},
      {"source address", Crit(Ip(192, 168, 1, 10)), off, i, true},
      {"destination address", Crit(Ip(192, 168, 1, 20)), off, s, true},
      {"address range", Crit(Ip(192, 168, 1, 30), 2, Ip(192, 168, 1, 40)), off, i, false},
      {"source port", off, Crit(2404), i, true},
      {"destination port", off, Crit(49152), s, true},
      {"port range", off, Crit(1, 2, 1000), i, false},
      {"address and port", Crit(Ip(192, 168, 1, 20)), Crit(2404), i, true},
      {"address but not port", Crit(Ip(192, 168, 1, 20)), Crit(2405), i, false},
  };
  for (const Case& c : cases) {
    const T_FilterEx f = Filter(av, [&](T_FilterEx& f) {
      f.ip = c.ip;
      f.prt = c.prt;
    });
    EXPECT_EQ(FilterTest(f, c.te, Ctx(av)), c.pass) << c.what;
  }
  // A damaged identity count never reads outside the telegram.
  T_Telegramm bad = i;
  bad.idm = 5;
  const T_FilterEx f = Filter(av, [](T_FilterEx& f) { f.ip = Crit(Ip(9, 9, 9, 9)); });
  EXPECT_TRUE(FilterTest(f, bad, Ctx(av)));
}

// With CA {8, 8} and IOA {8, 8, 8} the components are taken high octet first: CA 0x0507 gives 5
// then 7, IOA 0x010203 gives 1-2-3; all IOA and quality criteria must hold on one object.
TEST(FilterTest, AsduRowsAndObjects) {
  const T_AllgVar av = Station1({8, 8}, {8, 8, 8});
  // Single points SQ = 1, three objects from 0x010203; SIQ 0x00, 0x80 (IV), 0x01.
  const T_Telegramm sq = ITele(1, 0x83, {0x03, 0x02, 0x01, 0x00, 0x80, 0x01}, 0x0507, 0x83, 9);
  // SQ = 0: objects 1000 = 0-3-232 and 2000 = 0-7-208.
  const T_Telegramm mv = kMeasured2;
  // Type 100 with no objects: an IOA row finds no object to reject, so the telegram passes.
  const T_Telegramm none = ITele(100, 0, {}, 1, 6);
  struct Case {
    const char* what;
    std::function<void(T_FilterEx&)> edit;
    T_Telegramm te;
    bool pass;
  };
  const Case cases[] = {
      {"type 1", [](T_FilterEx& f) { Row(f, fcType) = {fcType, 1, 1}; }, sq, true},
      {"type 9", [](T_FilterEx& f) { Row(f, fcType) = {fcType, 1, 9}; }, sq, false},
      {"cause ignores test bit", [](T_FilterEx& f) { Row(f, fcCause) = {fcCause, 1, 3}; }, sq, true},
      {"originator", [](T_FilterEx& f) { Row(f, fcOriginator) = {fcOriginator, 1, 9}; }, sq, true},
      {"CA component 1 = 5", [](T_FilterEx& f) { Row(f, fcCa1) = {fcCa1, 1, 5}; }, sq, true},
      {"CA component 2 = 7", [](T_FilterEx& f) { Row(f, fcCa1 + 1) = {fcCa1 + 1, 1, 7}; }, sq, true},
      {"CA component 2 = 5", [](T_FilterEx& f) { Row(f, fcCa1 + 1) = {fcCa1 + 1, 1, 5}; }, sq, false},
      {"SQ=1 third object 1-2-5",
       [](T_FilterEx& f) { Row(f, fcIoa1 + 2) = {fcIoa1 + 2, 1, 5}; }, sq, true},
      {"SQ=1 no object 1-2-6",
       [](T_FilterEx& f) { Row(f, fcIoa1 + 2) = {fcIoa1 + 2, 1, 6}; }, sq, false},
      {"SQ=1 IOA and IV on the same object",
       [](T_FilterEx& f) { Row(f, fcIoa1 + 2) = {fcIoa1 + 2, 1, 4}; f.qua1 = fqIV; }, sq, true},
      {"SQ=1 IOA and IV on different objects",
       [](T_FilterEx& f) { Row(f, fcIoa1 + 2) = {fcIoa1 + 2, 1, 5}; f.qua1 = fqIV; }, sq, false},
      {"SQ=0 second object x-7-x", [](T_FilterEx& f) { Row(f, fcIoa1 + 1) = {fcIoa1 + 1, 1, 7}; }, mv, true},
      {"SQ=0 no object x-9-x", [](T_FilterEx& f) { Row(f, fcIoa1 + 1) = {fcIoa1 + 1, 1, 9}; }, mv, false},
      {"SQ=0 all IOA rows must hold on one object",
       [](T_FilterEx& f) {
         Row(f, fcIoa1 + 1) = {fcIoa1 + 1, 1, 7};
         Row(f, fcIoa1 + 2) = {fcIoa1 + 2, 1, 232};
       },
       mv, false},
      {"header row fails before objects",
       [](T_FilterEx& f) {
         Row(f, fcType) = {fcType, 1, 1};
         Row(f, fcIoa1 + 1) = {fcIoa1 + 1, 1, 3};
       },
       mv, false},
      {"no objects pass any object test", [](T_FilterEx& f) { Row(f, fcIoa1) = {fcIoa1, 1, 0x99}; }, none, true},
  };
  // The header type row rejects mv even though one of its objects meets the IOA row.
  for (const Case& c : cases) {
    const T_FilterEx f = Filter(av, c.edit);
    EXPECT_EQ(FilterTest(f, c.te, Ctx(av)), c.pass) << c.what;
  }
  // The view's per-object skip agrees.
  const T_FilterEx f = Filter(av, [](T_FilterEx& f) { Row(f, fcIoa1 + 2) = {fcIoa1 + 2, 1, 4}; });
  // LocateObject counts objects from 1; only the second object, 1-2-4, meets the row, matching the
  // whole-telegram case above.
  const int n = StoredApduLength(sq);
  EXPECT_FALSE(FilterObjectTest(f, sq, LocateObject(sq, 1, n), av));
  EXPECT_TRUE(FilterObjectTest(f, sq, LocateObject(sq, 2, n), av));
  EXPECT_FALSE(FilterObjectTest(f, sq, LocateObject(sq, 3, n), av));
}

// The views skip objects by the output filter on their own copy of the
// telegram, whose length no longer counts the identity behind the APDU: the
// quality criterion must still find the quality octets of every object.
TEST(FilterTest, ViewsShowTheObjectsOfATelegramWithIdentityThatPassQuality) {
  // The output filter wants IV, is prepared against the station and switched on; the station feeds
  // both the log filter check and the view.
  Station st;
  st.av = Station1();
  st.av.log.afi.qua1 = fqIV;
  FilterPrepare(st.av.log.afi, st.av);
  st.av.log.afi.ein = true;
  // Three single points, only the last one invalid, and the 12 identity octets.
  T_Telegramm te = ITele(M_SP_NA_1, 3, {1, 0, 0, 0x00, 2, 0, 0, 0x00, 3, 0, 0, 0x80});
  // Octets 1..12 fill the identity after the APDU; lg grows by 12 and idm marks it, as WithId
  // does.
  for (int i = 0; i < 12; ++i) te.b[te.lg + i] = uint8_t(i + 1);
  te.lg = int16_t(te.lg + 12);
  te.idm = 12;
  ASSERT_TRUE(FilterTest(st.av.log.afi, te, Ctx(st.av)));
  // The view's object filter reads the station's filters, so only the third object (SIQ 0x80) is
  // shown and the iteration then ends.
  const StationFilters filters(st.av);
  T_TeleAusgabe ctx;
  PrepareOutput(ctx, st, viewExport);
  ctx.objectFilter = &filters;
  InitAusgabe(ctx, te);
  ASSERT_TRUE(NextObject(ctx));
  EXPECT_EQ(ctx.objnr, 3);
  EXPECT_FALSE(NextObject(ctx));
}

// qua1 lists wanted and qua0 forbidden quality bits, tested per object; the telegram passes when
// one object meets both, so "one of two objects" passes either way while wanting and forbidding IV
// together fails.
TEST(FilterTest, QualityBits) {
  const T_AllgVar av = Station1();
  struct Case {
    const char* what;
    T_Telegramm te;
    uint8_t qua1, qua0;
    bool pass;
  };
  const T_Telegramm siqIv = ITele(1, 1, {1, 0, 0, 0x81});
  // Type 1 value 0x01 is the SPI bit, which must not read as OV.
  const T_Telegramm siqGood = ITele(1, 1, {1, 0, 0, 0x01});  // the value bit is no OV
  // Type 13: four float octets, then QDS 0x01 with OV set.
  const T_Telegramm floatOv = ITele(13, 1, {1, 0, 0, 0, 0, 0x80, 0x3F, 0x01});
  // Type 15: four counter octets, then 0x40 in the sequence octet, which is CA rather than NT.
  const T_Telegramm bcrCa = ITele(15, 1, {1, 0, 0, 5, 0, 0, 0, 0x40});  // CA, not NT
  const T_Telegramm nva = ITele(21, 1, {1, 0, 0, 0xFF, 0xFF});
  // Type 38: the first octet 0x09 after the IOA carries the EI bit 0x08.
  const T_Telegramm sepEi = ITele(38, 1, {1, 0, 0, 0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Type 45 with cause 6 fails even a purely forbidding criterion, while type 21 passes one.
  const T_Telegramm cmd = ITele(45, 1, {1, 0, 0, 0x81}, 1, 6);
  const T_Telegramm twoObj = kMeasured2;  // QDS 0x00, then 0x80
  T_Telegramm shortAsdu = ITele(9, 2, {0xE8, 0x03, 0x00, 0x10, 0x00, 0x00});
  // The ASDU declares two objects but holds one; with status stRoh the length is not checked
  // beforehand, so the object walk itself must stop.
  shortAsdu.stat = stRoh;  // raw operator APDU: length not checked, second object missing
  const Case cases[] = {
      {"IV set, IV wanted", siqIv, fqIV, 0, true},
      {"IV clear, IV wanted", siqGood, fqIV, 0, false},
      {"IV set, IV forbidden", siqIv, 0, fqIV, false},
      {"SPI is not OV", siqGood, 0, fqOV, true},
      {"float OV", floatOv, fqOV, 0, true},
      {"float OV forbidden", floatOv, 0, fqOV | fqIV, false},
      {"BCR CA is not NT", bcrCa, fqNT, 0, false},
      {"NVA without quality, nothing forbidden", nva, 0, fqIV | fqNT | fqSB | fqBL | fqEI | fqOV, true},
      {"NVA without quality, IV wanted", nva, fqIV, 0, false},
      {"SEP EI", sepEi, fqEI, 0, true},
      {"command has no quality", cmd, 0, fqIV, false},
      {"one of two objects IV", twoObj, fqIV, 0, true},
      {"one of two objects good", twoObj, 0, fqIV, true},
      {"both forbidden and wanted", twoObj, fqIV, fqIV, false},
      {"missing object fails", shortAsdu, fqIV, 0, false},
  };
  for (const Case& c : cases) {
    const T_FilterEx f = Filter(av, [&](T_FilterEx& f) {
      f.qua1 = c.qua1;
      f.qua0 = c.qua0;
    });
    EXPECT_EQ(FilterTest(f, c.te, Ctx(av)), c.pass) << c.what;
  }
}

TEST(FilterTest, LinkFramesFollowTheLinkOptionInTheOutputFilterOnly) {
  T_AllgVar av = Station1();
  av.log.afi = Filter(av, [](T_FilterEx& f) { f.ken = 15 & ~2; });  // hide S1 only
  av.log.afi.ein = true;
  FilterContext c = Ctx(av);
  c.mitLink = false;
  EXPECT_TRUE(FilterTest(av.log.afi, SFrame(), c));  // as log filter
  EXPECT_FALSE(OutputFilterTest(SFrame(), c));
  EXPECT_FALSE(OutputFilterTest(Captured(taCapture3, {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 2), c));
  EXPECT_TRUE(OutputFilterTest(kMeasured2, c));
  T_Telegramm faultyS = SFrame();
  faultyS.stat = stNr;
  EXPECT_TRUE(OutputFilterTest(faultyS, c));  // faulty telegrams are accepted before
  c.mitLink = true;
  EXPECT_TRUE(OutputFilterTest(SFrame(), c));
}

// The output filter is never switched on here, so OutputFilterTest falls back to its default test:
// unstored telegrams never show, and link frames and captures depend on mitLink and the view
// number, as the table lists.
TEST(OutputFilterTest, DefaultTestWhenSwitchedOff) {
  const T_AllgVar av = Station1();
  T_Telegramm unstored = kMeasured2;
  unstored.lga = 0;
  T_Telegramm f5ok = Captured(taCapture1, {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 2);
  f5ok.stat = 51;
  T_Telegramm roh = Zero();
  roh.ta = taRoh;
  T_Telegramm rohFaulty = roh;
  rohFaulty.stat = stOhneStart;
  const T_Telegramm f5 = Captured(taCapture1, {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 2);
  const T_Telegramm f6 = Captured(taCapture2, {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 2);
  const T_Telegramm f7 = Captured(taCapture3, {1, 1, 1, 1}, {2, 2, 2, 2}, 1, 2);
  struct Case {
    const char* what;
    T_Telegramm te;
    bool link;
    int view;
    bool pass;
  };
  const Case cases[] = {
      {"not stored", unstored, true, 3, false},
      {"I", kMeasured2, false, 5, true},
      {"message without link", Message(), false, 5, true},
      {"faulty S without link", [] { T_Telegramm t = SFrame(); t.stat = stNs; return t; }(), false, 3, true},
      {"S without link", SFrame(), false, 3, false},
      {"U without link", UFrame(0x07), false, 3, false},
      {"5 without link", f5, false, 3, false},
      {"6 without link", f6, false, 3, false},
      {"7 without link", f7, false, 3, false},
      {"S with link", SFrame(), true, 3, true},
      {"0 with link", roh, true, 3, true},
      {"0 in LogNeu", roh, true, 5, false},
      {"faulty 0 in LogNeu", rohFaulty, true, 5, true},
      {"6 in LogNeu", f6, true, 5, false},
      {"5 in LogNeu", f5, true, 5, false},
      {"5 status 51 in LogNeu", f5ok, true, 5, true},
      {"7 in LogNeu", f7, true, 5, true},
  };
  for (const Case& c : cases) {
    FilterContext ctx = Ctx(av);
    ctx.mitLink = c.link;
    ctx.view = c.view;
    EXPECT_EQ(OutputFilterTest(c.te, ctx), c.pass) << c.what;
  }
}

// Toggle and take-over both refuse to switch on a filter that restricts nothing, so ein follows
// whether the filter is active.
TEST(FilterCommands, TakeOverAndToggle) {
  T_AllgVar av = Station1();
  av.log.afi = FilterReset(av);
  EXPECT_FALSE(OutputFilterToggle(av));  // nothing defined: refused (text 1215)
  EXPECT_FALSE(av.log.afi.ein);
  FilterTakeOver(av.log.afi, Filter(av, [](T_FilterEx& f) { f.ta = fkData; }));
  EXPECT_TRUE(av.log.afi.ein);
  EXPECT_TRUE(OutputFilterToggle(av));
  EXPECT_FALSE(av.log.afi.ein);
  FilterTakeOver(av.log.afi, FilterReset(av));
  EXPECT_FALSE(av.log.afi.ein);
}

// ---------------------------------------------------------------------------
// Filter files

class FilterFileTest : public ::testing::Test {
 protected:
  // The temporary directory becomes the data directory for every test of this fixture and is
  // removed afterwards.
  QTemporaryDir dir;
  T_AllgVar av = Station1();
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The trailing slash lets FilterFilePath append the name directly, as the expected path
    // "Messwerte.flt" shows.
    av.files.DataDir = dir.path() + u'/';
  }
  // Writes raw bytes under the temporary directory and returns the path; a failed open fails the
  // test.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString p = dir.filePath(name);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
  }
  // A distinctive live filter.
  T_FilterEx Sample() {
    return Filter(av, [](T_FilterEx& f) {
      f.ken = 5;
      f.qua1 = fqIV;
      f.qua0 = fqOV;
      f.ip = Crit(Ip(10, 1, 2, 3));
      f.prt = Crit(2404, 1, 2405);
      Row(f, fcType) = {fcType, 1, 9, 2, 13};
    });
  }
};

// The record is 768 bytes, with the size marker at 2..3 little-endian (0x0300), written even
// though f.id is 0; criteria are 20-byte records, rows start at 36, ip at 316, prt at 348, and
// bytes from 368 are zero.
TEST_F(FilterFileTest, SaveWritesTheRecordAndLoadReadsItBack) {
  T_FilterEx f = Sample();
  f.id = 0;
  f.fltInd = 2;
  const QString path = FilterFilePath(av, QStringLiteral("Messwerte"));
  EXPECT_EQ(path, av.files.DataDir + QStringLiteral("Messwerte.flt"));
  ASSERT_TRUE(FilterFileSave(path, f));
  const QByteArray bytes = DateiInhalt(path);
  ASSERT_EQ(bytes.size(), 768);
  // Golden places of the file format.
  EXPECT_EQ(QByteArray(bytes.constData() + 2, 2), QByteArray("\x00\x03", 2));  // id 768
  EXPECT_EQ(uint8_t(bytes[8]), 5);                                             // ken
  EXPECT_EQ(uint8_t(bytes[337]), 2);                                           // fltInd
  EXPECT_EQ(uint8_t(bytes[346]), 0x80);                                        // qua1
  EXPECT_EQ(uint8_t(bytes[347]), 0x01);                                        // qua0
  EXPECT_EQ(LiesBei<int32_t>(bytes, 316 + 8), Ip(10, 1, 2, 3));               // ip.w1
  EXPECT_EQ(LiesBei<int32_t>(bytes, 348 + 4), 1);                             // prt.ae
  EXPECT_EQ(LiesBei<int32_t>(bytes, 348 + 16), 2405);                         // prt.w2
  EXPECT_EQ(LiesBei<int32_t>(bytes, 36 + 2 * 20), fcType);                    // vg[2].id
  EXPECT_EQ(bytes.mid(368), QByteArray(400, '\0'));

  // This station yields 8 rows (6..11, 12, 15); loading keeps that count, and after copying anzvb
  // and clearing the id that the load sets, the records must match byte for byte.
  T_FilterEx loaded = FilterReset(Station1({8, 8}, {24}));  // 8 rows
  ASSERT_EQ(FilterFileLoad(path, loaded), FilterLoadResult::Ok);
  EXPECT_EQ(loaded.anzvb, 8);  // the dialog's row count stays
  loaded.anzvb = f.anzvb;
  loaded.id = 0;
  EXPECT_EQ(std::memcmp(&loaded, &f, sizeof f), 0);
}

// A 348-byte file stops just before prt, so the load sets id 348 and zeroes prt and the 400-byte
// tail f2 instead of keeping the values set before; the IP criterion then still matches source
// 10.1.2.3.
TEST_F(FilterFileTest, OldFileOf348BytesLoads) {
  QByteArray old = FilterBytes(Sample()).left(348);
  old[2] = char(348 & 0xFF);
  old[3] = char(348 >> 8);
  const QString path = Write(QStringLiteral("alt.flt"), old);
  T_FilterEx f = FilterReset(av);
  std::memset(f.f2, 0xAA, sizeof f.f2);
  f.prt = Crit(99);
  ASSERT_EQ(FilterFileLoad(path, f), FilterLoadResult::Ok);
  EXPECT_EQ(f.id, 348);
  EXPECT_EQ(f.ken, 5);
  EXPECT_EQ(f.ip.w1, Ip(10, 1, 2, 3));
  EXPECT_EQ(f.prt.ae, 0);  // zero, not the port criterion held before
  EXPECT_EQ(f.prt.w1, 0);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.f2), sizeof f.f2), QByteArray(400, '\0'));
  FilterPrepare(f, av);
  EXPECT_EQ(f.akt, 1);
  EXPECT_TRUE(FilterTest(f, WithId(ITele(9, 1, {1, 0, 0, 0, 0, 0x80}), {10, 1, 2, 3}, {1, 1, 1, 1}, 1, 1),
                         Ctx(av)));
}

// Sizes other than the two known ones give WrongSize, a marker not matching the file size or an
// all-zero record gives WrongMarker, and every refusal leaves the live filter byte-identical.
TEST_F(FilterFileTest, CorruptOrForeignFilesAreRefusedAndTheFilterStays) {
  const QByteArray good = FilterBytes(Sample());
  QByteArray wrongMarker = good;
  wrongMarker[2] = char(0x5C);  // 348 in a 768-byte file
  wrongMarker[3] = char(0x01);
  QByteArray oldWithNewMarker = good.left(348);  // 768 in a 348-byte file
  struct Case {
    const char* what;
    QByteArray bytes;
    FilterLoadResult result;
  };
  const Case cases[] = {
      {"empty", QByteArray(), FilterLoadResult::WrongSize},
      {"767 bytes", good.left(767), FilterLoadResult::WrongSize},
      {"769 bytes", good + 'x', FilterLoadResult::WrongSize},
      {"text file", QByteArray("Filter;1;2;3;\r\n"), FilterLoadResult::WrongSize},
      {"marker 348 in 768 bytes", wrongMarker, FilterLoadResult::WrongMarker},
      {"marker 768 in 348 bytes", oldWithNewMarker, FilterLoadResult::WrongMarker},
      {"zeros", QByteArray(768, '\0'), FilterLoadResult::WrongMarker},
  };
  const T_FilterEx live = Filter(av, [](T_FilterEx& f) { f.ta = fkAck; });
  for (const Case& c : cases) {
    T_FilterEx f = live;
    EXPECT_EQ(FilterFileLoad(Write(QStringLiteral("x.flt"), c.bytes), f), c.result) << c.what;
    EXPECT_EQ(std::memcmp(&f, &live, sizeof f), 0) << c.what;
  }
  T_FilterEx f = live;
  // A missing file and a directory both count as Unreadable.
  EXPECT_EQ(FilterFileLoad(dir.filePath(QStringLiteral("missing.flt")), f), FilterLoadResult::Unreadable);
  EXPECT_EQ(FilterFileLoad(dir.path(), f), FilterLoadResult::Unreadable);
  EXPECT_EQ(std::memcmp(&f, &live, sizeof f), 0);
}

// Bytes 340..345 of the record are flags; any nonzero value from a file must come out as 1.
TEST_F(FilterFileTest, FlagBytesFromAFileAreMadeBool) {
  QByteArray bytes = FilterBytes(FilterReset(av));
  for (int o = 340; o <= 345; ++o) bytes[o] = char(0x7F);
  T_FilterEx f = FilterReset(av);
  ASSERT_EQ(FilterFromBytes(bytes, f), FilterLoadResult::Ok);
  const auto* raw = reinterpret_cast<const unsigned char*>(&f);
  for (int o = 340; o <= 345; ++o) EXPECT_EQ(raw[o], 1) << o;
}

// FilterNames lists an empty first entry, then the names of files ending in the extension in
// either case; ".flt.bak", ".txt" and a directory named "sub.flt" are left out.
TEST_F(FilterFileTest, NamedSetsInTheDataDirectory) {
  const QByteArray rec = FilterBytes(Sample());
  Write(QStringLiteral("beta.flt"), rec);
  Write(QStringLiteral("Alpha.FLT"), rec);
  Write(QStringLiteral("gamma.flt.bak"), rec);
  Write(QStringLiteral("notes.txt"), rec);
  QDir(dir.path()).mkdir(QStringLiteral("sub.flt"));
  EXPECT_EQ(FilterNames(av), (QStringList{QString(), QStringLiteral("Alpha"), QStringLiteral("beta")}));

  EXPECT_EQ(FilterNameOf(av, dir.filePath(QStringLiteral("beta.flt"))), QStringLiteral("beta"));
  // "/./" in a path inside the data directory still yields the bare name, while a file elsewhere
  // yields an empty name.
  EXPECT_EQ(FilterNameOf(av, dir.path() + QStringLiteral("/./beta.flt")), QStringLiteral("beta"));
  QTemporaryDir other;
  const QString outside = other.filePath(QStringLiteral("beta.flt"));
  ASSERT_TRUE(FilterFileSave(outside, Sample()));
  EXPECT_EQ(FilterNameOf(av, outside), QString());

  // Empty names, "." and "..", and names with separators give no path, so save, load and delete
  // cannot leave the data directory.
  for (const char* bad : {"", ".", "..", "../beta", "a/b"})
    EXPECT_EQ(FilterFilePath(av, QString::fromUtf8(bad)), QString()) << bad;
  EXPECT_TRUE(FilterFileDelete(av, QStringLiteral("beta")));
  EXPECT_FALSE(FilterFileDelete(av, QStringLiteral("beta")));
  EXPECT_FALSE(FilterFileDelete(av, QStringLiteral("../x")));
  EXPECT_EQ(FilterNames(av), (QStringList{QString(), QStringLiteral("Alpha")}));

  // Without the extension text no path can be built and only the empty entry is listed.
  T_AllgVar noText = av;
  noText.PutText(kTxtFilterExtension, QString());
  EXPECT_EQ(FilterFilePath(noText, QStringLiteral("Alpha")), QString());
  EXPECT_EQ(FilterNames(noText), QStringList{QString()});
}

TEST_F(FilterFileTest, FailedSaveSaysWhyAndTouchesNoOtherFile) {
  // The first save gives a file whose bytes must survive both failed saves below.
  const QString path = FilterFilePath(av, QStringLiteral("keep"));
  ASSERT_TRUE(FilterFileSave(path, Sample()));
  const QByteArray before = DateiInhalt(path);
  QString error;
  // The directory chain does not exist, so the save fails and fills the optional error text.
  EXPECT_FALSE(FilterFileSave(dir.filePath(QStringLiteral("no/such/dir/x.flt")), Sample(), &error));
  EXPECT_FALSE(error.isEmpty());
  // A directory standing where the file should go.
  QDir(dir.path()).mkdir(QStringLiteral("taken.flt"));
  EXPECT_FALSE(FilterFileSave(FilterFilePath(av, QStringLiteral("taken")), Sample()));
  EXPECT_EQ(DateiInhalt(path), before);
}

// ---------------------------------------------------------------------------
// Both filters wired into the live log

class FilterLogTest : public LogTest {
 protected:
  // The log keeps the pointer from SetFilter, so the filters must live as long as the fixture's
  // log.
  std::unique_ptr<StationFilters> filters;
  void SetUp() override {
    LogTest::SetUp();
    st.av.PutText(kTxtFilterExtension, QStringLiteral("flt"));
    log->LogOpen(Pfad(QStringLiteral("f.lg4")), false);
    filters = std::make_unique<StationFilters>(st.av, &log->file());
    log->SetFilter(filters.get());
  }
  // Reads the live ring until it is empty; a second call within one test returns only later
  // entries, as the expectations show.
  std::vector<int32_t> Shown() {
    std::vector<int32_t> nr;
    T_Telegramm te;
    while (log->recent().Get(te)) nr.push_back(te.nr);
    return nr;
  }
};

// The log filter decides before numbering: of four telegrams only positions 1 and 2 are kept, so
// nrneu is 2. Taking a filter over onto itself switches it on.
TEST_F(FilterLogTest, LogFilterDropsAndNumbersCountFromTheOldest) {
  // Keep telegram numbers 1..2 only, counted from the oldest in the log.
  st.av.log.lfi = Filter(st.av, [](T_FilterEx& f) { Row(f, fcNumber) = {fcNumber, 1, 1, 2, 2}; });
  FilterTakeOver(st.av.log.lfi, st.av.log.lfi);
  ASSERT_TRUE(st.av.log.lfi.ein);
  for (int i = 0; i < 4; ++i) Anhaengen(kMeasured2);
  EXPECT_EQ(log->ring().nrneu, 2);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{1, 2}));

  // A type filter: rejected telegrams take no number.
  st.av.log.lfi = Filter(st.av, [](T_FilterEx& f) { Row(f, fcType) = {fcType, 1, 1}; });
  st.av.log.lfi.ein = true;
  Anhaengen(kMeasured2);
  Anhaengen(ITele(1, 1, {5, 0, 0, 1}));
  Anhaengen(Message());
  EXPECT_EQ(log->ring().nrneu, 4);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{3, 4}));
}

// The output filter hides telegrams from the live ring but keeps them numbered: the S frame is 1
// yet hidden without the link column, so nrneu reaches 4 while only 2 and 4 are shown.
TEST_F(FilterLogTest, OutputFilterDecidesTheLiveRing) {
  st.av.files.paramRec.flag(kFlagLinkColumn) = 0;
  EXPECT_FALSE(filters->MitLink());
  Anhaengen(SFrame());      // 1: hidden without the link column
  Anhaengen(kMeasured2);    // 2
  st.av.log.afi = Filter(st.av, [](T_FilterEx& f) { f.qua1 = fqIV; });
  st.av.log.afi.ein = true;
  // Its only SIQ is 0x01 with IV clear, so the IV filter hides number 3.
  Anhaengen(ITele(1, 1, {5, 0, 0, 0x01}));  // 3: good quality, hidden
  Anhaengen(kMeasured2);                     // 4: second object IV
  EXPECT_EQ(log->ring().nrneu, 4);
  EXPECT_EQ(Shown(), (std::vector<int32_t>{2, 4}));
}

}  // namespace telebench
