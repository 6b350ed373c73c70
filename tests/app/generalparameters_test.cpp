// The general parameters' apply cascade, headless: the log capacity after the
// question, the log naming, the data directory move, the question while
// online; the options' shortcuts and the information lines; and a connected
// end whose parameters change reconnecting over loopback.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "app/GeneralParameters.h"
#include "app/MainCommands.h"
#include "app/Options.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/TextIds.h"
#include "link/EndParameters.h"
#include "log/LogFormat.h"
#include "log/LogStore.h"
#include "support/Aufzeichner.h"
#include "support/QtApp.h"
#include "support/Packed.h"

namespace telebench {

namespace {

// Asks the system for a free loopback port by listening on port 0. The server closes when it
// leaves scope, so only the number is returned.
int FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// 2024-03-07 13:25 local time, running on from there.
int64_t Monotonic() {
  // Started on the first call, so the value counts milliseconds since the first clock reading.
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t.elapsed();
}
// Milliseconds since the epoch of the fixed moment, built as a UTC time.
const int64_t kThursday = QDateTime(QDate(2024, 3, 7), QTime(13, 25), Qt::UTC).toMSecsSinceEpoch();
// The wall-clock reading is the fixed moment plus the elapsed monotonic time, so the date and hour
// that log naming uses stay fixed while time still moves forward.
MsUhr FixedClock() {
  return MsUhr(&Monotonic, [] { return kThursday + Monotonic(); });
}

// A headless station in a data directory of its own, ticked by hand.
struct Env {
  QTemporaryDir base;
  // Records every message shown in meldungen and answers every question with antwort. The tests
  // set antwort before each call that may ask.
  AufzeichnungsAnzeige display;
  std::unique_ptr<StationRuntime> rt;
  QString data;

  // Ensures a core application exists and moves HOME into the temporary base, so settings are
  // written there. It then makes the data directory, starts the unit, which must return -1, and
  // parses a command line whose first argument is the data directory.
  explicit Env(const QStringList& args = {"offline"}) {
    CoreApp();
    qputenv("HOME", (base.path() + "/home").toUtf8());
    data = base.path() + "/data/";
    QDir().mkpath(data);
    rt = std::make_unique<StationRuntime>(display, FixedClock());
    EXPECT_EQ(rt->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), base.path()), -1);
    const KommandoZeile k = Kommandozeile(QStringList{data} + args, av(), &DirectoryWritable);
    EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
    rt->Start(k, false);
  }
  // The runtime is destroyed first, before the display it reports to and the temporary directory
  // it works in.
  ~Env() { rt.reset(); }

  Station& st() { return rt->station(); }
  T_AllgVar& av() { return rt->station().av; }
  LogStore& log() { return rt->log(); }
  // After each tick the event loop runs four times for at most 2 ms each time, so socket events
  // are delivered between ticks.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      rt->Takt();
      for (int j = 0; j < 4; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
  }
  // Appends a message telegram (lg 8, stat 50) straight to the log store without going through a
  // link.
  void Message() {
    T_Telegramm te{};
    te.ta = taMeldung;
    te.lg = 8;
    te.stat = 50;
    log().Append(te);
  }
};

// Starts from defaults with logView preset to -1. LoadParamFile's result is ignored, so a missing
// file gives those values back.
T_ParamRec ReadParamFile(const QString& name) {
  T_ParamRec r = ParamRecDefault();
  r.logView = -1;
  LoadParamFile(name, r);
  return r;
}

}  // namespace

TEST(GeneralParameters, CapacityIsChangedOnlyAfterYesToTheQuestion) {
  Env e;
  for (int i = 0; i < 5; ++i) e.Message();
  const int32_t blocks = e.log().ring().anz;
  // With the default capacity of 200 the ring has RingBlocks(200) blocks, and the five messages
  // must not change that.
  ASSERT_EQ(blocks, RingBlocks(200));
  const int32_t newest = e.log().ring().nrneu;

  GeneralEdit edit = GeneralEditOf(e.st());
  edit.ap.MaxLog = 1;
  e.display.antwort = false;
  // The call returns Applied even when the answer is No; only the capacity change is undone.
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::Applied);
  ASSERT_EQ(e.display.meldungen.size(), 1);
  EXPECT_EQ(e.display.meldungen[0], e.av().GetText(kTxtCapacityQuestion));
  EXPECT_EQ(Unpacked(e.av().ap.MaxLog), 200) << "No puts the old value back";
  EXPECT_EQ(e.log().ring().anz, blocks);
  EXPECT_EQ(e.log().ring().nrneu, newest);

  e.display.antwort = true;
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::Applied);
  EXPECT_EQ(Unpacked(e.av().ap.MaxLog), 1);
  EXPECT_EQ(e.log().ring().anz, RingBlocks(1));
  // Yes rebuilds the ring at the new size, so its newest record number starts again at 0 and the
  // log is reopened.
  EXPECT_EQ(e.log().ring().nrneu, 0) << "the log began afresh";
  EXPECT_TRUE(e.log().LogIsOpen());
}

TEST(GeneralParameters, HoursFrom24To6SaveTheParameterFileAndStartALogNamedByDayAndHour) {
  Env e;
  T_ParamRec& rec = e.av().files.paramRec;
  rec.flag(kFlagNewLogEvery) = 1;
  rec.flag(kFlagLogHours) = 24;
  const QString paramFile = BuildFileName(e.av(), kTxtParamFile);
  // Removing the parameter file first means the read below only succeeds if the apply wrote a new
  // file.
  QFile::remove(paramFile);

  GeneralEdit edit = GeneralEditOf(e.st());
  ASSERT_TRUE(edit.newLogEvery);
  edit.logHours = 6;
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::Applied);
  EXPECT_TRUE(e.display.meldungen.isEmpty()) << "offline nothing is asked";
  EXPECT_EQ(ReadParamFile(paramFile).flag(kFlagLogHours), 6);
  // The 7th, 13:25: the six-hour file that began at 12:00.
  EXPECT_EQ(e.av().log.dtlog, e.data + "Telebench0712.lg4");
  EXPECT_TRUE(QFileInfo::exists(e.data + "Telebench0712.lg4"));
  EXPECT_TRUE(e.log().LogIsOpen());

  // With the date: the year joins the stamp.
  edit = GeneralEditOf(e.st());
  // Switching on the date in the name puts the year, month and day ahead of the hour.
  edit.logNameDate = true;
  ApplyGeneralParameters(*e.rt, edit);
  EXPECT_EQ(e.av().log.dtlog, e.data + "Telebench2024030712.lg4");
}

TEST(GeneralParameters, DataDirectoryChangeSavesToTheOldAndReloadsFromTheNew) {
  Env e;
  e.Message();
  const QString oldLog = e.av().log.dtlog;
  const QString fresh = e.base.path() + "/other/";
  QDir().mkpath(fresh);
  // The new directory brings parameters of its own: the Kompakt view and option 2.
  T_ParamRec theirs = ParamRecDefault();
  theirs.logView = 4;
  theirs.options[2] = 1;
  // The parameter file name is made of the two texts kTxtParamFile and kTxtParamFile + 1, and the
  // record's raw bytes are written, so the file layout is the in-memory layout of T_ParamRec.
  QFile f(fresh + e.av().GetText(kTxtParamFile) + e.av().GetText(kTxtParamFile + 1));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(&theirs), sizeof theirs);
  f.close();

  bool reloaded = false;
  e.rt->onSettingsReloaded = [&] { reloaded = true; };
  // Set only in memory: it has to reach the old directory's parameter file before the new
  // directory's settings replace it.
  e.av().files.paramRec.options[3] = 1;  // a setting of the old directory
  GeneralEdit edit = GeneralEditOf(e.st());
  edit.dataDir = fresh;
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::Applied);

  EXPECT_EQ(e.av().files.DataDir, fresh);
  EXPECT_EQ(ReadParamFile(e.data + "Quarnel_Param.prm").options[3], 1) << "saved in the old directory first";
  EXPECT_EQ(e.av().files.paramRec.logView, 4);
  EXPECT_EQ(e.av().files.paramRec.options[2], 1);
  // Comes from the defaults in the new directory's file, replacing the old in-memory 1.
  EXPECT_EQ(e.av().files.paramRec.options[3], 0);
  EXPECT_EQ(e.av().log.dtlog, fresh + "Telebench.lg4");
  EXPECT_TRUE(e.log().LogIsOpen());
  EXPECT_TRUE(QFileInfo::exists(fresh + "Telebench.lg4"));
  EXPECT_TRUE(QFileInfo::exists(oldLog)) << "the old log stays where it was";
  EXPECT_EQ(ReadRegistryDataDir(e.av()), fresh);
  EXPECT_TRUE(reloaded);

  // A directory that cannot be written is refused and the new one stays.
  edit = GeneralEditOf(e.st());
  edit.dataDir = QStringLiteral("/proc/");
  // Once refused, nothing moves: the directory from the first change stays and the reason is the
  // last message shown.
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::DirRefused);
  EXPECT_EQ(e.av().files.DataDir, fresh);
  ASSERT_FALSE(e.display.meldungen.isEmpty());
  EXPECT_EQ(e.display.meldungen.last(), DirNotWritableText(e.av(), QStringLiteral("/proc/")));
}

TEST(GeneralParameters, DecliningTheOnlineQuestionChangesNothing) {
  const int port = FreePort();
  Env e({"--es1", QStringLiteral("server:%1").arg(port), "online"});
  // Eight ticks give the server end time to reach the online state.
  e.Ticks(8);
  ASSERT_TRUE(e.av().online);
  const T_AllgPar before = e.av().ap;
  const T_ParamRec recBefore = e.av().files.paramRec;
  const QString dir = e.av().files.DataDir, log = e.av().log.dtlog;

  GeneralEdit edit = GeneralEditOf(e.st());
  edit.ap.MaxLog = 3;
  edit.ap.adrioa = {3, {8, 8, 8, 0, 0}};
  edit.newLogEvery = true;
  edit.logHours = 6;
  edit.dataDir = e.base.path() + "/";
  e.display.antwort = false;
  // Declining the online question leaves the station online and every field byte for byte as
  // before, with exactly one question shown.
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::Declined);
  EXPECT_EQ(e.display.meldungen, QStringList{e.av().GetText(kTxtOpenLogWhileOnline)});
  EXPECT_TRUE(e.av().online);
  EXPECT_EQ(std::memcmp(&e.av().ap, &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&e.av().files.paramRec, &recBefore, sizeof recBefore), 0);
  EXPECT_EQ(e.av().files.DataDir, dir);
  EXPECT_EQ(e.av().log.dtlog, log);

  // The file-transfer settings and the switches need no question.
  e.display.meldungen.clear();
  edit = GeneralEditOf(e.st());
  edit.ap.duplex = 1;
  edit.ap.timeout = 40;
  // Duplex and timeout alone apply at once, while online and without a question.
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::Immediate);
  EXPECT_TRUE(e.display.meldungen.isEmpty());
  EXPECT_TRUE(e.av().online);
  EXPECT_EQ(e.av().ap.duplex, 1);
  EXPECT_EQ(Unpacked(e.av().ap.timeout), 40);

  // Yes: offline, and the new structure is in force.
  e.display.antwort = true;
  edit = GeneralEditOf(e.st());
  edit.ap.adrioa = {3, {8, 8, 8, 0, 0}};
  EXPECT_EQ(ApplyGeneralParameters(*e.rt, edit), GeneralResult::Applied);
  EXPECT_FALSE(e.av().online);
  EXPECT_EQ(Unpacked(e.av().ap.adrioa.anz), 3);
  // Changing the structure also rebuilds the address formats with the same count.
  EXPECT_EQ(e.av().addresses.oabrt.anz, 3) << "the address formats follow the structure";
}

TEST(GeneralParameters, AMissingDataDirectoryIsCreatedOnlyAfterYes) {
  Env e;
  QString dir = e.base.path() + "/new/deeper";
  e.display.antwort = false;
  // With No the nested directory is not created, and neither is its parent.
  EXPECT_EQ(PrepareDataDir(e.st(), dir), DataDirCheck::Declined);
  EXPECT_FALSE(QFileInfo::exists(dir));
  e.display.antwort = true;
  EXPECT_EQ(PrepareDataDir(e.st(), dir), DataDirCheck::Ok);
  EXPECT_TRUE(QFileInfo(dir).isDir());
  // dir is passed by reference and comes back with a trailing slash.
  EXPECT_TRUE(dir.endsWith(u'/'));
  QString file = e.data + "Telebench.lg4";
  // The path of an existing file cannot become a directory.
  EXPECT_EQ(PrepareDataDir(e.st(), file), DataDirCheck::CannotCreate);
}

TEST(Options, ShortcutsFollowTheirOptions) {
  T_ParamRec rec = ParamRecDefault();
  // Looks up the key bound to an action in the list built from rec. An action missing from the
  // list yields Qt::Key_unknown.
  auto key = [&](const char* action) {
    for (const OptionShortcut& o : OptionShortcuts(rec))
      if (o.action == QLatin1String(action)) return o.key;
    return QKeyCombination(Qt::Key_unknown);
  };
  EXPECT_EQ(key("aGoOnl"), QKeyCombination(Qt::Key_F8));      // option 0, on by default
  EXPECT_EQ(key("aAusgLog"), QKeyCombination(Qt::Key_F9));    // option 1, on by default
  EXPECT_EQ(key("aAFiltAE"), kNoKey);              // option 2, off
  EXPECT_EQ(key("aSeTe5"), kNoKey);
  // StoreOptions takes eight switches: option 0 goes off and the other seven go on.
  StoreOptions(rec, {false, true, true, true, true, true, true, true});
  EXPECT_EQ(key("aGoOnl"), kNoKey);
  EXPECT_EQ(key("aAFiltAE"), QKeyCombination(Qt::Key_F11));
  EXPECT_EQ(key("aAFilter"), QKeyCombination(Qt::Key_F12));
  EXPECT_EQ(key("aPaTe1"), QKeyCombination(Qt::ShiftModifier, Qt::Key_F1));
  EXPECT_EQ(key("aSeTe5"), QKeyCombination(Qt::AltModifier, Qt::Key_F5));
  EXPECT_EQ(key("aPaLi12"), QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_F12));
  EXPECT_EQ(key("aSeLi3"), QKeyCombination(Qt::ControlModifier, Qt::Key_F3));
  // options[10] lies outside the eight switches and must keep its value.
  EXPECT_EQ(rec.options[10], 1) << "options not shown stay as they were";
}

TEST(Information, LinesOfTheBox) {
  Env e;
  const QStringList l = InfoLines(e.st());
  // Eight lines: the even indexes are empty spacers and the odd ones hold the text.
  ASSERT_EQ(l.size(), 8);
  for (int i : {0, 2, 4, 6}) EXPECT_TRUE(l[i].isEmpty()) << i;
  EXPECT_EQ(l[1], e.av().GetText(kTxtInfoProduct));
  EXPECT_EQ(l[3], QStringLiteral(" " TELEBENCH_COPYRIGHT));
  EXPECT_EQ(l[5], e.av().GetText(kTxtInfoVersion) + FourPartVersion(QStringLiteral(TELEBENCH_VERSION)) + "   " +
                      TELEBENCH_VERSION);
  EXPECT_EQ(l[7], e.av().GetText(kTxtInfoLast));
  EXPECT_EQ(FourPartVersion("1.2.3"), "1.2.3.0");
  EXPECT_EQ(FourPartVersion("7"), "7.0.0.0");
}

TEST(EndParametersOverLoopback, ChangingAConnectedEndReconnectsIt) {
  const int port = FreePort();
  Env e({"--es1", QStringLiteral("server:%1").arg(port), "--es2", QStringLiteral("client:127.0.0.1:%1").arg(port),
         "online"});
  Station& st = e.st();
  // Up to 400 ticks for the client on ES2 to connect to the server on ES1 and for both to start
  // data transfer.
  for (int i = 0; i < 400 && !(st.es1.se.startdt && st.es2.se.startdt); ++i) e.Ticks(1);
  ASSERT_TRUE(st.es2.connected);
  ASSERT_TRUE(st.es1.se.startdt);

  // The callback edits the parameters through an EndEdit: window k becomes 7 and timer 3 becomes
  // 0. It returns the negated result of TakeEndEdit.
  const bool applied = EditEndParameters(st, e.rt->endParameters(), st.es2, nullptr, [](T_BetriebsPar& bp) {
    EndEdit edit = EndEditOf(bp);
    edit.k = QStringLiteral("7");
    edit.timers[3] = QStringLiteral("0");  // no test frames
    return !TakeEndEdit(edit, bp);
  });
  ASSERT_TRUE(applied);
  EXPECT_FALSE(st.es2.connected) << "closed at once";
  bool dropped = false;
  // Ticks until the client is back and both ends have started data transfer again. dropped stays
  // true once the server has seen a disconnect at any point.
  for (int i = 0; i < 400 && !(st.es2.connected && st.es2.se.startdt && st.es1.se.startdt); ++i) {
    e.Ticks(1);
    dropped = dropped || !st.es1.connected;
  }
  EXPECT_TRUE(dropped) << "the server saw the connection go";
  EXPECT_TRUE(st.es2.connected);
  EXPECT_TRUE(st.es2.se.startdt) << "a new connection started data transfer";
  EXPECT_EQ(st.es2.bp.k, 7);
  EXPECT_EQ(st.es2.bp.t3, 0u);
  EXPECT_TRUE(st.es1.connected);
}

}  // namespace telebench
