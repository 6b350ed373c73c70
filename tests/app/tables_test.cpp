// The process image and the connection statistics of a whole log (--image,
// --stats) against expected text files in German and English; the options
// as a process: read-only, the filter file, exit code 2 for files they cannot
// use; and a live loopback run whose tables agree with the tables rebuilt
// from its log afterwards. Set TELEBENCH_GOLDEN=write to write the expected
// files anew (read every changed line before accepting it); the fixture log
// then also becomes the seed of the tables fuzz target.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>

#include "TablesFixture.h"
#include "app/Dump.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "decode/ObjectTexts.h"
#include "link/Verbindung.h"
#include "log/ConnectionStats.h"
#include "log/FilterDecision.h"
#include "log/FilterFile.h"
#include "log/ImageStatsFeed.h"
#include "log/ImageTexts.h"
#include "log/LogOutput.h"
#include "log/LogStore.h"
#include "log/ProcessImage.h"
#include "log/StatsTexts.h"
#include "support/Aufzeichner.h"
#include "support/QtApp.h"

namespace telebench {

namespace {

const QString kDaten = QStringLiteral(TELEBENCH_RESOURCES "/../tests/app/data/");
const QString kObjTexte = QStringLiteral(TELEBENCH_RESOURCES "/../tests/decode/data/views_objtext.txt");
// Indexed by language: 0 is German and 1 is English, giving the suffix of the expected file.
const char* const kSprache[] = {"ger", "usa"};

// Sets the process-wide default locale, so every later test sees it until it is set again;
// TearDownTestSuite restores the system locale.
void Sprache(int sprache) {
  QLocale::setDefault(sprache == 0 ? QLocale(QLocale::German, QLocale::Germany)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
}

// The EXPECTs report a failed load but still return the station. Callers build a fresh one for
// every dump, so no image or statistics state carries over from one dump to the next.
std::unique_ptr<Station> TextStation(int sprache) {
  auto st = std::make_unique<Station>();
  T_AllgVar& av = st->av;
  av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
  EXPECT_TRUE(LoadTextTable(av, sprache, nullptr));
  av.texts.Sprache = sprache;
  LoadShortTypNames(av);
  views_fixture::Strukturen(av);
  EXPECT_TRUE(LoadObjectTexts(*st, kObjTexte));
  return st;
}

using Dumper = int (*)(const QString&, Station&, FILE*, FILE*, const QString&);

// Sends the dumper's two streams to anonymous temporary files and returns what went to the first;
// rc and errors are optional out parameters. Each file is flushed before rewinding, so buffered
// output is part of what gets read, then read in 64 KiB chunks until fread gives 0, then closed.
QByteArray Print(Dumper f, const QString& path, Station& st, int* rc = nullptr, const QString& filter = QString(),
               QByteArray* errors = nullptr) {
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  const int r = f(path, st, out, err, filter);
  if (rc) *rc = r;
  auto read = [](FILE* file) {
    std::fflush(file);
    std::rewind(file);
    QByteArray b;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) b.append(buf, qsizetype(n));
    std::fclose(file);
    return b;
  };
  const QByteArray o = read(out);
  const QByteArray e = read(err);
  if (errors) *errors = e;
  return o;
}

std::string FirstDifference(const QByteArray& got, const QByteArray& want) {
  const QList<QByteArray> a = got.split('\n'), b = want.split('\n');
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QByteArray x = i < a.size() ? a[i] : QByteArray("<none>");
    const QByteArray y = i < b.size() ? b[i] : QByteArray("<none>");
    if (x != y) return "line " + std::to_string(i + 1) + "\n  got:  " + x.toStdString() + "\n  want: " + y.toStdString();
  }
  return {};
}

// SetUpTestSuite runs once for all Tables tests: it writes the fixture log with a German text
// station into a temporary directory. The tests only read that log, and TearDownTestSuite deletes
// the directory together with it.
class Tables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoreApp();
    dir_ = new QTemporaryDir;
    Sprache(0);
    auto st = TextStation(0);
    tables_fixture::Schreiben(*st, Fixture());
  }
  static void TearDownTestSuite() {
    delete dir_;
    QLocale::setDefault(QLocale::system());
  }
  static QString Fixture() { return dir_->filePath(QStringLiteral("tables.lg4")); }
  static QTemporaryDir* dir_;
};
QTemporaryDir* Tables::dir_ = nullptr;

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(Tables, ImageAndStatisticsOfTheFixtureInBothLanguages) {
  // In write mode the fixture is copied to the fuzz seed path first. The old seed is removed
  // beforehand because QFile::copy does not overwrite an existing file.
  const bool write = qEnvironmentVariable("TELEBENCH_GOLDEN") == QStringLiteral("write");
  if (write) {
    const QString seed = QStringLiteral(TELEBENCH_RESOURCES "/../fuzz/seeds/fuzz_tables/tables.lg4");
    QDir().mkpath(QFileInfo(seed).path());
    QFile::remove(seed);
    EXPECT_TRUE(QFile::copy(Fixture(), seed));
  }
  for (int sprache = 0; sprache < 2; ++sprache) {
    Sprache(sprache);
    // Both entries are given the Dumper type so that the braced list yields one pair type for the
    // structured binding.
    for (const auto& [name, f] : {std::pair{"image", Dumper(&DumpImage)}, std::pair{"stats", Dumper(&DumpStats)}}) {
      auto st = TextStation(sprache);
      int rc = -1;
      const QByteArray got = Print(f, Fixture(), *st, &rc);
      EXPECT_EQ(rc, 0);
      const QString file = kDaten + QStringLiteral("%1_%2.txt").arg(QLatin1String(name), QLatin1String(kSprache[sprache]));
      QFile golden(file);
      // Writing replaces the expected file with the current output and skips the comparison, so in
      // this mode the test cannot fail on content.
      if (write) {
        QDir().mkpath(kDaten);
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(got);
        continue;
      }
      ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << file.toStdString();
      const QByteArray want = golden.readAll();
      EXPECT_TRUE(got == want) << file.toStdString() << ": " << FirstDifference(got, want);
    }
  }
  // Back to German, since the default locale outlives this test.
  Sprache(0);
}

TEST_F(Tables, TheFilterFileDecidesWhatFeedsTheTables) {
  auto st = TextStation(1);
  // Only what ES2 received and sent.
  T_FilterEx f = FilterReset(st->av);
  // 4 | 8 picks the received and sent telegrams of ES2.
  f.ken = 4 | 8;
  const QString filter = dir_->filePath(QStringLiteral("es2.flt"));
  ASSERT_TRUE(FilterFileSave(filter, f));
  int rc = -1;
  const QString image = QString::fromUtf8(Print(&DumpImage, Fixture(), *st, &rc, filter));
  EXPECT_EQ(rc, 0);
  const QStringList rows = image.split(QStringLiteral("\r\n"));
  ASSERT_EQ(rows.size(), 1 + 4 + 2);  // header, the four objects of CA 1-2, caption, end
  // Column 2 of each object row holds the common address text. value() yields an empty string when
  // a row has fewer columns, so a short row fails the check instead of going out of range.
  for (int r = 1; r <= 4; ++r) EXPECT_TRUE(rows[r].split(u'\t').value(2) == QStringLiteral("  1-  2")) << r;
  // A new station for the statistics, so the image dump above leaves nothing behind.
  auto st2 = TextStation(1);
  const QString stats = QString::fromUtf8(Print(&DumpStats, Fixture(), *st2, &rc, filter));
  EXPECT_TRUE(stats.contains(QStringLiteral("10.0.0.5")));
  EXPECT_FALSE(stats.contains(QStringLiteral("leitstelle")));
  // A filter file that is not one, or is missing, ends with 2.
  QByteArray errors;
  auto st3 = TextStation(1);
  // The fixture log given as a filter file is not a filter file: exit code 2 and text on the error
  // stream.
  Print(&DumpStats, Fixture(), *st3, &rc, Fixture(), &errors);
  EXPECT_EQ(rc, 2);
  EXPECT_FALSE(errors.isEmpty());
  // A filter path that does not exist ends with 2 as well.
  Print(&DumpImage, Fixture(), *st3, &rc, dir_->filePath(QStringLiteral("missing.flt")));
  EXPECT_EQ(rc, 2);
}

TEST_F(Tables, TheOptionsReadTheLogOnlyAndRefuseFilesTheyCannotUse) {
  // Bytes and modification time are taken before the runs, to show that the options leave the log
  // untouched.
  const QByteArray before = Read(Fixture());
  const QDateTime modified = QFileInfo(Fixture()).lastModified();
  QProcess p;
  p.setProgram(QStringLiteral(TELEBENCH_BINARY_DIR "/telebench"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The headers checked below are the English ones.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  p.setProcessEnvironment(env);
  const QString filter = dir_->filePath(QStringLiteral("all.flt"));
  {
    // The filter saved is the reset filter, so both options see the whole log.
    auto st = TextStation(1);
    ASSERT_TRUE(FilterFileSave(filter, FilterReset(st->av)));
  }
  for (const char* option : {"--image", "--stats"}) {
    p.setArguments({QString::fromLatin1(option), Fixture(), QStringLiteral("--filter"), filter});
    p.start();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(out.startsWith(option == std::string("--image") ? "No\tTime\t" : "No\tCnt\t")) << out.left(40).toStdString();
    EXPECT_TRUE(out.endsWith("\r\n"));

    // A log that does not exist ends with 2 and a message on stderr.
    p.setArguments({QString::fromLatin1(option), dir_->filePath(QStringLiteral("none.lg4"))});
    p.start();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_FALSE(p.readAllStandardError().isEmpty());

    p.setArguments({QString::fromLatin1(option), filter});  // not a log
    p.start();
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
  }
  EXPECT_EQ(Read(Fixture()), before);
  EXPECT_EQ(QFileInfo(Fixture()).lastModified(), modified);
  // The filter file that was passed as a log keeps the size FilterFileSave gave it.
  EXPECT_EQ(Read(filter).size(), 768);  // the foreign file is left as it was
}

// ---- a live run

namespace {

// Port 0 lets the system pick a free port; the server closes when it goes out of scope and only
// the number is returned.
quint16 FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// An I frame with N(S) ns: n objects of type 1 or 13 from address oa on.
QByteArray IFrame(int ns, int typ, int n, uint8_t cause, uint16_t ca, uint32_t oa) {
  // ASDU: type, count n, cause, originator 0, then the common address low byte first. Each object
  // has a three-byte address, then four value bytes and a quality byte with bit 7 set on the
  // second object for type 13, or one byte alternating 0 and 1 for type 1.
  QByteArray a;
  a.append(char(typ)).append(char(n)).append(char(cause)).append(char(0));
  a.append(char(ca & 0xFF)).append(char(ca >> 8));
  for (int k = 0; k < n; ++k) {
    const uint32_t o = oa + uint32_t(k);
    a.append(char(o & 0xFF)).append(char((o >> 8) & 0xFF)).append(char(o >> 16));
    if (typ == 13)
      a.append(QByteArray::fromHex("0000c03f")).append(char(k == 1 ? 0x80 : 0));
    else
      a.append(char(k & 1));
  }
  // APCI: start byte, length of 4 control bytes plus ASDU, N(S) shifted left by one over two
  // bytes, N(R) zero. Example: ns 5, type 1, n 3 gives an ASDU of 6 + 3·4 = 18 bytes, a length
  // byte of 22 and control bytes 0A 00 00 00.
  QByteArray f;
  f.append(char(0x68)).append(char(4 + a.size()));
  f.append(char((ns << 1) & 0xFF)).append(char(ns >> 7)).append(char(0)).append(char(0));
  return f + a;
}

}  // namespace

TEST(TablesLive, ALoopbackRunAgreesWithTheTablesRebuiltFromItsLog) {
  CoreApp();
  QTemporaryDir basis;
  qputenv("HOME", (basis.path() + "/home").toUtf8());
  QDir().mkpath(basis.path() + "/data");
  AufzeichnungsAnzeige display;
  StationRuntime run(display);
  ASSERT_EQ(run.UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), basis.path()), -1);
  // p2 is taken by the scripted server at once; p1 stays free for the station's ES1 server.
  const quint16 p1 = FreePort(), p2 = FreePort();
  // ES1 serves a scripted controlled station's client; ES2 is the client of a scripted server.
  QTcpServer peerServer;
  ASSERT_TRUE(peerServer.listen(QHostAddress::LocalHost, p2));
  const KommandoZeile k =
      Kommandozeile({basis.path() + "/data", "--es1", QStringLiteral("server:%1").arg(p1), "--es2",
                     QStringLiteral("client:127.0.0.1:%1").arg(p2), "online"},
                    run.station().av, &DirectoryWritable);
  ASSERT_TRUE(k.fehler.isEmpty());
  run.Start(k, false);
  Station& st = run.station();
  // Both windows open before any traffic.
  run.tables().ImageOpen(run.log());
  run.tables().StatsOpen(run.log());
  // A long log, exported in slices while the links run.
  for (int i = 0; i < 150000; ++i) {
    // Every field not set here stays zero; only one data byte varies, cycling through 0 to 99.
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.ta = taI;
    te.ek = ekE1;
    te.stat = stOk;
    te.strt = kStartByte;
    te.typ = 1;
    te.struk = 1;
    te.urs = 3;
    te.ca = 9;
    te.b[12] = uint8_t(i % 100);
    te.lg = 16;
    te.tlg = 14;
    st.log->LogAppend(te);
  }
  // The export reads the live log file through the log's own filter and the station's object
  // filters.
  LogOutput::Source source;
  source.file = &run.log().file();
  source.filter = run.log().filter();
  source.objects = &run.filters();
  source.name = st.av.log.dtlog;
  LogOutput output(st, source);
  const int64_t atStart = NrAfter(NrDistance(run.log().ring().nrneu, run.log().ring().nralt));
  ASSERT_TRUE(output.Start(OutputKind::Text, basis.path() + "/export.txt"));
  // One tick: an export step if the export still runs, a station tick, then up to four event
  // passes of 2 ms each so socket data is handled between ticks.
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) {
      if (output.running()) output.Step();
      run.Takt();
      for (int j = 0; j < 4; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 2);
    }
  };
  tick(10);
  ASSERT_TRUE(st.av.online);

  QTcpSocket peer;
  peer.connectToHost(QHostAddress::LocalHost, p1);
  ASSERT_TRUE(peer.waitForConnected(3000));
  peer.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  QTcpSocket* served = nullptr;
  // Up to 200 ticks, until ES2's client connection is accepted by the scripted server and ES1
  // reports its peer connected.
  for (int i = 0; i < 200 && !(served && st.es1.connected); ++i) {
    tick(1);
    if (!served && peerServer.hasPendingConnections()) served = peerServer.nextPendingConnection();
  }
  ASSERT_NE(served, nullptr);
  served->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  peer.write(QByteArray::fromHex("680407000000"));  // STARTDT act
  tick(20);
  // Whatever ES2 has sent so far is discarded before the confirmation is written.
  served->readAll();
  served->write(QByteArray::fromHex("68040b000000"));  // STARTDT con to ES2's act
  tick(20);
  ASSERT_TRUE(output.running());  // the frames arrive while the export runs
  // Twelve frames on each link, N(S) 0 to 11, so each receive counter ends at 12. The peer
  // alternates types 1 and 13, with cause 20 on every third frame; the scripted server alternates
  // common addresses 0x0101 and 0x0102.
  for (int i = 0; i < 12; ++i) {
    peer.write(IFrame(i, i % 2 ? 13 : 1, 3, i % 3 ? 3 : 20, 0x0101, 100));
    served->write(IFrame(i, 1, 2, 3, uint16_t(i % 2 ? 0x0102 : 0x0101), 100));
    tick(3);
  }
  tick(30);
  // Every frame arrives (loopback may hold small segments back a little).
  QElapsedTimer waited;
  waited.start();
  // Up to 5 s of real time for frames held back on loopback.
  while ((st.es1.ctl.vr < 12 || st.es2.ctl.vr < 12) && waited.elapsed() < 5000) {
    tick(1);
    QThread::msleep(2);
  }
  ASSERT_EQ(st.es1.ctl.vr, 12);
  ASSERT_EQ(st.es2.ctl.vr, 12);
  // The export ran while the frames arrived, and stops at the count of its start.
  for (int i = 0; i < 500 && output.running(); ++i) tick(1);
  EXPECT_FALSE(output.running());
  EXPECT_EQ(output.outcome(), LogOutput::Outcome::Complete);
  EXPECT_EQ(output.telegrams(), atStart);
  EXPECT_GT(run.log().ring().nrneu, 150000 + 24);
  ASSERT_GT(run.image().anz(), 0);
  EXPECT_EQ(run.stats().anz(), 2);
  for (const T_VbEl& e : run.stats().table().vbt) EXPECT_GE(e.fzl, 14u);

  // Taking the station offline and ticking lets the tables settle before the live texts are
  // copied.
  OnlineSetzen(st, false);
  tick(5);
  const QString liveImage = ImageTexts(st, run.image()).Copy();
  const QString liveStats = StatsTexts(st).Copy(run.stats().Display(false), run.stats());
  // The same tables rebuilt from the log.
  run.image().ObjClear();
  run.stats().VbClear();
  run.log().LogRebuildViews();
  EXPECT_EQ(ImageTexts(st, run.image()).Copy(), liveImage);
  EXPECT_EQ(StatsTexts(st).Copy(run.stats().Display(false), run.stats()), liveStats);
  EXPECT_EQ(run.image().refusals(), 0);
  run.Beenden();
  // Messages shown on the display during the run are joined into the failure text.
  EXPECT_TRUE(display.meldungen.isEmpty()) << display.meldungen.join(u'|').toStdString();
}

}  // namespace telebench
