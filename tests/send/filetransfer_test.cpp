// File transfer between the two ends of one station, wired back to back in
// memory (what one end sends, the other receives), and against a scripted
// peer: sections and segments, checksums, the index files, the link-test
// switches, the bounds on what a peer may write, time-outs, the directory
// and the automatic call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "SendTestSupport.h"
#include "core/TextIds.h"
#include "decode/Catalogue.h"
#include "send/FileTransfer.h"
#include "send/Sender.h"
#include "support/Aufzeichner.h"

namespace telebench {

namespace {

constexpr int kLinkTestChecksum = 7;
constexpr int kLinkTestSkip = 8;

class FileTransferTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Station st;
  AufzeichnungsLog log;
  std::unique_ptr<FileTransferService> ft;
  std::unique_ptr<Sender> sender;
  // Every telegram sent, with the end that sent it (1 or 2).
  std::vector<std::pair<int, T_Telegramm>> wire;
  std::vector<uint8_t> statuses;  // status of every telegram received

  void SetUp() override {
    sendtest::LoadTexts(st.av);
    st.av.files.DataDir = dir.path() + u'/';
    st.av.msjetick = 50;
    st.av.Tick = 1000;
    st.log = &log;
    for (T_ComVar* e : {&st.es1, &st.es2}) e->connected = true;
    ft = std::make_unique<FileTransferService>(st);
    sender = std::make_unique<Sender>(st, [] { return sendtest::NowMs(); });
    sender->fileTransfer = ft.get();
    sender->directory = ft.get();
  }

  QString Path(const QString& name) const { return dir.path() + u'/' + name; }
  QByteArray Write(const QString& name, int n, uint32_t seed = 1) {
    std::mt19937 r(seed);
    QByteArray b(n, 0);
    for (char& c : b) c = char(r());
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return b;
  }
  QByteArray Read(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

  // A telegram arrives at `end` as the byte assembler hands it on.
  uint8_t Deliver(T_ComVar& end, T_Telegramm te) {
    te.stat = stOk;
    te.idm = 0;
    end.em.te = te;
    ft->DateiEmpfangen(end);
    statuses.push_back(end.em.te.stat);
    return end.em.te.stat;
  }
  // What the ends send goes to the other one, until both are quiet or `max`
  // telegrams went; each must be a correct ASDU.
  int Run(int max = 100000, const std::function<bool(int, const T_Telegramm&)>& drop = nullptr) {
    int n = 0;
    for (bool any = true; any && n < max;) {
      any = false;
      for (T_ComVar* from : {&st.es1, &st.es2}) {
        while (n < max && ft->DateiSenden(*from)) {
          T_Telegramm te = from->se.te;
          T_Telegramm check = te;
          EXPECT_TRUE(CheckAsdu(check, st.av)) << int(te.typ) << " status " << int(check.stat);
          const int who = from == &st.es1 ? 1 : 2;
          wire.push_back({who, te});
          ++n;
          any = true;
          if (drop && drop(who, te)) continue;
          Deliver(st.otherEnd(*from), te);
        }
      }
    }
    return n;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      ft->DateiTick(st.es1);
      ft->DateiTick(st.es2);
      ++st.av.Tick;
    }
  }
  // Set 1 of ES1 offers file `name` as NOF `nof`.
  uint8_t Offer(const QString& name, uint16_t nof, T_ComVar& end) {
    T_SendSet s = sender->set(1);
    s.h.typ = F_FR_NA_1;
    s.h.cot = 13;
    s.h.ca = 1;
    s.h.oa = 0x010203;
    s.h.value = nof;
    s.h.endCode = end.se.snr;
    s.file.set(name);
    sender->StoreSendTelegram(1, s);
    const uint8_t failed = sender->BuildSet(end, 1, end.se.te);
    if (failed == 0) {
      wire.push_back({&end == &st.es1 ? 1 : 2, end.se.te});
      Deliver(st.otherEnd(end), end.se.te);
    }
    return failed;
  }
  // A telegram of the peer: header, then the type's fields.
  static T_Telegramm Peer(int typ, uint16_t ca, uint32_t oa, std::initializer_list<int> fields, int cause = 13) {
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.ta = taI;
    te.b[0] = 0x68;
    te.typ = uint8_t(typ);
    te.struk = 1;
    te.urs = uint8_t(cause);
    te.ca = ca;
    te.b[12] = uint8_t(oa);
    te.b[13] = uint8_t(oa >> 8);
    te.b[14] = uint8_t(oa >> 16);
    int o = 15;
    for (int v : fields) te.b[o++] = uint8_t(v);
    te.lg = int16_t(o);
    te.tlg = uint8_t(o - 2);
    return te;
  }
  static T_Telegramm Segment(uint16_t nof, uint8_t nos, int n, uint8_t fill) {
    T_Telegramm te = Peer(F_SG_NA_1, 1, 5, {nof & 0xFF, nof >> 8, nos, n});
    std::memset(te.b + te.lg, fill, size_t(n));
    te.lg = int16_t(te.lg + n);
    te.tlg = uint8_t(te.lg - 2);
    return te;
  }
  std::vector<T_Telegramm> Sent(int who, int typ) const {
    std::vector<T_Telegramm> out;
    for (const auto& [w, te] : wire)
      if (w == who && te.typ == typ) out.push_back(te);
    return out;
  }
  int Events(uint8_t code) const {
    int n = 0;
    for (const T_Telegramm& te : log.records) n += te.ta == taMeldung && te.stat == code && te.lg == 8;
    return n;
  }
  static uint32_t Los(const T_Telegramm& te) { return uint32_t(te.b[18] | te.b[19] << 8 | te.b[20] << 16); }
};

TEST_F(FileTransferTest, TwelveThousandOctetsGoAsSectionsOf5000_5000_2000) {
  const QByteArray data = Write("a.bin", 12000);
  ASSERT_EQ(Offer("a.bin", 7, st.es1), 0);
  Run();
  // F_FR_NA_1 with LOF 12000, then three sections.
  const auto ready = Sent(1, F_FR_NA_1);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(sendtest::Hex(ready[0].b + 15, 6), "07 00 E0 2E 00 00");
  const auto sections = Sent(1, F_SR_NA_1);
  ASSERT_EQ(sections.size(), 3u);
  std::vector<uint32_t> los;
  for (const auto& te : sections) los.push_back(Los(te));
  EXPECT_EQ(los, std::vector<uint32_t>({5000, 5000, 2000}));
  EXPECT_EQ(sections[2].b[17], 3);  // NOS
  // Segments of tlg - 17 octets, the last of a section shorter.
  const auto segments = Sent(1, F_SG_NA_1);
  ASSERT_EQ(segments.size(), 22u + 22u + 9u);
  EXPECT_EQ(segments[0].b[18], 233);
  EXPECT_EQ(segments[21].b[18], 5000 - 21 * 233);
  EXPECT_EQ(segments[52].b[18], 2000 - 8 * 233);
  // Positive acknowledgements of every section and of the file.
  const auto acks = Sent(2, F_AF_NA_1);
  ASSERT_EQ(acks.size(), 4u);
  EXPECT_EQ(acks[0].b[18], 3);
  EXPECT_EQ(acks[0].b[17], 1);
  EXPECT_EQ(acks[3].b[18], 1);
  EXPECT_EQ(acks[3].b[17], 0);
  for (uint8_t s : statuses) EXPECT_EQ(s, stOk);
  // Until the regular end the file is there under its temporary name only.
  EXPECT_FALSE(QFile::exists(Path("7")));
  EXPECT_TRUE(QFile::exists(Path("7.part2")));
  Ticks(2);
  EXPECT_EQ(Events(evDateiZeit43), 2);
  EXPECT_EQ(Events(evDatei39), 0);
  EXPECT_EQ(Read("7"), data);
  EXPECT_EQ(Files(), QStringList({"7", "a.bin"}));
  EXPECT_EQ(ft->of(st.es1).fts.stat, 0);
  EXPECT_EQ(ft->of(st.es2).fte.stat, 0);
}

TEST_F(FileTransferTest, BothDirectionsAtOnceAndSelectedByThePeer) {
  const QByteArray a = Write("a.bin", 3000, 1);
  const QByteArray b = Write("b.bin", 9000, 2);
  ASSERT_EQ(Offer("a.bin", 11, st.es1), 0);
  ASSERT_EQ(Offer("b.bin", 12, st.es2), 0);
  Run();
  Ticks(2);
  EXPECT_EQ(Read("11"), a);
  EXPECT_EQ(Read("12"), b);
  // ES2 selects file 11 of ES1 (F_SC_NA_1, SCQ 1): ES1 serves it by its NOF.
  wire.clear();
  Deliver(st.es1, Peer(F_SC_NA_1, 1, 9, {11, 0, 0, 1}));
  Run();
  Ticks(2);
  ASSERT_EQ(Sent(1, F_FR_NA_1).size(), 1u);
  EXPECT_EQ(Sent(2, F_AF_NA_1).back().b[18], 1);
  EXPECT_EQ(Read("11"), a);
  // A file that is not there: F_FR_NA_1 not ready, nothing received.
  wire.clear();
  Deliver(st.es1, Peer(F_SC_NA_1, 1, 9, {99, 0, 0, 1}));
  Run();
  ASSERT_EQ(Sent(1, F_FR_NA_1).size(), 1u);
  EXPECT_EQ(Sent(1, F_FR_NA_1)[0].b[20], 0x80);
  EXPECT_EQ(Sent(2, F_SC_NA_1).size(), 0u);
  EXPECT_FALSE(QFile::exists(Path("99")));
}

TEST_F(FileTransferTest, ChecksumsOfSectionsAndFile) {
  // 18 x 0xFF + 70 = 0x1234: the file checksum is 0x34.
  QByteArray data(18, char(0xFF));
  data.append(char(70));
  QFile f(Path("c.bin"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
  f.close();
  ASSERT_EQ(Offer("c.bin", 3, st.es1), 0);
  Run();
  const auto ends = Sent(1, F_LS_NA_1);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(sendtest::Hex(ends[0].b + 15, 5), "03 00 01 03 34");  // section 1, LSQ 3
  EXPECT_EQ(sendtest::Hex(ends[1].b + 15, 5), "03 00 00 01 34");  // the file, LSQ 1
}

TEST_F(FileTransferTest, LinkTest7GivesNegativeAcknowledgementsAndNoFile) {
  Write("a.bin", 6000);
  for (const bool serving : {true, false}) {
    SCOPED_TRACE(serving ? "switch 7 on the serving end" : "switch 7 on the receiving end");
    wire.clear();
    (serving ? st.es1 : st.es2).se.lt[kLinkTestChecksum] = true;
    ASSERT_EQ(Offer("a.bin", 8, st.es1), 0);
    Run(400);  // the section is offered again and again
    const auto acks = Sent(2, F_AF_NA_1);
    ASSERT_GE(acks.size(), 3u);
    for (const auto& te : acks) EXPECT_EQ(te.b[18], 0x24);
    EXPECT_FALSE(QFile::exists(Path("8")));
    ft->DateiSchliessen();  // going offline cuts the transfer off: reported, nothing kept
    EXPECT_FALSE(QFile::exists(Path("8")));
    EXPECT_EQ(Files(), QStringList({"a.bin"}));
    st.es1.se.lt[kLinkTestChecksum] = st.es2.se.lt[kLinkTestChecksum] = false;
  }
  EXPECT_EQ(Events(evDatei39), 4);
}

TEST_F(FileTransferTest, LinkTest7OnTheLastChecksumRefusesTheFile) {
  // Switch 7 of the serving end set for the file checksum only.
  Write("a.bin", 100);
  ASSERT_EQ(Offer("a.bin", 8, st.es1), 0);
  Run(100, [this](int who, const T_Telegramm& te) {
    if (who == 2 && te.typ == F_AF_NA_1 && te.b[18] == 3) st.es1.se.lt[kLinkTestChecksum] = true;
    return false;
  });
  EXPECT_EQ(Sent(2, F_AF_NA_1).back().b[18], 0x22);
  Ticks(2);
  EXPECT_EQ(Events(evDateiZeit43), 2);
  EXPECT_EQ(Files(), QStringList({"a.bin"}));
}

TEST_F(FileTransferTest, LinkTest8DeactivatesEverySection) {
  Write("a.bin", 12000);
  st.es2.se.lt[kLinkTestSkip] = true;
  ASSERT_EQ(Offer("a.bin", 8, st.es1), 0);
  Run();
  EXPECT_EQ(Sent(1, F_SR_NA_1).size(), 3u);
  EXPECT_EQ(Sent(1, F_SG_NA_1).size(), 0u);
  for (const auto& te : Sent(2, F_SC_NA_1)) {
    EXPECT_TRUE(te.b[18] == 2 || te.b[18] == 7) << int(te.b[18]);
  }
  // Both checksums leave the skipped sections out, so the file is
  // acknowledged; but what was skipped never came: no file takes the name.
  EXPECT_EQ(Sent(2, F_AF_NA_1).back().b[18], 1);
  Ticks(2);
  EXPECT_EQ(Files(), QStringList({"a.bin"}));
}

TEST_F(FileTransferTest, IndexFilesGiveTheSectionLengths) {
  st.av.ap.idx = 1;
  Write("7", 12000);
  QFile idx(Path("7.IDX"));
  ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
  idx.write("100\r\n200\r\n");
  idx.close();
  Deliver(st.es1, Peer(F_SC_NA_1, 1, 9, {7, 0, 0, 1}));
  Run();
  std::vector<uint32_t> los;
  for (const auto& te : Sent(1, F_SR_NA_1)) los.push_back(Los(te));
  EXPECT_EQ(los, std::vector<uint32_t>({100, 200, 5000, 5000, 1700}));
  Ticks(2);
  // The receiving end wrote its own index of what it got.
  EXPECT_EQ(Read("7.IDX"), "100\r\n200\r\n5000\r\n5000\r\n1700\r\n");
  EXPECT_EQ(Files(), QStringList({"7", "7.IDX"}));
}

TEST_F(FileTransferTest, StandardSectionLengthNeedsAtMost255Sections) {
  EXPECT_EQ(StandardSectionLength(0), 5000u);
  EXPECT_EQ(StandardSectionLength(12000), 5000u);
  EXPECT_EQ(StandardSectionLength(1275000), 5000u);
  EXPECT_EQ(StandardSectionLength(1275001), 5001u);
  EXPECT_EQ(StandardSectionLength(2000000), 7844u);
  EXPECT_EQ(StandardSectionLength(16777215), 65793u);
  for (uint32_t lof : {1275001u, 2000000u, 9999999u, 16777215u})
    EXPECT_LE((lof + StandardSectionLength(lof) - 1) / StandardSectionLength(lof), 255u) << lof;
  T_BetriebsPar bp{};
  for (const auto& [tlg, want] : std::vector<std::pair<int, int>>{{250, 233}, {253, 236}, {255, 236}, {12, 1}, {506, 233}}) {
    bp.tlg = tlg;
    EXPECT_EQ(SegmentLength(bp), want) << tlg;
  }
}

TEST_F(FileTransferTest, TwoMillionOctetsInAtMost255Sections) {
  const QByteArray data = Write("big.bin", 2000000);
  ASSERT_EQ(Offer("big.bin", 20, st.es1), 0);
  Run();
  Ticks(2);
  EXPECT_EQ(Sent(1, F_SR_NA_1).size(), 255u);
  EXPECT_EQ(Read("20"), data);
}

TEST_F(FileTransferTest, APeerCannotWritePastWhatItAnnounced) {
  // ES1 receives from a scripted peer: a file of 1000 octets, a section of 100.
  ASSERT_EQ(Deliver(st.es1, Peer(F_FR_NA_1, 1, 5, {1, 0, 0xE8, 0x03, 0, 0})), stOk);
  ASSERT_TRUE(ft->DateiSenden(st.es1));
  EXPECT_EQ(st.es1.se.te.b[18], 2);  // request file
  EXPECT_EQ(QFileInfo(Path("1.part1")).size(), 1000);
  Deliver(st.es1, Peer(F_SR_NA_1, 1, 5, {1, 0, 1, 100, 0, 0, 0}));
  ASSERT_TRUE(ft->DateiSenden(st.es1));
  EXPECT_EQ(st.es1.se.te.b[18], 6);  // request section
  // 10,000 octets in segments of 200, then 60 and 60: none of them fits.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Deliver(st.es1, Segment(1, 1, 200, 0xAA)), stOk);
  Deliver(st.es1, Segment(1, 1, 60, 0xBB));
  Deliver(st.es1, Segment(1, 1, 60, 0xCC));  // 120 > 100
  EXPECT_EQ(ft->of(st.es1).fte.ofssect, 60);
  EXPECT_EQ(QFileInfo(Path("1.part1")).size(), 1000);
  Deliver(st.es1, Peer(F_LS_NA_1, 1, 5, {1, 0, 1, 3, uint8_t(60 * 0xBB)}));
  ASSERT_TRUE(ft->DateiSenden(st.es1));
  EXPECT_EQ(st.es1.se.te.b[18], 0x34);  // section length wrong
  // The next section is larger than what is left of the file: its segments
  // past the end are refused too.
  Deliver(st.es1, Peer(F_SR_NA_1, 1, 5, {1, 0, 1, 0x10, 0x27, 0, 0}));
  ASSERT_TRUE(ft->DateiSenden(st.es1));
  for (int i = 0; i < 6; ++i) Deliver(st.es1, Segment(1, 1, 200, 0xDD));
  EXPECT_EQ(ft->of(st.es1).fte.ofs, 1000);
  EXPECT_EQ(QFileInfo(Path("1.part1")).size(), 1000);
  Deliver(st.es1, Peer(F_LS_NA_1, 1, 5, {1, 0, 1, 3, 0}));
  ASSERT_TRUE(ft->DateiSenden(st.es1));
  EXPECT_EQ(st.es1.se.te.b[18], 0x34);
  Deliver(st.es1, Peer(F_LS_NA_1, 1, 5, {1, 0, 0, 1, 0}));
  ASSERT_TRUE(ft->DateiSenden(st.es1));
  EXPECT_EQ(st.es1.se.te.b[18], 0x32);  // file length wrong
  Ticks(2);
  EXPECT_EQ(Files(), QStringList());
}

TEST_F(FileTransferTest, TelegramsThatDoNotFitTheTransfer) {
  ASSERT_EQ(Deliver(st.es1, Peer(F_FR_NA_1, 1, 5, {1, 0, 10, 0, 0, 0})), stOk);
  EXPECT_EQ(Deliver(st.es1, Peer(F_FR_NA_1, 1, 5, {2, 0, 10, 0, 0, 0})), stDateiUnerwartet);  // a reception runs
  EXPECT_EQ(Deliver(st.es1, Peer(F_SR_NA_1, 1, 6, {1, 0, 1, 10, 0, 0, 0})), stDateiFremd);     // object address
  EXPECT_EQ(Deliver(st.es1, Peer(F_SR_NA_1, 2, 5, {1, 0, 1, 10, 0, 0, 0})), stDateiFremd);     // common address
  EXPECT_EQ(Deliver(st.es1, Peer(F_SR_NA_1, 1, 5, {2, 0, 1, 10, 0, 0, 0})), stDateiFremd);     // NOF
  EXPECT_EQ(Deliver(st.es1, Peer(F_SR_NA_1, 1, 5, {1, 0, 2, 10, 0, 0, 0})), stDateiFremd);     // NOS
  EXPECT_EQ(Deliver(st.es1, Segment(1, 1, 10, 1)), stDateiUnerwartet);  // no section requested
  EXPECT_EQ(Deliver(st.es1, Peer(F_LS_NA_1, 1, 5, {1, 0, 1, 4, 0})), stDateiUnerwartet);
  EXPECT_EQ(Deliver(st.es2, Peer(F_SG_NA_1, 1, 5, {1, 0, 1, 0})), stDateiUnerwartet);  // nothing runs on ES2
  EXPECT_EQ(Deliver(st.es2, Peer(F_AF_NA_1, 1, 5, {1, 0, 0, 1})), stDateiUnerwartet);
}

TEST_F(FileTransferTest, FailedReceptionsLeaveNothing) {
  // Refused: the name of a control file.
  st.av.PutText(kTxtControlFileSend, QStringLiteral("3"));
  Deliver(st.es1, Peer(F_FR_NA_1, 1, 5, {3, 0, 10, 0, 0, 0}));
  ASSERT_TRUE(ft->DateiSenden(st.es1));
  EXPECT_EQ(st.es1.se.te.b[18], 0x13);
  EXPECT_EQ(ft->of(st.es1).fte.stat, 0);
  EXPECT_EQ(Files(), QStringList());

  // Timed out: the peer stops after the first segment.
  st.av.ap.timeout = 3;  // 3 s at 50 ms: 59 ticks, + 2
  Deliver(st.es1, Peer(F_FR_NA_1, 1, 5, {4, 0, 20, 0, 0, 0}));
  Deliver(st.es1, Peer(F_SR_NA_1, 1, 5, {4, 0, 1, 20, 0, 0, 0}));
  Deliver(st.es1, Segment(4, 1, 10, 1));
  while (ft->DateiSenden(st.es1)) {
  }
  EXPECT_EQ(Files(), QStringList({"4.part1"}));
  Ticks(60);
  EXPECT_EQ(Events(evDatei39), 0);
  Ticks(1);
  EXPECT_EQ(Events(evDatei39), 1);
  EXPECT_EQ(Files(), QStringList());

  // Cut off: the connection goes.
  Deliver(st.es2, Peer(F_FR_NA_1, 1, 5, {5, 0, 20, 0, 0, 0}));
  EXPECT_EQ(Files(), QStringList({"5.part2"}));
  st.es2.connected = false;
  Ticks(1);
  EXPECT_EQ(Events(evDatei39), 2);
  EXPECT_EQ(Files(), QStringList());

  // The end is prepared again while receiving.
  st.es2.connected = true;
  Deliver(st.es2, Peer(F_FR_NA_1, 1, 5, {6, 0, 20, 0, 0, 0}));
  ft->PrepareEnd(st.es2);
  EXPECT_EQ(Events(evDatei39), 3);
  EXPECT_EQ(Files(), QStringList());
}

TEST_F(FileTransferTest, OfferingRefusals) {
  Write("a.bin", 10);
  QFile big(Path("big.bin"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(16777216));  // one octet too many
  big.close();
  EXPECT_EQ(Offer("big.bin", 1, st.es1), evDateiBau36);
  EXPECT_EQ(Offer("none.bin", 1, st.es1), evDatei39);
  EXPECT_EQ(Offer("../a.bin", 1, st.es1), evDatei39);
  EXPECT_EQ(Offer("", 1, st.es1), evDatei39);
  ASSERT_EQ(Offer("a.bin", 1, st.es1), 0);
  EXPECT_EQ(Offer("a.bin", 1, st.es1), evDateiBau34);  // one runs already
}

TEST_F(FileTransferTest, DirectoryOfTheDataDirectory) {
  Write("1", 10);
  Write("2", 20);
  Write("abc", 1);
  Write("70000", 1);
  Write("3.txt", 1);
  Write("0", 1);
  QDir(dir.path()).mkdir("12");
  QDir(dir.path()).mkdir("x");
  Write("12/5", 5);
  Write("12/6", 6);
  ft->BuildDirectory();
  const T_Verzeichnisse& v = ft->directory();
  ASSERT_EQ(v.hv.anz, 2);
  EXPECT_EQ(sendtest::Hex(v.hv.entries[0].data(), 6), "01 00 0A 00 00 00");
  EXPECT_EQ(sendtest::Hex(v.hv.entries[1].data(), 6), "02 00 14 00 00 00");
  EXPECT_EQ(v.subdirs, 0);

  // Directory mode: the sub-directory comes first, with FOR.
  st.av.ap.datadr = 1;
  ft->BuildDirectory();
  ASSERT_EQ(v.hv.anz, 3);
  EXPECT_EQ(sendtest::Hex(v.hv.entries[0].data(), 6), "0C 00 00 00 00 40");
  EXPECT_EQ(v.subdirs, 1);
  ASSERT_EQ(v.uv[0].anz, 2);
  EXPECT_EQ(v.uv[0].names[1], "6");

  // A set of type 126 sends a directory; a call (cause 5) to the set's
  // address + 0 asks for the first sub-directory.
  T_SendSet s = sender->set(2);
  s.h.typ = F_DR_TA_1;
  s.h.cot = 3;
  s.h.ca = 1;
  s.h.oa = 50;
  sender->StoreSendTelegram(2, s);
  int started = 0;
  ft->startDirectorySet = [&](T_ComVar& end, uint16_t ca) -> const T_SendSet* {
    EXPECT_EQ(&end, &st.es1);
    EXPECT_EQ(ca, 1);
    ++started;
    return &sender->set(2);
  };
  Deliver(st.es1, Peer(F_SC_NA_1, 1, 50, {0, 0, 0, 0}, 5));
  EXPECT_EQ(started, 1);
  ASSERT_EQ(sender->BuildSet(st.es1, 2, st.es1.se.te), 0);
  T_Telegramm d = st.es1.se.te;
  EXPECT_EQ(d.urs, 5);
  EXPECT_EQ(d.struk, 0x82);
  EXPECT_EQ(sendtest::Hex(d.b + 15, 6), "05 00 05 00 00 00");
  EXPECT_EQ(d.b[15 + 13 + 5], 0x20);  // LFD on the last entry
  EXPECT_TRUE(CheckAsdu(d, st.av));
  // Without a call the set's own directory and cause.
  ASSERT_EQ(sender->BuildSet(st.es1, 2, st.es1.se.te), 0);
  EXPECT_EQ(st.es1.se.te.urs, 3);
  EXPECT_EQ(st.es1.se.te.struk, 0x83);

  // Selecting entry 2 of the main directory (address 51) serves "1"; once
  // the peer has it, the entry goes and the directory is sent again.
  Deliver(st.es2, d);  // ES2 learns the directory
  Deliver(st.es1, Peer(F_SC_NA_1, 1, 51, {1, 0, 0, 1}));
  Run();
  EXPECT_EQ(Sent(2, F_AF_NA_1).back().b[18], 1);
  EXPECT_EQ(v.hv.anz, 2);
  Ticks(2);
  EXPECT_EQ(started, 2);
  ASSERT_EQ(sender->BuildSet(st.es1, 2, st.es1.se.te), 0);
  EXPECT_EQ(st.es1.se.te.urs, 3);
  EXPECT_EQ(st.es1.se.te.struk, 0x82);
  // An address no directory entry has: status 35, nothing sent.
  EXPECT_EQ(Deliver(st.es1, Peer(F_SC_NA_1, 1, 90, {1, 0, 0, 1})), stDateiFehlt);
  EXPECT_FALSE(ft->DateiSenden(st.es1));
}

TEST_F(FileTransferTest, AutomaticCallFromAReceivedDirectory) {
  st.av.ap.abruf = 1;
  // Three entries: a sub-directory, a file being transferred, a file.
  T_Telegramm d = Peer(F_DR_TA_1, 4, 300, {}, 3);
  d.struk = 0x83;
  const int entries[3][6] = {{1, 0, 0, 0, 0, 0x40}, {2, 0, 9, 0, 0, 0x80}, {3, 0, 10, 0, 0, 0x20}};
  for (const auto& e : entries) {
    for (int v : e) d.b[d.lg++] = uint8_t(v);
    for (int k = 0; k < 7; ++k) d.b[d.lg++] = 0;
  }
  d.tlg = uint8_t(d.lg - 2);
  Deliver(st.es2, d);
  EXPECT_EQ(ft->lastReceived().size(), 3u);
  const T_CallFileVar& cf = ft->of(st.es2).cf;
  EXPECT_EQ(cf.stat, 1);
  EXPECT_EQ(cf.nafile, 3);
  EXPECT_EQ(cf.oa, 302);
  EXPECT_EQ(cf.tick, 9);  // the last entry came (LFD)
  Ticks(8);
  EXPECT_FALSE(ft->DateiSenden(st.es2));
  Ticks(1);
  ASSERT_TRUE(ft->DateiSenden(st.es2));
  EXPECT_EQ(sendtest::Hex(st.es2.se.te.b + 6, 13), "7A 01 0D 00 04 00 2E 01 00 03 00 00 01");
  EXPECT_EQ(ft->of(st.es2).cf.stat, 0);
  // Without LFD the call waits 174 ticks.
  d.b[15 + 26 + 5] = 0;
  Deliver(st.es2, d);
  EXPECT_EQ(ft->of(st.es2).cf.tick, 174);
  // Switched off: nothing is armed.
  ft->PrepareEnd(st.es2);
  st.av.ap.abruf = 0;
  Deliver(st.es2, d);
  EXPECT_EQ(ft->of(st.es2).cf.stat, 0);
}

}  // namespace

}  // namespace telebench
