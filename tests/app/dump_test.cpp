// --dump: the log file is only read, whatever it holds; files that are not
// logs get exit code 2; corrupt records end in a fault line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "ViewsFixture.h"
#include "app/Dump.h"
#include "decode/OutputContext.h"
#include "log/LogFormat.h"

namespace telebench {

namespace {

// Result of one DumpLog run: the return code and the captured standard output and error text. rc
// starts at -1, so a run that never set it matches neither 0 nor 2.
struct Ergebnis {
  int rc = -1;
  QString aus, fehler;
};

// Flushes so that everything DumpLog wrote reaches the temporary file, rewinds, reads it back in
// 64 KiB chunks and decodes it as UTF-8. The file is closed here, so the FILE* must not be used
// after this call.
QString Lies(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  QByteArray b;
  char buf[65536];
  // fread returns 0 at end of file or on error, and either one ends the loop.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.append(buf, qsizetype(n));
  std::fclose(f);
  return QString::fromUtf8(b);
}

// Each test runs under a German default locale, so output that depends on the locale comes out the
// same on every machine. TearDown puts the system locale back so later tests are not affected.
class Dump : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    st = NeueStation();
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  // Points the program directory at the build tree so the text table is found there, then loads it
  // and the short type names. Each Lauf call builds its own station, so a dump never shares state
  // with st, which writes the fixtures.
  static std::unique_ptr<Station> NeueStation() {
    auto s = std::make_unique<Station>();
    s->av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
    EXPECT_TRUE(LoadTextTable(s->av, 0, nullptr));
    LoadShortTypNames(s->av);
    return s;
  }

  // Sends DumpLog's output and error stream to two anonymous temporary files, then reads both
  // back. Lies closes each file, so nothing is left open after the call.
  Ergebnis Lauf(const QString& datei, int view = viewLogisch) {
    FILE* aus = std::tmpfile();
    FILE* fehler = std::tmpfile();
    Ergebnis e;
    e.rc = DumpLog(datei, view, *NeueStation(), aus, fehler);
    e.aus = Lies(aus);
    e.fehler = Lies(fehler);
    return e;
  }

  // Writes the shared views fixture log through st into the per-test temporary directory and
  // returns its path.
  QString Fixture() {
    const QString pfad = dir.filePath(QStringLiteral("fixture.lg4"));
    views_fixture::Schreiben(*st, pfad);
    return pfad;
  }

  // A file that cannot be opened reads as an empty array, so a missing file and an empty one
  // compare equal here.
  static QByteArray Inhalt(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // ASSERT_TRUE in a void helper only leaves this helper on failure; the calling test goes on.
  static void Schreibe(const QString& pfad, const QByteArray& b) {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
  }

  QTemporaryDir dir;
  std::unique_ptr<Station> st;
};

// Offset in the file of record i (0-based) of the first block.
int64_t SatzOffset(const QByteArray& datei, int i) {
  // Record 0 begins right after block 0's header. Each step copies one record header and advances
  // by its lga, so the first i records must lie wholly inside datei for this walk to stay in
  // bounds.
  int64_t p = BlockOffset(0) + kBlockHeadLength;
  for (int k = 0; k < i; ++k) {
    T_Telegramm h;
    std::memcpy(&h, datei.constData() + p, kTeKopf);
    p += h.lga;
  }
  return p;
}

}  // namespace

// Covers three kinds of foreign content: plain text, 3000 bytes carrying only the log magic, and
// an empty file. Each must give code 2, print nothing to stdout, name the path on stderr, and
// leave both the bytes and the modification time as they were.
TEST_F(Dump, FilesThatAreNoLogGiveCode2AndStayAsTheyAre) {
  QByteArray fastLog(3000, '\0');
  const uint32_t magic = kLogMagic;
  // Copies the magic in native byte order into the first 4 bytes; the other 2996 bytes stay zero.
  std::memcpy(fastLog.data(), &magic, 4);  // magic, but no valid ring header
  const QByteArray inhalte[] = {QByteArray("Dies ist keine Logdatei\n"), fastLog, QByteArray()};
  int i = 0;
  for (const QByteArray& inhalt : inhalte) {
    const QString pfad = dir.filePath(QStringLiteral("fremd%1.lg4").arg(i++));
    Schreibe(pfad, inhalt);
    // The modification time also catches a write that happens to put back identical bytes.
    const QDateTime vorher = QFileInfo(pfad).lastModified();
    const Ergebnis e = Lauf(pfad);
    EXPECT_EQ(e.rc, 2);
    EXPECT_TRUE(e.aus.isEmpty());
    EXPECT_TRUE(e.fehler.contains(pfad)) << e.fehler.toStdString();
    EXPECT_EQ(Inhalt(pfad), inhalt);
    EXPECT_EQ(QFileInfo(pfad).lastModified(), vorher);
  }
  // A path that does not exist also gives code 2, and the dump must not create it.
  const Ergebnis fehlt = Lauf(dir.filePath(QStringLiteral("gibtsnicht.lg4")));
  EXPECT_EQ(fehlt.rc, 2);
  EXPECT_TRUE(fehlt.fehler.contains(QStringLiteral("gibtsnicht.lg4")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gibtsnicht.lg4"))));
  // The three fremd files are the only files in the directory; any extra one would mean the dump
  // created a file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

// A named pipe or a directory is no log file: refused at once, never waited on.
TEST_F(Dump, ANamedPipeOrDirectoryIsRefusedWithCode2) {
  const QString pipe = dir.filePath(QStringLiteral("pipe.lg4"));
  // The FIFO is created with mode 0600, and the test stops here if it cannot be made.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // Opening a FIFO for reading would block until a writer appears, so refusing it at once is what
  // lets this loop finish. The second path is the temporary directory itself.
  for (const QString& pfad : {pipe, dir.path()}) {
    const Ergebnis e = Lauf(pfad);
    EXPECT_EQ(e.rc, 2) << pfad.toStdString();
    EXPECT_TRUE(e.aus.isEmpty());
    EXPECT_TRUE(e.fehler.contains(pfad)) << e.fehler.toStdString();
  }
}

TEST_F(Dump, ALogStillBeingWrittenIsReadWithoutChangingIt) {
  const QString pfad = dir.filePath(QStringLiteral("live.lg4"));
  int64_t uhr = views_fixture::kStart;
  {
    // The log's clock is the local uhr, read through the lambda. st->log points at this store only
    // while it exists and is cleared before the block ends, so st never keeps a dangling pointer.
    LogStore log(*st, [&uhr] { return uhr; });
    st->log = &log;
    log.LogOpen(pfad, false);
    views_fixture::Bauer b(*st, log, uhr);
    // Five telegrams; the count at the end expects three objects for each one.
    for (int i = 0; i < 5; ++i) b.Log(b.I(ekE1, 13, 3, false, 3, 1, 100));
    log.LogFlush();  // on disk, but never finalised
    const QByteArray roh = Inhalt(pfad);
    uint32_t zustand;
    // The 4-byte word at file offset 8 still holding kBlockStart shows the block was flushed but
    // never finalised.
    std::memcpy(&zustand, roh.constData() + 8, 4);
    ASSERT_EQ(zustand, kBlockStart);
    // The raw bytes are copied while the writer still has its file open, and the dump reads only
    // the copy.
    Schreibe(dir.filePath(QStringLiteral("kopie.lg4")), roh);
    st->log = nullptr;
  }
  const QString kopie = dir.filePath(QStringLiteral("kopie.lg4"));
  const QByteArray vorher = Inhalt(kopie);
  const Ergebnis e = Lauf(kopie, viewExport);
  EXPECT_EQ(e.rc, 0);
  // Export view lines: 1 header + 5 × 3 objects + 1 closing line = 17 CRLF.
  EXPECT_EQ(e.aus.count(QStringLiteral("\r\n")), 1 + 15 + 1);  // header, 5 x 3 objects, closing line
  EXPECT_EQ(Inhalt(kopie), vorher);
}

TEST_F(Dump, CorruptRecordsEndInFaultLinesAndNothingIsReadBeyondThem) {
  const QString pfad = Fixture();
  QByteArray roh = Inhalt(pfad);
  const QString alle = Lauf(pfad).aus;
  // n counts the blank-line separators in the undamaged output and is the baseline for the first
  // damage case.
  const qsizetype n = alle.count(QStringLiteral("\r\n\r\n"));

  // Record 4 with an identity count no writer makes: that record alone is a fault line.
  QByteArray a = roh;
  // Byte 21 of record 4, the fourth record at index 3, gets the value 5. The report must keep
  // going, with exactly one separator fewer, because that one record turns into a single fault
  // line.
  a[qsizetype(SatzOffset(a, 3) + 21)] = char(5);
  Schreibe(pfad, a);
  Ergebnis e = Lauf(pfad);
  EXPECT_EQ(e.rc, 0);
  EXPECT_TRUE(e.aus.contains(QStringLiteral("*** beschädigter Satz Nr. 4: Art 3, Kennungslänge 5\r\n")))
      << e.aus.left(600).toStdString();
  EXPECT_EQ(e.aus.count(QStringLiteral("\r\n\r\n")), n - 1);

  // Record 6 with a length beyond the record: the block ends there with a fault line.
  QByteArray b = roh;
  const int64_t p = SatzOffset(b, 5);
  const int16_t lg = 300;
  // Writes 300 into the 16-bit length field at offset 6 of record 6, so that length runs past the
  // end of the record.
  std::memcpy(b.data() + p + 6, &lg, 2);
  Schreibe(pfad, b);
  e = Lauf(pfad);
  EXPECT_EQ(e.rc, 0);
  // The output ends in CRLF, so the last split element is empty. That puts the closing text 1170
  // at size−2 and the fault line at size−3.
  const QStringList zeilen = e.aus.split(QStringLiteral("\r\n"));
  ASSERT_GE(zeilen.size(), 3);
  EXPECT_EQ(zeilen[zeilen.size() - 3].toStdString(), "*** beschädigter Satz: der Rest von Block 0 wird übersprungen")
      << e.aus.right(400).toStdString();
  EXPECT_EQ(zeilen[zeilen.size() - 2], st->av.GetText(1170));
  // Record 5 is still printed and record 6 is not, so nothing after the fault is decoded.
  EXPECT_TRUE(e.aus.contains(QStringLiteral("\r\n 5          ")));
  EXPECT_FALSE(e.aus.contains(QStringLiteral("\r\n 6          ")));
  EXPECT_EQ(Inhalt(pfad), b);
}

TEST_F(Dump, ACorruptOlderBlockIsReportedAndTheNextBlockFollows) {
  const QString pfad = dir.filePath(QStringLiteral("lang.lg4"));
  int64_t uhr = views_fixture::kStart;
  {
    LogStore log(*st, [&uhr] { return uhr; });
    log.LogOpen(pfad, false);
    views_fixture::Bauer b(*st, log, uhr);
    // 800 telegrams fill more than one block; the assertion below checks that the file reaches the
    // start of block 2.
    for (int i = 0; i < 800; ++i) b.Log(b.I(ekE1, 13, 3, false, 3, 1, 100));
  }
  QByteArray roh = Inhalt(pfad);
  ASSERT_GE(roh.size(), int(BlockOffset(2)));  // two blocks
  // Byte 2 of record 10 is overwritten, so the chain of record lengths breaks after record 9.
  roh[qsizetype(SatzOffset(roh, 9) + 2)] = char(0x7F);     // lga of record 10 off the chain
  Schreibe(pfad, roh);
  const QStringList z = Lauf(pfad, viewExport).aus.split(QStringLiteral("\r\n"));
  const qsizetype fehler = z.indexOf(QStringLiteral("*** beschädigter Satz: der Rest von Block 0 wird übersprungen"));
  // Header line + 9 × 3 = 28: the fault line comes right after the ninth telegram.
  ASSERT_EQ(fehler, 1 + 9 * 3);                  // header line, nine telegrams of three objects
  EXPECT_FALSE(z[fehler + 1].startsWith(QStringLiteral("10;")));
  // The third-last element is the last data line, and its first field being 800 shows the dump
  // went on into block 1 up to the last record.
  EXPECT_EQ(z[z.size() - 3].section(u';', 0, 0), QStringLiteral("800"));
}

TEST_F(Dump, AnEmptyLogIsThePageHeaderAndTheClosingLine) {
  const QString pfad = dir.filePath(QStringLiteral("leer.lg4"));
  {
    // Opening and destroying the store writes a log that has no records.
    LogStore log(*st, [] { return views_fixture::kStart; });
    log.LogOpen(pfad, false);
  }
  const Ergebnis e = Lauf(pfad);
  EXPECT_EQ(e.rc, 0);
  const QStringList z = e.aus.split(QStringLiteral("\r\n"));
  // The five parts are: a page header starting with the path, a line not checked, an empty line,
  // the closing text 1170, and the empty element after the final CRLF.
  ASSERT_EQ(z.size(), 5);
  // Only the first 32 characters of the path are compared.
  EXPECT_TRUE(z[0].startsWith(pfad.left(32)));
  EXPECT_TRUE(z[2].isEmpty());
  EXPECT_EQ(z[3], st->av.GetText(1170));
  // In export view an empty log is just the header text 1173 and the closing text 1170, each ended
  // by CRLF.
  EXPECT_EQ(Lauf(pfad, viewExport).aus, st->av.GetText(1173) + QStringLiteral("\r\n") + st->av.GetText(1170) +
                                             QStringLiteral("\r\n"));
}

// Runs the built binary as a child process and allows each run up to 20 s. On failure its stderr
// is shown.
TEST_F(Dump, TheProgramPrintsTheLogAndEnds) {
  const QString pfad = Fixture();
  QProcess p;
  p.setProgram(QStringLiteral(TELEBENCH_BINARY_DIR "/telebench"));
  p.setArguments({QStringLiteral("--dump"), pfad, QStringLiteral("--view"), QStringLiteral("7")});
  p.start();
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QByteArray aus = p.readAllStandardOutput();
  // The child's line count with view 7 must equal the in-process line count in export view.
  EXPECT_EQ(aus.count("\r\n"), Lauf(pfad, viewExport).aus.count(QStringLiteral("\r\n")));

  // The same QProcess is reused: new arguments, then a fresh start, this time for a file that does
  // not exist.
  p.setArguments({QStringLiteral("--dump"), dir.filePath(QStringLiteral("nichts.lg4"))});
  p.start();
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 2);
}

}  // namespace telebench
