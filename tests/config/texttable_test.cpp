/*
 * Tests the text-table loader and the helpers that read the loaded entries. LeseTextTabelle parses
 * the raw bytes of a numbered text file into a QStringList and returns an error code, a line and a
 * message. LoadTextTable reads the file that TextDateiName names under ProgDir, reports failures
 * to the display and leaves the previous table and settings untouched. ApplyTextSettings derives
 * settings from fixed entries. Lookups, caption helpers and language switching all work on the
 * table a load has filled.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "config/Beschriftung.h"
#include "config/TextTable.h"
#include "decode/Catalogue.h"
#include "support/Aufzeichner.h"

namespace telebench {

namespace {
// Pads to four zero-filled digits, so 7 becomes "0007", the number column every text line begins
// with.
QString Nr(int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

// A well-formed file body: texts first..last, each "Tn".
QByteArray Datei(int last, int first = 0) {
  QByteArray b = "; comment line\n";
  for (int n = first; n <= last; ++n) b += (Nr(n) + QStringLiteral("  T%1;\n").arg(n)).toUtf8();
  return b;
}

// The second argument marks the bytes as read from an existing file, and the path only appears in
// messages.
TextLadeErgebnis Lies(const QByteArray& inhalt, QStringList& texte) {
  return LeseTextTabelle(inhalt, true, QStringLiteral("/x/QorxText.ger"), texte);
}
}  // namespace

TEST(TextTable, WellFormedFileLoads) {
  QStringList t;
  // Texts 0 to 1199 give 1200 entries, and the leading comment line adds none.
  const auto r = Lies(Datei(1199), t);
  EXPECT_EQ(r.fehler, 0) << r.message.toStdString();
  ASSERT_EQ(t.size(), 1200);
  EXPECT_EQ(t[0], "T0");
  EXPECT_EQ(t[1199], "T1199");
}

TEST(TextTable, LoaderErrorsCarryTheirLineAndMessage) {
  struct Fall {
    const char* name;
    QByteArray inhalt;
    int fehler;
    int zeile;
    QString message;
  };
  QByteArray jump = Datei(5) + "0007  x;\n";
  QByteArray notNumber = Datei(2) + "00x3  x;\n";
  QByteArray tooHigh = Datei(2) + "3001  x;\n";
  QByteArray negative = Datei(2) + "-003  x;\n";
  QByteArray starts1 = "0001  a;\n";
  QByteArray sixChars = Datei(3) + "0004  \n" + "0005  y;\n";
  QByteArray tooMany = Datei(2999) + "0000  a;\n";
  // The 3002nd line starts with four blanks, so no number check fires and only the text count
  // stops it, as error 4.
  tooMany.replace("0000  a;\n", "    x overflow;\n");
  QByteArray control = Datei(2) + "00\x1b[  x\x07;\n";
  const Fall faelle[] = {
      {"jump 5 to 7", jump, 3, 8, QStringLiteral("Line number jumps, line:    8\n/x/QorxText.ger: 0007  x;")},
      {"not a number", notNumber, 2, 5, QStringLiteral("Text number wrong, line:    5\n/x/QorxText.ger: 00x3  x;")},
      {"above 3000", tooHigh, 2, 5, QStringLiteral("Text number wrong, line:    5\n/x/QorxText.ger: 3001  x;")},
      {"negative number", negative, 3, 5, QStringLiteral("Line number jumps, line:    5\n/x/QorxText.ger: -003  x;")},
      {"starts at 1", starts1, 3, 1, QStringLiteral("Line number jumps, line:    1\n/x/QorxText.ger: 0001  a;")},
      {"six-character line skipped", sixChars, 3, 7, QStringLiteral("Line number jumps, line:    7\n/x/QorxText.ger: 0005  y;")},
      {"control bytes escaped", control, 2, 5,
       QStringLiteral("Text number wrong, line:    5\n/x/QorxText.ger: 00\\x1b[  x\\x07;")},
      {"3001st text", tooMany, 4, 3002, QStringLiteral("Too many lines, line: 3002\n/x/QorxText.ger:     x overflow;")},
      {"999 texts", Datei(998), 1, 1001, QStringLiteral("Program text file missing/wrong 1001\n/x/QorxText.ger")},
  };
  // Each case checks code, line and message together, so a right code on the wrong line still
  // fails.
  for (const Fall& f : faelle) {
    QStringList t;
    const auto r = Lies(f.inhalt, t);
    EXPECT_EQ(r.fehler, f.fehler) << f.name;
    EXPECT_EQ(r.zeile, f.zeile) << f.name;
    EXPECT_EQ(r.message, f.message) << f.name;
  }
}

TEST(TextTable, MissingFileIsErrorOneAtLineOne) {
  QStringList t;
  const auto r = LeseTextTabelle({}, false, QStringLiteral("/nowhere/QorxText.usa"), t);
  EXPECT_EQ(r.fehler, 1);
  EXPECT_EQ(r.message, QStringLiteral("Program text file missing/wrong    1\n/nowhere/QorxText.usa"));
}

TEST(TextTable, TextRulesJumpTo18AndUnnumberedLines) {
  QByteArray b;
  for (int n = 0; n <= 5; ++n) b += (Nr(n) + "  t;\n").toUtf8();
  b += "0018  eighteen;\n";
  b += "    ??free line;\n";               // four blanks: stored without a number check
  b += "0020  Text ; comment\n";           // the blank before ";" stays
  b += "0021  a;b\n";                      // cut at the last ";"
  b += "0022  a;b;c\n";
  b += "0023  no separator at all\n";
  b += "0024  " + QByteArray(300, 'x') + "\n";  // at most 255 characters
  b += "0025  Grüße;\n";
  // Fills up to 1000 texts, since a file with fewer is rejected as missing/wrong.
  for (int n = 26; n < 1000; ++n) b += (Nr(n) + "  ;\n").toUtf8();
  QStringList t;
  const auto r = Lies(b, t);
  ASSERT_EQ(r.fehler, 0) << r.message.toStdString();
  // The jump from 5 to 18 is allowed and leaves entries 6 to 17 empty.
  for (int n = 6; n < 18; ++n) EXPECT_TRUE(t[n].isEmpty()) << n;
  EXPECT_EQ(t[18], "eighteen");
  EXPECT_EQ(t[19], "free line");
  EXPECT_EQ(t[20], "Text ");
  EXPECT_EQ(t[21], "a");
  EXPECT_EQ(t[22], "a;b");
  EXPECT_EQ(t[23], "no separator at all");
  EXPECT_EQ(t[24].size(), 255);
  EXPECT_EQ(t[25], QStringLiteral("Grüße"));
  EXPECT_TRUE(t[26].isEmpty());
}

TEST(TextTable, JumpTo18WhenAlreadyPastItStoresTheNextText) {
  // Texts 0 to 19 come first, so the late "0018" lands in slot 20 and numbering then resumes at
  // 21; Datei's second comment line in mid-file is ignored.
  QByteArray b = Datei(19) + "0018  late;\n" + Datei(1100, 21);
  QStringList t;
  const auto r = Lies(b, t);
  ASSERT_EQ(r.fehler, 0) << r.message.toStdString();
  EXPECT_EQ(t[20], "late");
  EXPECT_EQ(t[21], "T21");
}

TEST(TextTable, Windows1252FileIsReadWhenNotUtf8) {
  QByteArray b = Datei(999);
  // These bytes are not valid UTF-8, so the file is decoded as Windows-1252, where 0xFC, 0xDF and
  // 0x80 are ü, ß and €.
  b.replace("0005  T5;", "0005  Gr\xFC\xDF" "e \x80;");
  QStringList t;
  ASSERT_EQ(Lies(b, t).fehler, 0);
  EXPECT_EQ(t[5], QStringLiteral("Grüße €"));
}

TEST(TextTable, LookupsOutsideTheTableAreEmptyAndPutsDoNotGrow) {
  T_AllgVar av;
  // Only indexes 0 and 1 exist, so 2 and -1 are outside the table.
  av.texts.TxtList = {QStringLiteral(""), QStringLiteral("one")};
  EXPECT_EQ(av.GetText(1), "one");
  EXPECT_TRUE(av.GetText(2).isEmpty());
  EXPECT_TRUE(av.GetText(-1).isEmpty());
  // Writes outside the table are dropped rather than growing the list.
  av.PutText(2, QStringLiteral("x"));
  av.PutText(-1, QStringLiteral("x"));
  EXPECT_EQ(av.texts.TxtList.size(), 2);
  av.PutText(1, QStringLiteral("uno"));
  EXPECT_EQ(av.TextLength(1), 3);
}

TEST(TextTable, DecodeNumberTextAndSettings) {
  T_AllgVar av;
  av.files.ProgDir = QStringLiteral("/opt/tb/");
  // 1200 empty entries make every index used below exist.
  for (int n = 0; n < 1200; ++n) av.texts.TxtList.append(QString());
  av.texts.TxtList[20] = QStringLiteral("0");
  av.texts.TxtList[25] = QStringLiteral("#x");
  av.texts.TxtList[27] = QStringLiteral(".|rest");
  av.texts.TxtList[1163] = QStringLiteral("help.html");
  av.texts.TxtList[1172] = QStringLiteral("|");
  av.texts.TxtList[1009] = QStringLiteral("0103");
  av.texts.TxtList[1010] = QStringLiteral("06074");  // odd trailing character ignored
  av.texts.TxtList[1011] = QStringLiteral("3");      // decodes empty: ends the run
  av.texts.TxtList[1012] = QStringLiteral("0506");
  // Each pair of digits is one character code, so "0103" gives the codes 1 and 3.
  EXPECT_EQ(DecodeNumberText(av, 1009), QString(QChar(1)) + QChar(3));
  // Decodes entries from 1009 onward until one decodes empty, so 1011 ends the run and 1012 keeps
  // its digits.
  ApplyTextSettings(av);
  EXPECT_EQ(av.GetText(1009), QString(QChar(1)) + QChar(3));
  EXPECT_EQ(av.GetText(1010), QString(QChar(6)) + QChar(7));
  EXPECT_TRUE(av.GetText(1011).isEmpty());
  EXPECT_EQ(av.GetText(1012), "0506");  // past the run: left undecoded
  // Derived settings: khex is the first character of entry 25, bitz the first two of entry 27, tz
  // entry 1172, and HelpFile is ProgDir plus entry 1163; with entry 20 set to "0", EmGleichSe
  // comes out true.
  EXPECT_EQ(av.texts.khex, u'#');
  EXPECT_EQ(av.texts.bitz, ".|");
  EXPECT_EQ(av.texts.tz, u'|');
  EXPECT_TRUE(av.texts.EmGleichSe);
  EXPECT_EQ(av.texts.HelpFile, "/opt/tb/help.html");
  EXPECT_EQ(av.texts.maxpicktyp, 60);
  // Position 0 uses the set decoded from 1009, {1, 3}, and position 1 the set from 1010, {6, 7};
  // position 3 lies past the run and allows nothing.
  EXPECT_TRUE(CauseAllowed(av.texts, 0, 3));
  EXPECT_FALSE(CauseAllowed(av.texts, 0, 2));
  EXPECT_FALSE(CauseAllowed(av.texts, 0, 0));
  EXPECT_TRUE(CauseAllowed(av.texts, 1, 7));
  EXPECT_FALSE(CauseAllowed(av.texts, 3, 5));  // beyond the decoded run
}

TEST(TextTable, FailedLoadShowsMessageAndKeepsSettings) {
  QTemporaryDir dir;
  T_AllgVar av;
  av.files.ProgDir = dir.path() + u'/';
  av.texts.tz = u'!';
  av.texts.TxtList = {QStringLiteral("vorher")};
  QFile f(TextDateiName(av, 1));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Datei(10) + "0012  x;\n");
  f.close();
  AufzeichnungsAnzeige anzeige;
  EXPECT_FALSE(LoadTextTable(av, 1, &anzeige));
  ASSERT_EQ(anzeige.meldungen.size(), 1);
  EXPECT_TRUE(anzeige.meldungen[0].startsWith("Line number jumps, line:   13"));
  EXPECT_EQ(av.texts.TxtList, QStringList{QStringLiteral("vorher")});  // the previous table stays
  EXPECT_EQ(av.texts.tz, u'!');
  // Each failure appends one message, so this one is the second.
  EXPECT_FALSE(LoadTextTable(av, 0, &anzeige));  // no German file in that directory
  EXPECT_TRUE(anzeige.meldungen[1].startsWith("Program text file missing/wrong    1\n"));
  EXPECT_TRUE(anzeige.meldungen[1].endsWith("/QorxText.ger"));
}

// The shipped language files: both load, name every catalogue type and cause
// the way the views split them, and hold an admissible-cause set per pick position.
TEST(TextTable, ShippedLanguageFiles) {
  // Runs once per shipped language, 0 and 1.
  for (int sprache : {0, 1}) {
    T_AllgVar av;
    av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
    AufzeichnungsAnzeige anzeige;
    ASSERT_TRUE(LoadTextTable(av, sprache, &anzeige)) << anzeige.meldungen.join("|").toStdString();
    EXPECT_GE(av.texts.TxtList.size(), 2000);
    EXPECT_TRUE(av.GetText(0).isEmpty());
    EXPECT_EQ(av.texts.tz, u';');
    EXPECT_EQ(av.texts.bitz, "01");
    EXPECT_FALSE(av.texts.EmGleichSe);
    EXPECT_EQ(av.texts.UrsMengen.size(), 61u);  // pick positions 0..60
    for (int t = 0; t < 128; ++t) {
      // Skips types that are neither valid nor flagged ta101.
      if (!TypValid(t) && !(TypAttr[size_t(t)] & ta101)) continue;
      // The full name of type t sits at entry 70 + t, and parts 3 and 4 of it must both be
      // non-empty.
      const QString voll = av.GetText(70 + t);
      EXPECT_TRUE(voll.contains("  ")) << "type " << t << " lang " << sprache;
      EXPECT_FALSE(TypText(av.texts, t, 3).isEmpty()) << t;
      EXPECT_FALSE(TypText(av.texts, t, 4).isEmpty()) << t;
    }
    for (int c = 1; c < 64; ++c) EXPECT_FALSE(UrsText(av.texts, c, 3).isEmpty()) << "cause " << c;
    // Status texts sit at entry 432 plus the status number.
    for (int s : {5, 7, 8, 14, 15, 18, 25, 26, 27, 28, 29, 40, 41, 42, 48, 57})
      EXPECT_FALSE(av.GetText(432 + s).isEmpty()) << "status " << s;
    // Spot checks of the cause sets against the IEC 60870-5-104 tables.
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 1), 3));     // M_SP_NA_1 spontaneous
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 1), 20));    // interrogated by station
    EXPECT_FALSE(CauseAllowed(av.texts, PickPos(av.texts, 1), 6));    // not an activation
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 45), 6));    // C_SC_NA_1 activation
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 45), 47));   // unknown object address
    EXPECT_FALSE(CauseAllowed(av.texts, PickPos(av.texts, 45), 3));
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 100), 10));  // C_IC_NA_1 termination
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 70), 4));    // M_EI_NA_1 initialised
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 15), 37));   // counter interrogation
    EXPECT_TRUE(CauseAllowed(av.texts, PickPos(av.texts, 120), 13));  // file transfer
  }
}

TEST(Captions, SelectionCheckListAndGermanButtons) {
  T_AllgVar av;
  av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
  AufzeichnungsAnzeige anzeige;
  ASSERT_TRUE(LoadTextTable(av, 0, &anzeige));
  av.PutText(500, QStringLiteral("Funktion"));
  av.PutText(501, QStringLiteral("3"));
  av.PutText(502, QStringLiteral("aus"));
  av.PutText(503, QStringLiteral("Client"));
  av.PutText(504, QStringLiteral("Server"));
  av.PutText(505, QStringLiteral("a,b,,c"));
  // With entry 501 set to "3", the three entries 502 to 504 come back as the choices.
  EXPECT_EQ(AuswahlEintraege(av, 500), QStringList({"aus", "Client", "Server"}));
  // Splits on commas and keeps the empty piece between them.
  EXPECT_EQ(CheckListEintraege(av, 505), QStringList({"a", "b", "", "c"}));
  EXPECT_EQ(HinweisNr(500), 501);
  EXPECT_EQ(DeutscheTaste(av, QStringLiteral("&Yes")), "&Ja");
  EXPECT_EQ(DeutscheTaste(av, QStringLiteral("&No")), "&Nein");
  EXPECT_EQ(DeutscheTaste(av, QStringLiteral("Cancel")), "Abbrechen");
  // A label without a German counterpart is returned as given.
  EXPECT_EQ(DeutscheTaste(av, QStringLiteral("Unknown")), "Unknown");
  // True only with the German table loaded and a false argument; a true argument or Sprache 1 both
  // give false.
  EXPECT_TRUE(TastenUebersetzen(av, false));
  EXPECT_FALSE(TastenUebersetzen(av, true));
  av.texts.Sprache = 1;
  EXPECT_FALSE(TastenUebersetzen(av, false));
}

TEST(Captions, LanguageSwitchKeepsEverythingOnFailure) {
  QTemporaryDir dir;
  T_AllgVar av;
  av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
  AufzeichnungsAnzeige anzeige;
  ASSERT_TRUE(LoadTextTable(av, 0, &anzeige));
  const QString deutsch = av.GetText(71);
  ASSERT_TRUE(SpracheWechseln(av, 1, &anzeige));
  EXPECT_EQ(av.texts.Sprache, 1);
  EXPECT_NE(av.GetText(71), deutsch);

  // From here on no language file can be found, so the switch below has to fail.
  av.files.ProgDir = dir.path() + u'/';  // no language files there
  const QString englisch = av.GetText(71);
  EXPECT_FALSE(SpracheWechseln(av, 0, &anzeige));
  EXPECT_EQ(av.texts.Sprache, 1);
  EXPECT_EQ(av.GetText(71), englisch);
  // The failed switch leaves language, texts and table size as they were.
  EXPECT_EQ(av.texts.TxtList.size(), 2000);
}

TEST(TextTable, FormatTextFillsPlaceholdersInTurn) {
  // Placeholders take the arguments in order, and "%%" yields a single "%".
  EXPECT_EQ(FormatText(QStringLiteral("File %s, %d lines, 100%%"), {"a.txt", "12"}), "File a.txt, 12 lines, 100%");
  // A placeholder with no argument left becomes empty, and a lone "%" at the end is kept.
  EXPECT_EQ(FormatText(QStringLiteral("%s and %s"), {"one"}), "one and ");
  EXPECT_EQ(FormatText(QStringLiteral("trailing %"), {}), "trailing %");
}

}  // namespace telebench
