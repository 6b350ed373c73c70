// The APDU builder: every type of the encoding table byte for byte, time
// tags, raw and data-file kinds, file-transfer kinds, and the packing of
// list rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "SendTestSupport.h"
#include "core/Station.h"
#include "decode/Catalogue.h"
#include "send/Build.h"
#include "send/FileTransfer.h"
#include "send/ListRows.h"
#include "send/SendValue.h"
#include "send/Sender.h"

namespace telebench {
using sendtest::Hex;

namespace {

// The sender reads the fixed clock NowMs, so every "now" time tag comes out as kNowCp56;
// fileTransfer is wired in for types 120 and 126.
class Builder : public ::testing::Test {
 protected:
  Station st;
  std::unique_ptr<Sender> sender;
  FileTransferService fileTransfer{st};
  void SetUp() override {
    sendtest::LoadTexts(st.av);
    sender = std::make_unique<Sender>(st, [] { return sendtest::NowMs(); });
    sender->fileTransfer = &fileTransfer;
  }
  // Set 1 with recognisable fields.
  T_SendSet& Set(int typ) {
    // Each field differs from the others: value octets 45 33 22 11, object address 56 34 12,
    // common address 02 01, originator 21.
    T_SendSet& s = sender->set(1);
    s.h.typ = uint8_t(typ);
    s.h.cot = 3;
    s.h.ori = 0x21;
    s.h.ca = 0x0102;
    s.h.oa = 0x123456;
    s.h.value = 0x11223345;
    s.h.qual = 0x80;
    s.h.numQual = 0x0305;
    s.h.transient = 0x80;
    s.h.qualIndex = 2;
    return s;
  }
  // BuildSet returns 0 on success; other tests see 34 and 39 when it refuses.
  std::string Build(int typ, uint8_t* status = nullptr) {
    Set(typ);
    T_Telegramm te;
    EXPECT_EQ(sender->BuildSet(st.es1, 1, te), 0) << typ;
    if (status) *status = te.stat;
    return Hex(te);
  }
};

// Start octet, length octet, four zero control octets and the type, then by default one object,
// cause 3, originator 0x21 and common address 02 01.
std::string Head(int typ, int lengthOctet, const char* rest = "01 03 21 02 01") {
  char b[64];
  std::snprintf(b, sizeof b, "68 %02X 00 00 00 00 %02X %s", lengthOctet, typ, rest);
  return b;
}

TEST_F(Builder, EveryTypeOfTheEncodingTable) {
  struct Row {
    int typ;
    const char* element;
  };
  // Value 0x11223345, quality 0x80, numeric qualifier N1 5 and N2 3,
  // transient set, qualifier selection 2.
  const Row rows[] = {
      {1, "81"},  {3, "81"},  {5, "C5 80"},  {7, "45 33 22 11 80"},  {9, "45 33 80"},  {11, "45 33 80"},
      {13, "45 33 22 11 80"},  {15, "45 33 22 11 85"},  {20, "45 33 22 11 80"},  {21, "45 33"},
      {30, "81"},  {31, "81"},  {32, "C5 80"},  {33, "45 33 22 11 80"},  {34, "45 33 80"},  {35, "45 33 80"},
      {36, "45 33 22 11 80"},  {37, "45 33 22 11 85"},  {38, "81 05 03"},  {39, "45 80 05 03"},
      {40, "45 80 05 03"},  {45, "95"},  {46, "95"},  {47, "95"},  {48, "45 33 85"},  {49, "45 33 85"},
      {50, "45 33 22 11 85"},  {51, "45 33 22 11"},  {58, "95"},  {59, "95"},  {60, "95"},
      {61, "45 33 85"},  {62, "45 33 85"},  {63, "45 33 22 11 85"},  {64, "45 33 22 11"},  {70, "45"},
      {100, "45"},  {101, "85"},  {102, ""},  {103, ""},  {105, "45"},  {107, "45 33"},  {110, "45 33 85"},
      {111, "45 33 85"},  {112, "45 33 22 11 85"},  {113, "45"},
  };
  for (const Row& r : rows) {
    std::string element = r.element;
    // Types with a time tag get the fixed clock's seven octets after the element.
    if (TypHasTime(r.typ)) element += std::string(element.empty() ? "" : " ") + sendtest::kNowCp56;
    // Octets are counted from the hex text, three characters each without the final space: "45 33
    // 80" is 8 characters, (8 + 1) / 3 = 3.
    const int octets = element.empty() ? 0 : int(element.size() + 1) / 3;
    // The element is exactly as long as the catalogue says.
    EXPECT_EQ(octets, ElemLen(r.typ)) << "type " << r.typ;
    // The length octet is 13 plus the element: four control octets, six header octets and three
    // address octets.
    std::string want = Head(r.typ, 13 + octets) + " 56 34 12";
    if (!element.empty()) want += " " + element;
    EXPECT_EQ(Build(r.typ), want) << "type " << r.typ;

    // With an admissible cause the built telegram passes the receive check.
    Set(r.typ).h.cot = uint8_t(CauseForType(st.av, r.typ, 3));
    T_Telegramm te;
    ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
    EXPECT_TRUE(CheckAsdu(te, st.av)) << "type " << r.typ << " status " << int(te.stat);
  }
}

// cotExt is ORed into the cause octet: 6 with 0xC0 goes out as C6.
TEST_F(Builder, HeaderCarriesCauseExtensionAndQualifier) {
  T_SendSet& s = Set(45);
  s.h.cot = 6;
  s.h.cotExt = 0xC0;  // test and negative
  T_Telegramm te;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), "68 0E 00 00 00 00 2D 01 C6 21 02 01 56 34 12 95");
  EXPECT_EQ(te.ta, taI);
  EXPECT_EQ(te.stat, stOk);
}

TEST_F(Builder, TimeTags) {
  uint8_t p[7];
  const int64_t now = sendtest::NowMs();
  // BildeZeit writes the tag into p and returns its length, 7 for CP56 and 3 for CP24.
  const auto tag = [&](bool cp56, double dt, uint16_t ms, uint8_t flags) {
    const int n = BildeZeit(p, cp56, dt, ms, flags, now);
    return Hex(p, n);
  };
  EXPECT_EQ(tag(true, 0, 0, 0), sendtest::kNowCp56);
  // IV sets 0x80 and SB 0x40 of the minute octet, SU 0x80 of the hour, and the weekday fills the
  // top three bits of the day: 0x0F | 5 << 5 = 0xAF.
  EXPECT_EQ(tag(true, 0, 0, tfIV | tfSB | tfSU | tfWeekday), "F8 76 D4 8A AF 03 18");  // Friday = 5
  EXPECT_EQ(tag(true, 0, 0, tfIV), "F8 76 94 0A 0F 03 18");
  EXPECT_EQ(tag(false, 0, 0, tfSB), "F8 76 54");
  const double lastSecond = sendtest::DateTimeNumber(QDate(2023, 12, 31), QTime(23, 59, 59));
  // 59 s plus 500 ms is 59500 = 0xE86C ms; day 31 with Sunday 7 gives 0x1F | 0xE0 = 0xFF.
  EXPECT_EQ(tag(true, lastSecond, 500, tfWeekday), "6C E8 3B 17 FF 0C 17");  // Sunday = 7
  // 1500 ms carries past midnight into 2024-01-01, a Monday: 500 ms, day 0x01 | 0x20 = 0x21.
  EXPECT_EQ(tag(true, lastSecond, 1500, tfWeekday), "F4 01 00 00 21 01 18");  // on into Monday 2024-01-01
  // The editor keeps the milliseconds in the fraction as well: they count once.
  EXPECT_EQ(tag(true, lastSecond + 0.5 / 86400.0, 500, tfWeekday), "6C E8 3B 17 FF 0C 17");
  // A fraction alone is a time of today; a whole day number alone, below, keeps the time of now.
  EXPECT_EQ(tag(true, 0.5, 0, 0), "00 00 00 0C 0F 03 18");                  // noon today
  EXPECT_EQ(tag(true, sendtest::DateTimeNumber(QDate(2023, 12, 31), QTime(0, 0)), 0, 0),
            "F8 76 14 0A 1F 0C 17");  // that day, now
  EXPECT_EQ(tag(true, -7, 0, 0), sendtest::kNowCp56);  // nonsense reads as now

  // A set's time tag 1 with its flags.
  T_SendSet& s = Set(30);
  s.h.time1 = lastSecond;
  s.h.ms1 = 500;
  s.h.flags1 = tfSU | tfWeekday;
  T_Telegramm te;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  // SU with the hour 23 gives 0x17 | 0x80 = 0x97.
  EXPECT_EQ(Hex(te), Head(30, 21) + " 56 34 12 81 6C E8 3B 97 FF 0C 17");
}

// With option 9 each build advances value by 15 and the sequence number by one, wrapping 31 to 0,
// and writes both back to the set.
TEST_F(Builder, CountersAdvanceWithOptionNine) {
  st.av.files.paramRec.options[9] = 1;
  T_SendSet& s = Set(15);
  s.h.value = 100;
  s.h.numQual = 31;
  T_Telegramm te;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), Head(15, 18) + " 56 34 12 73 00 00 00 80");  // 115, sequence 31 + 1 = 0
  EXPECT_EQ(sender->set(1).h.value, 115);
  EXPECT_EQ(sender->set(1).h.numQual, 0);
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(sender->set(1).h.value, 130);
  EXPECT_EQ(sender->set(1).h.numQual, 1);
}

// Type 131 takes the raw ASDU and adds start, length and four zero control octets: 10 octets give
// length 0x0E.
TEST_F(Builder, RawKindsAreBounded) {
  T_SendSet& s = Set(131);
  const QByteArray asdu = QByteArray::fromHex("6401060001000000" "0014");
  s.rawCount = int(asdu.size());
  std::memcpy(s.raw, asdu.constData(), size_t(asdu.size()));
  T_Telegramm te;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), "68 0E 00 00 00 00 64 01 06 00 01 00 00 00 00 14");
  EXPECT_EQ(te.stat, stOk);  // checked like a received ASDU

  // At kRawMax the frame is capped at 255 octets with length octet 253, and such filler fails the
  // receive check.
  s.rawCount = kRawMax;
  std::memset(s.raw, 0xAB, kRawMax);
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(te.lg, 255);
  EXPECT_EQ(te.b[1], 253);
  EXPECT_NE(te.stat, stOk);

  // Type 132 sends the raw bytes as the whole frame, length octet included, and marks them stRoh.
  s.h.typ = 132;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(te.lg, 255);
  EXPECT_EQ(te.stat, stRoh);
  EXPECT_EQ(te.b[1], 0xAB);  // byte for byte, the length octet too
  s.rawCount = 3;
  std::memcpy(s.raw, "\x68\x04\x01", 3);
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), "68 04 01");
  EXPECT_EQ(te.ta, taI);
}

// RawPrefill renders the set as the raw text of kind 131 (ASDU only) or 132 (whole frame, a line
// break after ten octets).
TEST_F(Builder, RawPrefillIsWhatTheSenderWouldBuild) {
  T_SendSet s = Set(45);
  EXPECT_EQ(sender->RawPrefill(s, 131), "2D 01 03 21 02 01 56 34 12 95");
  EXPECT_EQ(sender->RawPrefill(s, 132), "68 0E 00 00 00 00 2D 01 03 21\n02 01 56 34 12 95");
  s.h.typ = 128;
  EXPECT_EQ(sender->RawPrefill(s, 132), "68 04 07 00 00 00");
  EXPECT_EQ(st.es1.se.uhrstrtcon, 0u);  // a preview arms nothing
}

// Data files are read from a temporary directory set as DataDir, with a trailing slash.
class DataFiles : public Builder {
 protected:
  QTemporaryDir dir;
  void SetUp() override {
    Builder::SetUp();
    st.av.files.DataDir = dir.path() + u'/';
  }
  void Write(const QString& name, const QByteArray& text) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // Type 133 reads its lines from the named file into the sender, one ASDU per line.
  T_SendSet& DataSet(const QString& name) {
    T_SendSet& s = Set(133);
    s.file.set(name);
    sender->ReadDataLines(1);
    return sender->set(1);
  }
};

// The line without numbers is dropped, so count is 3. Numbers above 255 take several little-endian
// octets (300 is 2C 01, 70000 is 70 11 01) and a line stops at its first non-number, so "x" ends
// it and 9 is lost.
TEST_F(DataFiles, LinesAreAsdusOneAfterTheOther) {
  Write(QStringLiteral("lines.csv"),
        "100;1;6;0;1;0;0;0;0;20;\r\n"
        "no numbers here\r\n"
        "1;1;3;0;300;70000;x;9;\r\n"
        "30;1;3;0;1;0;1;0;0;1;0;0;0;0;0;0;0;\r\n");
  T_SendSet& s = DataSet(QStringLiteral("lines.csv"));
  EXPECT_EQ(s.h.count, 3);
  EXPECT_EQ(s.h.ca, 1u);  // octets 4 and 5 of the first line
  EXPECT_EQ(s.file.str(), "lines.csv");
  T_Telegramm te;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), "68 0E 00 00 00 00 64 01 06 00 01 00 00 00 00 14");
  EXPECT_EQ(te.stat, stOk);
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), "68 0D 00 00 00 00 01 01 03 00 2C 01 70 11 01");
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  // The empty time tag becomes the current time.
  EXPECT_EQ(Hex(te), std::string("68 15 00 00 00 00 1E 01 03 00 01 00 01 00 00 01 ") + sendtest::kNowCp56);
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(te.b[6], 100);  // back to the first line
}

// A stored line keeps at most 249 numbers; the length of the sent frame then follows the end's
// tlg, never above 255 octets.
TEST_F(DataFiles, LongLinesAreClampedToTheEndsLargestAsdu) {
  QByteArray line;
  for (int i = 0; i < 300; ++i) line += "7;";
  Write(QStringLiteral("long.csv"), line + "\n");
  DataSet(QStringLiteral("long.csv"));
  ASSERT_EQ(sender->dataLines(1).size(), 1u);
  EXPECT_EQ(sender->dataLines(1)[0].size(), 249);
  st.es1.bp.tlg = 40;
  T_Telegramm te;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(te.b[1], 40);
  EXPECT_EQ(te.lg, 42);
  st.es1.bp.tlg = 250;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(te.lg, 252);
  st.es1.bp.tlg = 1000;  // never beyond the longest APDU
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(te.lg, 255);
}

// Each name that leaves the data directory, is empty or is missing gives no lines and a cleared
// name, and the set builds one short fallback frame.
TEST_F(DataFiles, NamesOutsideTheDataDirectoryAreNotRead) {
  Write(QStringLiteral("ok.csv"), "1;1;3;0;\n");
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  for (const char* name : {"../ok.csv", "sub/../ok.csv", "..", "", "missing.csv"}) {
    T_SendSet& s = DataSet(QString::fromUtf8(name));
    EXPECT_TRUE(sender->dataLines(1).empty()) << name;
    EXPECT_TRUE(s.file.str().isEmpty()) << name;
    EXPECT_EQ(s.h.count, 1);
    T_Telegramm te;
    ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
    EXPECT_EQ(Hex(te), "68 05 00 00 00 00 20");
  }
}

// A file of the data directory is offered as file 7 of 1234 octets, shown as D2 04 00, and the
// transfer state for ES1 records name, length and common address.
TEST_F(DataFiles, FileReadyOffersAFileOfTheDataDirectory) {
  Write(QStringLiteral("7"), QByteArray(1234, 'x'));
  T_SendSet& s = Set(120);
  s.h.cot = 13;
  s.h.value = 7;
  s.file.set(QStringLiteral("7"));
  T_Telegramm te;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), Head(120, 19, "01 0D 21 02 01") + " 56 34 12 07 00 D2 04 00 00");
  EXPECT_EQ(fileTransfer.of(st.es1).fts.stat, 1);
  EXPECT_EQ(fileTransfer.of(st.es1).fts.lgfile, 1234u);
  EXPECT_EQ(fileTransfer.of(st.es1).fts.nafile, 7);
  EXPECT_EQ(fileTransfer.of(st.es1).fts.maxsect, 5000u);
  EXPECT_EQ(fileTransfer.of(st.es1).fts.lgsegm, 233);
  EXPECT_EQ(fileTransfer.of(st.es1).fts.ca, 0x0102);
  ASSERT_TRUE(fileTransfer.of(st.es1).fts.f && fileTransfer.of(st.es1).fts.f->isOpen());
  // While a transfer is open a second offer returns 34; after the state is reset, the bad names
  // below return 39 and leave it idle.
  EXPECT_EQ(sender->BuildSet(st.es1, 1, te), 34);  // a transfer runs already

  fileTransfer.of(st.es1).fts = T_FileTransfer{};
  for (const char* name : {"../7", "", "8"}) {
    s.file.set(QString::fromUtf8(name));
    EXPECT_EQ(sender->BuildSet(st.es1, 1, te), 39) << name;
    EXPECT_EQ(fileTransfer.of(st.es1).fts.stat, 0);
  }
}

// The file name is the low two octets of value, 45 33; type 127 carries two time tags, both now.
TEST_F(Builder, FileTransferKinds) {
  EXPECT_EQ(Build(122), Head(122, 17) + " 56 34 12 45 33 00 01");
  EXPECT_EQ(Build(121), Head(121, 20) + " 56 34 12 45 33 05 00 00 00 80");
  EXPECT_EQ(Build(123), Head(123, 18) + " 56 34 12 45 33 05 80 03");
  EXPECT_EQ(Build(124), Head(124, 17) + " 56 34 12 45 33 05 80");
  EXPECT_EQ(Build(125), Head(125, 17) + " 56 34 12 45 33 05 00");
  EXPECT_EQ(Build(127), Head(127, 29) + " 56 34 12 45 33 " + sendtest::kNowCp56 + " " + sendtest::kNowCp56);

  // A directory comes from file transfer; without one the set cannot be built.
  T_Telegramm te;
  Set(126);
  EXPECT_EQ(sender->BuildSet(st.es1, 1, te), 39);
  // A directory source supplying two entries and cause 5; the builder sends them as a sequence,
  // 82, with 13 octets each: 13 + 2 * 13 = 39.
  struct Dir : DirectorySource {
    bool Entries(const T_ComVar&, const T_SendSet&, std::vector<DirectoryEntry>& out, uint8_t& cause) override {
      out.push_back({1, 0, 0x10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7});
      out.push_back({2, 0, 0x20, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7});
      cause = 5;
      return true;
    }
  } dir;
  sender->directory = &dir;
  ASSERT_EQ(sender->BuildSet(st.es1, 1, te), 0);
  EXPECT_EQ(Hex(te), Head(126, 39, "82 05 21 02 01") +
                         " 56 34 12 01 00 10 00 00 00 01 02 03 04 05 06 07 02 00 20 00 00 20 01 02 03 04 05 06 07");
  EXPECT_TRUE(CheckAsdu(te, st.av));
}

// --- Packing of list rows -----------------------------------------------------

class Packing : public ::testing::Test {
 protected:
  // Packing uses only the settings, list 1 with its defaults, common address 1 and the fixed
  // clock.
  T_AllgVar av;
  std::unique_ptr<T_SendList> l = std::make_unique<T_SendList>();
  RowSides sides{};
  PackInput in;
  void SetUp() override {
    sendtest::LoadTexts(av);
    DefaultList(av, 1, *l);
    l->h.ca = 1;
    in.nowMs = sendtest::NowMs();
  }
  // Rows are numbered from 1; the third field 1 makes the row active, and UpdateCounts refreshes
  // activeCount.
  void Row(int r, uint32_t oa, int typ, int32_t value, int cot = 3) {
    l->rows[r - 1] = T_ListRow{oa, value, 1, uint8_t(typ), uint8_t(cot), 0};
    UpdateCounts(*l);
  }
  // Packs until every active row went once; each telegram must pass the receive check.
  std::vector<T_Telegramm> Pass() {
    std::vector<T_Telegramm> out;
    int left = l->activeCount;
    while (left > 0) {
      T_Telegramm te;
      const int n = PackList(*l, sides, std::min(left, kMaxObjects), in, te);
      EXPECT_GT(n, 0);
      if (n <= 0) break;
      EXPECT_LE(te.b[1], in.maxLengthOctet);
      EXPECT_EQ(te.struk & 0x7F, n);
      EXPECT_TRUE(CheckAsdu(te, av)) << Hex(te) << " status " << int(te.stat);
      out.push_back(te);
      left -= n;
    }
    return out;
  }
  // Addresses of all objects, in order.
  static std::vector<uint32_t> Addresses(const std::vector<T_Telegramm>& tt) {
    std::vector<uint32_t> a;
    for (const T_Telegramm& te : tt)
      for (int k = 1; k <= (te.struk & 0x7F); ++k) a.push_back(ObjAddr(k, te));
    return a;
  }
};

// Five addresses in a row form a sequence, 0x85, with one address 64 00 00: 10 + 3 + 5 * 5 = 38 =
// 0x26.
TEST_F(Packing, ConsecutiveAddressesMakeOneSequence) {
  for (int r = 1; r <= 5; ++r) Row(r, 99 + uint32_t(r), 13, FloatAsValue(1.5f));
  const auto tt = Pass();
  ASSERT_EQ(tt.size(), 1u);
  std::string want = "68 26 00 00 00 00 0D 85 03 00 01 00 64 00 00";
  for (int k = 0; k < 5; ++k) want += " 00 00 C0 3F 00";
  EXPECT_EQ(Hex(tt[0]), want);
}

// With a gap each object carries its own address: 10 + 5 * (3 + 5) = 50.
TEST_F(Packing, AGapMeansOneAddressPerObject) {
  const uint32_t oa[5] = {100, 101, 102, 104, 105};
  for (int r = 1; r <= 5; ++r) Row(r, oa[r - 1], 13, FloatAsValue(1.5f));
  const auto tt = Pass();
  ASSERT_EQ(tt.size(), 1u);
  EXPECT_EQ(tt[0].struk, 0x05);
  EXPECT_EQ(tt[0].b[1], 50);
  EXPECT_EQ(Addresses(tt), std::vector<uint32_t>(oa, oa + 5));
}

// The structure qualifier holds at most 127 objects, so 200 single points in a row go as 127 and
// 73.
TEST_F(Packing, TwoHundredSinglePointsNeverExceed127Objects) {
  for (int r = 1; r <= 200; ++r) Row(r, uint32_t(r), 1, r & 1);
  auto tt = Pass();
  ASSERT_EQ(tt.size(), 2u);
  EXPECT_EQ(tt[0].struk, 0x80 | 127);
  EXPECT_EQ(tt[1].struk, 0x80 | 73);
  EXPECT_EQ(Addresses(tt).size(), 200u);

  // Every second address: one address per object, as many as the length allows.
  for (int r = 1; r <= 200; ++r) l->rows[r - 1].oa = uint32_t(2 * r);
  // curRow is reset to row 1 so the pass starts from the top again.
  l->curRow = 1;
  tt = Pass();
  ASSERT_EQ(tt.size(), 4u);
  EXPECT_EQ(tt[0].struk, 60);  // 10 + 60 * 4 = 250
  EXPECT_EQ(tt[3].struk, 20);
  EXPECT_EQ(Addresses(tt).size(), 200u);
}

// As a sequence the 40 would take 10 + 3 + 40 * 5 = 213 octets; with the gap after them they go
// with one address each, 30 to the first telegram and the rest to the next, in order.
TEST_F(Packing, AfterTheFallbackWhatNoLongerFitsGoesIntoTheNextTelegram) {
  // 40 addresses in a row fit only as a sequence; then a gap.
  for (int r = 1; r <= 40; ++r) Row(r, uint32_t(r), 13, FloatAsValue(float(r)));
  for (int r = 41; r <= 45; ++r) Row(r, uint32_t(1000 + 2 * r), 13, FloatAsValue(float(r)));
  const auto tt = Pass();
  std::vector<uint32_t> want;
  for (int r = 1; r <= 40; ++r) want.push_back(uint32_t(r));
  for (int r = 41; r <= 45; ++r) want.push_back(uint32_t(1000 + 2 * r));
  EXPECT_EQ(Addresses(tt), want);
  ASSERT_GE(tt.size(), 2u);
  EXPECT_EQ(tt[0].struk, 30);  // 10 + 30 * 8 = 250
  EXPECT_EQ(tt[0].b[1], 250);
}

// A change of cause or type starts a new telegram; inactive row 6 is skipped, so addresses 4 and 5
// of type 9 still form a sequence, and the pass ends with curRow 8.
TEST_F(Packing, TypeCauseAndAddressSplitTelegrams) {
  Row(1, 1, 13, 0);
  Row(2, 2, 13, 0);
  Row(3, 3, 13, 0, 5);  // another cause
  Row(4, 4, 9, 7);      // another type
  l->rows[5] = T_ListRow{5, 7, 0, 9, 3, 0};  // inactive: skipped
  Row(7, 5, 9, 8);
  const auto tt = Pass();
  ASSERT_EQ(tt.size(), 3u);
  EXPECT_EQ(tt[0].struk, 0x82);
  EXPECT_EQ(tt[1].struk, 0x01);
  EXPECT_EQ(tt[2].struk, 0x82);
  EXPECT_EQ(Hex(tt[2]), "68 13 00 00 00 00 09 82 03 00 01 00 04 00 00 07 00 00 08 00 00");
  EXPECT_EQ(l->curRow, 8);

  // Option 8: each row's own common address and originator.
  in.ownAddress = true;
  sides[0] = {7, 9, 0};
  sides[1] = {8, 9, 0};
  l->curRow = 1;
  T_Telegramm te;
  ASSERT_EQ(PackList(*l, sides, 10, in, te), 1);
  EXPECT_EQ(te.ori, 9);
  EXPECT_EQ(te.ca, 7);
}

TEST_F(Packing, TimeTagsCarrySummerTimeAndSubstitutedFlags) {
  Row(1, 1, 30, 1);
  in.timeFlags = tfSU | tfSB;
  T_Telegramm te;
  ASSERT_EQ(PackList(*l, sides, 1, in, te), 1);
  // SB sets 0x40 of the minute (0x14 to 0x54) and SU 0x80 of the hour (0x0A to 0x8A).
  EXPECT_EQ(Hex(te), "68 15 00 00 00 00 1E 01 03 00 01 00 01 00 00 01 F8 76 54 8A 0F 03 18");
}

// With countUp, 100 becomes 115 and sequence 31 wraps to 0 while IV stays, and both are written
// back to the row.
TEST_F(Packing, OptionNineWritesTheAdvancedCountersBack) {
  Row(1, 1, 15, 100);
  l->rows[0].qual = 0x9F;  // IV and sequence 31
  in.countUp = true;
  T_Telegramm te;
  ASSERT_EQ(PackList(*l, sides, 1, in, te), 1);
  EXPECT_EQ(Hex(te), "68 12 00 00 00 00 0F 01 03 00 01 00 01 00 00 73 00 00 00 80");
  EXPECT_EQ(l->rows[0].value, 115);
  EXPECT_EQ(l->rows[0].qual, 0x80);
}

}  // namespace

}  // namespace telebench
