// Print and export: the proposed names, the live log refused under every
// spelling, each destination with the output filter on and off, the new log
// numbered from 1, the header and end line of an empty selection, a date
// line at midnight, Cancel part-way, the count taken at the start while the
// log grows, the page rules of printed output, and the capture file: the
// writer's bytes for exactly the telegrams the filter passes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "config/TextTable.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "log/FilterDecision.h"
#include "log/LogFile.h"
#include "log/LogOutput.h"
#include "log/LogReader.h"
#include "log/LogStore.h"
#include "log/PcapngWriter.h"
#include "support/Aufzeichner.h"
#include "support/QtPrint.h"

namespace telebench {

namespace {

// 2024-03-07 23:00:00 local time, ms since 1970 local.
constexpr int64_t kStart = 19789LL * 86400000 + 23 * 3600 * 1000LL;

// Returns an empty array when the file cannot be opened, so a missing output compares as empty.
QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A page device that keeps what was drawn.
class Pages : public PageDevice {
 public:
  // Busy makes Begin's caller refuse the job. The counters record pages begun, End calls and Abort
  // calls, and lines keeps each drawn text with its page number.
  bool busy = false;
  int pages = 0, ended = 0, aborted = 0;
  std::vector<std::pair<int, QString>> lines;  // page, text
  bool Busy() const override { return busy; }
  bool Begin(PageGeometry& g) override {
    // Lines run from y = 100 to y = 300 in steps of 10, giving 21 lines a page.
    g = {10, 100, 100 + 20 * 10, 10};  // 21 lines a page
    pages = 1;
    return true;
  }
  void NewPage() override { ++pages; }
  void DrawLine(int, int, const QString& text) override { lines.emplace_back(pages, text); }
  void Abort() override { ++aborted; }
  // Counts the call and returns true, since the incremented counter is never zero.
  bool End() override { return ++ended; }
};

// Each test gets a fresh temporary data directory, a station whose display records messages, and a
// clock under the test's control. The log store and the station filters refer to each other, and
// the live log is already open.
class LogOutputTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Station st;
  AufzeichnungsAnzeige display;
  int64_t clock = kStart;
  std::unique_ptr<LogStore> log;
  std::unique_ptr<StationFilters> filters;

  void SetUp() override {
    // The German locale makes dates appear as dd.MM.yy, for example 07.03.24. TearDown restores
    // the system locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    T_AllgVar& av = st.av;
    av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
    // The texts come from the build directory's table. The T helper reads them so expectations
    // follow the table and not fixed strings.
    ASSERT_TRUE(LoadTextTable(av, 0, nullptr));
    av.files.DataDir = dir.path() + u'/';
    // MaxLog 1 gives a ring of 32 blocks.
    av.ap.MaxLog = 1;
    st.display = &display;
    // The store reads the clock through this lambda, so each change to clock becomes the time of
    // the next record.
    log = std::make_unique<LogStore>(st, [this] { return clock; });
    filters = std::make_unique<StationFilters>(av);
    // Filters and store are linked both ways before the station sees the store.
    filters->SetLog(log.get());
    log->SetFilter(filters.get());
    st.log = log.get();
    log->LogOpen(Live(), false);
  }
  void TearDown() override {
    // The station is detached before the store is destroyed, so it never holds a dangling pointer.
    st.log = nullptr;
    log.reset();
    QLocale::setDefault(QLocale::system());
  }

  QString Live() const { return dir.path() + QStringLiteral("/Telebench.lg4"); }
  QString Path(const QString& name) const { return dir.path() + u'/' + name; }

  // n telegrams, one a minute: I frames of type 1, every third an S frame.
  void Telegrams(int n, int64_t stepMs = 60000) {
    for (int i = 0; i < n; ++i) {
      T_Telegramm te;
      std::memset(&te, 0, sizeof te);
      te.ek = ekE1;
      te.stat = stOk;
      te.strt = kStartByte;
      if (i % 3 == 2) {
        te.ta = taS;
        te.lg = 6;
        te.b[2] = 1;
      } else {
        te.ta = taI;
        te.typ = 1;
        te.struk = 1;
        te.urs = 3;
        te.ca = 1;
        te.b[12] = uint8_t(i);
        te.b[15] = 1;
        te.lg = 16;
      }
      te.tlg = uint8_t(te.lg - 2);
      log->LogAppend(te);
      clock += stepMs;
    }
  }

  // Reads the live file through the fixture's filters, under the log's current name.
  LogOutput::Source Source() {
    LogOutput::Source s;
    s.file = &log->file();
    s.filter = filters.get();
    s.objects = filters.get();
    s.name = st.av.log.dtlog;
    return s;
  }
  // Runs an output to the end.
  LogOutput::Outcome Run(OutputKind kind, const QString& path, PageDevice* pages = nullptr, QString* clip = nullptr) {
    LogOutput o(st, Source());
    if (!o.Start(kind, path, pages)) return o.outcome();
    o.Run();
    if (clip) *clip = o.clipboard();
    return o.outcome();
  }
  // Only I frames are shown.
  void OnlyIFrames() {
    T_FilterEx& f = st.av.log.afi;
    f = FilterReset(st.av);
    f.ta = 0x04;
    FilterPrepare(f, st.av);
    f.ein = true;
  }
  QString T(int n) const { return st.av.GetText(n); }
};

// The enhanced packet blocks of a capture file, -1 when its blocks do not
// chain up to its end (a cut or damaged file).
int CaptureFrames(const QByteArray& b) {
  int frames = 0;
  qsizetype at = 0;
  while (at + 12 <= b.size()) {
    uint32_t type, total, trailer;
    std::memcpy(&type, b.constData() + at, 4);
    std::memcpy(&total, b.constData() + at + 4, 4);
    if (total < 12 || total % 4 || at + total > b.size()) return -1;
    std::memcpy(&trailer, b.constData() + at + total - 4, 4);
    if (trailer != total) return -1;
    frames += type == 6;
    at += total;
  }
  // Leftover bytes too short for a block, or a file not starting with the section header block's
  // type, also give -1.
  return at == b.size() && b.startsWith("\x0A\x0D\x0D\x0A") ? frames : -1;
}

}  // namespace

// An empty field gives the data directory and a dated name. A bare directory or the base name Log
// gets the dated name with the kind's extension, while another name is kept as given. The export
// view turns the text extension into csv.
TEST_F(LogOutputTest, ProposedNamesAndExtensions) {
  const QDate day(2024, 3, 7);
  T_AllgVar& av = st.av;
  const QString d = av.files.DataDir;
  EXPECT_EQ(DefaultOutputName(av, QString(), OutputKind::Text, day), d + "Log104_2024_03_07.txt");
  EXPECT_EQ(DefaultOutputName(av, "/x/Log", OutputKind::Log, day), "/x/Log104_2024_03_07.lg4");
  EXPECT_EQ(DefaultOutputName(av, "/x/", OutputKind::Text, day), "/x/Log104_2024_03_07.txt");
  EXPECT_EQ(DefaultOutputName(av, "/x/Logbuch", OutputKind::Text, day), "/x/Logbuch");
  // The export view set here also applies to every OutputPath call below, which is why Text
  // targets end in .csv.
  av.files.paramRec.logView = viewExport;
  EXPECT_EQ(DefaultOutputName(av, "/x/Log", OutputKind::Clipboard, day), "/x/Log104_2024_03_07.csv");
  // A field without a directory, or with a relative one, is taken in the remembered directory.
  EXPECT_EQ(OutputPath(av, "out.txt", "/r/old.csv", OutputKind::Text, day), "/r/out.csv");
  EXPECT_EQ(OutputPath(av, "./a/../out", "/r/old.csv", OutputKind::Log, day), "/r/out.lg4");
  EXPECT_EQ(OutputPath(av, "/abs/x.lg4", "/r/old.csv", OutputKind::Text, day), "/abs/x.csv");
  EXPECT_EQ(OutputPath(av, "", "/r/old.csv", OutputKind::Text, day), "/r/Log104_2024_03_07.csv");
  EXPECT_EQ(OutputPath(av, "Log", "", OutputKind::Log, day), d + "Log104_2024_03_07.lg4");
  EXPECT_EQ(OutputPath(av, "out.txt", "/r/old.csv", OutputKind::Capture, day), "/r/out.pcapng");
  EXPECT_EQ(OutputPath(av, "", "/r/", OutputKind::Capture, day), "/r/Log104_2024_03_07.pcapng");
}

TEST_F(LogOutputTest, TheLiveLogIsRefusedUnderEverySpellingAndNeverTouched) {
  Telegrams(5);
  log->LogFlush();
  const QByteArray before = Read(Live());
  const QDate day = QDate::currentDate();
  T_AllgVar& av = st.av;
  const QString remembered = Path("earlier.txt");
  // One symbolic link and one hard link to the live log are made, both resolving to the same file.
  ASSERT_TRUE(QFile::link(Live(), Path("symlink.lg4")));
  ASSERT_EQ(::link(QFile::encodeName(Live()).constData(), QFile::encodeName(Path("hardlink.lg4")).constData()), 0);
  QDir().mkpath(Path("sub"));
  const QStringList spellings = {"Telebench.lg4",      "./Telebench.lg4",     "sub/../Telebench.lg4",
                                 "Telebench.log",      Live(),                dir.path() + "//Telebench.lg4",
                                 "symlink.lg4",        "hardlink",            dir.path() + "/./sub/../Telebench"};
  // Each spelling is first turned into a full path by OutputPath, which adds the directory and the
  // .lg4 extension, and only then tested.
  for (const QString& s : spellings) {
    const QString path = OutputPath(av, s, remembered, OutputKind::Log, day);
    EXPECT_TRUE(IsLiveLog(av, path)) << s.toStdString() << " -> " << path.toStdString();
  }
  EXPECT_FALSE(IsLiveLog(av, OutputPath(av, "other.lg4", remembered, OutputKind::Log, day)));
  // The same name under another remembered directory is a different file.
  EXPECT_FALSE(IsLiveLog(av, OutputPath(av, "Telebench.lg4", "/elsewhere/x", OutputKind::Log, day)));
  EXPECT_EQ(Read(Live()), before);
  // Even an output written there anyway replaces the link, never the live log's contents.
  EXPECT_EQ(Run(OutputKind::Log, Path("hardlink.lg4")), LogOutput::Outcome::Complete);
  log->LogFlush();
  EXPECT_EQ(Read(Live()), before);
}

TEST_F(LogOutputTest, TextFileWithTheOutputFilterOffAndOn) {
  Telegrams(6);
  ASSERT_EQ(Run(OutputKind::Text, Path("all.txt")), LogOutput::Outcome::Complete);
  // Lines end in CRLF, so the split leaves an empty last element after the end line.
  const QStringList all = QString::fromUtf8(Read(Path("all.txt"))).split(QStringLiteral("\r\n"));
  // Page header: the log's name, date and page; the mode line; a blank line.
  EXPECT_TRUE(all[0].startsWith(Live().leftJustified(32) + T(kTxtPageDate) + QStringLiteral("07.03.24 ")));
  EXPECT_TRUE(all[0].endsWith(T(kTxtPage) + QStringLiteral("  1")));
  EXPECT_TRUE(all[1].trimmed().startsWith(T(kTxtLogDisplay).trimmed()));
  EXPECT_EQ(all[2], "");
  EXPECT_EQ(all[all.size() - 2], T(kTxtEndOfOutput));
  EXPECT_EQ(all.last(), "");
  auto telegrams = [&](const QStringList& lines) {
    int n = 0;
    // Each telegram line carries the OK status text, so counting it counts telegrams.
    for (const QString& l : lines) n += l.contains(T(kTxtStatus + stOk));
    return n;
  };
  EXPECT_EQ(telegrams(all), 6);
  OnlyIFrames();
  ASSERT_EQ(Run(OutputKind::Text, Path("all.txt")), LogOutput::Outcome::Complete);
  const QStringList some = QString::fromUtf8(Read(Path("all.txt"))).split(QStringLiteral("\r\n"));
  EXPECT_EQ(telegrams(some), 4);
  EXPECT_TRUE(some[1].contains(T(kTxtFilterOn).trimmed()));
}

TEST_F(LogOutputTest, CsvHasItsHeaderAndNoBlankLinesAndTheClipboardHoldsTheSameText) {
  Telegrams(6);
  st.av.files.paramRec.logView = viewExport;
  ASSERT_EQ(Run(OutputKind::Text, Path("x.csv")), LogOutput::Outcome::Complete);
  const QString csv = QString::fromUtf8(Read(Path("x.csv")));
  const QStringList lines = csv.split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines[0], T(kTxtCsvHeader));
  // The CSV header, six telegram lines, the end line and the empty element after the final CRLF.
  EXPECT_EQ(lines.size(), 1 + 6 + 1 + 1);
  EXPECT_FALSE(lines.mid(0, lines.size() - 1).contains(QString()));
  // The first record is number 1, from E1, at kStart, 07.03.24 23:00:00.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1;0;E1;07.03.24;23:00:00;0;1;")));
  QString clip;
  OnlyIFrames();
  ASSERT_EQ(Run(OutputKind::Clipboard, QString(), nullptr, &clip), LogOutput::Outcome::Complete);
  ASSERT_EQ(Run(OutputKind::Text, Path("x.csv")), LogOutput::Outcome::Complete);
  EXPECT_EQ(clip, QString::fromUtf8(Read(Path("x.csv"))));
  // The clipboard matches the CSV file written with the same filter: 1 + 4 + 1 line ends.
  EXPECT_EQ(clip.count(QStringLiteral("\r\n")), 1 + 4 + 1);
}

TEST_F(LogOutputTest, EveryDestinationWithTheOutputFilterOffAndOn) {
  Telegrams(9);  // six I frames, three S frames
  struct Case {
    OutputKind kind;
    int view;
    const char* file;
  } cases[] = {{OutputKind::Text, viewLogisch, "t.txt"},
               {OutputKind::Text, viewExport, "t.csv"},
               {OutputKind::Log, viewLogisch, "t.lg4"},
               {OutputKind::Clipboard, viewKompakt, ""}};
  for (const Case& c : cases) {
    for (bool filter : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (filter ? " filtered" : ""));
      st.av.files.paramRec.logView = c.view;
      // The filter is reset for each run, so a filtered run does not carry into the next case.
      st.av.log.afi = FilterExDefault();
      if (filter) OnlyIFrames();
      LogOutput o(st, Source());
      ASSERT_TRUE(o.Start(c.kind, *c.file ? Path(c.file) : QString()));
      o.Run();
      EXPECT_EQ(o.outcome(), LogOutput::Outcome::Complete);
      EXPECT_EQ(o.telegrams(), filter ? 6 : 9);
      if (c.kind == OutputKind::Log) {
        LogFile f;
        T_DateiKopf h;
        // The exported log is opened as a log, and its newest number equals the count written.
        ASSERT_EQ(f.Open(Path(c.file), false, h), LogFile::Found::Log);
        EXPECT_EQ(f.ring.nrneu, filter ? 6 : 9);
      } else {
        const QString text = c.kind == OutputKind::Clipboard ? o.clipboard() : QString::fromUtf8(Read(Path(c.file)));
        EXPECT_TRUE(text.endsWith(T(kTxtEndOfOutput) + QStringLiteral("\r\n")));
        EXPECT_EQ(text.count(T(kTxtStatus + stOk).trimmed()), filter ? 6 : 9);
      }
    }
  }
}

// The same target is written twice. The first run replaces an existing non-capture file, and the
// second replaces the first capture.
TEST_F(LogOutputTest, ACaptureFileHoldsTheWritersBytesForTheTelegramsTheFilterPasses) {
  Telegrams(9);  // six I frames, three S frames
  const QString target = Path("t.pcapng");
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older file of the same name");
  old.close();
  for (bool filter : {false, true}) {
    SCOPED_TRACE(filter ? "filtered" : "all");
    st.av.log.afi = FilterExDefault();
    if (filter) OnlyIFrames();
    LogOutput::Source source = Source();
    source.capturePort = 2405;
    LogOutput o(st, source);
    ASSERT_TRUE(o.Start(OutputKind::Capture, target));
    o.Run();
    EXPECT_EQ(o.outcome(), LogOutput::Outcome::Complete);
    EXPECT_EQ(o.telegrams(), filter ? 6 : 9);
    // The same bytes as the writer given the records that pass, on the same port.
    PcapngWriter w(PcapngOptions{2405});
    w.OpenInMemory();
    LogReader r(log->file());
    r.LogReaderOpen(false);
    r.ToOldest();
    int passed = 0;
    do {
      const T_Telegramm& record = r.Current();
      // A zero lga marks a position holding no record. Inside do-while, continue goes on to the
      // step.
      if (record.lga == 0) continue;
      T_Telegramm te;
      std::memset(&te, 0, sizeof te);
      // Only the record's own length is copied over a zeroed telegram, never more than the struct
      // holds.
      std::memcpy(&te, &record, std::min<size_t>(record.lga, sizeof te));
      if (!filters->OutputFilterTest(te)) continue;
      w.Append(te);
      ++passed;
    } while (r.LogStepForward());
    r.LogReaderClose();
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(passed, filter ? 6 : 9);
    const QByteArray file = Read(target);
    EXPECT_EQ(file, w.data());
    EXPECT_EQ(CaptureFrames(file), passed);
  }
  // No end line, no temporary file left beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(LogOutputTest, ANewLogIsNumberedFromOneFinalisedAndReadable) {
  Telegrams(9);
  OnlyIFrames();
  const QString target = Path("export.lg4");
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older file of the same name");
  old.close();
  ASSERT_EQ(Run(OutputKind::Log, target), LogOutput::Outcome::Complete);
  LogFile f;
  T_DateiKopf header;
  ASSERT_EQ(f.Open(target, false, header), LogFile::Found::Log);
  EXPECT_TRUE(f.finalized());
  EXPECT_EQ(f.ring.nralt, 1);
  EXPECT_EQ(f.ring.nrneu, 6);
  LogReader r(f);
  r.LogReaderOpen(false);
  int n = 0;
  do {
    const T_Telegramm& te = r.Current();
    // A zero lga means no record, which ends the walk.
    if (te.lga == 0) break;
    ++n;
    EXPECT_EQ(te.nr, n);
    EXPECT_EQ(te.ta, taI);
  } while (r.LogStepForward());
  EXPECT_EQ(n, 6);
  // Nothing but the export lies beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(LogOutputTest, AFilterThatPassesNothingGivesTheHeaderAndTheEndLine) {
  Telegrams(4);
  T_FilterEx& f = st.av.log.afi;
  f = FilterReset(st.av);
  // All test telegrams come from E1, so this filter passes none of them.
  f.ken = 8;  // only S2
  FilterPrepare(f, st.av);
  f.ein = true;
  ASSERT_EQ(Run(OutputKind::Text, Path("none.txt")), LogOutput::Outcome::Complete);
  const QStringList lines = QString::fromUtf8(Read(Path("none.txt"))).split(QStringLiteral("\r\n"));
  // Header line, mode line, blank line, end line and the empty element after the final CRLF.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], T(kTxtEndOfOutput));
  // An empty selection exported as a log is a finalised log without records.
  ASSERT_EQ(Run(OutputKind::Log, Path("none.lg4")), LogOutput::Outcome::Complete);
  LogFile e;
  T_DateiKopf h;
  ASSERT_EQ(e.Open(Path("none.lg4"), false, h), LogFile::Found::Log);
  EXPECT_TRUE(e.finalized());
  LogReader r(e);
  r.LogReaderOpen(false);
  // The finalised empty log opens with no record at the first position.
  EXPECT_EQ(r.Current().lga, 0);
}

TEST_F(LogOutputTest, ALogSpanningMidnightHasOneDateLine) {
  // Times 23:00, 23:25, 23:50 and 00:15. A date line appears only where the day changes, so
  // 07.03.24 never stands alone, and 08.03.24 comes right before the 00:15 record.
  Telegrams(4, 25 * 60000);  // 23:00, 23:25, 23:50, 00:15
  ASSERT_EQ(Run(OutputKind::Text, Path("night.txt")), LogOutput::Outcome::Complete);
  const QStringList lines = QString::fromUtf8(Read(Path("night.txt"))).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.count(QStringLiteral("08.03.24")), 1);
  EXPECT_EQ(lines.count(QStringLiteral("07.03.24")), 0);
  const qsizetype date = lines.indexOf(QStringLiteral("08.03.24"));
  ASSERT_GT(date, 0);
  EXPECT_TRUE(lines[date + 1].contains(QStringLiteral("00:15:00")));
}

TEST_F(LogOutputTest, CancelPartWayLeavesACompleteFileThatSaysSo) {
  // 3000 telegrams 10 ms apart. One step leaves progress strictly between 0 and 100. After Cancel,
  // the next Step returns false and the output holds 2000 telegrams.
  Telegrams(3000, 10);
  for (OutputKind kind : {OutputKind::Text, OutputKind::Log, OutputKind::Capture}) {
    const QString path = Path(kind == OutputKind::Text ? "part.txt" : kind == OutputKind::Log ? "part.lg4" : "part.pcapng");
    LogOutput o(st, Source());
    ASSERT_TRUE(o.Start(kind, path));
    EXPECT_TRUE(o.Step());  // the first thousand records
    EXPECT_GT(o.progress(), 0);
    EXPECT_LT(o.progress(), 100);
    o.Cancel();
    EXPECT_FALSE(o.Step());
    EXPECT_EQ(o.outcome(), LogOutput::Outcome::Cancelled);
    EXPECT_EQ(o.telegrams(), 2000);
    // The text ends with the cancelled line in place of the end line. The capture still chains up
    // to its end, and the log is finalised.
    if (kind == OutputKind::Text) {
      const QStringList lines = QString::fromUtf8(Read(path)).split(QStringLiteral("\r\n"));
      EXPECT_EQ(lines[lines.size() - 2], T(kTxtOutputCancelled));
      EXPECT_FALSE(lines.contains(T(kTxtEndOfOutput)));
    } else if (kind == OutputKind::Capture) {
      EXPECT_EQ(CaptureFrames(Read(path)), 2000);
    } else {
      LogFile f;
      T_DateiKopf h;
      ASSERT_EQ(f.Open(path, false, h), LogFile::Found::Log);
      EXPECT_TRUE(f.finalized());
      EXPECT_EQ(f.ring.nrneu, 2000);
    }
  }
}

// The count is fixed at Start. The 1400 telegrams added between the two slices are left out, and
// the ring still spans all 3900 numbers.
TEST_F(LogOutputTest, TelegramsArrivingMeanwhileAreNotIncluded) {
  Telegrams(2500, 10);
  LogOutput o(st, Source());
  ASSERT_TRUE(o.Start(OutputKind::Log, Path("grow.lg4")));
  int slices = 0;
  while (o.Step()) {
    Telegrams(700, 10);  // the station keeps receiving between slices
    ++slices;
  }
  EXPECT_EQ(slices, 2);
  EXPECT_EQ(o.outcome(), LogOutput::Outcome::Complete);
  EXPECT_EQ(o.telegrams(), 2500);
  EXPECT_EQ(log->ring().nrneu - log->ring().nralt + 1, 2500 + 1400);  // nothing of the log was lost
}

TEST_F(LogOutputTest, PrintedPagesRepeatTheHeaderAndKeepBlankLinesInTheExportView) {
  // With 21 lines a page, twelve telegrams fill at least three pages. The first line drawn on each
  // page ends with that page's number right-justified to 3.
  Telegrams(12);
  Pages pages;
  ASSERT_EQ(Run(OutputKind::Printer, QString(), &pages), LogOutput::Outcome::Complete);
  EXPECT_EQ(pages.ended, 1);
  ASSERT_GE(pages.pages, 3);
  for (int p = 1; p <= pages.pages; ++p) {
    auto first = std::find_if(pages.lines.begin(), pages.lines.end(), [p](const auto& l) { return l.first == p; });
    ASSERT_NE(first, pages.lines.end());
    EXPECT_TRUE(first->second.endsWith(T(kTxtPage) + QString::number(p).rightJustified(3))) << p;
  }
  Pages csv;
  st.av.files.paramRec.logView = viewExport;
  ASSERT_EQ(Run(OutputKind::Printer, QString(), &csv), LogOutput::Outcome::Complete);
  int headers = 0, blanks = 0;
  for (const auto& l : csv.lines) {
    headers += l.second == T(kTxtCsvHeader);
    blanks += l.second.isEmpty();
  }
  // In the export view the CSV header opens every page, and twelve blank lines are drawn.
  EXPECT_EQ(headers, csv.pages);
  EXPECT_EQ(blanks, 12);
  // A printer that is printing already is refused.
  Pages busy;
  // A device already printing is refused before Begin, with the printer-busy message as the only
  // one.
  busy.busy = true;
  display.meldungen.clear();
  EXPECT_EQ(Run(OutputKind::Printer, QString(), &busy), LogOutput::Outcome::Failed);
  EXPECT_EQ(display.meldungen, QStringList{T(kTxtPrinterBusy)});
}

TEST_F(LogOutputTest, AFileThatCannotBeWrittenIsReportedAndNothingRuns) {
  Telegrams(3);
  // Each kind that writes a file fails at Start on a missing directory, reporting one cannot-save
  // message each.
  EXPECT_EQ(Run(OutputKind::Text, Path("no/such/dir/x.txt")), LogOutput::Outcome::Failed);
  EXPECT_EQ(Run(OutputKind::Log, Path("no/such/dir/x.lg4")), LogOutput::Outcome::Failed);
  EXPECT_EQ(Run(OutputKind::Capture, Path("no/such/dir/x.pcapng")), LogOutput::Outcome::Failed);
  ASSERT_EQ(display.meldungen.size(), 3);
  EXPECT_TRUE(display.meldungen[2].startsWith(T(kTxtCannotSave)));
  EXPECT_TRUE(display.meldungen[0].startsWith(T(kTxtCannotSave)));
}

}  // namespace telebench
