// The process image: type classes, cause classes, the value of every kind of
// element, type changes, the limit, the sort order, and its texts: the
// grid's cells, the caption, Copy and the object filter of a row-header click.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstring>
#include <vector>

#include "config/TextTable.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/ObjectLocator.h"
#include "decode/ShortTypeNames.h"
#include "log/FilterDecision.h"
#include "log/ImageTexts.h"
#include "log/ProcessImage.h"
#include "support/QtPrint.h"

namespace telebench {

namespace {

using Bytes = std::vector<uint8_t>;

// An I frame of type t, its objects' addresses and elements as given; the
// record's length covers the APDU exactly.
T_Telegramm Asdu(int t, const std::vector<std::pair<uint32_t, Bytes>>& objects, uint8_t urs = 3, uint16_t ca = 1,
                 bool sq = false, uint8_t stat = stOk) {
  // Zeroing the whole record first leaves every header field not set below, and every byte after
  // the APDU, at zero, so a test sees only what it puts in.
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.stat = stat;
  te.ek = ekE1;
  te.dt = 45358.5;
  te.strt = kStartByte;
  te.typ = uint8_t(t);
  te.struk = uint8_t(objects.size() | (sq ? 0x80 : 0));
  te.urs = urs;
  te.ori = 7;
  te.ca = ca;
  // Objects begin at offset 12, after the start octet, the length octet, four control octets,
  // type, structure qualifier, cause, originator and two common-address octets, the layout the
  // send tests' Head builds too.
  int o = 12;
  for (size_t k = 0; k < objects.size(); ++k) {
    // In a sequence only the first object carries an address; later objects are written as
    // elements only.
    if (k == 0 || !sq) {
      const uint32_t a = objects[k].first;
      // The address goes out as three little-endian octets: 0x010203 is stored as 03 02 01.
      te.b[o++] = uint8_t(a);
      te.b[o++] = uint8_t(a >> 8);
      te.b[o++] = uint8_t(a >> 16);
    }
    for (uint8_t b : objects[k].second) te.b[o++] = b;
  }
  // The length octet counts all but the first two octets, and lga is 24 plus o rounded up to even:
  // one type-1 object gives o = 12 + 3 + 1 = 16, so tlg = 14 and lga = 40.
  te.lg = int16_t(o);
  te.tlg = uint8_t(o - 2);
  te.lga = uint16_t(24 + o + (o & 1));
  return te;
}

// A seven-octet time tag: milliseconds 0x04D2 = 1234 in two little-endian octets, then minute 25,
// hour 13, day 7, month 3 and year 24; kCp24 is its first three octets.
const Bytes kCp56 = {0xD2, 0x04, 25, 13, 7, 3, 24};
const Bytes kCp24 = {0xD2, 0x04, 25};

// Appends a time tag to an element so a case can be written as element plus tag.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each test gets a fresh station and an image bound to it; SetUp switches the image on, because
// ObjUpdate takes nothing while it is off.
class ProcessImageTest : public ::testing::Test {
 protected:
  Station st;
  ProcessImage image{st};
  void SetUp() override { image.SetOn(true); }
  // Fails the test unless the table holds exactly one entry, then returns that entry.
  const T_Obj& Only() {
    EXPECT_EQ(image.anz(), 1);
    return image.entry(0);
  }
};

}  // namespace

// Types with a time tag fall into the class of their untagged form (30, 31, 32, 35, 37 into 1, 3,
// 5, 11, 15), as do 2, 4 and 16; 38, 45 and 200 are classes of their own.
TEST(ProcessImageClasses, TypeAndCauseClasses) {
  const std::pair<int, int> types[] = {{1, 1},   {2, 1},   {4, 3},   {16, 15}, {18, 18}, {30, 1},  {31, 3},
                                       {32, 5},  {35, 11}, {37, 15}, {38, 38}, {45, 45}, {200, 200}};
  for (auto [t, c] : types) EXPECT_EQ(TypeClass(t), c) << t;
  // uz1 .. uz9 as 0 .. 8; test and P/N bits do not count.
  const std::pair<int, int> causes[] = {{1, 0},  {2, 1},  {3, 2},  {0x83, 2}, {0x43, 2}, {5, 3},  {20, 4},
                                        {36, 4}, {41, 4}, {6, 5},  {8, 5},    {7, 6},    {9, 6},  {11, 6},
                                        {12, 6}, {10, 7}, {0, 8},  {4, 8},    {13, 8},   {19, 8}, {42, 8},
                                        {63, 8}};
  // 0x83 and 0x43 land in class 2 like plain cause 3, so the upper two bits are masked off; every
  // cause not listed in a group (0, 4, 13, 19, 42, 63) ends in class 8.
  for (auto [u, c] : causes) EXPECT_EQ(CauseClass(uint8_t(u)), c) << u;
}

TEST_F(ProcessImageTest, ValueQualityAndTimeTagOfEveryKindOfElement) {
  // One case per element layout: inf and qua are what the image stores for the value and the
  // quality, zt the time-tag octets it keeps. For type 13, 00 00 C0 3F 80 gives the float bits
  // 0x3FC00000 with quality 0x80.
  struct Case {
    int typ;
    Bytes element;
    int32_t inf;
    uint8_t qua;
    Bytes zt;
  } cases[] = {
      {1, {0x81}, 1, 0x80, {}},
      {3, {0x93}, 3, 0x90, {}},
      {30, Bytes{0x01} + kCp56, 1, 0x00, kCp56},
      {31, Bytes{0xC2} + kCp56, 2, 0xC0, kCp56},
      {4, Bytes{0x01} + kCp24, 1, 0x00, kCp24},
      {5, {0x85, 0x10}, 0x85, 0x10, {}},
      {7, {0x01, 0x02, 0x03, 0x04, 0x40}, 0x04030201, 0x40, {}},
      {13, {0x00, 0x00, 0xC0, 0x3F, 0x80}, 0x3FC00000, 0x80, {}},
      {15, {0xFB, 0xFF, 0xFF, 0xFF, 0x21}, -5, 0x21, {}},
      {9, {0x00, 0x80, 0x01}, -32768, 0x01, {}},
      {35, Bytes{0x39, 0x30, 0x00} + kCp56, 12345, 0x00, kCp56},
      {21, {0xFF, 0xFF}, -1, 0, {}},
      {17, Bytes{0x0E, 0x34, 0x12} + kCp24, 2, 0x0C, Bytes{0x34, 0x12} + kCp24},
      {18, Bytes{0x3F, 0x08, 0x34, 0x12} + kCp24, 0x3F, 0x08, Bytes{0x34, 0x12} + kCp24},
      {38, Bytes{0x0D, 0x34, 0x12} + kCp56, 1, 0x0C, Bytes{0x34, 0x12} + kCp56},
      {45, {0x81}, 1, 0x80, {}},
      {46, {0x82}, 2, 0x80, {}},
      {51, {0x01, 0x02, 0x04, 0x80}, int32_t(0x80040201), 0, {}},
      {58, Bytes{0x01} + kCp56, 1, 0, kCp56},
      {100, {20}, 0, 20, {}},
      {102, {}, 0, 0, {}},
      {103, kCp56, 0, 0, kCp56},
      {104, {0xAA, 0x55}, 0x55AA, 0, {}},
      {105, {1}, 1, 0, {}},
      {107, Bytes{0x34, 0x12} + kCp56, 0x1234, 0, kCp56},
      {112, {0x00, 0x00, 0x80, 0x3F, 0x05}, 0x3F800000, 0x05, {}},
      {120, {0x03, 0x00, 0x70, 0x11, 0x01, 0x80}, 3, 0, {}},
      {200, {0x12, 0x34, 0x56, 0x78}, 0x12345678, 0, {}},  // first octet most significant
  };
  // Each case clears the table first, so Only() always sees the single object at address 1000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typ);
    image.ObjClear();
    image.ObjUpdate(Asdu(c.typ, {{1000, c.element}}));
    const T_Obj& e = Only();
    EXPECT_EQ(e.inf, c.inf);
    EXPECT_EQ(e.qua, c.qua);
    // oax holds the object address above the type class: for type 30 it is (1000 << 8) | 1.
    EXPECT_EQ(e.oax, (1000u << 8) | uint32_t(TypeClass(c.typ)));
    Bytes zt(e.zt, e.zt + c.zt.size());
    EXPECT_EQ(zt, c.zt);
    // Octets of zt past the type's tag must stay zero, so a shorter tag never leaves old bytes
    // behind.
    for (size_t i = c.zt.size(); i < sizeof e.zt; ++i) EXPECT_EQ(e.zt[i], 0) << i;
  }
}

// Cause 0x94 is 20 with the test bit set, so the second telegram counts in class 4 while the
// first, cause 3, counts in class 2.
TEST_F(ProcessImageTest, TypeChangeCountersAndTheFieldsOfTheLatestTelegram) {
  image.ObjUpdate(Asdu(1, {{5, {0x01}}}, 3));
  T_Telegramm te = Asdu(30, {{5, Bytes{0x00} + kCp56}}, 0x94, 1);
  te.ori = 9;
  te.dt = 45358.75;
  image.ObjUpdate(te);
  const T_Obj& e = Only();
  EXPECT_EQ(e.typneu, 30);
  EXPECT_EQ(e.typalt, 1);
  EXPECT_EQ(e.urs, 0x94);
  EXPECT_EQ(e.hk, 9);
  EXPECT_EQ(e.dt, 45358.75);
  EXPECT_EQ(e.inf, 0);
  EXPECT_EQ(e.uz[2], 1u);  // spontaneous
  EXPECT_EQ(e.uz[4], 1u);  // interrogated (test bit ignored)
  // start keeps the time of the first telegram seen and ende that of the latest.
  EXPECT_EQ(image.table().start, 45358.5);
  EXPECT_EQ(image.table().ende, 45358.75);
  // Back to type 1: the former type is 30 now.
  image.ObjUpdate(Asdu(1, {{5, {0x01}}}));
  EXPECT_EQ(Only().typalt, 30);
  EXPECT_EQ(Only().typneu, 1);
}

TEST_F(ProcessImageTest, OnlyStoredIFramesWithoutFaultWhileTheOptionIsOn) {
  T_Telegramm s = Asdu(1, {{5, {0x01}}});
  s.ta = taS;
  image.ObjUpdate(s);
  image.ObjUpdate(Asdu(1, {{5, {0x01}}}, 3, 1, false, stNs));
  image.ObjUpdate(Asdu(1, {{5, {0x01}}}, 3, 1, false, 46));
  EXPECT_EQ(image.anz(), 0);
  image.SetOn(false);
  image.ObjUpdate(Asdu(1, {{5, {0x01}}}));
  EXPECT_EQ(image.anz(), 0);
  image.SetOn(true);
  image.ObjUpdate(Asdu(1, {{5, {0x01}}}, 3, 1, false, stTypUnbekannt));  // a good status beyond 40
  EXPECT_EQ(image.anz(), 1);
}

// Common address 2 arrives first but sorts last; the sequence starting at 100 yields objects 100,
// 101 and 102.
TEST_F(ProcessImageTest, SortedByCommonAddressFirstAndSequencesCountUp) {
  image.ObjUpdate(Asdu(1, {{7, {0}}}, 3, 2));
  image.ObjUpdate(Asdu(1, {{7, {0}}}, 3, 1));
  image.ObjUpdate(Asdu(1, {{100, {0}}, {101, {1}}, {102, {0}}}, 3, 1, true));
  ASSERT_EQ(image.anz(), 5);
  const uint32_t expect[][2] = {{1, 7}, {1, 100}, {1, 101}, {1, 102}, {2, 7}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(image.entry(i).cax, expect[i][0] << 8) << i;
    EXPECT_EQ(image.entry(i).oax >> 8, expect[i][1]) << i;
  }
  EXPECT_EQ(image.entry(2).inf, 1);
  // Find takes the shifted common address and the address with its type class, and gives the index
  // or -1.
  EXPECT_EQ(image.Find(2 << 8, (7 << 8) | 1), 4);
  EXPECT_EQ(image.Find(3 << 8, (7 << 8) | 1), -1);
}

// The same object is read three times from the first place, so cause class 2 counts 3 while the
// table still holds one entry.
TEST_F(ProcessImageTest, ObjectsCutShortAreReadFromTheFirstPlaceAndNeverBeyondTheApdu) {
  // Three objects announced, one there: the missing ones fall back to the
  // first address and element; the connection identity behind the APDU is
  // never taken for an element.
  T_Telegramm te = Asdu(13, {{9, {0x00, 0x00, 0x80, 0x3F, 0x00}}});
  te.struk = 3;
  const T_VId id{0x0101A8C0, 0x0201A8C0, 0x6409, 0xCBC3};
  // Twelve identity bytes are put right behind the APDU and counted in lg and idm, so a reader
  // that went past the APDU would find them.
  std::memcpy(te.b + te.lg, &id, sizeof id);
  te.lg = int16_t(te.lg + 12);
  te.idm = 12;
  image.ObjUpdate(te);
  const T_Obj& e = Only();
  EXPECT_EQ(e.oax >> 8, 9u);
  EXPECT_EQ(e.uz[2], 3u);
  EXPECT_EQ(e.inf, 0x3F800000);
}

// With AbbMax 5000 the table takes 5001 objects before it starts refusing new ones.
TEST_F(ProcessImageTest, TheLimitAcceptsAbbMaxPlusOneAndReportsTheRefusalOnce) {
  st.av.files.AbbMax = 5000;
  for (uint32_t a = 1; a <= 5001; ++a) image.ObjUpdate(Asdu(1, {{a, {0}}}));
  EXPECT_EQ(image.anz(), 5001);
  EXPECT_FALSE(image.TakeRefusal());
  image.ObjUpdate(Asdu(1, {{6000, {0}}, {6001, {0}}, {5, {1}}}));
  EXPECT_EQ(image.anz(), 5001);
  EXPECT_EQ(image.refusals(), 2);
  // Entry 4 is address 5, since all share common address 1 and sort by object address.
  EXPECT_EQ(image.entry(4).inf, 1);  // known objects go on being updated
  EXPECT_TRUE(image.TakeRefusal());
  image.ObjUpdate(Asdu(1, {{6002, {0}}}));
  EXPECT_FALSE(image.TakeRefusal());  // logged once until the table is cleared
  image.ObjClear();
  EXPECT_EQ(image.anz(), 0);
  EXPECT_EQ(image.table().start, 0);
  // Clearing empties the table and resets start, yet keeps at least kObjStep slots reserved.
  EXPECT_GE(image.table().ot.capacity(), size_t(kObjStep));
}

// ---- texts

namespace {

// Text tests render with the US English locale, the shipped text table in language 1, a common
// address of two 8-bit octets and an object address of three, hence "  1-  5" and "  1-  2-  3".
class ImageTextsTest : public ProcessImageTest {
 protected:
  void SetUp() override {
    ProcessImageTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    st.av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
    ASSERT_TRUE(LoadTextTable(st.av, 1, nullptr));
    st.av.texts.Sprache = 1;
    st.av.ap.adrca.anz = 2;
    st.av.ap.adrca.fd[0] = st.av.ap.adrca.fd[1] = 8;
    st.av.ap.adrioa.anz = 3;
    for (int i = 0; i < 3; ++i) st.av.ap.adrioa.fd[i] = 8;
    RebuildAddressFormats(st.av);
  }
  // The default locale is process-wide, so it is put back for the tests that follow.
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

}  // namespace

// ObjRowText takes column then row, row 0 being the header; common address 0x0105 reads as 1-5,
// time 45358.5 as noon and cause 0xC7 as 7 with test and negative set.
TEST_F(ImageTextsTest, CellsCaptionAndCopy) {
  image.ObjUpdate(Asdu(13, {{0x010203, {0x00, 0x00, 0xC0, 0x3F, 0x80}}}, 0xC7, 0x0105));
  ImageTexts t(st, image);
  EXPECT_EQ(ObjColumnCount(st.av), 17);
  EXPECT_EQ(t.ObjRowText(0, 0), "No");
  EXPECT_EQ(t.ObjRowText(0, 1), "   1");
  EXPECT_EQ(t.ObjRowText(1, 1), "12:00:00 PM,000");
  EXPECT_EQ(t.ObjRowText(2, 1), "  1-  5");
  EXPECT_EQ(t.ObjRowText(3, 1), "  1-  2-  3");
  EXPECT_EQ(t.ObjRowText(4, 1), "M_ME_NC_1  Measured value, short floating point number=13");
  EXPECT_EQ(t.ObjRowText(5, 1), "1.5  IV");
  EXPECT_EQ(t.ObjRowText(6, 1), "test negative activation confirmation=7");
  EXPECT_EQ(t.ObjRowText(7, 1), "7");
  EXPECT_EQ(t.ObjRowText(14, 1), "1");  // confirmations
  EXPECT_EQ(t.ObjRowText(8, 1), "0");
  EXPECT_EQ(t.ObjRowText(3, 2), "");  // beyond the table
  // Outside Logisch the short type name is taken.
  st.av.files.paramRec.logView = viewKompakt;
  // In compact view only the short type name is shown, once LoadShortTypNames has loaded those
  // names.
  LoadShortTypNames(st.av);
  EXPECT_EQ(t.ObjRowText(4, 1), "M_ME_NC_1=13");
  EXPECT_EQ(t.Caption(), "Process image: 1 objects, 3/7/24 12:00:00 PM to 3/7/24 12:00:00 PM, duration 00:00:00");
  // Copy yields the header, one row per object and the caption, each ended by CRLF, so the split
  // leaves an empty last part.
  const QString copy = t.Copy();
  const QStringList rows = copy.split(QStringLiteral("\r\n"));
  ASSERT_EQ(rows.size(), 4);
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("No\tTime\tStation\t")));
  EXPECT_EQ(rows[0].count(u'\t'), 17);
  EXPECT_TRUE(rows[1].startsWith(QStringLiteral("   1\t12:00:00 PM,000\t  1-  5\t")));
  EXPECT_EQ(rows[2], t.Caption());
  EXPECT_EQ(rows[3], "");
}

// The object is stored as type 1, then as 30, so its entry has new type 30 and former type 1; row
// 0 is the header and sets no filter.
TEST_F(ImageTextsTest, RowHeaderClickFiltersOnTheObjectAndASecondClickClearsIt) {
  image.ObjUpdate(Asdu(1, {{0x010203, {0x01}}}, 3, 0x0105));
  image.ObjUpdate(Asdu(30, {{0x010203, Bytes{0x01} + kCp56}}, 3, 0x0105));
  int last = -1;
  EXPECT_FALSE(ObjRowFilter(st.av, image, 0, last));
  ASSERT_TRUE(ObjRowFilter(st.av, image, 1, last));
  const T_FilterEx& f = st.av.log.afi;
  EXPECT_TRUE(f.ein);
  EXPECT_EQ(f.fltInd, -1);
  // Looks up a filter row by id; a missing id yields a zeroed static row, so the checks fail
  // rather than read out of range.
  auto row = [&](int id) -> const T_VonBisVar& {
    for (int i = 0; i < f.anzvb; ++i)
      if (f.vg[i].id == id) return f.vg[i];
    static T_VonBisVar none{};
    return none;
  };
  // The type row lists both the current type 30 and the former type 1, so telegrams of either type
  // pass.
  EXPECT_EQ(row(fcType).ae, 1);
  EXPECT_EQ(row(fcType).w1, 30);
  EXPECT_EQ(row(fcType).bis, 1);
  EXPECT_EQ(row(fcType).w2, 1);
  EXPECT_EQ(row(fcCa1).w1, 1);
  EXPECT_EQ(row(fcCa1 + 1).w1, 5);
  EXPECT_EQ(row(fcIoa1).w1, 1);
  EXPECT_EQ(row(fcIoa1 + 1).w1, 2);
  EXPECT_EQ(row(fcIoa1 + 2).w1, 3);
  // The filter passes the object's telegrams of both types, and no other object.
  const StationFilters filters(st.av);
  EXPECT_TRUE(filters.OutputFilterTest(Asdu(1, {{0x010203, {0x00}}}, 3, 0x0105)));
  EXPECT_TRUE(filters.OutputFilterTest(Asdu(30, {{0x010203, Bytes{0x00} + kCp56}}, 3, 0x0105)));
  EXPECT_FALSE(filters.OutputFilterTest(Asdu(1, {{0x010204, {0x00}}}, 3, 0x0105)));
  EXPECT_FALSE(filters.OutputFilterTest(Asdu(1, {{0x010203, {0x00}}}, 3, 0x0106)));
  // The same row again: empty and off.
  ASSERT_TRUE(ObjRowFilter(st.av, image, 1, last));
  EXPECT_FALSE(st.av.log.afi.ein);
  EXPECT_EQ(st.av.log.afi.akt, 0);
  EXPECT_EQ(last, -1);
}

}  // namespace telebench
