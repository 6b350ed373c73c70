// The response table: its stored block byte for byte, the row line in both
// of its forms, the table text file, and the editor's clipboard operations.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "SendTestSupport.h"
#include "decode/Addresses.h"
#include "send/ResponseTable.h"
#include "send/SetFile.h"

namespace telebench {

namespace {

class ResponseTableTest : public ::testing::Test {
 protected:
  T_AllgVar av;
  std::unique_ptr<T_ResponseBlock> b = std::make_unique<T_ResponseBlock>();

  void SetUp() override {
    sendtest::LoadTexts(av);
    ResponseBlockDefault(*b);
  }
  T_ResponseRow Row(uint32_t ca, uint32_t oa, int8_t q, int con, int ret, int term, uint32_t retOa, int typ) {
    T_ResponseRow r = DefaultResponseRow();
    r.ca = ca;
    r.oa = oa;
    r.qualifier = q;
    r.con = uint8_t(con);
    r.ret = uint8_t(ret);
    r.term = uint8_t(term);
    r.retOa = retOa;
    r.retType = uint8_t(typ);
    return r;
  }
};

TEST_F(ResponseTableTest, DefaultBlockByteForByte) {
  const QByteArray bytes = ResponseBlockBytes(*b);
  ASSERT_EQ(bytes.size(), 64020);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  EXPECT_EQ(sendtest::Hex(p, 20), "14 FA 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  // Every row: zeros, return type 31 at 54, qualifier -1 at 61.
  for (int i = 0; i < kResponseRows; ++i) {
    const uint8_t* r = p + 20 + 64 * i;
    for (int k = 0; k < 64; ++k) {
      const uint8_t want = k == 54 ? 31 : k == 61 ? 0xFF : 0;
      ASSERT_EQ(r[k], want) << "row " << i << " octet " << k;
    }
  }
  // A row as stored: the fields at their offsets.
  b->rows[0] = Row(0x0102, 0x030405, 5, 1, 1, 0, 0x0A0B0C, 30);
  b->simulation = 1;
  b->wait = 500;
  const QByteArray set = ResponseBlockBytes(*b);
  EXPECT_EQ(sendtest::Hex(reinterpret_cast<const uint8_t*>(set.constData()), 8), "14 FA 00 00 01 00 F4 01");
  EXPECT_EQ(sendtest::Hex(reinterpret_cast<const uint8_t*>(set.constData()) + 20, 12),
            "02 01 00 00 05 04 03 00 0C 0B 0A 00");
  EXPECT_EQ(sendtest::Hex(reinterpret_cast<const uint8_t*>(set.constData()) + 20 + 54, 10),
            "1E 01 01 00 00 00 00 05 00 00");

  // Back from bytes only with the right length word.
  auto back = std::make_unique<T_ResponseBlock>();
  ASSERT_TRUE(ResponseBlockFromBytes(set, *back));
  EXPECT_EQ(std::memcmp(back.get(), b.get(), sizeof *b), 0);
  QByteArray wrong = set;
  wrong[0] = 0x10;
  EXPECT_FALSE(ResponseBlockFromBytes(wrong, *back));
  EXPECT_FALSE(ResponseBlockFromBytes(set.left(64019), *back));
}

TEST_F(ResponseTableTest, EmptyRowRule) {
  T_ResponseRow r = DefaultResponseRow();
  EXPECT_TRUE(ResponseRowEmpty(r));
  r.qualifier = 0;
  EXPECT_TRUE(ResponseRowEmpty(r));
  r.qualifier = 3;
  EXPECT_FALSE(ResponseRowEmpty(r));
  r = DefaultResponseRow();
  r.retType = 30;
  EXPECT_FALSE(ResponseRowEmpty(r));
  r = DefaultResponseRow();
  r.con = 1;  // the answer switches do not count
  EXPECT_TRUE(ResponseRowEmpty(r));
}

TEST_F(ResponseTableTest, RowLinesReadAndWrite) {
  struct Case {
    const char* line;
    bool ok;
    int8_t q;
    uint32_t ca, oa, retOa;
    int typ;
  };
  const Case cases[] = {
      {"1;100;-1;1;1;1;100;31;", true, -1, 1, 100, 100, 31},
      {"1;100;1;1;1;100;31;", true, -1, 1, 100, 100, 31},   // 7 fields: any qualifier
      {"1;100;5;1;0;0;200;1;", true, 5, 1, 100, 200, 1},
      {"1;100;5;1;0;0;200;1", true, 5, 1, 100, 200, 1},     // last separator missing
      {"1;100;5;1;0;0;200;37;", false, 0, 0, 0, 0, 0},      // return type out of range
      {"1;100;5;1;0;0;200;0;", false, 0, 0, 0, 0, 0},
      {"1;100;5;2;0;0;200;1;", false, 0, 0, 0, 0, 0},       // a switch is 0 or 1
      {"1;100;128;1;0;0;200;1;", false, 0, 0, 0, 0, 0},     // qualifier -1..127
      {"1;100;-2;1;0;0;200;1;", false, 0, 0, 0, 0, 0},
      {"65536;100;1;0;0;200;1;", false, 0, 0, 0, 0, 0},     // common address 16 bits
      {"1;16777216;1;0;0;200;1;", false, 0, 0, 0, 0, 0},    // object address 24 bits
      {"1;100;1;0;0;200;", false, 0, 0, 0, 0, 0},           // 6 fields
      {"1;100;5;1;0;0;200;1;9;", false, 0, 0, 0, 0, 0},     // 9 fields
      {"x;100;1;0;0;200;1;", false, 0, 0, 0, 0, 0},
      {"2;$64;1;1;1;$C8;31;\r\nrest", true, -1, 2, 100, 200, 31},  // hexadecimal, cut at the line end
  };
  for (const Case& c : cases) {
    T_ResponseRow r = Row(9, 9, 9, 1, 1, 1, 9, 9);
    r.cmdLength = 7;
    const bool ok = ReadResponseRow(av, QString::fromLatin1(c.line), r);
    ASSERT_EQ(ok, c.ok) << c.line;
    if (!ok) {
      EXPECT_EQ(r.ca, 9u) << c.line;  // a rejected line leaves the row alone
      continue;
    }
    EXPECT_EQ(r.ca, c.ca) << c.line;
    EXPECT_EQ(r.oa, c.oa) << c.line;
    EXPECT_EQ(r.qualifier, c.q) << c.line;
    EXPECT_EQ(r.retOa, c.retOa) << c.line;
    EXPECT_EQ(r.retType, c.typ) << c.line;
    EXPECT_EQ(r.cmdLength, 0) << c.line;  // built from zero bytes
  }
  EXPECT_EQ(WriteResponseRow(av, Row(1, 100, -1, 1, 0, 1, 200, 31)), "1;100;-1;1;0;1;200;31;");

  // Addresses in the address structure: 8-8 for the common address.
  av.ap.adrca.anz = 2;
  av.ap.adrca.fd[0] = 8;
  av.ap.adrca.fd[1] = 8;
  T_ResponseRow r;
  ASSERT_TRUE(ReadResponseRow(av, "1-2;100;1;0;0;200;1;", r));
  EXPECT_EQ(r.ca, 0x0102u);
  EXPECT_FALSE(ReadResponseRow(av, "1-256;100;1;0;0;200;1;", r));
}

TEST_F(ResponseTableTest, TableFileSkipsRejectedLinesAndKeepsTheSwitch) {
  b->simulation = 1;
  b->rows[7] = Row(5, 5, 5, 1, 1, 1, 5, 1);
  const QStringList lines = {"x;70000;", "1;101;1;0;0;1;1;", "bad", "1;102;1;0;0;1;37;", "1;104;1;0;0;1;3;",
                             "1;105;1;0;0;1;5;"};
  ASSERT_TRUE(LoadResponseTable(av, lines, *b));
  EXPECT_EQ(b->simulation, 1);  // "x" is not 0 or 1: kept
  EXPECT_EQ(b->wait, 0);        // 70000 is out of range
  EXPECT_EQ(b->rows[0].oa, 101u);
  EXPECT_EQ(b->rows[1].oa, 104u);
  EXPECT_EQ(b->rows[2].oa, 105u);
  EXPECT_TRUE(ResponseRowEmpty(b->rows[3]));
  EXPECT_TRUE(ResponseRowEmpty(b->rows[7]));  // the table was reset first

  ASSERT_TRUE(LoadResponseTable(av, {"0;250;", "2;3;1;1;1;4;31;"}, *b));
  EXPECT_EQ(b->simulation, 0);
  EXPECT_EQ(b->wait, 250);
  // Fewer than two lines: nothing happens.
  EXPECT_FALSE(LoadResponseTable(av, {"1;100;"}, *b));
  EXPECT_EQ(b->wait, 250);
  EXPECT_EQ(b->rows[0].ca, 2u);

  // More than 1000 row lines: the rest is not read.
  QStringList many = {"1;0;"};
  for (int i = 1; i <= 1005; ++i) many << QStringLiteral("1;%1;1;0;0;1;1;").arg(i);
  ASSERT_TRUE(LoadResponseTable(av, many, *b));
  EXPECT_EQ(b->rows[999].oa, 1000u);
}

TEST_F(ResponseTableTest, SavedTextEndsAtTheLastUsedRow) {
  b->simulation = 1;
  b->wait = 500;
  b->rows[4] = Row(1, 100, -1, 1, 1, 1, 100, 31);
  EXPECT_EQ(ResponseTableText(av, *b),
            "1;500;\r\n"
            "0;0;-1;0;0;0;0;31;\r\n"
            "0;0;-1;0;0;0;0;31;\r\n"
            "0;0;-1;0;0;0;0;31;\r\n"
            "0;0;-1;0;0;0;0;31;\r\n"
            "1;100;-1;1;1;1;100;31;\r\n");
  ResponseBlockDefault(*b);
  EXPECT_EQ(ResponseTableText(av, *b), "0;0;\r\n0;0;-1;0;0;0;0;31;\r\n");
}

TEST_F(ResponseTableTest, FileLoadSaveAndDrop) {
  QTemporaryDir dir;
  ResponseTable t;
  t.block().rows[0] = Row(1, 100, 5, 1, 1, 0, 200, 30);
  t.block().wait = 123;
  t.block().simulation = 1;
  const QString path = dir.filePath("t.rsp");
  ASSERT_TRUE(t.SaveResponseFile(av, path));

  ResponseTable u;
  // The block stays where it is: the editor's model and the engine refer to it.
  const T_ResponseBlock* where = &u.block();
  ASSERT_TRUE(u.LoadResponseFile(av, path));
  EXPECT_EQ(&u.block(), where);
  EXPECT_EQ(u.block().wait, 123);
  EXPECT_EQ(u.block().simulation, 1);
  EXPECT_EQ(std::memcmp(&u.row(1), &t.row(1), sizeof(T_ResponseRow)), 0);

  // A control file is emptied after loading.
  ASSERT_TRUE(u.LoadResponseFile(av, path, true));
  EXPECT_EQ(QFileInfo(path).size(), 0);
  // An empty or missing file changes nothing.
  u.row(1).ca = 77;
  EXPECT_FALSE(u.LoadResponseFile(av, path));
  EXPECT_FALSE(u.LoadResponseFile(av, dir.filePath("none.rsp")));
  EXPECT_EQ(u.row(1).ca, 77u);
}

TEST_F(ResponseTableTest, TakenBlockDropsAnswersOfAnotherRun) {
  ResponseTable t;
  auto other = std::make_unique<T_ResponseBlock>();
  ResponseBlockDefault(*other);
  other->rows[3].conPending = other->rows[3].retPending = other->rows[3].termPending = 1;
  other->rows[3].end = 1;
  other->rows[3].ca = 9;
  t.Take(*other);
  EXPECT_EQ(t.row(4).ca, 9u);
  EXPECT_EQ(t.row(4).conPending + t.row(4).retPending + t.row(4).termPending, 0);
}

TEST_F(ResponseTableTest, CutCopyPaste) {
  for (int i = 1; i <= kResponseRows; ++i) b->rows[i - 1] = Row(1, uint32_t(i), -1, 0, 0, 0, 0, 31);
  const QString copied = CopyResponseRows(av, *b, 2, 3);
  EXPECT_EQ(copied, "1;2;-1;0;0;0;0;31;\r\n1;3;-1;0;0;0;0;31;\r\n");

  const QString cut = CutResponseRows(av, *b, 2, 3);
  EXPECT_EQ(cut, copied);
  EXPECT_EQ(b->rows[1].oa, 4u);
  EXPECT_EQ(b->rows[997].oa, 1000u);
  // The freed rows at the end: zero bytes and return type 3.
  for (int i : {998, 999}) {
    T_ResponseRow z;
    std::memset(&z, 0, sizeof z);
    z.retType = kCutReturnType;
    EXPECT_EQ(std::memcmp(&b->rows[i], &z, sizeof z), 0) << i;
  }

  // Paste up to the first line that does not read; rows move down.
  const int n = PasteResponseRows(av, *b, 2, cut + "1;9;1;0;0;1;99;\r\n1;10;1;0;0;1;1;\r\n");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(b->rows[1].oa, 2u);
  EXPECT_EQ(b->rows[2].oa, 3u);
  EXPECT_EQ(b->rows[3].oa, 4u);
  EXPECT_EQ(b->rows[999].oa, 1000u);
  // Rows pushed past 1000 are lost.
  EXPECT_EQ(PasteResponseRows(av, *b, 1000, copied), 1);
  EXPECT_EQ(b->rows[999].oa, 2u);
  EXPECT_EQ(b->rows[998].oa, 999u);
  EXPECT_EQ(PasteResponseRows(av, *b, 1, "nothing"), 0);
}

}  // namespace

}  // namespace telebench
