// The line generator and the one-line views on single telegrams; whole logs
// in every view are compared with expected files in tests/app.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <vector>

#include "config/TextTable.h"
#include "core/ComVar.h"
#include "core/Meldung.h"
#include "core/TextIds.h"
#include "decode/OneLineViews.h"
#include "decode/Catalogue.h"
#include "decode/ShortTypeNames.h"
#include "decode/LineGenerator.h"
#include "decode/CsvReader.h"

namespace telebench {

namespace {

using Bytes = std::vector<uint8_t>;

// The shipped German texts; German separators.
T_AllgVar Texte() {
  // Setting the German default locale first is what gives the expected strings their decimal
  // comma, as in "d=12,50s" below. TearDown puts the system locale back so later tests do not
  // inherit it.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  T_AllgVar av;
  QFile f(QStringLiteral(TELEBENCH_RESOURCES "/QorxText.ger"));
  if (f.open(QIODevice::ReadOnly)) {
    QStringList texte;
    // The texts are only taken over when the reader reports zero errors. If the file is missing or
    // unreadable, TxtList stays short and the size check below fails once with a clear cause.
    if (LeseTextTabelle(f.readAll(), true, f.fileName(), texte).fehler == 0) {
      av.texts.TxtList = texte;
      ApplyTextSettings(av);
    }
  }
  EXPECT_GE(av.texts.TxtList.size(), 1000);
  return av;
}

// An APDU of kind ta: start byte, length, control words, then the ASDU octets.
T_Telegramm Apdu(uint8_t ta, uint16_t snr, uint16_t rnr, const Bytes& asdu, uint8_t ek = ekE1) {
  T_Telegramm te;
  // Zeroing the whole record gives every field not set here a defined zero, such as idm, s0 and
  // the filter-related fields, so each case starts from the same baseline.
  std::memset(&te, 0, sizeof te);
  te.ta = ta;
  te.ek = ek;
  te.stat = stOk;
  te.nr = 7;
  te.dt = 45358.5;  // 7 Mar 2024 12:00
  te.strt = kStartByte;
  te.snr = snr;
  te.rnr = rnr;
  // The ASDU begins at offset 6, after the start, length and four control octets. The expected
  // dump of kSq1 begins "68 16 02 00", which shows strt, tlg and snr occupying the first octets of
  // b.
  std::copy(asdu.begin(), asdu.end(), te.b + 6);  // also when empty
  // lg counts every octet including start and length, while tlg excludes those two. For kSq1's 18
  // octets, lg = 24 and tlg = 22 = 0x16, the second byte in the expected dumps.
  te.lg = int16_t(6 + asdu.size());
  te.tlg = uint8_t(te.lg - 2);
  return te;
}

// The fixture reloads the German texts for each test, and ctx.av points at the member av. Options
// changed through av therefore show on the next Alle call.
class LineGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    av = Texte();
    ctx.av = &av;
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }

  // NextLine is pulled until it returns an empty string. One returned string may hold several
  // CRLF-joined lines, so splitting makes the counts in the tests per visible line.
  QStringList Alle(const T_Telegramm& te, int view) {
    ctx.v = view;
    InitAusgabe(ctx, te);
    QStringList z;
    for (QString s = NextLine(ctx); !s.isEmpty(); s = NextLine(ctx)) z += s.split(QStringLiteral("\r\n"));
    return z;
  }
  void Optionen(bool zeit, bool link) {
    av.files.paramRec.flag(kFlagTimeColumn) = zeit;
    av.files.paramRec.flag(kFlagLinkColumn) = link;
  }

  T_AllgVar av;
  T_TeleAusgabe ctx;
};

// M_ME_NB_1 (11), three objects from address 100, SQ = 1, spontaneous, CA 5.
const Bytes kSq1 = {11, 0x83, 3, 0, 5, 0, 100, 0, 0, 0x10, 0x00, 0x00, 0x20, 0x00, 0x00, 0x30, 0x00, 0x00};

}  // namespace

TEST_F(LineGenerator, DumpLinesShowOffsetsHexAndCharacters) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  // The octets mix letters, control codes, 0x7F to 0x81, a space and high Latin-1 values, so both
  // the hex and the character column are exercised. The second row gets the remaining 2 octets.
  const Bytes b = {0x68, 0x41, 0x7F, 0x80, 0x81, 0x1F, 0x20, 0xE4, 8, 9, 10, 11, 12, 13, 14, 15, 0xFF, 0x61};
  std::copy(b.begin(), b.end(), te.b);  // also when empty
  ctx.te = te;
  // Each row covers 16 octets with 1-based offsets and a gap after every fourth. 0x80 shows as €,
  // 0xE4 as ä and 0xFF as ÿ, while 0x7F, 0x81 and control codes show as dots.
  EXPECT_EQ(DumpLine(ctx, 0, 18).toStdString(),
            "     1-16:  68 41 7F 80  81 1F 20 E4  08 09 0A 0B  0C 0D 0E 0F  hA.€.. ä........  ");
  EXPECT_EQ(DumpLine(ctx, 1, 18).toStdString(),
            "    17-18:  FF 61                                               ÿa                ");
  // Row 2 would start past octet 18, and a count of 0 has no rows at all. Both return an empty
  // string, which is what ends a caller's loop.
  EXPECT_TRUE(DumpLine(ctx, 2, 18).isEmpty());
  EXPECT_TRUE(DumpLine(ctx, 0, 0).isEmpty());
}

// A frame with a length error is not decoded. The output is one header line ending in the status
// text, then ceil(40/16) = 3 dump rows. The last row covers octets 33-40, holding 0x20 to 0x27
// because b[i] = i.
TEST_F(LineGenerator, FaultyFrameIsHeaderAndDumpOfExactlyItsOctets) {
  T_Telegramm te = Apdu(taRoh, 0, 0, {});
  te.stat = stLaenge;
  for (int i = 0; i < 40; ++i) te.b[i] = uint8_t(i);
  te.lg = 40;
  const QStringList z = Alle(te, viewLogisch);
  ASSERT_EQ(z.size(), 4);
  EXPECT_TRUE(z[0].endsWith(av.GetText(kTxtStatus + stLaenge)));
  EXPECT_TRUE(z[1].startsWith(QStringLiteral("     1-16:")));
  EXPECT_TRUE(z[3].startsWith(QStringLiteral("    33-40:  20 21 22 23  24 25 26 27   ")));
}

TEST_F(LineGenerator, LinkOptionHidesSAndUFramesAndTheLinkLine) {
  Optionen(false, false);
  EXPECT_TRUE(Alle(Apdu(taS, 1, 10, {}), viewLogisch).isEmpty());
  EXPECT_TRUE(Alle(Apdu(taU, 0x07, 0, {}), viewLogisch).isEmpty());
  const QStringList z = Alle(Apdu(taI, 2, 4, kSq1), viewLogisch);
  ASSERT_EQ(z.size(), 6);  // type, cause, station, three objects: no header, no link
  EXPECT_TRUE(z[0].startsWith(Label(av, kTxtLabelType))) << z[0].toStdString();

  Optionen(true, true);
  // 0x43 is the IEC 60870-5-104 U-format control octet for TESTFR act. With time and link on, the
  // output is the header plus this one link line.
  const QStringList u = Alle(Apdu(taU, 0x43, 0, {}), viewLogisch);
  ASSERT_EQ(u.size(), 2);
  EXPECT_EQ(u[1], Label(av, kTxtLabelLink) + QStringLiteral("TESTFR act  "));
}

TEST_F(LineGenerator, IFrameWithoutAsduEndsAfterTheLinkLine) {
  const QStringList z = Alle(Apdu(taI, 2, 4, {}), viewLogisch);
  ASSERT_EQ(z.size(), 2);
  // The raw snr 2 and rnr 4 appear as N(S)=1 and N(R)=2, because the stored control fields carry
  // the sequence number shifted left by one bit. Likewise, rnr 10 of the S frames shows as N(R)=5.
  EXPECT_EQ(z[1].toStdString(), (Label(av, kTxtLabelLink) + QStringLiteral("N(S)=1     N(R)=2      ")).toStdString());
}

TEST_F(LineGenerator, LogischNumbersSequenceObjectsAndKompaktJoinsTheHeaderLines) {
  const QStringList l = Alle(Apdu(taI, 2, 4, kSq1), viewLogisch);
  ASSERT_EQ(l.size(), 8);
  // kSq1 decodes as follows. 0x83 is the SQ bit plus count 3, and cause 3 is spontaneous. Only
  // address 100 is transmitted, so objects 2 and 3 get 101 and 102. Each element is a 2-octet
  // little-endian value plus a quality octet, giving 16, 32 and 48.
  EXPECT_TRUE(l[2].endsWith(QStringLiteral("=11, 3") + av.GetText(kTxtSq1))) << l[2].toStdString();
  EXPECT_EQ(l[5].toStdString(), "Objekt  1:       100      16  ");
  EXPECT_EQ(l[6].toStdString(), "Objekt  2:       101      32  ");
  EXPECT_EQ(l[7].toStdString(), "Objekt  3:       102      48  ");

  // Kompakt folds type, cause and station into one line ("spont=3", originator 0, CA 5), so the
  // same telegram takes 6 lines instead of 8.
  const QStringList k = Alle(Apdu(taI, 2, 4, kSq1), viewKompakt);
  ASSERT_EQ(k.size(), 6);  // header, link, type with cause and station, three objects
  EXPECT_EQ(k[2].toStdString(), (Label(av, kTxtLabelType) + QStringLiteral("Typ 11=11  spont=3") +
                                 av.GetText(kTxtOriginator) + QStringLiteral("0      5 "))
                                    .toStdString());
  EXPECT_TRUE(k[3].startsWith(QStringLiteral("Objekt  1:")));
}

TEST_F(LineGenerator, DeltaTimeOfTheHeaderLine) {
  struct Fall {
    double dt;
    uint8_t ek;
    const char* delta;
  };
  const double t0 = 45358.5;
  const Fall faelle[] = {
      {t0, ekE1, "          "},                  // first telegram
      {t0, ekS1, "d=0,000s  "},                  // same time, other source
      {t0, ekS1, "          "},                  // same time, same source
      {t0 + 12.5 / 86400, ekS1, "d=12,50s  "},
      {t0 + 12.5 / 86400 + 1500.0 / 86400, ekE1, "d=1500s  "},
  };
  // ctx.dtalt persists across Alle calls within the test, so the cases form a sequence; zeroing it
  // makes the first case count as the first telegram. dt is in days, so seconds are divided by
  // 86400. A delta of 12.5 s keeps two decimals, while 1500 s has none.
  ctx.dtalt = 0;
  for (const Fall& f : faelle) {
    T_Telegramm te = Apdu(taU, 0x07, 0, {}, f.ek);
    te.dt = f.dt;
    const QString kopf = Alle(te, viewLogisch).value(0);
    // Column 30 of the header line is where the delta field starts, and it is compared for exactly
    // the expected width.
    EXPECT_EQ(kopf.mid(30, int(std::strlen(f.delta))).toStdString(), f.delta) << kopf.toStdString();
  }
}

TEST_F(LineGenerator, ByteSerWithoutIdentificationShowsTheDump) {
  // Without an identification, the byte-serial view falls back to a header plus the 24-octet dump
  // in two rows.
  const QStringList z = Alle(Apdu(taI, 2, 4, kSq1), viewByteSer);
  ASSERT_EQ(z.size(), 3);
  EXPECT_TRUE(z[1].startsWith(QStringLiteral("     1-16:  68 16 02 00")));
}

// An object filter that shows only the objects of one number (0: none).
struct NurObjekt : ObjectFilter {
  int j = 0;
  // Object numbers start at 1, as in "Objekt  1", so j = 0 matches no object.
  bool ObjectShown(const T_Telegramm&, const ObjectPlace& o) const override { return o.j == j; }
};

TEST_F(LineGenerator, ObjectsFailingTheOutputFilterAreSkipped) {
  av.log.afi.ein = true;
  NurObjekt filter;
  filter.j = 2;
  ctx.objectFilter = &filter;
  // With j = 2, only the second object survives: header, link, type, cause, station and object 2
  // make 6 lines, and the export gives a single record.
  QStringList z = Alle(Apdu(taI, 2, 4, kSq1), viewLogisch);
  ASSERT_EQ(z.size(), 6);
  EXPECT_TRUE(z[5].startsWith(QStringLiteral("Objekt  2:       101"))) << z[5].toStdString();
  EXPECT_EQ(Alle(Apdu(taI, 2, 4, kSq1), viewExport).size(), 1);

  filter.j = 0;
  // When no object passes, Export and LogNeu emit nothing at all, not even a header line.
  EXPECT_TRUE(Alle(Apdu(taI, 2, 4, kSq1), viewExport).isEmpty());
  EXPECT_TRUE(Alle(Apdu(taI, 2, 4, kSq1), viewLogNeu).isEmpty());
}

TEST_F(LineGenerator, LogNeuHidesSAndUWithoutLinkAndAlignsContinuationLines) {
  Optionen(true, false);
  EXPECT_TRUE(Alle(Apdu(taS, 1, 10, {}), viewLogNeu).isEmpty());
  Optionen(true, true);
  // In LogNeu, an S frame shows only with the link option on. It then takes one line with the
  // halved N(R) and the status text.
  const QStringList s = Alle(Apdu(taS, 1, 10, {}), viewLogNeu);
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(s[0].endsWith(QStringLiteral("S  N(R)=5      ") + av.GetText(kTxtStatus + stOk))) << s[0].toStdString();

  const QStringList z = Alle(Apdu(taI, 2, 4, kSq1), viewLogNeu);
  ASSERT_EQ(z.size(), 3);
  // LogNeu puts object 1 on the header line and each further object on a continuation line. The
  // addresses align in one column, with the 12-character "Objekt  n:  " label just left of it.
  const qsizetype spalte = z[0].indexOf(QStringLiteral("     100"));
  EXPECT_GT(spalte, 0);
  EXPECT_EQ(z[1].indexOf(QStringLiteral("     101")), spalte);
  EXPECT_EQ(z[2].indexOf(QStringLiteral("     102")), spalte);
  EXPECT_EQ(z[1].mid(spalte - 12, 12), QStringLiteral("Objekt  2:  "));
}

TEST_F(LineGenerator, ExportFieldsOfSinglePointWithTimeAndOfAMessage) {
  // M_SP_TB_1, one object 1000 on, CP56 1234 ms, minute 25 IV, 13 h, 7.3.24
  const Bytes asdu = {30, 1, 3, 0, 1, 0, 0xE8, 0x03, 0, 0x01, 0xD2, 0x04, 0x99, 13, 7, 3, 24};
  const QStringList z = Alle(Apdu(taI, 2, 4, asdu), viewExport);
  ASSERT_EQ(z.size(), 1);
  // The export writes the raw snr and rnr (2;4) rather than the halved link numbers. The CP56
  // octets appear as plain numbers: 1234, 153, 13, 7, 3, 24.
  EXPECT_EQ(z[0].toStdString(),
            "7;0;E1;07.03.24;12:00:00;0;1;korrekt;2;4;M_SP_TB_1;30;1;3;0;1; ;1000;;1;0;1234;153;13;7;3;24;");

  T_Telegramm m = Apdu(taMeldung, 0, 0, {});
  m.stat = msInfo;
  m.s0.set(QStringLiteral("Prüfung"));
  // For a message record, the text lives in s0 and lg is its length plus one. The export record
  // then ends with the text as its last field.
  m.lg = int16_t(m.s0.len + 1);
  m.ek = 1;
  const QStringList n = Alle(m, viewExport);
  ASSERT_EQ(n.size(), 1);
  EXPECT_EQ(n[0].toStdString(), "7;0;**;07.03.24;12:00:00;0;4;Prüfung;");
}

// Texts holding the separator, quotes or a line break, and raw octets that
// show them, still make one CSV record per line with the fields as they were.
TEST_F(LineGenerator, ExportLinesAreCsvASpreadsheetReads) {
  T_Telegramm m = Apdu(taMeldung, 0, 0, {});
  m.stat = msInfo;
  m.s0.set(QStringLiteral("Prüfung; \"Nord\"\r\nzweite Zeile"));
  m.lg = int16_t(m.s0.len + 1);
  m.ek = 1;
  const QStringList n = Alle(m, viewExport);
  ASSERT_EQ(n.size(), 1);
  // The separator and quotes inside the text must come out quoted and the line break replaced by a
  // space. Otherwise csv::Read would not yield exactly one record whose eighth field is the text.
  const auto gelesen = csv::Read(n[0], u';');
  ASSERT_TRUE(gelesen) << n[0].toStdString();
  ASSERT_EQ(gelesen->size(), 1u);
  ASSERT_GE((*gelesen)[0].size(), 8);
  EXPECT_EQ((*gelesen)[0][7], QStringLiteral("Prüfung; \"Nord\" zweite Zeile"));

  T_Telegramm roh = Apdu(taRoh, 0, 0, {});
  roh.stat = stOhneStart;
  const char text[] = "A;\"B\"";
  // The raw octets themselves spell a separator and quotes. Every dump line must still parse as a
  // single one-field record, and at least one of them must show those characters.
  std::memcpy(roh.b, text, sizeof text - 1);
  roh.lg = int16_t(sizeof text - 1);
  const QStringList r = Alle(roh, viewExport);
  ASSERT_GE(r.size(), 2);
  bool gezeigt = false;
  for (const QString& z : r) {
    const auto f = csv::Read(z, u';');
    ASSERT_TRUE(f) << z.toStdString();
    ASSERT_EQ(f->size(), 1u);
    gezeigt |= (*f)[0].size() == 1 && (*f)[0][0].contains(QStringLiteral("A;\"B\""));
  }
  EXPECT_TRUE(gezeigt) << r.join(u'|').toStdString();
}

TEST_F(LineGenerator, SocketErrorShowsTheSystemsWordsElseTheOldNumberedText) {
  T_ComVar end;
  // When the event carries the system's own words, they replace the number. Without them, as in
  // older records, the number appears instead.
  const T_Telegramm mitText = BaueEreignis(end, 16, 10061, QStringLiteral("Connection refused"));
  const QStringList a = Alle(mitText, viewLogisch);
  ASSERT_FALSE(a.isEmpty());
  EXPECT_TRUE(a.join(u'|').contains(QStringLiteral("Socket-Fehler Connection refused"))) << a.join(u'|').toStdString();
  EXPECT_FALSE(a.join(u'|').contains(QStringLiteral("10061")));
  // A record of an older version: the number and its text.
  const QStringList b = Alle(BaueEreignis(end, 16, 10061), viewLogisch);
  EXPECT_TRUE(b.join(u'|').contains(QStringLiteral("10061"))) << b.join(u'|').toStdString();
}

TEST_F(LineGenerator, CorruptRecordsEndWithinBoundsInEveryView) {
  std::vector<T_Telegramm> faelle;
  T_Telegramm te = Apdu(taI, 2, 4, kSq1);
  te.lg = 400;
  faelle.push_back(te);
  te.lg = -5;
  faelle.push_back(te);
  te = Apdu(taI, 2, 4, kSq1);
  te.idm = 200;
  faelle.push_back(te);
  te.idm = 5;
  faelle.push_back(te);
  te = Apdu(taI, 2, 4, kSq1);
  te.ta = 99;
  te.ek = 200;
  te.stat = 250;
  faelle.push_back(te);
  // A read command with SQ = 1 and 127 objects: no element makes progress.
  te = Apdu(taI, 2, 4, {102, 0xFF, 5, 0, 1, 0, 1, 0, 0, 0x55, 0x55, 0x55});
  faelle.push_back(te);
  // Object numbers far beyond the octets.
  te = Apdu(taI, 2, 4, {13, 0x7F, 3, 0, 1, 0, 1, 0, 0});
  faelle.push_back(te);
  te = Apdu(taCapture1, 0, 0, {});
  te.stat = 51;
  te.lg = 270;
  std::memset(te.b, 0xFF, 270);
  faelle.push_back(te);
  te.b[12] = 0x81;
  te.b[13] = 0x00;
  te.stat = 55;
  te.ta = taCapture3;
  faelle.push_back(te);
  // Every corrupt case runs through each view from Logisch to Export. The only check is that
  // output stops below 300 lines, meaning NextLine eventually returns an empty string.
  for (size_t i = 0; i < faelle.size(); ++i)
    for (int v = viewLogisch; v <= viewExport; ++v) {
      const QStringList z = Alle(faelle[i], v);
      EXPECT_LT(z.size(), 300) << "case " << i << " view " << v;
    }
  // The unknown kind is shown as its octets.
  const QStringList z = Alle(faelle[4], viewLogisch);
  ASSERT_GE(z.size(), 2);
  EXPECT_TRUE(z[1].startsWith(QStringLiteral("     1-16:  68 16")));
}

TEST(KurzTyp, FileLinesAndFallback) {
  std::array<QString, 256> n;
  n[9] = QStringLiteral("alt");
  // The result shows what parsing keeps: lines starting with the separator are skipped, spaces
  // inside a name are kept, an empty name field gives an empty entry, spaces around the number are
  // tolerated, and a last line without a terminator is still read.
  ReadShortTypNames(QStringLiteral("; comment\r\n1;M_SP_NA_1  ;\n2;\n256;zu gross;\nX;kein;\n 3 ;DP;rest;\n"
                                   "13;M_ME_NC_1"),
                    u';', n);
  EXPECT_EQ(n[1], QStringLiteral("M_SP_NA_1  "));
  EXPECT_TRUE(n[2].isEmpty());
  EXPECT_EQ(n[3], QStringLiteral("DP"));
  EXPECT_EQ(n[13], QStringLiteral("M_ME_NC_1"));
  EXPECT_TRUE(n[9].isEmpty());  // cleared before loading

  // Only the first 256 lines count.
  QString viele;
  for (int i = 0; i < 256; ++i) viele += QStringLiteral("; leer\n");
  viele += QStringLiteral("5;spaet;\n");
  ReadShortTypNames(viele, u';', n);
  EXPECT_TRUE(n[5].isEmpty());

  T_AllgVar av;
  av.texts.TxtList = QStringList(100, QString());
  av.texts.TxtList[70] = QStringLiteral("Typ ");
  av.view.KurzTyp[1] = QStringLiteral("SP");
  EXPECT_EQ(ShortTypName(av, 1), QStringLiteral("SP"));
  // With no short name set, ShortTypName falls back to the text at index 70 followed by the padded
  // number, giving "Typ 5  ".
  EXPECT_EQ(ShortTypName(av, 5), QStringLiteral("Typ 5  "));
}

}  // namespace telebench
