// The control files: nothing read while option 11 is off; a single
// telegram sent once and its file emptied; the command file loading a set,
// a list, and refusing names outside the data directory; a file acted on
// only when complete; every action in the log.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SendTestSupport.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "send/ControlFiles.h"
#include "send/Sender.h"
#include "send/SetFile.h"
#include "support/Aufzeichner.h"

namespace telebench {

namespace {

// Fixture in which a Station, its Sender and the ControlFiles under test share the temporary
// directory as their data directory. Members are built in declaration order, so st must stay above
// sender and control, which are both built from it.
class ControlFilesTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Station st;
  AufzeichnungsLog log;
  AufzeichnungsAnzeige display;
  Sender sender{st, &sendtest::NowMs};
  ControlFiles control{st, sender};
  // Field separator from the station's texts, read in SetUp and used to build every command line
  // below.
  QChar tz;

  // Each test starts online with the control option set. The data directory is the temporary
  // directory with a trailing slash, so the bare file names in command lines resolve inside it.
  void SetUp() override {
    sendtest::LoadTexts(st.av);
    st.log = &log;
    st.display = &display;
    st.av.files.DataDir = dir.path() + u'/';
    st.av.online = true;
    st.av.files.paramRec.options[kControlOption] = 1;
    tz = st.av.texts.tz;
    sender.ResetDefinitions();
  }
  QString Path(const QString& name) const { return dir.path() + u'/' + name; }
  QString Name(int text) const { return st.av.GetText(text); }
  // A failing ASSERT inside a void helper ends only this helper, not the calling test.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Written as a careful writer does: a temporary file renamed over the old one.
  void WriteByRename(const QString& name, const QByteArray& bytes) {
    Write(name + ".tmp", bytes);
    // The old file is removed first because QFile::rename refuses to overwrite an existing target.
    QFile::remove(Path(name));
    ASSERT_TRUE(QFile::rename(Path(name + ".tmp"), Path(name)));
  }
  QByteArray Read(const QString& name) {
    QFile f(Path(name));
    // A missing file reads as the marker "<missing>", so a test can tell a deleted file from one
    // emptied to zero bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QByteArray SetText(const QString& setName) {
    // Default set 5 serves only as a template; the new name is what a test looks for after
    // loading.
    T_SendSet s = DefaultSet(st.av, 5);
    s.h.name.set(setName);
    return SetFileText(st.av, s).toUtf8();
  }
  // Gathers the texts of logged messages of one level, in log order.
  QStringList Messages(uint8_t level) const {
    QStringList out;
    for (const T_Telegramm& te : log.records)
      if (te.ta == taMeldung && te.stat == level) out << te.s0.str();
    return out;
  }
  // Tick is called with the counter at its current value and the counter is advanced afterwards,
  // so n calls see n consecutive counter values.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      control.Tick();
      ++st.av.Tick;
    }
  }
};

}  // namespace

TEST_F(ControlFilesTest, NothingIsReadWhileOption11IsOffOrTheStationOffline) {
  const QByteArray single = SetText("External");
  Write(Name(kTxtControlFileSend), single);
  st.av.files.paramRec.options[kControlOption] = 0;
  // Forty ticks span more than one 16-tick cycle, so a read would have happened if it were
  // allowed.
  Ticks(40);
  EXPECT_EQ(Read(Name(kTxtControlFileSend)), single);
  EXPECT_FALSE(sender.ExternalPending());
  st.av.files.paramRec.options[kControlOption] = 1;
  st.av.online = false;
  Ticks(40);
  EXPECT_EQ(Read(Name(kTxtControlFileSend)), single);
  // Offline, not even a log entry is written.
  EXPECT_TRUE(log.records.empty());

  // Online with the option on: read at the next 16th tick.
  st.av.online = true;
  // With the counter at 1, fifteen calls see values 1 to 15 and read nothing; the next call sees
  // 16 and takes the file.
  st.av.Tick = 1;
  Ticks(15);
  EXPECT_FALSE(sender.ExternalPending());
  Ticks(1);
  EXPECT_TRUE(sender.ExternalPending());
}

TEST_F(ControlFilesTest, ASingleTelegramIsSentOnceAndItsFileEmptied) {
  Write(Name(kTxtControlFileSend), SetText("External"));
  // Poll reads the files directly, apart from the tick schedule.
  control.Poll();
  EXPECT_EQ(Read(Name(kTxtControlFileSend)), QByteArray()) << "emptied, still there";
  ASSERT_TRUE(sender.ExternalPending());
  EXPECT_EQ(sender.externalSet().h.name.str(), QStringLiteral("External"));
  EXPECT_EQ(Messages(msVerbindung).size(), 1);

  // A second file waits until the first telegram has gone.
  Write(Name(kTxtControlFileSend), SetText("Second"));
  // While a telegram is pending, a new file is neither read nor emptied.
  control.Poll();
  EXPECT_EQ(sender.externalSet().h.name.str(), QStringLiteral("External"));
  EXPECT_FALSE(Read(Name(kTxtControlFileSend)).isEmpty());

  // The sender sends it on its end once, after the twelve sets.
  st.es1.se.snr = 2;
  // The first call takes the pending telegram (type taI) and clears it. A second call finds
  // nothing left and returns false.
  ASSERT_TRUE(sender.SetsUndListen(st.es1));
  EXPECT_EQ(st.es1.se.te.ta, taI);
  EXPECT_FALSE(sender.ExternalPending());
  EXPECT_FALSE(sender.SetsUndListen(st.es1));

  // With nothing pending, the waiting second file is taken at the next poll.
  control.Poll();
  EXPECT_EQ(sender.externalSet().h.name.str(), QStringLiteral("Second"));
  EXPECT_TRUE(sender.ExternalPending());
}

TEST_F(ControlFilesTest, TheCommandFileLoadsSet2FromABareNameInTheDataDirectory) {
  Write("set2.set", SetText("From the command file"));
  // The keyword line comes first, then "14", a separator, a bare file name and a closing
  // separator. In these tests 13, 14 and 15 address sets 1, 2 and 3.
  const QString cmd = Name(kTxtControlKeyword) + tz + "\r\n" + "14" + tz + "set2.set" + tz + "\r\n";
  Write(Name(kTxtControlFileCommands), cmd.toUtf8());
  control.Poll();
  EXPECT_EQ(sender.set(2).h.name.str(), QStringLiteral("From the command file"));
  EXPECT_TRUE(sender.changed());
  // After it is acted on, the command file is emptied rather than deleted.
  EXPECT_EQ(Read(Name(kTxtControlFileCommands)), QByteArray());
  const QStringList info = Messages(msVerbindung);
  ASSERT_EQ(info.size(), 2);
  EXPECT_EQ(info[0], QStringLiteral("14") + tz + "set2.set" + tz) << "the line itself comes first";
  EXPECT_EQ(info[1], Name(kTxtSetCaption) + "2" + Name(kTxtControlLoaded));
  EXPECT_TRUE(Messages(msFehler).isEmpty());
}

TEST_F(ControlFilesTest, NamesOutsideTheDataDirectoryAndBadLinesAreRefusedAndLogged) {
  QDir().mkpath(Path("sub"));
  Write("sub/set.set", SetText("Below"));
  Write("set.set", SetText("Here"));
  const QString before = sender.set(1).h.name.str();
  // Eight refused lines: a subdirectory, a parent path, "..", an absolute path, the out-of-range
  // number 25, a missing file, a line without its closing separator and a non-numeric number.
  const QStringList bad = {QStringLiteral("13") + tz + "sub/set.set" + tz,
                           QStringLiteral("13") + tz + "../set.set" + tz,
                           QStringLiteral("13") + tz + ".." + tz,
                           QStringLiteral("13") + tz + Path("set.set") + tz,
                           QStringLiteral("25") + tz + "set.set" + tz,
                           QStringLiteral("13") + tz + "missing.set" + tz,
                           QStringLiteral("13") + tz + "set.set",
                           QStringLiteral("x") + tz + "set.set" + tz};
  // This keyword line has no trailing separator. The expected errors below show that the following
  // lines are still judged as commands.
  QString cmd = Name(kTxtControlKeyword) + "\r\n";
  for (const QString& l : bad) cmd += l + "\r\n";
  Write(Name(kTxtControlFileCommands), cmd.toUtf8());
  control.Poll();
  // Set 1 keeps its old name, so no line loaded anything.
  EXPECT_EQ(sender.set(1).h.name.str(), before);
  const QStringList errors = Messages(msFehler);
  ASSERT_EQ(errors.size(), bad.size());
  for (qsizetype i = 0; i < bad.size(); ++i)
    EXPECT_EQ(errors[i], Name(kTxtControlLine) + QString::number(i + 2) + Name(kTxtControlRefused) + bad[i]);
  EXPECT_TRUE(Messages(msVerbindung).isEmpty());

  // A backslash in the name is refused as well.
  EXPECT_FALSE(ParseCommandLine(QStringLiteral("13;a\\b;"), u';'));
  // The keyword match ignores case and surrounding blanks and allows one trailing separator. An
  // extra field after it makes the line no keyword.
  EXPECT_TRUE(IsKeywordLine(QStringLiteral("  telebench-commands ;"), QStringLiteral("TELEBENCH-COMMANDS"), u';'));
  EXPECT_FALSE(IsKeywordLine(QStringLiteral("TELEBENCH-COMMANDS;x;"), QStringLiteral("TELEBENCH-COMMANDS"), u';'));
}

TEST_F(ControlFilesTest, AHalfWrittenFileIsNotActedOnUntilComplete) {
  const QString name = Name(kTxtControlFileCommands);
  Write("set.set", SetText("Complete"));
  const QString line = QStringLiteral("15") + tz + "set.set" + tz;
  // The writer has not finished its last line.
  Write(name, (Name(kTxtControlKeyword) + "\r\n" + line.left(4)).toUtf8());
  control.Poll();
  EXPECT_FALSE(Read(name).isEmpty()) << "left alone";
  // It writes on: still changing, still left alone.
  Write(name, (Name(kTxtControlKeyword) + "\r\n" + line).toUtf8());
  {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moving the modification time five seconds ahead makes the rewritten file look changed since
    // the last poll.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  }
  control.Poll();
  EXPECT_NE(sender.set(3).h.name.str(), QStringLiteral("Complete"));
  // Unchanged since the last poll: complete now, although its last line has no line break.
  control.Poll();
  EXPECT_EQ(sender.set(3).h.name.str(), QStringLiteral("Complete"));
  EXPECT_EQ(Read(name), QByteArray());

  // A file renamed into place with its line break is taken at once.
  Write("set.set", SetText("Renamed"));
  WriteByRename(name, (Name(kTxtControlKeyword) + "\r\n" + line + "\r\n").toUtf8());
  // The set file was rewritten as "Renamed" just before, so the new name proves this poll loaded
  // it again.
  control.Poll();
  EXPECT_EQ(sender.set(3).h.name.str(), QStringLiteral("Renamed"));
}

TEST_F(ControlFilesTest, WithoutTheKeywordTheFileIsAListForTheNumberItStartsWith) {
  T_SendList l;
  DefaultList(st.av, 4, l);
  l.h.name.set(QStringLiteral("4 feeders"));
  // The file holds only the list's header line. With no keyword, it is read as list 4 because the
  // name starts with 4.
  QString text = HeaderLine(st.av, l.h) + "\r\n";
  Write(Name(kTxtControlFileCommands), text.toUtf8());
  control.Poll();
  EXPECT_EQ(sender.list(4).h.name.str(), QStringLiteral("4 feeders"));
  EXPECT_EQ(Read(Name(kTxtControlFileCommands)), QByteArray());
  EXPECT_EQ(ListNumberOf(QStringLiteral("4 feeders")), 4);
  // ListNumberOf takes the leading number of the name. The value 13 is out of range, and that
  // case, a name with no number and the number 0 all fall back to 12.
  EXPECT_EQ(ListNumberOf(QStringLiteral("13 x")), 12);
  EXPECT_EQ(ListNumberOf(QStringLiteral("feeders")), 12);
  EXPECT_EQ(ListNumberOf(QStringLiteral("0")), 12);
}

TEST_F(ControlFilesTest, WithoutAResponseTableItsFileWaits) {
  // Without a loadResponses handler, the responses file stays exactly as written.
  Write(Name(kTxtControlFileResponses), "1;2;3;\r\n");
  control.Poll();
  EXPECT_EQ(Read(Name(kTxtControlFileResponses)), "1;2;3;\r\n");
  QString got;
  // With the handler installed, the next poll passes it the file's path, empties the file and logs
  // one "loaded" message.
  control.loadResponses = [&](const QString& path) {
    got = QString::fromUtf8(QFile(path).open(QIODevice::ReadOnly) ? QByteArray("read") : QByteArray());
    return true;
  };
  control.Poll();
  EXPECT_EQ(Read(Name(kTxtControlFileResponses)), QByteArray());
  EXPECT_EQ(Messages(msVerbindung), QStringList{Name(kTxtResponseTable) + Name(kTxtControlLoaded)});
}

}  // namespace telebench
