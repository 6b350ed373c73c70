// The stored forms of sets and lists: defaults byte for byte, the blocks and
// their length checks.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <map>

#include "SendTestSupport.h"
#include "send/ListRows.h"
#include "send/SendRecords.h"

namespace telebench {

namespace {

// Each test gets a fresh T_AllgVar with the test texts loaded, because every default builder below
// takes av.
class Records : public ::testing::Test {
 protected:
  T_AllgVar av;
  void SetUp() override { sendtest::LoadTexts(av); }
};

// Every byte of a record: the given ones, zero elsewhere.
template <typename T>
void ExpectBytes(const T& r, const std::map<int, QByteArray>& at) {
  // The expected image starts as all zero bytes, the size of the record, and each map entry
  // overwrites its bytes at its offset, so any byte not listed, padding included, must be zero.
  QByteArray want(int(sizeof r), '\0');
  for (const auto& [o, b] : at) want.replace(o, b.size(), b);
  const QByteArray got(reinterpret_cast<const char*>(&r), int(sizeof r));
  // ASSERT stops at the first differing byte, so the failure names a single offset.
  for (int i = 0; i < want.size(); ++i) ASSERT_EQ(uint8_t(got[i]), uint8_t(want[i])) << "offset " << i;
}

// A length-prefixed string, one count byte then the characters: "C_TS_TA_1" becomes the byte 9
// followed by its nine characters.
QByteArray Name(const char* s) { return char(std::strlen(s)) + QByteArray(s); }

TEST_F(Records, DefaultSetTenIsTheTestCommandWith55AA) {
  // Set 10's bytes at offset 68 read aa 55, which is 0x55AA as a little-endian word.
  ExpectBytes(DefaultSet(av, 10), {{16, QByteArray::fromHex("01000000")},
                                   {20, QByteArray::fromHex("02000000")},
                                   {58, QByteArray::fromHex("01")},
                                   {68, QByteArray::fromHex("aa550000")},
                                   {73, QByteArray::fromHex("6b06")},
                                   {116, Name("C_TS_TA_1")}});
}

TEST_F(Records, DefaultSetsByNumber) {
  // Sets 1 to 8 take the types 30 to 37 in turn, all with cause 3 and value 1.
  for (int i = 1; i <= 8; ++i) {
    const T_SendSet s = DefaultSet(av, i);
    EXPECT_EQ(s.h.typ, 29 + i);
    EXPECT_EQ(s.h.cot, 3);
    EXPECT_EQ(s.h.value, 1);
  }
  EXPECT_EQ(DefaultSet(av, 1).h.name.str(), "M_SP_TB_1");
  const T_SendSet s9 = DefaultSet(av, 9);
  EXPECT_EQ(s9.h.typ, 100);
  EXPECT_EQ(s9.h.cot, 6);
  EXPECT_EQ(s9.h.value, 20);
  EXPECT_EQ(DefaultSet(av, 11).h.typ, 58);
  EXPECT_EQ(DefaultSet(av, 12).h.typ, 59);
  EXPECT_EQ(DefaultSet(av, 12).h.cot, 6);
  EXPECT_EQ(DefaultSet(av, 12).h.name.str(), "C_DC_TA_1");
}

TEST_F(Records, DefaultListAndRow) {
  auto l = std::make_unique<T_SendList>();
  DefaultList(av, 3, *l);
  // A default list carries its own block length in res0.
  EXPECT_EQ(l->res0, kListBlockLength);
  EXPECT_EQ(l->h.name.str(), "List 3");
  EXPECT_EQ(l->curRow, 1);
  EXPECT_EQ(l->setting168, 1);
  EXPECT_EQ(l->h.count, 1);
  EXPECT_EQ(l->h.endCode, 2);
  // The 12 bytes of a row follow the field order of the row initialiser: object address (4), value
  // 1 (4), active 0, type 0x1E = 30, cause 3, quality 0.
  const QByteArray row(reinterpret_cast<const char*>(&l->rows[2999]), 12);
  EXPECT_EQ(row.toHex(' '), "00 00 00 00 01 00 00 00 00 1e 03 00");
  EXPECT_TRUE(IsDefaultRow(l->rows[0]));
  // A list with every row at its default still reports row 1 as its last used row.
  EXPECT_EQ(LastUsedRow(*l), 1);
}

TEST_F(Records, BlocksCarryTheirLengthAndAreTakenOnlyWhole) {
  auto d = DefaultDefinitions(av);
  const QByteArray sets = SetBlock(*d), lists = ListBlock(*d), sides = SideBlock(*d);
  // Each block opens with a little-endian length word equal to the whole block size, the word
  // included: 0x1984 = 6532 = 4 + 12 × 544 for the sets.
  EXPECT_EQ(sets.size(), 6532);
  EXPECT_EQ(sets.left(4).toHex(), "84190000");
  EXPECT_EQ(lists.size(), 434116);
  EXPECT_EQ(lists.left(4).toHex(), "c49f0600");
  EXPECT_EQ(sides.size(), 144004);
  EXPECT_EQ(sides.left(4).toHex(), "84320200");
  // Set 10 lies at 4 + 9 * 544 in its block.
  EXPECT_EQ(sets.mid(4 + 9 * 544 + 68, 2).toHex(), "aa55");

  // A running set in the block comes back idle; rows and counts survive.
  auto e = DefaultDefinitions(av);
  // Run states and send counters are set here to show that reading a block resets them.
  e->sets[0].h.state = rsWaiting;
  e->sets[0].h.sent = 4;
  e->lists[1].rows[9].active = 1;
  e->lists[1].h.state = rsSendNow;
  e->sides[1][9].ca = 77;
  auto back = DefaultDefinitions(av);
  ASSERT_TRUE(ReadSetBlock(SetBlock(*e), *back));
  ASSERT_TRUE(ReadListBlock(ListBlock(*e), *back));
  ASSERT_TRUE(ReadSideBlock(SideBlock(*e), *back));
  EXPECT_EQ(back->sets[0].h.state, rsIdle);
  EXPECT_EQ(back->sets[0].h.sent, 0);
  EXPECT_EQ(back->lists[1].h.state, rsIdle);
  // The counts are rebuilt from the rows on reading: only row 10 (index 9) is active, so the
  // highest active row is 10 and the count is 1.
  EXPECT_EQ(back->lists[1].highestActive, 10);
  EXPECT_EQ(back->lists[1].activeCount, 1);
  EXPECT_EQ(back->sides[1][9].ca, 77);

  // Wrong length word or wrong size: refused, nothing changed.
  QByteArray bad = SetBlock(*e);
  // Adding one to the low byte of the length word makes it disagree with the real size.
  bad[0] = char(bad[0] + 1);
  auto keep = DefaultDefinitions(av);
  EXPECT_FALSE(ReadSetBlock(bad, *keep));
  // 6000 bytes is short of the 6532 a set block needs.
  EXPECT_FALSE(ReadSetBlock(SetBlock(*e).left(6000), *keep));
  // A side block, 144004 bytes, is refused where a list block is expected.
  EXPECT_FALSE(ReadListBlock(sides, *keep));
  // keep is compared with fresh defaults, so the refused reads are shown to have written nothing.
  EXPECT_EQ(std::memcmp(keep->sets.data(), DefaultDefinitions(av)->sets.data(), sizeof keep->sets), 0);
}

}  // namespace

}  // namespace telebench
