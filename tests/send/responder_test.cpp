// The command-response engine: the automatic confirmation, answers from the
// table with their wait, negative confirmations, the qualifier rules, the
// return elements of every return type, and the time-tag test.
#include <gtest/gtest.h>

#include <QDate>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "SendTestSupport.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "send/Build.h"
#include "send/Responder.h"

namespace telebench {

namespace {

// The responder reads wall time through the lambda, which returns the member now, so a test can
// move the clock by assigning it; st.av.Tick is the tick count the waits are measured in.
class ResponderTest : public ::testing::Test {
 protected:
  Station st;
  ResponseTable table;
  int64_t now = sendtest::NowMs();
  Responder r{st, table, [this] { return now; }};

  void SetUp() override {
    // Starting at tick 1000 with 50 ms per tick gives due ticks such as 1010 for a 500 ms wait.
    st.av.Tick = 1000;
    st.av.msjetick = 50;
  }

  // A received command: start byte to common address, the object address,
  // then the element octets; status 40.
  static T_Telegramm Command(int typ, int cause, uint16_t ca, uint32_t oa, std::initializer_list<int> element) {
    // Zeroing the whole frame first makes every field not set here read as zero.
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.ta = taI;
    te.stat = stOk;
    te.b[0] = 0x68;
    te.typ = uint8_t(typ);
    te.struk = 1;
    te.urs = uint8_t(cause);
    te.ori = 0;
    te.ca = ca;
    // The object address goes into three octets, low byte first: 100 becomes 64 00 00.
    te.b[12] = uint8_t(oa);
    te.b[13] = uint8_t(oa >> 8);
    te.b[14] = uint8_t(oa >> 16);
    int o = 15;
    for (int v : element) te.b[o++] = uint8_t(v);
    // lg is the total frame length and tlg is lg - 2: one element octet gives lg 16 and tlg 14,
    // the 0E in the expected APDUs.
    te.lg = int16_t(o);
    te.tlg = uint8_t(o - 2);
    return te;
  }
  // A CP56Time2a of local time ms.
  static std::vector<int> Tag(int64_t ms, uint8_t minuteFlags = 0) {
    uint8_t p[7];
    BildeZeit(p, true, 0, 0, 0, ms);
    // Octet 2 is the minutes octet, so a minuteFlags of 0x80 marks the tag invalid (IV).
    p[2] |= minuteFlags;
    return std::vector<int>(p, p + 7);
  }
  static T_Telegramm WithTag(T_Telegramm te, const std::vector<int>& tag) {
    // The tag is appended after the current end, and tlg is recomputed to match the new length.
    for (int v : tag) te.b[te.lg++] = uint8_t(v);
    te.tlg = uint8_t(te.lg - 2);
    return te;
  }

  void Receive(T_ComVar& end, const T_Telegramm& te) {
    end.em.te = te;
    r.BefehlEmpfangen(end);
  }
  // Every answer due now, in order.
  std::vector<T_Telegramm> Due(T_ComVar& end) {
    std::vector<T_Telegramm> out;
    while (end.se.c.lg != 0 && r.QuittungBilden(end)) out.push_back(end.se.te);
    while (r.AntwortFaellig(end)) out.push_back(end.se.te);
    return out;
  }
  // Every answer, the waited ones included.
  std::vector<T_Telegramm> Later(T_ComVar& end) {
    // 1000 ticks is 50 s at 50 ms a tick, longer than any wait set in these tests.
    st.av.Tick += 1000;
    return Due(end);
  }
  T_ResponseRow& Row(int i, uint32_t ca, uint32_t oa, int8_t q, int retType, uint32_t retOa = 0) {
    // The row starts from the default row, and con, ret and term are all switched on, so a match
    // yields a confirmation, return information and a termination.
    T_ResponseRow& row = table.row(i);
    row = DefaultResponseRow();
    row.ca = ca;
    row.oa = oa;
    row.qualifier = q;
    row.con = row.ret = row.term = 1;
    row.retType = uint8_t(retType);
    row.retOa = retOa;
    return row;
  }
  static std::string Apdu(const T_Telegramm& te) { return sendtest::Hex(te.b, te.lg); }
};

TEST_F(ResponderTest, AutomaticConfirmationMirrorsTheCommand) {
  st.es1.bp.bcon = true;
  const T_Telegramm c = Command(C_SC_NA_1, 6, 1, 100, {0x01});
  Receive(st.es1, c);
  auto out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  // Cause 6 comes back as 7 in octet 8, and every other octet mirrors the command; type 0x2D is
  // 45, C_SC_NA_1.
  EXPECT_EQ(Apdu(out[0]), "68 0E 00 00 00 00 2D 01 07 00 01 00 64 00 00 01");
  EXPECT_EQ(out[0].stat, stOk);
  // Building the confirmation clears the pending copy, so it is sent only once.
  EXPECT_EQ(st.es1.se.c.lg, 0);
  // Deactivation 8 becomes 9; a confirmation (7) is not a request; without
  // bcon nothing is kept.
  Receive(st.es1, Command(C_SC_NA_1, 8, 1, 100, {0x01}));
  out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].urs, 9);
  Receive(st.es1, Command(C_SC_NA_1, 7, 1, 100, {0x01}));
  EXPECT_TRUE(Due(st.es1).empty());
  Receive(st.es1, Command(M_SP_NA_1, 6, 1, 100, {0x01}));  // not a command type
  EXPECT_TRUE(Due(st.es1).empty());
  st.es1.bp.bcon = false;
  Receive(st.es1, c);
  EXPECT_TRUE(Due(st.es1).empty());
  // A later command replaces one not yet confirmed.
  st.es1.bp.bcon = true;
  Receive(st.es1, Command(C_SC_NA_1, 6, 1, 100, {0x00}));
  // Both commands arrive before Due, so only the second one is confirmed.
  Receive(st.es1, Command(C_DC_NA_1, 6, 1, 101, {0x02}));
  out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].typ, C_DC_NA_1);
}

TEST_F(ResponderTest, TimeTaggedCommandIsConfirmedWithTheTimeNow) {
  st.es1.bp.bcon = true;
  // The command's tag is an hour old, yet the confirmation carries the current time at octets 16
  // to 22, making lg 23.
  const std::vector<int> old = Tag(now - 3600000);
  Receive(st.es1, WithTag(Command(C_SC_TA_1, 6, 1, 100, {0x01}), old));
  auto out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].lg, 23);
  EXPECT_EQ(sendtest::Hex(out[0].b + 16, 7), sendtest::kNowCp56);
  EXPECT_EQ(out[0].urs, 7);
  // Summer time and substituted flags of the general parameters.
  st.av.ap.szt = 1;
  st.av.ap.gen = 1;
  Receive(st.es1, WithTag(Command(C_SC_TA_1, 6, 1, 100, {0x01}), old));
  out = Due(st.es1);
  EXPECT_EQ(out[0].b[18] & 0x40, 0x40);
  EXPECT_EQ(out[0].b[19] & 0x80, 0x80);
  // The test command goes back unchanged.
  Receive(st.es1, WithTag(Command(C_TS_TA_1, 6, 1, 0, {0xAA, 0x55}), old));
  out = Due(st.es1);
  EXPECT_EQ(std::vector<int>(out[0].b + 17, out[0].b + 24), old);
}

TEST_F(ResponderTest, TableAnswersConfirmationThenReturnInformationAfterTheWaitThenTermination) {
  // The table answers only while simulation is 1; the 500 ms wait holds back the return
  // information and the termination, but not the confirmation.
  table.block().simulation = 1;
  table.block().wait = 500;
  Row(1, 1, 100, -1, M_DP_TB_1, 100);
  st.es1.bp.bcon = true;  // the table takes precedence
  Receive(st.es1, Command(C_SC_NA_1, 6, 1, 100, {0x01}));
  // 500 ms at 50 ms a tick: trunc(500 * 0.001 * 997 / 50) + 1 = 10 ticks.
  EXPECT_EQ(st.es1.se.urm, 1010u);
  EXPECT_EQ(st.es1.se.c.lg, 0);
  auto out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Apdu(out[0]), "68 0E 00 00 00 00 2D 01 07 00 01 00 64 00 00 01");
  EXPECT_TRUE(Due(st.es2).empty());  // the answers belong to the end that got the command
  // One tick before urm nothing is due; at urm the return information and the termination come
  // together.
  st.av.Tick = 1009;
  EXPECT_TRUE(Due(st.es1).empty());
  st.av.Tick = 1010;
  out = Due(st.es1);
  ASSERT_EQ(out.size(), 2u);
  // M_DP_TB_1, cause 11, the row's return address, DPI 2 (on), the time now.
  EXPECT_EQ(Apdu(out[0]), std::string("68 15 00 00 00 00 1F 01 0B 00 01 00 64 00 00 02 ") + sendtest::kNowCp56);
  // The termination has cause 0x0A = 10.
  EXPECT_EQ(Apdu(out[1]), "68 0E 00 00 00 00 2D 01 0A 00 01 00 64 00 00 01");
  EXPECT_TRUE(Due(st.es1).empty());
}

TEST_F(ResponderTest, UnknownObjectOrStationIsConfirmedNegatively) {
  table.block().simulation = 1;
  Row(1, 1, 100, -1, M_DP_TB_1);
  T_Telegramm c = Command(C_SC_NA_1, 6, 1, 101, {0x01});
  Receive(st.es1, c);
  EXPECT_EQ(st.es1.em.te.urs, 6);  // the received frame keeps its cause
  auto out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  // 0x40 is the negative bit; 47 is returned for an unknown object address and 46 for an unknown
  // common address.
  EXPECT_EQ(out[0].urs, 0x40 | 47);
  EXPECT_EQ(out[0].stat, stNegBest);
  Receive(st.es1, Command(C_SC_NA_1, 6, 2, 100, {0x01}));
  out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].urs, 0x40 | 46);
  // Only activation and deactivation are answered; so is no other type.
  Receive(st.es1, Command(C_SC_NA_1, 7, 2, 100, {0x01}));
  // An interrogation (C_IC_NA_1) gets no answer, not even a negative one.
  Receive(st.es1, Command(C_IC_NA_1, 6, 2, 0, {20}));
  EXPECT_TRUE(Due(st.es1).empty());
  // A faulty frame (time tag refused) is not answered.
  T_Telegramm bad = Command(C_SC_NA_1, 6, 2, 100, {0x01});
  // A frame whose status records a refused time tag is ignored.
  bad.stat = stBefehlZeit;
  Receive(st.es1, bad);
  EXPECT_TRUE(Due(st.es1).empty());
}

TEST_F(ResponderTest, QualifierRulesAndSelect) {
  table.block().simulation = 1;
  table.block().wait = 0;
  struct Case {
    int8_t rowQ;
    int typ;
    std::vector<int> element;
    bool taken;
    const char* why;
  };
  // The qualifier is QU (bits 2 to 6) for single, double and regulating commands, e.g. 0x15 >> 2 =
  // 5 and 0x09 >> 2 = 2, and QL (the low 7 bits of the last octet) for set-points, e.g. 0x03 gives
  // 3; a row qualifier of -1 matches any value.
  const Case cases[] = {
      {-1, C_SC_NA_1, {0x15}, true, "-1 takes any QU"},
      {5, C_SC_NA_1, {0x15}, true, "QU 5"},
      {5, C_SC_NA_1, {0x09}, false, "QU 2 is not 5"},
      {2, C_DC_NA_1, {0x0A}, true, "QU of a double command"},
      {3, C_RC_TA_1, {0x0D, 0, 0, 0, 0, 1, 1, 24}, true, "QU of a regulating step with time tag"},
      {3, C_SE_NA_1, {0x10, 0x00, 0x03}, true, "QL of a set-point"},
      {3, C_SE_NC_1, {0, 0, 0x80, 0x3F, 0x04}, false, "QL 4 is not 3"},
      {7, C_BO_NA_1, {1, 2, 3, 4}, true, "a bitstring has no qualifier"},
  };
  for (const Case& c : cases) {
    Row(1, 1, 100, c.rowQ, M_SP_NA_1);
    T_Telegramm te = Command(c.typ, 6, 1, 100, {});
    for (int v : c.element) te.b[te.lg++] = uint8_t(v);
    te.tlg = uint8_t(te.lg - 2);
    Receive(st.es1, te);
    // A match yields the confirmation (7), the return information and the termination (10); a
    // mismatch yields only the negative confirmation with cause 47.
    const auto out = Later(st.es1);
    if (c.taken) {
      ASSERT_EQ(out.size(), 3u) << c.why;
      EXPECT_EQ(out[0].urs, 7) << c.why;
      EXPECT_EQ(out[1].typ, M_SP_NA_1) << c.why;
      EXPECT_EQ(out[2].urs, 10) << c.why;
    } else {
      ASSERT_EQ(out.size(), 1u) << c.why;
      EXPECT_EQ(out[0].urs, 0x40 | 47) << c.why;
    }
  }
  // Select (S/E = 1): confirmed, nothing more.
  Row(1, 1, 100, -1, M_SP_NA_1);
  // 0x81 has the S/E bit 0x80 set, so it is a select: it is confirmed and nothing more is sent.
  Receive(st.es1, Command(C_SC_NA_1, 6, 1, 100, {0x81}));
  auto out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].urs, 7);
  // A bitstring whose top bit is set is executed: it has no S/E bit.
  Receive(st.es1, Command(C_BO_NA_1, 6, 1, 100, {0, 0, 0, 0x80}));
  EXPECT_EQ(Later(st.es1).size(), 3u);
  // Deactivation: confirmed (9), nothing more.
  Receive(st.es1, Command(C_SC_NA_1, 8, 1, 100, {0x01}));
  out = Due(st.es1);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].urs, 9);
}

TEST_F(ResponderTest, EveryMatchingRowIsServedAndOnlyWhatItsSwitchesSay) {
  table.block().simulation = 1;
  // The command's SCO 0x05 has QU 1, so row 1 (qualifier -1) and row 7 (qualifier 1) both match,
  // each answering only with its switched-on parts.
  T_ResponseRow& a = Row(1, 1, 100, -1, M_SP_NA_1, 500);
  a.term = 0;
  T_ResponseRow& b = Row(7, 1, 100, 1, M_DP_NA_1, 501);
  b.con = 0;
  Receive(st.es1, Command(C_SC_NA_1, 6, 1, 100, {0x05}));
  const auto out = Later(st.es1);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].urs, 7);                 // row 1 confirms
  EXPECT_EQ(out[1].typ, M_SP_NA_1);         // row 1's return information
  EXPECT_EQ(out[2].typ, M_DP_NA_1);         // row 7's
  EXPECT_EQ(ObjAddr(1, out[2]), 501u);
  EXPECT_EQ(out[3].urs, 10);                // row 7 terminates
}

TEST_F(ResponderTest, ReturnElementsForEveryReturnType) {
  table.block().simulation = 1;
  // The regulating step is 3, and the step position is kept across commands, so the three C_RC
  // cases run 0 + 3 = 3, then 3 - 3 = 0, then 0 - 3 = -3, which is 0x7D in 7 bits, and the later
  // M_ST_TB_1 case starts from -3.
  st.av.files.dRmStg = 3;
  struct Case {
    int retType;
    int cmd;
    std::vector<int> element;
    int cause;
    std::string want;  // element octets; "*" where a random value goes
  };
  const Case cases[] = {
      {M_SP_NA_1, C_SC_NA_1, {0x01}, 11, "01"},
      {M_SP_NA_1, C_DC_NA_1, {0x02}, 11, "01"},
      {M_SP_NA_1, C_DC_NA_1, {0x01}, 11, "00"},
      {M_SP_NA_1, C_SE_NA_1, {0x01, 0x00, 0x00}, 11, "00"},
      {M_DP_NA_1, C_SC_NA_1, {0x00}, 11, "01"},
      {M_DP_NA_1, C_DC_NA_1, {0x02}, 11, "02"},
      {M_DP_NA_1, C_BO_NA_1, {0xFF, 0xFF, 0xFF, 0xFF}, 11, "01"},
      {M_ST_NA_1, C_RC_NA_1, {0x02}, 11, "03 00"},    // higher: 0 + 3
      {M_ST_NA_1, C_RC_NA_1, {0x01}, 11, "00 00"},    // lower: 3 - 3
      {M_ST_NA_1, C_RC_NA_1, {0x01}, 11, "7D 00"},    // 0 - 3 = -3, 7 bits
      {M_BO_NA_1, C_BO_NA_1, {1, 2, 3, 4}, 3, "01 02 03 04 00"},
      {M_PS_NA_1, C_BO_NA_1, {1, 2, 3, 4}, 3, "01 02 03 04 00"},
      {M_ME_NA_1, C_SE_NA_1, {0x34, 0x12, 0x00}, 3, "34 12 00"},
      {M_ME_NB_1, C_SE_NB_1, {0x34, 0x12, 0x00}, 3, "34 12 00"},
      {M_ME_NC_1, C_SE_NC_1, {0x00, 0x00, 0x80, 0x3F, 0x00}, 3, "00 00 80 3F 00"},
      {M_ME_TF_1, C_SE_TC_1, {0x00, 0x00, 0x80, 0x3F, 0x00, 1, 2, 3, 4, 5, 6, 24}, 3, "00 00 80 3F 00"},
      {M_ME_NA_1, C_SC_NA_1, {0x01}, 3, "* * 00"},
      {M_BO_TB_1, C_SC_NA_1, {0x01}, 3, "* * * * 00"},
      {M_SP_TB_1, C_SC_NA_1, {0x01}, 11, "01"},
      {M_ST_TB_1, C_RC_NA_1, {0x02}, 11, "00 00"},   // -3 + 3
      {M_ME_TE_1, C_SE_NB_1, {0x02, 0x00, 0x00}, 3, "02 00 00"},
      {M_IT_NA_1, C_SC_NA_1, {0x01}, 3, ""},          // no element
  };
  for (const Case& c : cases) {
    Row(1, 1, 100, -1, c.retType, 0x0203);
    T_Telegramm te = Command(c.cmd, 6, 1, 100, {});
    for (int v : c.element) te.b[te.lg++] = uint8_t(v);
    te.tlg = uint8_t(te.lg - 2);
    Receive(st.es1, te);
    const auto out = Later(st.es1);
    ASSERT_EQ(out.size(), 3u) << c.retType;
    const T_Telegramm& ri = out[1];
    EXPECT_EQ(ri.typ, c.retType);
    EXPECT_EQ(ri.urs, c.cause) << c.retType;
    EXPECT_EQ(ri.stat, stOk);
    EXPECT_EQ(ObjAddr(1, ri), 0x0203u);
    // For types with a CP56Time2a tag the element excludes the 7 time octets, which are checked
    // separately against the current time.
    const int elementLength = ObjectOctets(c.retType) - (TypHasCP56(c.retType) ? 7 : 0);
    if (c.want.empty()) {
      EXPECT_EQ(ri.lg, 15) << c.retType;
      continue;
    }
    ASSERT_EQ(ri.lg, 15 + ObjectOctets(c.retType)) << c.retType;
    EXPECT_EQ(ri.tlg, ri.lg - 2);
    std::string got = sendtest::Hex(ri.b + 15, elementLength);
    std::string want = c.want;
    for (size_t i = 0; i < want.size(); ++i)
      if (want[i] == '*') {
        want.replace(i, 1, "??");
        got.replace(i, 2, "??");
      }
    EXPECT_EQ(got, want) << c.retType << " from " << c.cmd;
    if (TypHasCP56(c.retType)) {
      EXPECT_EQ(sendtest::Hex(ri.b + 15 + elementLength, 7), sendtest::kNowCp56);
    }
  }
}

TEST_F(ResponderTest, RandomValuesStayInTheirRanges) {
  table.block().simulation = 1;
  for (int k = 0; k < 200; ++k) {
    // The clock moves by 7919 ms between rounds.
    now += 7919;
    for (int rt : {M_ME_NA_1, M_ME_NB_1, M_ME_NC_1, M_BO_NA_1}) {
      Row(1, 1, 100, -1, rt);
      Receive(st.es1, Command(C_SC_NA_1, 6, 1, 100, {0x01}));
      const auto out = Later(st.es1);
      ASSERT_EQ(out.size(), 3u);
      const uint8_t* p = out[1].b + 15;
      if (rt == M_ME_NC_1) {
        float f = 0;
        std::memcpy(&f, p, 4);
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1000.0f);
      } else if (rt == M_BO_NA_1) {
        uint32_t v = 0;
        std::memcpy(&v, p, 4);
        EXPECT_LE(v, 2147483646u);
      } else {
        // The two-octet values must stay at or below 1999, the float in [0, 1000) and the
        // bitstring at or below 2147483646.
        EXPECT_LE(p[0] | p[1] << 8, 1999);
      }
    }
  }
}

TEST_F(ResponderTest, LaterCommandMovesTheResponseTimeOfTheEnd) {
  table.block().simulation = 1;
  table.block().wait = 500;
  Row(1, 1, 100, -1, M_SP_NA_1);
  Row(2, 1, 200, -1, M_SP_NA_1);
  Receive(st.es1, Command(C_SC_NA_1, 6, 1, 100, {0x01}));
  Due(st.es1);
  // The second command at tick 1005 moves the end's due tick to 1015, so the first row's answers,
  // once due at 1010, wait too.
  st.av.Tick = 1005;
  Receive(st.es1, Command(C_SC_NA_1, 6, 1, 200, {0x01}));
  Due(st.es1);
  st.av.Tick = 1010;
  EXPECT_TRUE(Due(st.es1).empty());
  st.av.Tick = 1015;
  // Two rows, each sending return information and a termination; their confirmations were already
  // taken when each command was received.
  EXPECT_EQ(Due(st.es1).size(), 4u);
}

TEST_F(ResponderTest, TimeTagTest) {
  // The tolerance is 100 ms in either direction.
  st.es1.bp.BefTol = 100;
  struct Case {
    std::vector<int> tag;
    bool ok;
    const char* why;
  };
  // The damaged tags change single CP56Time2a octets: day (4), month (5), year (6), milliseconds
  // (0 and 1, here 0xEA60 = 60000) and the summer bit in the hour octet (3).
  std::vector<int> badMonth = Tag(now);
  badMonth[5] = 13;
  std::vector<int> feb30 = Tag(now);
  feb30[4] = 30;
  feb30[5] = 2;
  std::vector<int> year100 = Tag(now);
  year100[6] = 100;
  std::vector<int> ms60000 = Tag(now);
  ms60000[0] = 0x60;
  ms60000[1] = 0xEA;
  std::vector<int> summer = Tag(now);
  summer[3] |= 0x80;
  const Case cases[] = {
      {Tag(now), true, "now"},
      {Tag(now - 100), true, "at the tolerance"},
      {Tag(now + 100), true, "ahead by the tolerance"},
      {Tag(now - 101), false, "past the tolerance"},
      {Tag(now - 2000), false, "two seconds old"},
      {Tag(now, 0x80), false, "IV"},
      {badMonth, false, "month 13"},
      {feb30, false, "30 February"},
      {year100, false, "year octet 100"},
      {ms60000, false, "60000 ms"},
      {summer, true, "SU is not looked at"},
  };
  for (const Case& c : cases) {
    st.es1.em.te = WithTag(Command(C_SC_TA_1, 6, 1, 100, {0x01}), c.tag);
    EXPECT_EQ(r.BefehlZeitPruefen(st.es1), c.ok) << c.why;
  }
  // A day or more is refused whatever the tolerance.
  st.es1.bp.BefTol = 0x7FFFFFFF;
  st.es1.em.te = WithTag(Command(C_SC_TA_1, 6, 1, 100, {0x01}), Tag(now - 86400000));
  EXPECT_FALSE(r.BefehlZeitPruefen(st.es1));
  st.es1.em.te = WithTag(Command(C_SC_TA_1, 6, 1, 100, {0x01}), Tag(now - 86399999));
  EXPECT_TRUE(r.BefehlZeitPruefen(st.es1));
  // A frame too short to hold the tag is not tested.
  st.es1.bp.BefTol = 100;
  // Three element octets cannot hold a seven-octet tag, so the test lets the frame pass.
  st.es1.em.te = Command(C_SC_TA_1, 6, 1, 100, {0x01, 0, 0});
  EXPECT_TRUE(r.BefehlZeitPruefen(st.es1));
}

}  // namespace

}  // namespace telebench
