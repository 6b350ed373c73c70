// Log file naming, the hourly change, online start and the log commands.
#include "LogTestHilfe.h"

#include "core/ParamRec.h"
#include "log/LogCommands.h"

namespace telebench {

// Adds to the shared log fixture two helpers, one that switches the hourly-log options and one
// that builds clock values on a single fixed day.
class LogCommandsTest : public LogTest {
 protected:
  // Sets the three options that LogFileName and LogHourCheck read. Callers set them before
  // LogStart so the first name already follows them. The hour count is cut to uint8_t, matching
  // the flag's width.
  void Stuendlich(int n, bool datum) {
    st.av.files.paramRec.flag(kFlagNewLogEvery) = 1;
    st.av.files.paramRec.flag(kFlagLogHours) = uint8_t(n);
    st.av.files.paramRec.flag(kFlagLogNameDate) = datum;
  }
  // Milliseconds since the epoch for day 19789 (the 7th in the expected names) plus the given
  // time. For example, Um(11, 58) adds 718 * 60000 = 43,080,000. Hours are not bounded, so Um(24,
  // 0) is midnight of the 8th.
  static int64_t Um(int stunde, int minute) { return 19789LL * 86400000 + (stunde * 60 + minute) * 60000LL; }
};

// The expected names show how LogFileName picks a name. With the option off, instance 2 appends
// "2". A fixed start log wins only while the option is off. With 6-hour slots kT0 becomes hour 12,
// and with 5-hour slots it becomes hour 10, so kT0's hour lies in 12..14. An hour count of 0 falls
// back to the plain name.
TEST_F(LogCommandsTest, LogFileName) {
  struct Fall {
    bool stuendlich;
    int n;
    bool datum;
    int instanz;
    const char* startLog;
    const char* name;
  } faelle[] = {
      {false, 24, false, 1, "", "QorxLog.lg4"},
      {false, 24, false, 2, "", "QorxLog2.lg4"},
      {false, 24, true, 1, "/fest/mein.lg4", "/fest/mein.lg4"},
      {true, 6, true, 1, "", "QorxLog2024030712.lg4"},
      {true, 6, false, 1, "", "QorxLog0712.lg4"},
      {true, 5, false, 2, "", "QorxLog20710.lg4"},
      {true, 24, true, 1, "/fest/mein.lg4", "QorxLog20240307.lg4"},
      {true, 24, false, 1, "", "QorxLog07.lg4"},
      {true, 0, true, 1, "", "QorxLog.lg4"},  // an hour count of 0 means the option is off
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    st.av.files.paramRec.flag(kFlagNewLogEvery) = f.stuendlich;
    st.av.files.paramRec.flag(kFlagLogHours) = uint8_t(f.n);
    st.av.files.paramRec.flag(kFlagLogNameDate) = f.datum;
    st.av.files.instanz = f.instanz;
    st.av.log.dtStartLog = QString::fromUtf8(f.startLog);
    // Absolute expectations are compared unchanged, and relative ones go through the fixture's
    // Pfad.
    const QString erwartet = f.name[0] == '/' ? QString::fromUtf8(f.name) : Pfad(QString::fromUtf8(f.name));
    EXPECT_EQ(LogFileName(st.av, kT0), erwartet);
  }
}

// The file started at 11:58 takes the 06 slot. A change happens only when a new 6-hour slot
// begins. A second check in the same minute returns false, and so do checks inside the slot.
TEST_F(LogCommandsTest, HourlyChangeEverySixHours) {
  Stuendlich(6, true);
  st.av.online = true;
  TestAbnehmer ab;
  // The consumer counts the statistics it is told to drop: one per change, so two by the end.
  log->SetConsumer(&ab);
  uhr = Um(11, 58);
  LogStart(*log);
  const QString erster = st.av.log.dtlog;
  EXPECT_EQ(erster, Pfad("QorxLog2024030706.lg4"));
  Fuellen(5);
  struct Schritt {
    int stunde, minute;
    bool wechsel;
    const char* name;
  } schritte[] = {
      {11, 59, false, nullptr}, {12, 0, true, "QorxLog2024030712.lg4"}, {12, 0, false, nullptr},
      {12, 1, false, nullptr},  {13, 0, false, nullptr},
      {17, 59, false, nullptr}, {18, 0, true, "QorxLog2024030718.lg4"},
  };
  for (const auto& s : schritte) {
    SCOPED_TRACE(s.stunde * 100 + s.minute);
    uhr = Um(s.stunde, s.minute);
    EXPECT_EQ(LogHourCheck(*log), s.wechsel);
    if (s.name) {
      EXPECT_EQ(st.av.log.dtlog, Pfad(QString::fromUtf8(s.name)));
      // 2128 bytes is the 2000-byte file header plus the 128-byte ring header, with no block yet.
      EXPECT_EQ(DateiInhalt(st.av.log.dtlog).size(), 2128);
    }
  }
  EXPECT_EQ(ab.statistikWeg, 2);
  // The old file was finalised with its telegrams.
  const QByteArray alt = DateiInhalt(erster);
  // Offset 8 holds 2000 in a finalised file, where a freshly opened one holds 2128.
  EXPECT_EQ(LiesBei<uint32_t>(alt, 8), 2000u);
  // The ring header's newest number, 24 bytes in, is 5 for the five telegrams written before the
  // change.
  EXPECT_EQ(LiesBei<int32_t>(alt, 2000 + 24), 5);

  // Offline nothing happens.
  st.av.online = false;
  // Midnight of the next day starts a new slot, yet offline the check does nothing.
  uhr = Um(0, 0) + 86400000;
  EXPECT_FALSE(LogHourCheck(*log));
}

// With a 24-hour slot and no date, the name is the day of the month. An existing non-log file
// under the new name is reported once and kept, and the log moves to the name with suffix _1.
TEST_F(LogCommandsTest, HourlyChangeKeepsForeignFileAndReusesOwnName) {
  Stuendlich(24, false);
  st.av.online = true;
  uhr = Um(23, 59);
  LogStart(*log);
  DateiSchreibenTest(Pfad("QorxLog08.lg4"), "fremd");
  uhr = Um(24, 0);  // midnight: the 8th
  EXPECT_TRUE(LogHourCheck(*log));
  EXPECT_EQ(DateiInhalt(Pfad("QorxLog08.lg4")), QByteArray("fremd"));
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog08_1.lg4"));
  EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Keine Logdatei: ") + Pfad("QorxLog08.lg4")});

  // A month later the day's own log of the same name is started afresh.
  Fuellen(4);
  // Reopens the 7th's file by hand to stand for a day's log written a month earlier under the same
  // name.
  log->LogClose();
  st.av.log.dtlog = Pfad("QorxLog07.lg4");
  log->LogOpen(st.av.log.dtlog, false);
  Fuellen(3);
  log->lastMinute = -1;
  uhr = Um(0, 0) + 31LL * 86400000;  // 2024-04-07 00:00
  // The 7th of the next month maps to the same name. The check still reports a change and restarts
  // that file, so numbering falls back to 0.
  EXPECT_TRUE(LogHourCheck(*log));
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog07.lg4"));
  EXPECT_EQ(log->ring().nrneu, 0);
}

// LogOnlineStart returns true only when it moves to another file. Moving clears the command-line
// log and resets the E1 count.
TEST_F(LogCommandsTest, OnlineStart) {
  // A log fixed on the command line gives way to the stamped name.
  st.av.log.dtStartLog = Pfad("fest.lg4");
  st.av.log.dtlog = st.av.log.dtStartLog;
  LogStart(*log);
  Fuellen(2);
  Stuendlich(6, false);
  EXPECT_TRUE(LogOnlineStart(*log));
  EXPECT_TRUE(st.av.log.dtStartLog.isEmpty());
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog0712.lg4"));
  EXPECT_EQ(log->Count(ekE1, false), 0);
  // The file left behind is finalised.
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(Pfad("fest.lg4")), 8), 2000u);

  // Same name again: finalised and reopened, numbering goes on.
  Fuellen(3);
  // The name is unchanged, so it returns false, yet it finalises and reopens the file. Numbering
  // then goes on from 3 to 4, and only the count is reset.
  EXPECT_FALSE(LogOnlineStart(*log));
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(st.av.log.dtlog), 8), 2000u);
  EXPECT_EQ(log->ring().nrneu, 3);
  EXPECT_EQ(log->Count(ekE1, false), 0);
  Fuellen(1);
  EXPECT_EQ(log->ring().nrneu, 4);

  // Without the hourly option and with an unchanged name nothing moves.
  st.av.files.paramRec.flag(kFlagNewLogEvery) = 0;
  // With the option off and the name already matching, LogOnlineStart neither finalises nor
  // resets, so the number stays at 1.
  st.av.log.dtlog = LogFileName(st.av, uhr);
  log->LogOpen(st.av.log.dtlog, false);
  Fuellen(1);
  EXPECT_FALSE(LogOnlineStart(*log));
  EXPECT_EQ(log->ring().nrneu, 1);
}

// The usual log name holds no log (or another station's log): refused once
// at the start, and going online keeps the substitute without a second word.
TEST_F(LogCommandsTest, ALogRefusedAtTheStartIsNotOfferedAgainWhenGoingOnline) {
  // Gives text entry 1206 a known form, so the message expected from the second LogStart can be
  // matched.
  st.av.PutText(1206, QStringLiteral("Belegt: %s"));
  DateiSchreibenTest(Pfad("QorxLog.lg4"), "fremd");
  LogStart(*log);
  ASSERT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Keine Logdatei: ") + Pfad("QorxLog.lg4")});
  const QString ersatz = st.av.log.dtlog;
  EXPECT_NE(ersatz, Pfad("QorxLog.lg4"));
  Fuellen(2);
  // The refusal happened at LogStart. Going online returns false, adds no message and keeps the
  // substitute, and the foreign file's bytes stay as they were.
  EXPECT_FALSE(LogOnlineStart(*log));
  EXPECT_EQ(anzeige.meldungen.size(), 1);
  EXPECT_EQ(st.av.log.dtlog, ersatz);
  EXPECT_EQ(DateiInhalt(Pfad("QorxLog.lg4")), QByteArray("fremd"));

  // Another station's log: the same, with its own message.
  log->LogClose();
  QFile::remove(Pfad("QorxLog.lg4"));
  // A second store on the same station and clock holds the usual name open, which makes it another
  // station's log for the fixture's store.
  LogStore andere(st, [this] { return uhr; });
  andere.LogOpen(Pfad("QorxLog.lg4"), false);
  // Points the station back at the fixture's store before the commands below act on it.
  st.log = log.get();
  anzeige.meldungen.clear();
  st.av.log.dtlog = Pfad("QorxLog.lg4");
  LogStart(*log);
  ASSERT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Belegt: ") + Pfad("QorxLog.lg4")});
  EXPECT_NE(st.av.log.dtlog, Pfad("QorxLog.lg4"));
  EXPECT_FALSE(LogOnlineStart(*log));
  EXPECT_EQ(anzeige.meldungen.size(), 1);
  andere.LogClose();
}

TEST_F(LogCommandsTest, DeleteAsksAndEmptiesTheLog) {
  LogStart(*log);
  Fuellen(7);
  TestAbnehmer ab;
  log->SetConsumer(&ab);
  anzeige.antwort = false;
  // A "no" answer leaves all seven records in place, and the question names the file without its
  // directory.
  EXPECT_FALSE(LogDelete(*log));
  EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Log QorxLog.lg4 löschen?")});
  EXPECT_EQ(log->ring().nrneu, 7);

  anzeige.antwort = true;
  EXPECT_TRUE(LogDelete(*log));
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog.lg4"));
  // A "yes" answer recreates the same file as header and ring header only, with numbering back at
  // 0.
  EXPECT_EQ(DateiInhalt(st.av.log.dtlog).size(), 2128);
  EXPECT_EQ(log->ring().nrneu, 0);
  EXPECT_EQ(log->Count(ekE1, false), 0);
  // Readers close with the log they read; one opened afresh follows the new one.
  EXPECT_FALSE(rd().LogAusg());
  rd().LogReaderOpen(true);
  EXPECT_EQ(ab.abbildWeg, 1);
  Fuellen(1);
  EXPECT_TRUE(rd().LogStepForward());
  EXPECT_EQ(rd().Current().nr, 1);
}

TEST_F(LogCommandsTest, SaveUnderNameCopiesAndGoesOn) {
  LogStart(*log);
  Fuellen(10);
  st.av.log.afi.ein = true;
  rd().LogReaderOpen(true);
  const QString ziel = Pfad("kopie.lg4");
  // The copy is a finalised log holding the ten records. The live name and the output filter stay
  // as they were, and the next appended telegram gets number 11.
  ASSERT_TRUE(LogSaveAs(*log, ziel));
  EXPECT_EQ(LogFile::Probe(ziel), LogFile::Found::Log);
  EXPECT_EQ(LiesBei<int32_t>(DateiInhalt(ziel), 2000 + 24), 10);
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(ziel), 8), 2000u);
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog.lg4"));
  EXPECT_TRUE(st.av.log.afi.ein);
  EXPECT_FALSE(rd().LogAusg());  // closed with the log; its owner opens it again
  T_Telegramm te = IRahmen(20);
  log->LogAppend(te);
  EXPECT_EQ(te.nr, 11);

  // The live log under another spelling is not copied onto itself.
  ASSERT_TRUE(LogSaveAs(*log, dir.path() + QStringLiteral("/./QorxLog.lg4")));
  EXPECT_EQ(log->ring().nrneu, 11);
  EXPECT_TRUE(anzeige.meldungen.isEmpty());

  // A target that cannot be written is reported; logging goes on.
  EXPECT_FALSE(LogSaveAs(*log, Pfad("fehlt/kopie.lg4")));
  EXPECT_EQ(anzeige.meldungen.size(), 1);
  EXPECT_TRUE(log->LogIsOpen());
}

TEST_F(LogCommandsTest, OpenCommandAndRecentFiles) {
  LogStart(*log);
  Fuellen(3);
  const QString anderes = Pfad("anderes.lg4");
  {
    LogFile sp;
    // Builds a second log with one record inside a scope, so sp is closed before the open command
    // reads it.
    ASSERT_TRUE(LogNew(st, sp, anderes));
    LogExportAppend(sp, IRahmen(20));
    ASSERT_TRUE(LogFinalize(st, sp));
  }
  st.av.online = true;
  anzeige.antwort = false;
  // Online, the command asks first. A "no" keeps the current log, and a "yes" switches; the same
  // question appears once for each call.
  EXPECT_FALSE(LogOpenCommand(*log, anderes));
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog.lg4"));
  anzeige.antwort = true;
  EXPECT_TRUE(LogOpenCommand(*log, anderes));
  EXPECT_EQ(st.av.log.dtlog, anderes);
  EXPECT_EQ(anzeige.meldungen, (QStringList{QStringLiteral("Online: anderes Log?"), QStringLiteral("Online: anderes Log?")}));

  st.av.online = false;
  anzeige.meldungen.clear();
  // Names are matched as the filesystem stores them, so the upper-case spelling is reported
  // missing with the file's path.
  EXPECT_EQ(LogOpenRecent(*log, Pfad("QORXLOG.LG4")), RecentOpenResult::Missing);
  EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Datei ") + Pfad("QORXLOG.LG4") + QStringLiteral(" fehlt")});
  // Any other extension is refused as not a log, whatever its case.
  EXPECT_EQ(LogOpenRecent(*log, Pfad("notiz.txt")), RecentOpenResult::NotALog);
  EXPECT_EQ(LogOpenRecent(*log, Pfad("x.PCAP")), RecentOpenResult::NotALog);
  // Reopening the current log keeps its numbering at 3.
  EXPECT_EQ(LogOpenRecent(*log, Pfad("QorxLog.lg4")), RecentOpenResult::Opened);
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog.lg4"));
  EXPECT_EQ(log->ring().nrneu, 3);
}

}  // namespace telebench
