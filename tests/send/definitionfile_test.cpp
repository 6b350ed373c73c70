// The send-definition file: every block at its offset, a round trip of all
// it holds, the two older sizes, the old magic, refused files leaving memory
// and the file name alone, and a failed save leaving the old file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "SendTestSupport.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "send/DefinitionFile.h"
#include "send/ResponseTable.h"
#include "send/Sender.h"
#include "support/Aufzeichner.h"
#include "support/Packed.h"

namespace telebench {

namespace {

// Reads four bytes at any offset in native byte order. memcpy avoids a misaligned read.
uint32_t U32(const QByteArray& b, qint64 at) {
  uint32_t v;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing ASSERT returns only from this helper.
void Write(const QString& path, const QByteArray& b) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(b);
}

// Fixture with a Station, its Sender and a ResponseTable, plus the DefinitionFile that saves and
// loads them together with the colour tables. file is declared last because it is built from the
// other members.
class DefinitionFileTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Station st;
  AufzeichnungsLog log;
  AufzeichnungsAnzeige display;
  Sender sender{st, &sendtest::NowMs};
  ResponseTable table;
  DefinitionFile file{st, sender, table};

  void SetUp() override {
    sendtest::LoadTexts(st.av);
    st.log = &log;
    st.display = &display;
    st.av.files.DataDir = dir.path() + u'/';
    // Reset at the start of each test, so every test begins from the same definitions.
    file.Reset();
  }
  QString Path(const char* name) const { return dir.path() + u'/' + QString::fromLatin1(name); }

  // Something distinctive in every block.
  void Fill() {
    T_SendSet s = sender.set(1);
    s.h.name.set(QStringLiteral("Breaker on"));
    s.h.typ = 45;
    s.h.oa = 0x123456;
    sender.StoreSendTelegram(1, s);
    T_SendSet last = sender.set(12);
    last.h.value = 4711;
    sender.StoreSendTelegram(12, last);
    T_SendList l = sender.list(12);
    l.rows[kRows - 1].oa = 0xABCDEF;
    l.rows[kRows - 1].active = 1;
    RowSides sides = sender.sides(12);
    sides[kRows - 1].ca = 0xBEEF;
    sender.StoreSendList(12, l, sides);
    // The response table is edited as a raw byte image and written back through setResponses.
    QByteArray r = file.responses();
    r[kResponseHead + 0] = char(0x11);  // row 1: command common address 0x11
    r[kResponseHead + 54] = char(3);    // its return type
    r[kResponseHead + 999 * kResponseRow + 8] = char(0x77);  // row 1000: return object address
    file.setResponses(r);
    st.av.view.pft.frb[5] = {3, 4};
    st.av.view.pfu.frb[200] = {9, 10};
    st.av.ap.mw100 = 1234;
  }
};

}  // namespace

TEST_F(DefinitionFileTest, GoldenLayoutEveryBlockAtItsOffset) {
  Fill();
  // The file image is built in memory, so offsets can be checked without saving.
  const QByteArray b = DefinitionFileBytes(st, file.responses(), sender.definitions(), st.av.view.pft, st.av.view.pfu);
  ASSERT_EQ(b.size(), 696320);
  EXPECT_EQ(U32(b, 0), 0x51000401u);
  // The word at 4 is the total length. Each block's length word leads to the next: 2000 + 64020 =
  // 66020, + 6532 = 72552, + 434116 = 506668, then two 536-byte colour blocks reach 507740, and +
  // 144004 gives 651744.
  EXPECT_EQ(U32(b, 4), 696320u);
  EXPECT_EQ(U32(b, 8), 2000u);
  EXPECT_EQ(U32(b, 16), 1000u);           // the general parameters ...
  EXPECT_EQ(U32(b, 16 + 76), 1234u);      // ... with their 100 % value
  EXPECT_EQ(U32(b, 1016), 492u);          // ES1's and ES2's parameters
  EXPECT_EQ(U32(b, 1508), 492u);
  EXPECT_EQ(U32(b, 2000), 64020u);        // response table
  // Response rows are 64 bytes after a 20-byte head, so row r starts at 2000 + 20 + (r - 1) * 64.
  // This gives 64020 = 20 + 1000 * 64.
  EXPECT_EQ(uint8_t(b[2000 + 20]), 0x11);
  EXPECT_EQ(uint8_t(b[2000 + 20 + 54]), 3);
  // Row 2 was left untouched, so it shows the defaults: 31 at byte 54 and -1 at byte 61.
  EXPECT_EQ(uint8_t(b[2000 + 20 + 64 + 54]), 31);  // row 2 at its default
  EXPECT_EQ(int8_t(b[2000 + 20 + 64 + 61]), -1);
  EXPECT_EQ(uint8_t(b[2000 + 20 + 999 * 64 + 8]), 0x77);
  EXPECT_EQ(U32(b, 66020), 6532u);        // send telegram sets
  // Sets are 544 bytes each after a 4-byte length word (6532 = 4 + 12 * 544), so set 12 starts at
  // 66024 + 11 * 544 = 72008.
  const qint64 set1 = 66024, set12 = 66024 + 11 * 544;
  // "Breaker on" has 10 characters, hence the length byte 10.
  EXPECT_EQ(uint8_t(b[set1 + 116]), 10);  // the name's length, then the name
  EXPECT_EQ(b.mid(set1 + 117, 10), "Breaker on");
  EXPECT_EQ(uint8_t(b[set1 + 73]), 45);
  EXPECT_EQ(U32(b, set1 + 64), 0x123456u);
  EXPECT_EQ(U32(b, set1 + 52), 0u);       // the data-line handle
  EXPECT_EQ(int32_t(U32(b, set12 + 68)), 4711);
  EXPECT_EQ(U32(b, 72552), 434116u);      // send lists
  // A list is a 176-byte head followed by 3000 rows of 12 bytes (36176 = 176 + 3000 * 12). List 12
  // starts at 72556 + 11 * 36176 = 470492, and its row index 2999 lies 176 + 2999 * 12 bytes into
  // it.
  const qint64 list12 = 72556 + 11 * 36176;
  EXPECT_EQ(U32(b, list12 + 176 + 2999 * 12), 0xABCDEFu);
  EXPECT_EQ(uint8_t(b[list12 + 176 + 2999 * 12 + 8]), 1);
  // Each colour block has 8 bytes before its two-byte entries and its length word at 520. Type 5
  // therefore sits at 506668 + 8 + 10.
  EXPECT_EQ(uint8_t(b[506668 + 8 + 5 * 2]), 3);      // colours by type
  EXPECT_EQ(uint8_t(b[506668 + 8 + 5 * 2 + 1]), 4);
  EXPECT_EQ(U32(b, 506668 + 520), 536u);
  EXPECT_EQ(uint8_t(b[507204 + 8 + 200 * 2]), 9);    // colours by cause
  EXPECT_EQ(U32(b, 507204 + 520), 536u);
  EXPECT_EQ(U32(b, 507740), 144004u);     // row side entries
  // Side entries are four bytes each, 3000 per list, so list 12's last row is entry 11 * 3000 +
  // 2999. Only the low 16 bits are compared.
  EXPECT_EQ(U32(b, 507744 + (11 * 3000 + 2999) * 4) & 0xFFFF, 0xBEEFu);
  // Everything after the side entries is zeros: 696320 - 651744 = 44576 bytes.
  EXPECT_EQ(b.mid(651744), QByteArray(44576, '\0'));
}

TEST_F(DefinitionFileTest, RoundTripOfEverythingTheFileHolds) {
  Fill();
  const QString path = Path("all.sdf");
  // A successful save clears the changed flag.
  ASSERT_TRUE(file.Save(path));
  EXPECT_FALSE(file.changed());
  const SendDefinitions saved = sender.definitions();
  const QByteArray responses = file.responses();
  const T_TypUrsFarben pft = st.av.view.pft, pfu = st.av.view.pfu;

  // Another station loads it.
  Station other;
  sendtest::LoadTexts(other.av);
  other.log = &log;
  other.display = &display;
  other.av.files.DataDir = st.av.files.DataDir;
  Sender otherSender(other, &sendtest::NowMs);
  ResponseTable otherTable;
  DefinitionFile otherFile(other, otherSender, otherTable);
  ASSERT_TRUE(otherFile.Load(path));
  // Loading records the loaded path in dtSeTeLi.
  EXPECT_EQ(other.av.files.dtSeTeLi, path);
  EXPECT_EQ(otherFile.responses(), responses);
  // The load fills the ResponseTable given to the DefinitionFile, not just its raw image.
  EXPECT_EQ(otherTable.row(1).ca, 0x11u) << "in the station's response table";
  EXPECT_EQ(otherTable.row(1000).retOa, 0x77u);
  EXPECT_EQ(std::memcmp(&otherSender.definitions().sets, &saved.sets, sizeof saved.sets), 0);
  EXPECT_EQ(std::memcmp(&otherSender.definitions().lists, &saved.lists, sizeof saved.lists), 0);
  EXPECT_EQ(std::memcmp(&otherSender.definitions().sides, &saved.sides, sizeof saved.sides), 0);
  EXPECT_EQ(std::memcmp(&other.av.view.pft, &pft, sizeof pft), 0);
  EXPECT_EQ(std::memcmp(&other.av.view.pfu, &pfu, sizeof pfu), 0);
  EXPECT_EQ(Unpacked(other.av.ap.mw100), 1234) << "the header's settings come with the current magic";
  EXPECT_FALSE(otherFile.changed());
  // A successful load shows no message.
  EXPECT_TRUE(display.meldungen.isEmpty());
}

TEST_F(DefinitionFileTest, TheLogCapacityStaysAndTheOldMagicBringsNoSettings) {
  Fill();
  st.av.ap.MaxLog = 7;
  const QByteArray b = DefinitionFileBytes(st, file.responses(), sender.definitions(), st.av.view.pft, st.av.view.pfu);
  file.Reset();
  st.av.ap.mw100 = 32000;
  // These values are set after the image was made, so the load shows which of them the file
  // overrides.
  st.av.ap.MaxLog = 200;
  Write(Path("current.sdf"), b);
  ASSERT_TRUE(file.Load(Path("current.sdf")));
  EXPECT_EQ(Unpacked(st.av.ap.mw100), 1234);
  // The log capacity stays at this run's 200 although the file holds 7.
  EXPECT_EQ(Unpacked(st.av.ap.MaxLog), 200);

  QByteArray old = b;
  // Only the first four bytes change, to the old magic.
  const uint32_t magic = kDefMagicOld;
  std::memcpy(old.data(), &magic, 4);
  file.Reset();
  st.av.ap.mw100 = 32000;
  Write(Path("old.sdf"), old);
  ASSERT_TRUE(file.Load(Path("old.sdf")));
  // With the old magic, the 100 % value is not taken from the file.
  EXPECT_EQ(Unpacked(st.av.ap.mw100), 32000);
  EXPECT_EQ(sender.set(1).h.name.str(), QStringLiteral("Breaker on")) << "the definitions load all the same";
}

TEST_F(DefinitionFileTest, The512000ByteFormHasNoRowSides) {
  Fill();
  const QByteArray b = DefinitionFileBytes(st, file.responses(), sender.definitions(), st.av.view.pft, st.av.view.pfu);
  // The first 512000 bytes end inside the side-entry block that starts at 507740. Even so, the
  // loader treats this size as a file with no side entries.
  Write(Path("512.sdf"), b.left(512000));
  ASSERT_TRUE(file.Load(Path("512.sdf")));
  EXPECT_EQ(sender.list(12).rows[kRows - 1].oa, 0xABCDEFu);
  for (const RowSides& s : sender.definitions().sides)
    for (const T_RowSide& e : s) ASSERT_EQ(e.ca, 0);
}

TEST_F(DefinitionFileTest, The79716ByteFormFillsTheStartOfEachPart) {
  // Header, 100 response rows, the set block, then twelve list images of 400 rows.
  QByteArray b(79716, '\0');
  T_DateiKopf k = DateiKopfBilden(st);
  std::memcpy(b.data(), &k, sizeof k);
  // 6420 = 20 + 100 * 64, the length of a 100-row response table.
  const uint32_t oldLength = 6420;
  std::memcpy(b.data() + 2000, &oldLength, 4);
  // Row 100 sits at 20 + 99 * 64. The value 35 sets it apart from the default 31.
  b[2000 + 20 + 99 * 64 + 54] = char(35);  // row 100's return type
  SendDefinitions defs = *DefaultDefinitions(st.av);
  defs.sets[1].h.name.set(QStringLiteral("Old set 2"));
  // Run state a stopped program left in the file.
  defs.sets[1].h.state = rsSendNow;
  defs.sets[1].h.sent = 0xFF00;
  defs.sets[1].h.vsq = 0;
  const QByteArray sets = SetBlock(defs);
  std::memcpy(b.data() + 12000, sets.constData(), size_t(sets.size()));
  // Each old list image is 4976 = 176 + 400 * 12 bytes. Twelve of them from 20004 reach 20004 + 12
  // * 4976 = 79716, the file's end.
  for (int i = 0; i < 12; ++i) {
    T_SendList l = defs.lists[size_t(i)];
    l.rows[399].oa = uint32_t(1000 + i);
    l.h.state = rsWaiting;
    l.curRow = 77;
    l.res0 = 4976;
    std::memcpy(b.data() + 20004 + i * 4976, &l, 4976);
  }
  Write(Path("79.sdf"), b);
  Fill();  // what memory held before goes
  ASSERT_TRUE(file.Load(Path("79.sdf")));
  EXPECT_EQ(sender.set(2).h.name.str(), QStringLiteral("Old set 2"));
  // Set 1 is back at its default, so the values Fill left in memory were replaced rather than
  // merged.
  EXPECT_EQ(sender.set(1).h.name.str(), DefaultSet(st.av, 1).h.name.str());
  // Nothing starts by itself: the reader gives this run's run state, as with the current form.
  DefinitionImage image;
  image.defs = DefaultDefinitions(st.av);
  // Reading the same bytes into a separate DefinitionImage exposes the run-state fields exactly as
  // the reader sets them.
  ASSERT_TRUE(ReadDefinitionBytes(st.av, b, image).ok);
  EXPECT_EQ(image.defs->sets[1].h.state, rsIdle);
  EXPECT_EQ(image.defs->sets[1].h.sent, 0);
  EXPECT_EQ(image.defs->sets[1].h.vsq, 1);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(image.defs->lists[size_t(i - 1)].h.state, rsIdle);
    EXPECT_EQ(image.defs->lists[size_t(i - 1)].curRow, 1);
    // res0 comes out as the current list size. Rows up to index 399 come from the file, and index
    // 400 onward holds defaults.
    EXPECT_EQ(sender.list(i).res0, 36176u);
    EXPECT_EQ(sender.list(i).rows[399].oa, uint32_t(1000 + i - 1));
    EXPECT_TRUE(IsDefaultRow(sender.list(i).rows[400]));
  }
  EXPECT_EQ(sender.list(12).rows[kRows - 1].oa, 0u);
  const QByteArray r = file.responses();
  // The old 100-row table is widened to the current 64020 length: rows 1 to 100 come from the file
  // and row 101 is at its default.
  EXPECT_EQ(U32(r, 0), 64020u);
  EXPECT_EQ(uint8_t(r[20 + 99 * 64 + 54]), 35);
  EXPECT_EQ(uint8_t(r[20 + 100 * 64 + 54]), 31);
  EXPECT_EQ(uint8_t(r[20]), 0) << "row 1 of the old table, not of memory";
}

TEST_F(DefinitionFileTest, ARefusedFileChangesNothingInMemoryNorTheFileName) {
  Fill();
  const QByteArray good = DefinitionFileBytes(st, file.responses(), sender.definitions(), st.av.view.pft, st.av.view.pfu);
  file.Reset();
  const QString current = Path("current.sdf");
  st.av.files.dtSeTeLi = current;
  T_SendSet mine = sender.set(3);
  mine.h.name.set(QStringLiteral("Mine"));
  sender.StoreSendTelegram(3, mine);
  const SendDefinitions before = sender.definitions();
  const QByteArray responsesBefore = file.responses();

  // Each case spoils one thing in a good image: a block length word, the header word at 8, one
  // byte of the magic, or the size by one byte.
  struct Case {
    const char* name;
    std::function<void(QByteArray&)> spoil;
  };
  const Case cases[] = {
      {"list block length", [](QByteArray& b) { b[72552] = 1; }},
      {"set block length", [](QByteArray& b) { b[66020] = 1; }},
      {"response block length", [](QByteArray& b) { b[2000] = 1; }},
      {"header state", [](QByteArray& b) { b[8] = 0x50; }},
      {"magic", [](QByteArray& b) { b[3] = 0x52; }},
      {"one byte too long", [](QByteArray& b) { b.append('\0'); }},
      {"one byte too short", [](QByteArray& b) { b.chop(1); }},
  };
  for (const Case& c : cases) {
    QByteArray b = good;
    c.spoil(b);
    Write(Path("bad.sdf"), b);
    // Cleared so that each case must produce exactly one message of its own.
    display.meldungen.clear();
    EXPECT_FALSE(file.Load(Path("bad.sdf"))) << c.name;
    EXPECT_EQ(st.av.files.dtSeTeLi, current) << c.name;
    EXPECT_EQ(std::memcmp(&sender.definitions(), &before, sizeof before), 0) << c.name;
    EXPECT_EQ(file.responses(), responsesBefore) << c.name;
    // The flag stays set from storing set 3, because the failed load replaced nothing.
    EXPECT_TRUE(file.changed()) << c.name;
    ASSERT_EQ(display.meldungen.size(), 1) << c.name;
    EXPECT_EQ(display.meldungen[0], st.av.GetText(kTxtSendDefLoadFailed) + u'\n' + Path("bad.sdf"));
  }
  // A missing file other than the default one fails as well.
  EXPECT_FALSE(file.Load(Path("missing.sdf")));
  EXPECT_EQ(sender.set(3).h.name.str(), QStringLiteral("Mine"));
}

TEST_F(DefinitionFileTest, AWrongColourBlockKeepsTheColoursAndLoadsTheRest) {
  Fill();
  QByteArray b = DefinitionFileBytes(st, file.responses(), sender.definitions(), st.av.view.pft, st.av.view.pfu);
  b[506668 + 520] = 1;  // colours by type: wrong length word
  // Memory colours differ from the image, so after loading it is clear which table came from the
  // file.
  st.av.view.pft.frb[5] = {7, 7};
  st.av.view.pfu.frb[200] = {1, 1};
  file.Reset();
  Write(Path("colours.sdf"), b);
  ASSERT_TRUE(file.Load(Path("colours.sdf")));
  EXPECT_EQ(st.av.view.pft.frb[5].vg, 7) << "kept";
  // The cause table, whose length word was right, is loaded, and the later blocks load as well.
  EXPECT_EQ(st.av.view.pfu.frb[200].vg, 9) << "the cause table was right";
  EXPECT_EQ(sender.set(1).h.name.str(), QStringLiteral("Breaker on"));
  EXPECT_EQ(sender.sides(12)[kRows - 1].ca, 0xBEEF);
}

TEST_F(DefinitionFileTest, AMissingDefaultFileGivesTheDefaultsMarkedChanged) {
  T_SendSet s = sender.set(2);
  s.h.name.set(QStringLiteral("Gone"));
  sender.StoreSendTelegram(2, s);
  // Loading the default name when no such file exists succeeds. It gives the defaults, marks them
  // changed, records the name and shows no message.
  ASSERT_TRUE(file.Load(file.DefaultName()));
  EXPECT_EQ(sender.set(2).h.name.str(), DefaultSet(st.av, 2).h.name.str());
  EXPECT_TRUE(file.changed());
  EXPECT_EQ(st.av.files.dtSeTeLi, file.DefaultName());
  EXPECT_TRUE(display.meldungen.isEmpty());

  // At start a remembered file that is gone falls back to the default one.
  Fill();
  ASSERT_TRUE(file.Save(file.DefaultName()));
  file.Reset();
  st.av.files.dtSeTeLi = Path("gone.sdf");
  // The remembered file is missing, so LoadAtStart falls back to the default file saved just
  // above.
  file.LoadAtStart();
  EXPECT_EQ(sender.set(1).h.name.str(), QStringLiteral("Breaker on"));
  EXPECT_EQ(st.av.files.dtSeTeLi, file.DefaultName());
}

TEST_F(DefinitionFileTest, AFailedSaveLeavesTheOldFileIntact) {
  Fill();
  const QString path = Path("keep.sdf");
  ASSERT_TRUE(file.Save(path));
  const QByteArray old = ReadAll(path);
  T_SendSet s = sender.set(1);
  s.h.name.set(QStringLiteral("Newer"));
  sender.StoreSendTelegram(1, s);

  // Writing stops after 100,000 bytes.
  struct rlimit before {};
  getrlimit(RLIMIT_FSIZE, &before);
  struct rlimit small = before;
  small.rlim_cur = 100000;
  // With SIGXFSZ ignored, going past the limit makes the write fail instead of ending the process.
  // The limit and the handler are restored right after the save, before any expectation can stop
  // the test.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = file.Save(path);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);

  EXPECT_FALSE(ok);
  // The file still holds exactly the bytes of the first save.
  EXPECT_EQ(ReadAll(path), old);
  // The "Newer" name was never saved, so the changed flag stays set.
  EXPECT_TRUE(file.changed());
  ASSERT_EQ(display.meldungen.size(), 1);
  // The message starts with the failure text, a newline and the path; more text may follow.
  EXPECT_TRUE(display.meldungen[0].startsWith(st.av.GetText(kTxtSendDefSaveFailed) + u'\n' + path));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

}  // namespace telebench
