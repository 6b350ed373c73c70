/*
 * Tests the settings layer against a private temporary home: the fixed 4360-byte parameter record
 * and its upgrades, the memory file of names, limits and recent files, instance suffixes, the
 * stored data-directory value, the writability probe, the choice of data directory at start,
 * failed saves, the recent-files menu and window placement. The fixture points HOME, the Qt
 * standard paths and the user-scope settings path into one temporary directory before anything is
 * read. It fills the text table with the texts that file names and messages are built from, and
 * routes the station's messages into a recorder. The tests then check results on disk, in the
 * record and in the recorded messages.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "config/Settings.h"
#include "core/Station.h"
#include "support/Aufzeichner.h"

namespace telebench {

namespace {

// Raw object bytes, so every comparison is byte for byte against the on-disk layout of the record.
QByteArray Bytes(const T_ParamRec& r) { return QByteArray(reinterpret_cast<const char*>(&r), sizeof r); }

// An unopenable file gives an empty array, so a missing file and an empty one compare alike; tests
// that must tell them apart use QFileInfo::exists.
QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT failure here ends only this helper; the calling test goes on and reports whatever
// later expectations fail.
void WriteFile(const QString& name, const QByteArray& b) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
  f.write(b);
}

// Writes v in host byte order at byte offset at, the same order the record's own integers have in
// memory; the caller keeps at + 4 within the array.
void Put32(QByteArray& b, int at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Every test gets its own home, settings store and program directory, so the
// user's real settings are never read or written.
class Settings : public ::testing::Test {
 protected:
  // Root of the fake home, settings store, program and data directories; removed with the fixture.
  QTemporaryDir tmp;
  // HOME as it was before SetUp, put back in TearDown.
  QByteArray oldHome;
  Station st;
  // Collects every message the station shows (meldungen), so tests can count and compare them.
  AufzeichnungsAnzeige anzeige;

  // Creates the subdirectory and returns it with a trailing slash, the form DataDir takes in every
  // expectation below.
  QString Dir(const QString& sub) {
    const QString d = tmp.path() + u'/' + sub + u'/';
    QDir().mkpath(d);
    return d;
  }
  // Where the redirected user-scope settings file would appear; used to prove that a read creates
  // neither file nor folder.
  QString ConfFile() { return tmp.path() + QStringLiteral("/config/Velmor/Quarnel.conf"); }
  // A fresh settings object on the same organisation and application names as the code under test,
  // to set or inspect the stored data directory directly.
  QSettings Registry() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmor"),
                     QStringLiteral("Quarnel"));
  }
  // A parameter file with one marked field.
  void WriteParamFile(const QString& dir, int32_t logView, const QString& legacyPath = {}) {
    // Only logView differs from the defaults, so a later check of logView tells whether this file
    // was the one loaded.
    T_ParamRec r = ParamRecDefault();
    r.logView = logView;
    r.legacyDataPath.set(legacyPath);
    // The name carries the instance suffix so it matches the file the code under test looks for.
    WriteFile(dir + QStringLiteral("Quarnel") + InstanceSuffix(st.av) + QStringLiteral(".prm"), Bytes(r));
  }

  // Order matters: HOME and the test mode must be set before any standard path is asked for, and
  // the settings path before any QSettings object exists, otherwise the user's real locations
  // would be used.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    oldHome = qgetenv("HOME");
    qputenv("HOME", Dir(QStringLiteral("home")).toUtf8());
    // Test mode puts the user data location under ~/.qttest, which is why the fallback directories
    // below contain "/home/.qttest/share/".
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp.path() + QStringLiteral("/config"));

    T_AllgVar& av = st.av;
    // 2000 empty slots keep every text id used here, up to 1960, in range; ids not filled stay
    // empty.
    av.texts.TxtList = QStringList(2000, QString());
    // Base name and extension pairs: 1131/1132 parameter file, 1199/1200 log, 1222/1223 send
    // definitions; 1431 the object text file.
    av.PutText(1131, QStringLiteral("Quarnel"));
    av.PutText(1132, QStringLiteral(".prm"));
    av.PutText(1199, QStringLiteral("Telelog"));
    av.PutText(1200, QStringLiteral(".tlg"));
    av.PutText(1222, QStringLiteral("Sendedef"));
    av.PutText(1223, QStringLiteral(".sdf"));
    av.PutText(1431, QStringLiteral("Objekte.txt"));
    // Message pieces: 1727 to 1729 form the refusal in ChangingTheDataDirectory, 1960 starts each
    // failed-save message.
    av.PutText(1727, QStringLiteral("Directory "));
    av.PutText(1728, QStringLiteral(" cannot be written."));
    av.PutText(1729, QStringLiteral("Choose another."));
    av.PutText(1960, QStringLiteral("Cannot save"));
    // Program and data directory are kept apart so each test can tell which one a file was read
    // from or written to.
    av.files.ProgDir = Dir(QStringLiteral("prog"));
    av.files.DataDir = Dir(QStringLiteral("data"));
    st.display = &anzeige;
  }
  // Only HOME is restored; the test mode and settings path stay set for the rest of the process.
  void TearDown() override { qputenv("HOME", oldHome); }
};

}  // namespace

// Expected default record: magic at 0, total size 4360 at 4, format 16 at 8; the colour block of
// 36 bytes starts at 80; two colour tables of 536 bytes sit at 3280 and 3816, ending at 4352, so
// the last 8 bytes stay zero.
TEST(ParamRec, DefaultRecordGoldenBytes) {
  QByteArray g(4360, '\0');
  Put32(g, 0, 0x51000401);
  Put32(g, 4, 4360);
  Put32(g, 8, 16);
  // Offset 16 is logView; 3 is the value the data-directory tests expect when no file was loaded.
  Put32(g, 16, 3);                      // Logisch
  g[28] = 1, g[29] = 1, g[38] = 1;      // options 0, 1, 10
  Put32(g, 80, 9);                      // font size
  g[84] = 2;                            // layout version
  g[86] = char(255);                    // quality colouring
  Put32(g, 92, 50);                     // gap
  // Eight foreground/background role pairs, bytes 96 to 111 of the record.
  const uint8_t pairs[16] = {2, 15, 1, 15, 4, 15, 7, 15, 16, 15, 1, 12, 3, 15, 1, 6};
  std::memcpy(g.data() + 96, pairs, 16);
  g[202] = 24;                          // hours per log file
  g[205] = 1, g[206] = 1, g[207] = 1;   // follow live log, time and link columns
  // Each table holds an 8-byte head and 256 two-byte pairs, so its own length lies at 8 + 2 × 256
  // = 520.
  Put32(g, 3280 + 520, 536);            // own length of both colour tables
  Put32(g, 3816 + 520, 536);
  EXPECT_EQ(Bytes(ParamRecDefault()), g);
}

// Saving writes the record and also the memory file; the file equals the record in memory
// afterwards, so the legacy fields are cleared in memory as well as on disk, while the view's two
// colour tables are copied into the record.
TEST_F(Settings, ParamFileRoundTripClearsLegacyFieldsAndCarriesColourTables) {
  T_AllgVar& av = st.av;
  av.files.paramRec.logView = 5;
  av.files.paramRec.language = 1;
  av.files.paramRec.options[11] = 1;
  av.files.paramRec.mainPlacement = {10, 20, 300, 400, 1};
  av.files.paramRec.flag(kFlagImageOpen) = 1;
  av.files.paramRec.colours.LogFontSize = 12;
  av.files.paramRec.legacyDataPath.set(QStringLiteral("C:\\Daten\\"));
  av.files.paramRec.legacyMruCount = 3;
  av.files.paramRec.legacyMru[0].set(QStringLiteral("C:\\x.tlg"));
  av.view.pft.frb[13] = {3, 12};
  av.view.pfu.frb[0x47] = {5, 8};

  ASSERT_TRUE(SaveParamFile(st));
  EXPECT_TRUE(anzeige.meldungen.isEmpty());
  const QString name = av.files.DataDir + QStringLiteral("Quarnel.prm");
  const QByteArray file = ReadAll(name);
  ASSERT_EQ(file.size(), 4360);
  EXPECT_EQ(file, Bytes(av.files.paramRec));
  // Cleared legacy fields: the 256-byte data path at 208, the recent-file count at 56 and the 2048
  // bytes of recent names at 720.
  EXPECT_EQ(file.mid(208, 256), QByteArray(256, '\0'));
  EXPECT_EQ(file.mid(56, 4), QByteArray(4, '\0'));
  EXPECT_EQ(file.mid(720, 2048), QByteArray(2048, '\0'));
  // Pair 13 of the first table: 3280 + 8 + 2 × 13 = 3314 holds the foreground; the second byte of
  // a pair, used at 3967, is the background.
  EXPECT_EQ(uint8_t(file[3280 + 8 + 2 * 13]), 3);
  EXPECT_EQ(uint8_t(file[3816 + 8 + 2 * 0x47 + 1]), 8);
  EXPECT_TRUE(QFileInfo::exists(MemoryFileName(av)));

  // A station that never saw the first one gets back identical bytes, and the colour tables flow
  // from the record into the view.
  T_AllgVar fresh;
  ASSERT_TRUE(LoadStationParams(fresh, name));
  EXPECT_EQ(Bytes(fresh.files.paramRec), file);
  EXPECT_EQ(fresh.view.pft.frb[13].hg, 12);
  EXPECT_EQ(fresh.view.pfu.frb[0x47].vg, 5);
}

// Loading is all or nothing: for each wrong size, empty file, wrong format, magic or size field,
// or text, the call fails and neither the record nor the view's colour tables change.
TEST_F(Settings, ForeignOrCorruptParamFilesLeaveTheRecordAsItWas) {
  const QByteArray good = Bytes(ParamRecDefault());
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // Each copy differs from a good record in one header field only, so each case tests a single
  // check.
  QByteArray format17 = good, badMagic = good, sizeField = good;
  Put32(format17, 8, 17);
  Put32(badMagic, 0, 0x51000402);
  Put32(sizeField, 4, 4361);
  const Case cases[] = {
      {"4361 bytes", good + '\0'}, {"4359 bytes", good.left(4359)}, {"empty", {}},
      {"format 17", format17},     {"magic", badMagic},             {"size field", sizeField},
      {"text file", QByteArray(4360, 'x')},
  };
  T_AllgVar& av = st.av;
  av.files.paramRec.logView = 6;
  av.view.pft.frb[1] = {9, 9};
  const QByteArray before = Bytes(av.files.paramRec);
  const QString name = av.files.DataDir + QStringLiteral("x.prm");
  for (const Case& c : cases) {
    WriteFile(name, c.bytes);
    EXPECT_FALSE(LoadStationParams(av, name)) << c.what;
    EXPECT_EQ(Bytes(av.files.paramRec), before) << c.what;
    EXPECT_EQ(av.view.pft.frb[1].vg, 9) << c.what;
  }
  // A missing file and a directory fail the same way and also leave the record alone.
  EXPECT_FALSE(LoadStationParams(av, av.files.DataDir + QStringLiteral("missing.prm")));
  EXPECT_FALSE(LoadStationParams(av, av.files.DataDir));  // a directory
  EXPECT_EQ(Bytes(av.files.paramRec), before);
}

// A damaged file is not silently replaced by the defaults at the next save:
// the refusal is told, naming the file, and the file is kept aside.
TEST_F(Settings, ADamagedParamFileIsToldAndKeptUnderAnotherName) {
  // Text 1208 is a printf-style pattern; the message is expected with the damaged name and the
  // kept name filled in order.
  T_AllgVar& av = st.av;
  av.PutText(1208, QStringLiteral("damaged %s kept as %s"));
  // With no parameter file yet, reloading shows nothing; only a file that exists and fails to load
  // is reported.
  ReloadSettings(av, &anzeige);  // nothing there yet: no word
  EXPECT_TRUE(anzeige.meldungen.isEmpty());
  const QString name = av.files.DataDir + QStringLiteral("Quarnel") + InstanceSuffix(av) + QStringLiteral(".prm");
  // 1000 bytes of a good record: a header that looks right but a wrong length.
  const QByteArray kaputt = Bytes(ParamRecDefault()).left(1000);
  // The second pass finds ".damaged" already taken and keeps the new file as ".damaged2" instead
  // of overwriting the first.
  for (int i = 0; i < 2; ++i) {
    WriteFile(name, kaputt);
    anzeige.meldungen.clear();
    ReloadSettings(av, &anzeige);
    const QString kept = name + (i == 0 ? QStringLiteral(".damaged") : QStringLiteral(".damaged2"));
    ASSERT_EQ(anzeige.meldungen.size(), 1);
    EXPECT_EQ(anzeige.meldungen[0], QStringLiteral("damaged %1 kept as %2").arg(name, kept));
    EXPECT_EQ(ReadAll(kept), kaputt);
    EXPECT_FALSE(QFileInfo::exists(name));
  }
}

// Only languages with a text file are taken from the record; another number
// keeps the language chosen so far.
TEST_F(Settings, TheStoredLanguageIsRangeChecked) {
  // Languages 0 and 1 are accepted elsewhere in this file; here -1, 2, 3 and 1000 each load
  // successfully, keep language 1 from before, and still take logView 6 from the file.
  T_AllgVar& av = st.av;
  const QString name = av.files.DataDir + QStringLiteral("x.prm");
  for (const int sprache : {-1, 2, 3, 1000}) {
    T_ParamRec r = ParamRecDefault();
    r.language = sprache;
    r.logView = 6;
    WriteFile(name, Bytes(r));
    av.files.paramRec.language = 1;
    ASSERT_TRUE(LoadStationParams(av, name)) << sprache;
    EXPECT_EQ(av.files.paramRec.language, 1) << sprache;
    EXPECT_EQ(av.files.paramRec.logView, 6) << sprache;
  }
}

// ParamRecFromBytes upgrades the colour block by its layout version: version 1 keeps font size and
// the first five role pairs, sets all quality flags and takes pairs 5 to 7 from the defaults; an
// unknown version 3 replaces the whole block with defaults and keeps everything after it; version
// 2 passes unchanged.
TEST(ParamRec, LayoutVersionsAndLogHoursOnLoad) {
  T_ParamRec custom = ParamRecDefault();
  custom.colours.LogFontSize = 14;
  custom.colours.QualityColourFlags = 0x0F;
  for (auto& p : custom.colours.roles) p = {9, 10};

  T_ParamRec v1 = custom;
  v1.colours.layoutVersion = 1;
  T_ParamRec out;
  ASSERT_TRUE(ParamRecFromBytes(Bytes(v1), out));
  EXPECT_EQ(out.colours.QualityColourFlags, 255);
  EXPECT_EQ(out.colours.LogFontSize, 14);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out.colours.roles[i].vg, 9) << i;
  // Bytes 106 to 111 are role pairs 5 to 7; they equal the last six values of the default pairs
  // above.
  EXPECT_EQ(Bytes(out).mid(106, 6), QByteArray("\x01\x0C\x03\x0F\x01\x06", 6));

  T_ParamRec v3 = custom;
  v3.colours.layoutVersion = 3;
  ASSERT_TRUE(ParamRecFromBytes(Bytes(v3), out));
  EXPECT_EQ(Bytes(out).mid(80, 36), Bytes(ParamRecDefault()).mid(80, 36));
  EXPECT_EQ(Bytes(out).mid(116), Bytes(v3).mid(116));

  ASSERT_TRUE(ParamRecFromBytes(Bytes(custom), out));
  EXPECT_EQ(Bytes(out), Bytes(custom));

  // Hours per log file: 0 or above 24 turn the hourly option off.
  const struct {
    // Hours 0, 25 and 255 become 24 with the new-log-every option turned off; 6 and 24 are kept
    // with the option on.
    uint8_t hours, every, wantHours, wantEvery;
  } hours[] = {{0, 1, 24, 0}, {25, 1, 24, 0}, {255, 1, 24, 0}, {6, 1, 6, 1}, {24, 1, 24, 1}};
  for (const auto& h : hours) {
    T_ParamRec r = ParamRecDefault();
    r.flag(kFlagLogHours) = h.hours;
    r.flag(kFlagNewLogEvery) = h.every;
    ASSERT_TRUE(ParamRecFromBytes(Bytes(r), out));
    EXPECT_EQ(out.flag(kFlagLogHours), h.wantHours) << int(h.hours);
    EXPECT_EQ(out.flag(kFlagNewLogEvery), h.wantEvery) << int(h.hours);
  }
}

// The memory file holds CRLF lines: print directory, send-definition list, the three limits with a
// trailing label, object text file, log file, the recent count and eight recent slots, filled up
// to the count and then empty, 14 lines in all.
TEST_F(Settings, MemoryFileRoundTripGoldenLines) {
  T_AllgVar& av = st.av;
  const QString obj = av.files.DataDir + QStringLiteral("obj.txt");
  const QString log = av.files.DataDir + QStringLiteral("Grüße.tlg");
  // Both files must exist, because loading forgets the names of missing object text and log files.
  WriteFile(obj, "x");
  WriteFile(log, "x");
  av.files.dtDruk = QStringLiteral("/druck/");
  av.files.dtSeTeLi = QStringLiteral("/def/a.sdf");
  av.files.dRmStg = -3;
  av.files.AbbMax = 5000;
  av.files.VbMax = 500000;
  av.addresses.dtOaTxt = obj;
  av.log.dtlog = log;
  av.files.anzmru = 2;
  av.files.mru[0] = QStringLiteral("/m/0.tlg");
  av.files.mru[1] = QStringLiteral("/m/1.tlg");
  // A name beyond the count is not written: two names plus six empty slots.
  av.files.mru[2] = QStringLiteral("/beyond/count");
  ASSERT_TRUE(SaveMemoryFile(st));
  const QString name = av.files.DataDir + QStringLiteral("zTarvik_Dateinamen.txt");
  const QByteArray expect = ("/druck/\r\n/def/a.sdf\r\n-3;5000;500000;  DeltaRM, AbbildMax, VerbgMax\r\n" + obj +
                             "\r\n" + log + "\r\n2\r\n/m/0.tlg\r\n/m/1.tlg\r\n" + QString("\r\n").repeated(6))
                                .toUtf8();
  EXPECT_EQ(ReadAll(name), expect);

  Station other;
  other.av.files.DataDir = av.files.DataDir;
  ASSERT_TRUE(LoadMemoryFile(other.av));
  EXPECT_EQ(other.av.files.dtDruk, av.files.dtDruk);
  EXPECT_EQ(other.av.files.dtSeTeLi, av.files.dtSeTeLi);
  EXPECT_EQ(other.av.addresses.dtOaTxt, obj);
  EXPECT_EQ(other.av.log.dtlog, log);
  EXPECT_EQ(other.av.files.dRmStg, -3);
  EXPECT_EQ(other.av.files.AbbMax, 5000);
  EXPECT_EQ(other.av.files.VbMax, 500000);
  EXPECT_EQ(other.av.files.anzmru, 2);
  EXPECT_EQ(other.av.files.mru[1], QStringLiteral("/m/1.tlg"));
  EXPECT_TRUE(other.av.files.mru[2].isEmpty());
}

// Limits as read: AbbMax 5000 to 200000 and VbMax 5000 to 500000 are kept, anything outside or
// unreadable becomes 100000; an unreadable delta becomes 1, and spaces around a number are
// ignored.
TEST_F(Settings, MemoryFileLimitsAndLineCounts) {
  T_AllgVar& av = st.av;
  const struct {
    const char* line2;
    int32_t dRmStg, abbMax, vbMax;
  } limits[] = {
      {"1;4999;500001;  x", 1, 100000, 100000},
      {"7;5000;5000;", 7, 5000, 5000},
      {"2;200000;500000;", 2, 200000, 500000},
      {"2;200001;4999;", 2, 100000, 100000},
      {"x;y;z;", 1, 100000, 100000},
      {"", 1, 100000, 100000},
      {" 4 ;12345", 4, 12345, 100000},
  };
  for (const auto& l : limits) {
    av.files.dRmStg = 99, av.files.AbbMax = 99, av.files.VbMax = 99;
    // LF line endings and seven lines are accepted as well as CRLF.
    MemoryFileFromBytes(av, QByteArray("a\nb\n") + l.line2 + "\nc\nd\n0\n\n");
    EXPECT_EQ(av.files.dRmStg, l.dRmStg) << l.line2;
    EXPECT_EQ(av.files.AbbMax, l.abbMax) << l.line2;
    EXPECT_EQ(av.files.VbMax, l.vbMax) << l.line2;
  }

  // 7 lines: names and limits, recent files untouched; the names of missing
  // object text and log files are forgotten.
  av.files.anzmru = 1;
  av.files.mru[0] = QStringLiteral("/keep");
  MemoryFileFromBytes(av, "druk\nsetelilist\n1;6000;7000;\n/no/obj\n/no/log\n2\nr0\n");
  EXPECT_EQ(av.files.dtDruk, QStringLiteral("druk"));
  EXPECT_EQ(av.files.dtSeTeLi, QStringLiteral("setelilist"));
  EXPECT_EQ(av.files.AbbMax, 6000);
  EXPECT_TRUE(av.addresses.dtOaTxt.isEmpty());
  EXPECT_TRUE(av.log.dtlog.isEmpty());
  EXPECT_EQ(av.files.anzmru, 1);
  EXPECT_EQ(av.files.mru[0], QStringLiteral("/keep"));

  // 14 lines: the recent files too. Counts beyond 8 keep 8 names; a count
  // beyond the lines present is the error case (dtDruk falls back).
  const QByteArray head = "druk\r\nd\r\n1;6000;7000;\r\n\r\n\r\n";
  const QByteArray eight = "r0\r\nr1\r\nr2\r\nr3\r\nr4\r\nr5\r\nr6\r\nr7\r\n";
  const struct {
    QByteArray count, tail;
    int want;
    bool dtDrukFallsBack;
  } counts[] = {
      {"3", eight, 3, false}, {"x", eight, 0, false},         {"-4", eight, 0, false},
      {"8", eight, 8, false}, {"9", eight + "r8\r\n", 8, false}, {"9", eight, 8, true},
      {"1000000", eight, 8, true},
  };
  // "x" and "-4" give no recent files; 9 with nine names keeps 8; 9 or 1000000 with only eight
  // names present is treated as an error, and dtDruk falls back to DataDir.
  for (const auto& c : counts) {
    // A fixed DataDir makes the fallback value of dtDruk known.
    av.files.DataDir = QStringLiteral("/data/");
    MemoryFileFromBytes(av, head + c.count + "\r\n" + c.tail);
    EXPECT_EQ(av.files.anzmru, c.want) << c.count.constData();
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(av.files.mru[size_t(i)], i < c.want ? QStringLiteral("r%1").arg(i) : QString()) << i;
    EXPECT_EQ(av.files.dtDruk, c.dtDrukFallsBack ? QStringLiteral("/data/") : QStringLiteral("druk"))
        << c.count.constData();
  }

  // Not UTF-8: read as Windows-1252.
  MemoryFileFromBytes(av, "Gr\xFC\xDF" "e\n\n\n\n\n\n\n");
  EXPECT_EQ(av.files.dtDruk, QStringLiteral("Grüße"));
}

// With no memory file in DataDir, limits take 100000, 100000 and 1, the print directory becomes
// DataDir, and the recent list is taken from the legacy fields of the record, legacy byte names
// decoded like the memory file.
TEST_F(Settings, MissingMemoryFileMigratesLegacyRecentFiles) {
  T_AllgVar& av = st.av;
  av.files.AbbMax = 7000, av.files.VbMax = 7000, av.files.dRmStg = 5;
  av.files.paramRec.legacyMruCount = 2;
  av.files.paramRec.legacyMru[0].setBytes("C:\\Gr\xFC\xDF" "e.tlg");
  av.files.paramRec.legacyMru[1].set(QStringLiteral("/b.tlg"));
  ASSERT_TRUE(LoadMemoryFile(av));
  EXPECT_EQ(av.files.AbbMax, 100000);
  EXPECT_EQ(av.files.VbMax, 100000);
  EXPECT_EQ(av.files.dRmStg, 1);
  EXPECT_EQ(av.files.dtDruk, av.files.DataDir);
  EXPECT_EQ(av.files.anzmru, 2);
  EXPECT_EQ(av.files.mru[0], QStringLiteral("C:\\Grüße.tlg"));

  // The count is clamped to 0..8: 99 gives 8 and -1 gives 0.
  av.files.paramRec.legacyMruCount = 99;  // a corrupt count never reaches past the 8 slots
  LoadMemoryFile(av);
  EXPECT_EQ(av.files.anzmru, 8);
  av.files.paramRec.legacyMruCount = -1;
  LoadMemoryFile(av);
  EXPECT_EQ(av.files.anzmru, 0);
}

// For instance 2, the suffix goes between base name and extension of the parameter and
// send-definition files, onto the memory file and onto the stored value name; the object text file
// built by BuildDataFileName stays shared.
TEST_F(Settings, SecondInstanceSuffixesEveryFileAndTheRegistryValue) {
  T_AllgVar& av = st.av;
  av.files.instanz = 2;
  const QString d = av.files.DataDir;
  EXPECT_EQ(BuildFileName(av, 1131), d + QStringLiteral("Quarnel2.prm"));
  EXPECT_EQ(BuildFileName(av, 1222), d + QStringLiteral("Sendedef2.sdf"));
  EXPECT_EQ(BuildDataFileName(av, 1431), d + QStringLiteral("Objekte.txt"));
  EXPECT_EQ(MemoryFileName(av), d + QStringLiteral("zTarvik_Dateinamen2.txt"));
  EXPECT_EQ(RegistryValueName(av), QStringLiteral("DataDirectory2"));

  // Shut-down then writes only the suffixed files and value, leaving those of the first instance
  // absent.
  SettingsAtShutdown(st);
  EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("Quarnel2.prm")));
  EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("zTarvik_Dateinamen2.txt")));
  EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("Quarnel.prm")));
  EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("zTarvik_Dateinamen.txt")));
  QSettings s = Registry();
  EXPECT_EQ(s.value(QStringLiteral("DataDirectory2")).toString(), d);
  EXPECT_FALSE(s.contains(QStringLiteral("DataDirectory")));
}

// Reading a value that was never set returns empty and creates neither the settings file nor its
// folder.
TEST_F(Settings, RegistryValueReadWithoutCreatingAndSecondInstanceFollowsFirst) {
  T_AllgVar& av = st.av;
  EXPECT_TRUE(ReadRegistryDataDir(av).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(ConfFile()));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(ConfFile()).path()));

  const QString one = Dir(QStringLiteral("one")), two = Dir(QStringLiteral("two"));
  ASSERT_TRUE(WriteRegistryDataDir(av, one));
  av.files.instanz = 2;
  // An instance with no value of its own reads the first instance's value.
  EXPECT_EQ(ReadRegistryDataDir(av), one);  // none of its own: the first one's
  ASSERT_TRUE(WriteRegistryDataDir(av, two));
  EXPECT_EQ(ReadRegistryDataDir(av), two);
  // Back to the first one's directory: its own value goes.
  ASSERT_TRUE(WriteRegistryDataDir(av, one));
  EXPECT_FALSE(Registry().contains(QStringLiteral("DataDirectory2")));
  EXPECT_EQ(ReadRegistryDataDir(av), one);
  av.files.instanz = 1;
  EXPECT_EQ(ReadRegistryDataDir(av), one);
}

// The probe writes a file of a fixed name and removes it; a missing directory, an empty path,
// /proc and a plain file all give false.
TEST_F(Settings, DirectoryWritableProbe) {
  const QString d = Dir(QStringLiteral("w"));
  const QString probe = d + QStringLiteral("012345-asdfghxyz-67890.x1y2z3");
  EXPECT_TRUE(DirectoryWritable(d));
  EXPECT_FALSE(QFileInfo::exists(probe));
  EXPECT_FALSE(DirectoryWritable(d + QStringLiteral("missing/")));
  EXPECT_FALSE(DirectoryWritable(QString()));
  EXPECT_FALSE(DirectoryWritable(QStringLiteral("/proc/")));  // refused even to root
  WriteFile(d + QStringLiteral("plain"), "x");
  EXPECT_FALSE(DirectoryWritable(d + QStringLiteral("plain")));

  // A link of the probe's name must not lead the probe into another file.
  const QString victim = Dir(QStringLiteral("v")) + QStringLiteral("precious");
  WriteFile(victim, "keep me");
  ASSERT_TRUE(QFile::link(victim, probe));
  EXPECT_TRUE(DirectoryWritable(d));
  EXPECT_EQ(ReadAll(victim), QByteArray("keep me"));
  EXPECT_FALSE(QFileInfo(probe).isSymLink());

  // Root ignores permission bits, so the read-only case only holds for other users; write
  // permission is restored so the temporary directory can be removed.
  if (geteuid() != 0) {
    const QString ro = Dir(QStringLiteral("ro"));
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(DirectoryWritable(ro));
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

// The stored directory is used only when it is absolute, exists and is writable, with or without
// trailing slash; otherwise the user data location is taken. logView 7 shows the parameter file of
// the chosen directory was loaded, 3 that it was not.
TEST_F(Settings, DataDirChoiceFollowsTheRememberedDirectoryOnlyWhenUsable) {
  const QString good = Dir(QStringLiteral("good"));
  WriteParamFile(good, 7);
  QDir().mkpath(tmp.path() + QStringLiteral("/cwd/rel"));
  const QString oldCwd = QDir::currentPath();
  // The working directory contains "rel", so the relative value would resolve to a real directory,
  // yet it is still refused.
  QDir::setCurrent(tmp.path() + QStringLiteral("/cwd"));
  const QString fallback = tmp.path() + QStringLiteral("/home/.qttest/share/Velmor/Quarnel/");
  const struct {
    QString stored, want;
  } cases[] = {
      {good, good},
      {good.chopped(1), good},                    // stored without trailing "/"
      {QStringLiteral("rel"), fallback},          // relative
      {good + QStringLiteral("gone"), fallback},  // missing
      {QStringLiteral("/proc"), fallback},        // not writable
  };
  for (const auto& c : cases) {
    Registry().setValue(QStringLiteral("DataDirectory"), c.stored);
    st.av.files.paramRec = ParamRecDefault();
    ChooseDataDir(st.av, QLocale::German);
    EXPECT_EQ(st.av.files.DataDir, c.want) << c.stored.toStdString();
    EXPECT_EQ(st.av.files.paramRec.logView, c.want == good ? 7 : 3) << c.stored.toStdString();
    // The object text file is always looked for in the program directory, whatever data directory
    // was chosen.
    EXPECT_EQ(st.av.addresses.dtOaTxt, st.av.files.ProgDir + QStringLiteral("Objekte.txt"));
  }
  QDir::setCurrent(oldCwd);
}

// With no stored value, a parameter file in the program directory decides: the directory of its
// legacy data path is used when writable, while /proc and a backslash path leave the program
// directory itself.
TEST_F(Settings, DataDirChoiceFromProgramDirectoryAndLegacyPath) {
  T_AllgVar& av = st.av;
  const QString legacyDir = Dir(QStringLiteral("legacy"));
  WriteParamFile(av.files.ProgDir, 4, legacyDir + QStringLiteral("old.tlg"));
  ChooseDataDir(av, QLocale::English);
  EXPECT_EQ(av.files.DataDir, legacyDir);
  EXPECT_EQ(av.files.paramRec.logView, 4);
  EXPECT_EQ(av.files.paramRec.language, 0);  // the file's language wins over the locale

  WriteParamFile(av.files.ProgDir, 4, QStringLiteral("/proc/old.tlg"));
  ChooseDataDir(av, QLocale::German);
  EXPECT_EQ(av.files.DataDir, av.files.ProgDir);
  WriteParamFile(av.files.ProgDir, 4, QStringLiteral("C:\\Daten\\old.tlg"));
  ChooseDataDir(av, QLocale::German);
  EXPECT_EQ(av.files.DataDir, av.files.ProgDir);
}

// With no stored value and no parameter file, the user data location is taken and the language
// follows the English locale; old files are copied there from the program directory only where the
// target has none, and the originals stay.
TEST_F(Settings, DataDirChoiceFallsBackToUserDataAndCopiesOldFiles) {
  T_AllgVar& av = st.av;
  WriteFile(av.files.ProgDir + QStringLiteral("Telelog.tlg"), "old log");
  WriteFile(av.files.ProgDir + QStringLiteral("Sendedef.sdf"), "old defs");
  const QString target = tmp.path() + QStringLiteral("/home/.qttest/share/Velmor/Quarnel/");
  QDir().mkpath(target);
  WriteFile(target + QStringLiteral("Sendedef.sdf"), "newer defs");

  ChooseDataDir(av, QLocale::English);
  EXPECT_EQ(av.files.paramRec.language, 1);
  EXPECT_EQ(av.files.DataDir, target);
  EXPECT_EQ(av.log.dtlog, target + QStringLiteral("Telelog.tlg"));
  EXPECT_EQ(av.files.dtSeTeLi, target + QStringLiteral("Sendedef.sdf"));
  EXPECT_EQ(ReadAll(av.log.dtlog), QByteArray("old log"));
  EXPECT_EQ(ReadAll(av.files.dtSeTeLi), QByteArray("newer defs"));  // never overwritten
  EXPECT_EQ(ReadAll(av.files.ProgDir + QStringLiteral("Telelog.tlg")), QByteArray("old log"));
}

// The first save gives the baseline files to compare against after the failing save.
TEST_F(Settings, FailedSavesKeepTheOldFilesAndAreReported) {
  T_AllgVar& av = st.av;
  av.files.paramRec.logView = 4;
  av.files.AbbMax = 6000;
  ASSERT_TRUE(SaveParamFile(st));
  const QString par = av.files.DataDir + QStringLiteral("Quarnel.prm");
  const QByteArray oldPar = ReadAll(par), oldMem = ReadAll(MemoryFileName(av));
  ASSERT_EQ(oldPar.size(), 4360);

  // Writing stops after 40 bytes: both files fail half-way.
  av.files.paramRec.logView = 6;
  av.files.AbbMax = 7000;
  av.files.paramRec.legacyMruCount = 5;
  // A 40-byte file-size limit makes both writes fail part way; SIGXFSZ is ignored so the process
  // is not killed and the write reports an error instead. Limit and handler are restored at once,
  // before any expectation writes output.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 40;
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = SaveParamFile(st);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadAll(par), oldPar);
  EXPECT_EQ(ReadAll(MemoryFileName(av)), oldMem);
  // Unlike the successful round trip, a failed save leaves the legacy fields in memory as they
  // were.
  EXPECT_EQ(av.files.paramRec.legacyMruCount, 5);  // the record in memory is not half-saved either
  // Two messages, the memory file first, each naming the file and starting with text 1960.
  ASSERT_EQ(anzeige.meldungen.size(), 2);
  EXPECT_TRUE(anzeige.meldungen[0].startsWith(QStringLiteral("Cannot save ") + MemoryFileName(av) + u'\n'));
  EXPECT_TRUE(anzeige.meldungen[1].startsWith(QStringLiteral("Cannot save ") + par + u'\n'));
  EXPECT_EQ(QDir(av.files.DataDir).entryList(QDir::Files).size(), 2);  // no temporary left behind

  // A parameter file that cannot be created writes neither file.
  anzeige.meldungen.clear();
  // A data directory that does not exist: only the parameter file is reported, and the directory
  // is not created.
  av.files.DataDir = tmp.path() + QStringLiteral("/nowhere/");
  EXPECT_FALSE(SaveParamFile(st));
  ASSERT_EQ(anzeige.meldungen.size(), 1);
  EXPECT_TRUE(anzeige.meldungen[0].contains(QStringLiteral("nowhere/Quarnel.prm")));
  EXPECT_FALSE(QFileInfo::exists(av.files.DataDir));
}

// A refused directory gives one message built from texts 1727, the path, 1728, a newline and 1729,
// and changes neither DataDir nor the stored value.
TEST_F(Settings, ChangingTheDataDirectory) {
  T_AllgVar& av = st.av;
  const QString old = av.files.DataDir;
  EXPECT_FALSE(ChangeDataDir(st, QStringLiteral("/proc/")));
  EXPECT_EQ(av.files.DataDir, old);
  ASSERT_EQ(anzeige.meldungen.size(), 1);
  EXPECT_EQ(anzeige.meldungen[0], QStringLiteral("Directory /proc/ cannot be written.\nChoose another."));
  EXPECT_TRUE(ReadRegistryDataDir(av).isEmpty());

  const QString next = Dir(QStringLiteral("next"));
  WriteParamFile(next, 5);
  WriteFile(next + QStringLiteral("zTarvik_Dateinamen.txt"), "p\nq\n1;9000;9000;\n\n\n0\n\n");
  // Given without trailing slash, the directory is stored with one, and its parameter and memory
  // files are loaded.
  ASSERT_TRUE(ChangeDataDir(st, next.chopped(1)));
  EXPECT_EQ(av.files.DataDir, next);
  EXPECT_EQ(ReadRegistryDataDir(av), next);
  EXPECT_EQ(av.files.paramRec.logView, 5);
  EXPECT_EQ(av.files.AbbMax, 9000);

  // Start: the remembered directory is used and option 10 never survives.
  av.files.paramRec.options[10] = 1;
  SaveParamFile(st);
  // A new station with the same texts and program directory starts from the stored value; option
  // 10 is cleared at start even though it was saved as 1.
  Station again;
  again.av.texts.TxtList = av.texts.TxtList;
  again.av.files.ProgDir = av.files.ProgDir;
  SettingsAtStart(again.av);
  EXPECT_EQ(again.av.files.DataDir, next);
  EXPECT_EQ(again.av.files.paramRec.logView, 5);
  EXPECT_EQ(again.av.files.paramRec.options[10], 0);
  EXPECT_EQ(again.av.files.AbbMax, 9000);
}

// The menu drops missing files and repeats, keeping first order; a count above the slots reads
// only the eight slots.
TEST_F(Settings, RecentFilesMenu) {
  T_AllgVar& av = st.av;
  const QString a = av.files.DataDir + QStringLiteral("a.tlg"), b = av.files.DataDir + QStringLiteral("b.tlg");
  WriteFile(a, "x");
  WriteFile(b, "x");
  av.files.anzmru = 4;
  av.files.mru = {a, QStringLiteral("/gone.tlg"), b, a};
  EXPECT_EQ(RecentFilesMenu(av.files), QStringList({a, b}));
  av.files.anzmru = 1000;  // a corrupt count reads no further than the slots
  EXPECT_EQ(RecentFilesMenu(av.files), QStringList({a, b}));

  // Setting the list sets the count and empties the slots after it.
  SetRecentFiles(av.files, {b});
  EXPECT_EQ(av.files.anzmru, 1);
  EXPECT_TRUE(av.files.mru[1].isEmpty());
  // Adding puts a name in front and keeps eight: after /f0 to /f9 the list is /f9 down to /f2;
  // adding /f5 again moves it to the front, giving /f5, /f9, /f8, /f7, /f6, /f4, /f3, /f2.
  for (int i = 0; i < 10; ++i) AddRecentFile(av.files, QStringLiteral("/f%1").arg(i));
  AddRecentFile(av.files, QStringLiteral("/f5"));
  EXPECT_EQ(av.files.anzmru, 8);
  EXPECT_EQ(av.files.mru[0], QStringLiteral("/f5"));
  EXPECT_EQ(av.files.mru[1], QStringLiteral("/f9"));
  EXPECT_EQ(av.files.mru[7], QStringLiteral("/f2"));

  // Shut-down stores the list as the menu shows it.
  av.files.anzmru = 3;
  av.files.mru = {QStringLiteral("/gone.tlg"), b, b};
  SettingsAtShutdown(st);
  Station next;
  next.av.files.DataDir = av.files.DataDir;
  ASSERT_TRUE(LoadMemoryFile(next.av));
  EXPECT_EQ(next.av.files.anzmru, 1);
  EXPECT_EQ(next.av.files.mru[0], b);
}

// Normal stores the rectangle and state 1; maximised stores only state 3 and keeps the old
// rectangle; minimised stores state 1 and also keeps the rectangle.
TEST(Placement, StoreAndRestore) {
  T_Placement p{};
  StorePlacement(p, WindowShow::Normal, QRect(20, 10, 400, 300));
  EXPECT_EQ(p.top, 10);
  EXPECT_EQ(p.left, 20);
  EXPECT_EQ(p.height, 300);
  EXPECT_EQ(p.width, 400);
  EXPECT_EQ(p.state, 1);
  StorePlacement(p, WindowShow::Maximised, QRect(0, 0, 1, 1));
  EXPECT_EQ(p.state, 3);
  EXPECT_EQ(p.width, 400);
  StorePlacement(p, WindowShow::Minimised, QRect(0, 0, 1, 1));
  EXPECT_EQ(p.state, 1);
  EXPECT_EQ(p.left, 20);

  // Fields run top, left, height, width, state. State 0 leaves the window alone; state 3 asks for
  // maximise even when centred. With width 1000, left -333 is kept and -334 centred; top -10 is
  // kept and -11 centred; top 1031 and left 1871 on a 1920 × 1080 screen are centred, as are
  // extreme, zero or oversized sizes from a damaged file.
  const QSize screen(1920, 1080);
  const struct {
    T_Placement p;
    PlacementAction::Kind kind;
    bool maximise;
  } cases[] = {
      {{10, 20, 300, 400, 0}, PlacementAction::Leave, false},
      {{10, 20, 300, 400, 1}, PlacementAction::SetGeometry, false},
      {{10, 20, 300, 400, 3}, PlacementAction::SetGeometry, true},
      {{10, -2000, 300, 1000, 1}, PlacementAction::Centre, false},
      {{10, -333, 300, 1000, 1}, PlacementAction::SetGeometry, false},
      {{10, -334, 300, 1000, 3}, PlacementAction::Centre, true},
      {{-11, 20, 300, 400, 1}, PlacementAction::Centre, false},
      {{-10, 20, 300, 400, 1}, PlacementAction::SetGeometry, false},
      {{1031, 20, 300, 400, 1}, PlacementAction::Centre, false},
      {{10, 1871, 300, 400, 1}, PlacementAction::Centre, false},
      {{INT_MAX, INT_MIN, 1, INT_MIN, 1}, PlacementAction::Centre, false},
      {{10, 20, INT_MIN, 400, 1}, PlacementAction::Centre, false},  // sizes from a corrupt file
      {{10, 20, 300, 0, 1}, PlacementAction::Centre, false},
      {{10, 20, 300, 40000, 3}, PlacementAction::Centre, true},
  };
  for (const auto& c : cases) {
    const PlacementAction a = RestorePlacement(c.p, screen);
    EXPECT_EQ(a.kind, c.kind) << c.p.top << "," << c.p.left;
    EXPECT_EQ(a.maximise, c.maximise) << c.p.top << "," << c.p.left;
    if (a.kind == PlacementAction::SetGeometry) {
      EXPECT_EQ(a.geometry, QRect(c.p.left, c.p.top, c.p.width, c.p.height));
    }
  }
}

}  // namespace telebench
