/*
 * Tests loading of object-text files into a station's address tables: object names keyed by object
 * address and, in the key modes, by the station or the low nibble of the common address, plus
 * station texts, IP host names, cause colours and the error report shown on the display. Each test
 * builds an ObjTextStation, loads either the sample file or inline bytes, and checks the result
 * through ObjTextIndex, ObjText, StationText, IpText and ObjColour. Further tests cover that a
 * failed load keeps the earlier tables, that a new load replaces them, encodings and separators,
 * colour specifications and the address column.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "config/TextTable.h"
#include "core/Station.h"
#include "decode/Addresses.h"
#include "decode/ObjectTexts.h"
#include "support/Aufzeichner.h"

namespace telebench {

namespace {
// The test expects the loader to store and report exactly this string, so it is cleaned once here
// to drop the "..".
const QString kSample =
    QDir::cleanPath(QStringLiteral(TELEBENCH_RESOURCES "/../tests/decode/data/objtext_sample.txt"));

// A station with the texts the loader uses and recorders for log and messages.
struct ObjTextStation {
  Station st;
  AufzeichnungsLog log;
  AufzeichnungsAnzeige anzeige;

  ObjTextStation() {
    // Indices up to 1599 must exist. Entry 1432 is the summary format (file, line count, error
    // count, number list), 1433 opens each row of line numbers and 1519 is the unreadable-file
    // message, as the expected messages below show.
    for (int n = 0; n < 1600; ++n) st.av.texts.TxtList.append(QString());
    st.av.texts.TxtList[26] = QStringLiteral("-");
    st.av.texts.TxtList[883] = QStringLiteral("STATION");
    st.av.texts.TxtList[1432] = QStringLiteral("Fehler in %s: %d Zeilen, %d fehlerhaft:%s");
    st.av.texts.TxtList[1433] = QStringLiteral("Zeilen: ");
    st.av.texts.TxtList[1519] = QStringLiteral("Kann %s nicht lesen");
    st.log = &log;
    st.display = &anzeige;
  }
  // Loads bytes without a file; "test.otx" is only the name that appears in error messages.
  void load(const QByteArray& data) { LoadObjectTextsFromData(st, data, QStringLiteral("test.otx")); }
  // A missing object yields "-", so absent objects compare against the same "-" that marks them in
  // the expected tables.
  QString name(uint32_t oa, uint16_t ca) const {
    const int i = ObjTextIndex(st.av.addresses, oa, ca);
    return i < 0 ? QStringLiteral("-") : ObjText(st.av.addresses, i);
  }
};

// std::equal over both ranges also fails when the entry lists differ in length, and only ca, cl,
// id and s0 of each entry are compared.
bool SameTable(const T_TxtVar& x, const T_TxtVar& y) {
  return x.anz == y.anz && std::equal(x.a.begin(), x.a.end(), y.a.begin(), y.a.end(), [](auto& p, auto& q) {
           return p.ca == q.ca && p.cl == q.cl && p.id == q.id && p.s0 == q.s0;
         });
}
}  // namespace

TEST(ObjectTexts, SampleFileObjectsStationsIpAndCauseColours) {
  ObjTextStation s;
  T_AllgVar& av = s.st.av;
  // Two 8-bit common-address fields and three 8-bit object-address fields; RebuildAddressFormats
  // derives the formats from them.
  av.ap.adrca.anz = 2;
  av.ap.adrca.fd[0] = av.ap.adrca.fd[1] = 8;
  av.ap.adrioa.anz = 3;
  av.ap.adrioa.fd[0] = av.ap.adrioa.fd[1] = av.ap.adrioa.fd[2] = 8;
  RebuildAddressFormats(av);

  ASSERT_TRUE(LoadObjectTexts(s.st, kSample));
  EXPECT_EQ(av.addresses.dtOaTxt, kSample);
  EXPECT_TRUE(s.log.records.empty());
  EXPECT_FALSE(av.addresses.nibbleMode) << "the bare word QAZ has no separator and is ignored";
  EXPECT_FALSE(av.addresses.stationMode);

  struct Obj {
    uint32_t oa;
    const char* name;  // "-": none
    uint8_t fg, bg;
  };
  // fg and bg are the expected foreground and background colour; entries named "-" are not in the
  // table and expect colour 0, 0.
  const Obj objs[] = {
      {0x010001, "Trafo 1 Leistung", 0, 0}, {0x010002, "Trafo 1 Spannung", 2, 14},
      {0x010003, "Kuppelfeld 1", 4, 0},     {0x010004, "Trafo 1 Strom", 0, 0},
      {0x020002, "ohne Abschluss", 1, 0},   {0x010005, "-", 0, 0},
      {0x020001, "-", 0, 0},                {0x010009, "-", 0, 0},
  };
  // Five of the eight addresses carry a name.
  EXPECT_EQ(av.addresses.objTexts.anz, 5);
  for (const Obj& o : objs) {
    // Without a key mode the station does not matter.
    for (uint16_t ca : {0, 1, 0xFFFF}) EXPECT_EQ(s.name(o.oa, ca), QString::fromUtf8(o.name)) << o.oa;
    // For an absent object ObjTextIndex gives -1, which ObjColour turns into an unset colour whose
    // vg and hg the loop expects to be 0.
    const T_FarbIndex c = ObjColour(av.addresses, ObjTextIndex(av.addresses, o.oa, 0));
    EXPECT_EQ(c.vg, o.fg) << o.oa;
    EXPECT_EQ(c.hg, o.bg) << o.oa;
  }
  // An index past the table gives an empty string rather than "-".
  EXPECT_EQ(ObjText(av.addresses, 99), QString());
  EXPECT_EQ(ObjColour(av.addresses, -1).gesetzt(), false);

  // Station texts come with a leading space; an unknown station gives a single space.
  EXPECT_EQ(StationText(av.addresses, 1), QStringLiteral(" Umspannwerk Nord"));
  EXPECT_EQ(StationText(av.addresses, 0x2000), QStringLiteral(" Umspannwerk Süd"));
  EXPECT_EQ(StationText(av.addresses, 2), QStringLiteral(" "));
  EXPECT_EQ(av.addresses.stationTexts.anz, 2);

  // Identification order: the first octet lies in the lowest byte.
  EXPECT_EQ(IpText(av, 0x0A00A8C0), QStringLiteral("leitstelle"));
  EXPECT_EQ(IpText(av, 0x0100000A), QStringLiteral("gateway"));
  // An address without a host entry falls back to dotted notation.
  EXPECT_EQ(IpText(av, 0x0100007F), QStringLiteral("127.0.0.1"));

  // URS lines set the colour per cause in pfu.frb; cause 4 has no line and stays unset.
  EXPECT_EQ(av.view.pfu.frb[3].vg, 3);
  EXPECT_EQ(av.view.pfu.frb[3].hg, 14);
  EXPECT_EQ(av.view.pfu.frb[0x83].vg, 2);
  EXPECT_EQ(av.view.pfu.frb[0x83].hg, 0);
  EXPECT_FALSE(av.view.pfu.frb[4].gesetzt());

  ASSERT_EQ(s.anzeige.meldungen.size(), 1);
  EXPECT_EQ(s.anzeige.meldungen[0], QStringLiteral("Fehler in ") + kSample +
                                        QStringLiteral(": 22 Zeilen, 7 fehlerhaft:\n            Zeilen: "
                                                       "14,  15,  16,  17,  18,  19,  20"));
}

TEST(ObjectTexts, KeyModes) {
  struct Lookup {
    uint32_t oa;
    uint16_t ca;
    const char* name;
  };
  struct Case {
    const char* file;
    bool nibble, station;
    std::vector<Lookup> objects;
    std::vector<std::pair<uint16_t, const char*>> stations;
    int errors;
  };
  // In station mode an object line leads with the common address, so object 100 is known only for
  // stations 5 and 6. In nibble mode 0x23 and 0x13 share nibble 3, station 0x2F maps to station 2
  // like 0x23, and nibble 16 is an error. In the combined case 35 is 0x23 with nibble 3. The
  // lowercase keyword is read as a bad line, and the last file shows that no keyword means no
  // mode.
  const Case cases[] = {
      {"STATION;\nCA;5;Station 5;\n5;100;0;A5;\n6;100;1-2;A6;\n", false, true,
       {{100, 5, "A5"}, {100, 6, "A6"}, {100, 7, "-"}, {100, 0, "-"}},
       {{5, " Station 5"}, {6, " "}}, 0},
      // Nibble mode: objects by the low 4 bits, stations by the rest.
      {"QAZ;\nCA;2;Station 2;\n3;100;0;N3;\n16;100;0;zu groß;\n", true, false,
       {{100, 0x23, "N3"}, {100, 0x13, "N3"}, {100, 0x24, "-"}},
       {{0x23, " Station 2"}, {0x2F, " Station 2"}, {0x02, " "}}, 1},
      // Both: the nibble comes first, the whole common address keys the object.
      {"QAZ;\nSTATION;\n3;35;100;0;B;\n16;35;101;0;bad;\n3;x;102;0;bad;\n", true, true,
       {{100, 35, "B"}, {100, 3, "-"}, {101, 35, "-"}}, {}, 2},
      // The keyword is compared exactly.
      {"station;\n100;0;X;\n", false, false, {{100, 9, "X"}}, {}, 1},
      {"100;0;vorher;\n", false, false, {{100, 0, "vorher"}}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ObjTextStation s;
    s.load(QByteArray(c.file));
    EXPECT_EQ(s.st.av.addresses.nibbleMode, c.nibble);
    EXPECT_EQ(s.st.av.addresses.stationMode, c.station);
    for (const Lookup& l : c.objects) EXPECT_EQ(s.name(l.oa, l.ca), QString::fromUtf8(l.name)) << l.oa << " " << l.ca;
    for (const auto& [ca, text] : c.stations) {
      EXPECT_EQ(StationText(s.st.av.addresses, ca), QString::fromUtf8(text)) << ca;
      // The second call checks that a cached station text is returned unchanged.
      EXPECT_EQ(StationText(s.st.av.addresses, ca), QString::fromUtf8(text)) << "cached " << ca;
    }
    // errors only decides between one message and none; the exact count is not checked here.
    EXPECT_EQ(s.anzeige.meldungen.size(), c.errors > 0 ? 1 : 0);
  }
}

TEST(ObjectTexts, ErrorListStopsAt201Numbers) {
  ObjTextStation s;
  // 251 lines, of which 250 are bad, so the error list runs past its limit.
  QByteArray data = "100;0;gut;\n";  // line 1 is good
  for (int i = 0; i < 250; ++i) data += "kein Objekt;\n";
  s.load(data);
  EXPECT_EQ(s.st.av.addresses.objTexts.anz, 1);
  ASSERT_EQ(s.anzeige.meldungen.size(), 1);
  const QString m = s.anzeige.meldungen[0];
  EXPECT_TRUE(m.startsWith(QStringLiteral("Fehler in test.otx: 251 Zeilen, 250 fehlerhaft:\n"))) << m.toStdString();
  // A number counts only when it is followed by a list separator or ends the text.
  const QRegularExpression number(QStringLiteral("(\\d+)(,  |$)"));
  QStringList listed;
  // Skips the summary line so that "251" and "250" are not counted as listed lines.
  const QString list = m.mid(m.indexOf(u'\n'));
  for (auto it = number.globalMatch(list); it.hasNext();) listed << it.next().captured(1);
  ASSERT_EQ(listed.size(), 201);
  EXPECT_EQ(listed.first(), QStringLiteral("2"));
  EXPECT_EQ(listed.last(), QStringLiteral("202"));
  // Ten numbers per row: 201 numbers fill 20 rows and put one number in a 21st.
  EXPECT_EQ(list.count(QStringLiteral("\n            Zeilen: ")), 21);

  // Exact layout: a new line before the 1st and the 11th number.
  std::vector<int> twelve;
  // Twelve numbers, 3 to 36, give one full row of ten and a second row of two.
  for (int i = 1; i <= 12; ++i) twelve.push_back(i * 3);
  EXPECT_EQ(ObjTextErrorList(s.st.av, twelve),
            QStringLiteral("\n            Zeilen: 3,  6,  9,  12,  15,  18,  21,  24,  27,  30,  "
                           "\n            Zeilen: 33,  36"));
}

TEST(ObjectTexts, FailedLoadKeepsEverything) {
  ObjTextStation s;
  T_AllgVar& av = s.st.av;
  // Nibble mode on, station 1 as "Nord", one host, cause 7 coloured 5-6 and object 100 of nibble
  // 3; station 0x13 has nibble 3 and station 1.
  s.load("QAZ;\nCA;1;Nord;\nIP;1.2.3.4;host;\nURS;7;5-6;\n3;100;1;Objekt;\n");
  const T_AllgVar before = av;
  ASSERT_EQ(StationText(av.addresses, 0x13), QStringLiteral(" Nord"));

  QTemporaryDir dir;
  // Both a missing file and a directory must fail to be read.
  const QString unreadable[] = {dir.path() + QStringLiteral("/fehlt.otx"), dir.path()};
  for (const QString& name : unreadable) {
    s.log.records.clear();
    s.anzeige.meldungen.clear();
    EXPECT_FALSE(LoadObjectTexts(s.st, name)) << name.toStdString();
    EXPECT_TRUE(SameTable(av.addresses.objTexts, before.addresses.objTexts));
    EXPECT_TRUE(SameTable(av.addresses.stationTexts, before.addresses.stationTexts));
    EXPECT_TRUE(SameTable(av.addresses.ipTexts, before.addresses.ipTexts));
    EXPECT_TRUE(av.addresses.nibbleMode);
    EXPECT_EQ(av.addresses.dtOaTxt, before.addresses.dtOaTxt);
    EXPECT_EQ(av.view.pfu.frb[7].vg, 5);
    EXPECT_EQ(StationText(av.addresses, 0x13), QStringLiteral(" Nord"));

    const QString msg = QStringLiteral("Kann ") + name + QStringLiteral(" nicht lesen");
    // Each failure leaves exactly one log record, a message with error status from the end's
    // number, and shows the same text on the display.
    ASSERT_EQ(s.log.records.size(), 1u);
    const T_Telegramm& te = s.log.records[0];
    EXPECT_EQ(te.ta, taMeldung);
    EXPECT_EQ(te.stat, msFehler);
    EXPECT_EQ(te.ek, s.st.es1.em.enr);
    EXPECT_EQ(te.s0.str(), msg);
    EXPECT_EQ(s.anzeige.meldungen, QStringList{msg});
  }

  // The text is a format with one file name; extra placeholders stay empty.
  av.texts.TxtList[1519] = QStringLiteral("%s|%s|%d|%x|100%%");
  s.anzeige.meldungen.clear();
  EXPECT_FALSE(LoadObjectTexts(s.st, unreadable[0]));
  EXPECT_EQ(s.anzeige.meldungen, QStringList{unreadable[0] + QStringLiteral("|||%x|100%")});
}

TEST(ObjectTexts, LoadReplacesAndClearEmpties) {
  ObjTextStation s;
  T_AllgVar& av = s.st.av;
  s.load("STATION;\nCA;1;Nord;\n1;100;2;alt;\nURS;7;5;\n");
  EXPECT_EQ(StationText(av.addresses, 1), QStringLiteral(" Nord"));
  s.load("CA;1;Süd;\n200;0;neu;\n");
  EXPECT_FALSE(av.addresses.stationMode) << "key modes start off with every load";
  EXPECT_EQ(StationText(av.addresses, 1), QStringLiteral(" Süd")) << "the station cache is cleared by a load";
  EXPECT_EQ(s.name(100, 1), QStringLiteral("-"));
  EXPECT_EQ(s.name(200, 1), QStringLiteral("neu"));
  EXPECT_EQ(av.view.pfu.frb[7].vg, 5) << "cause colours are set by URS lines, not cleared";

  // Clearing empties objects and stations; IP lookups then fall back to dotted notation.
  ClearObjectTexts(av);
  EXPECT_EQ(av.addresses.objTexts.anz, 0);
  EXPECT_EQ(ObjTextIndex(av.addresses, 200, 0), -1);
  EXPECT_EQ(StationText(av.addresses, 1), QStringLiteral(" "));
  EXPECT_EQ(IpText(av, 0x04030201), QStringLiteral("1.2.3.4"));
}

TEST(ObjectTexts, EncodingsLineEndsAndSeparator) {
  {
    ObjTextStation s;  // Windows-1252 with CR LF
    // Bytes that are not valid UTF-8 are read as Windows-1252, CR LF ends lines, and a line
    // wrapped in quotes is read without them.
    s.load("CA;1;Umspannwerk S\xFC" "d;\r\n100;0;Gr\xF6\xDF" "e;\r\n\"101;3;zitiert\"\r\n");
    EXPECT_EQ(StationText(s.st.av.addresses, 1), QStringLiteral(" Umspannwerk Süd"));
    EXPECT_EQ(s.name(100, 0), QStringLiteral("Größe"));
    EXPECT_EQ(s.name(101, 0), QStringLiteral("zitiert"));
    EXPECT_TRUE(s.anzeige.meldungen.isEmpty());
  }
  {
    ObjTextStation s;  // byte-order mark before the first keyword
    s.load("\xEF\xBB\xBF" "CA;1;Nord;\n");
    EXPECT_EQ(StationText(s.st.av.addresses, 1), QStringLiteral(" Nord"));
  }
  {
    ObjTextStation s;  // the separator of the text table
    s.st.av.texts.tz = u'|';
    // A line with an empty first field is neither reported nor entered, and a line that lacks the
    // table's separator does not overwrite object 100.
    s.load("CA|1|Nord|\n|100|0|Kommentar|\n100|0|Objekt|\n100;0;kein Trenner\n");
    EXPECT_EQ(StationText(s.st.av.addresses, 1), QStringLiteral(" Nord"));
    EXPECT_EQ(s.name(100, 0), QStringLiteral("Objekt"));
    EXPECT_TRUE(s.anzeige.meldungen.isEmpty());
  }
}

TEST(ObjectTexts, ColourSpecifications) {
  // Accepted specs are one colour or two joined by '-', each 0 to 19, optionally hex after the '$'
  // prefix; the foreground goes in the low byte and the background in the high byte, so "2-14"
  // gives 0x0E02 and "$13" is 19.
  const std::pair<const char*, int> cases[] = {
      {"", 0},        {"0", 0},        {" 2 ", 0x0002},  {"2-14", 0x0E02}, {"19 - 19", 0x1313},
      {"0-5", 0x0500}, {"$13", 0x0013}, {"20", -1},       {"2-20", -1},     {"-3", -1},
      {"2-", -1},     {"2-3-4", -1},   {"rot", -1},      {"1,2", -1},
  };
  for (const auto& [angabe, expected] : cases) {
    // Preset to 0xFFFF so that a success has to write every expected value itself.
    uint16_t cl = 0xFFFF;
    const bool ok = ParseColourSpec(QString::fromLatin1(angabe), u'$', cl);
    EXPECT_EQ(ok ? int(cl) : -1, expected) << angabe;
  }
}

TEST(ObjectTexts, ObjectAddressField) {
  T_AllgVar av;
  av.ap.adrioa.anz = 3;
  av.ap.adrioa.fd[0] = av.ap.adrioa.fd[1] = av.ap.adrioa.fd[2] = 8;
  RebuildAddressFormats(av);  // lgoastr 12
  // 66051 is 0x010203, shown one field per octet; with a name the field is padded to 33
  // characters, and a longer name is kept whole with one trailing space.
  EXPECT_EQ(ObjAddrField(av, 66051, QString()), QStringLiteral("  1-  2-  3  "));
  EXPECT_EQ(ObjAddrField(av, 66051, QStringLiteral("Pumpe")),
            QStringLiteral("  1-  2-  3 Pumpe").leftJustified(33));
  const QString longName(30, u'x');
  EXPECT_EQ(ObjAddrField(av, 66051, longName), QStringLiteral("  1-  2-  3 ") + longName + u' ');
}

TEST(ObjectTexts, LanguageFilesWordTheTexts) {
  for (const char* ext : {"ger", "usa"}) {
    QFile f(QStringLiteral(TELEBENCH_RESOURCES "/QorxText.") + QLatin1String(ext));
    // Skips when the resource directory has no language file for this extension.
    if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no language file yet";
    QStringList texte;
    const TextLadeErgebnis r = LeseTextTabelle(f.readAll(), true, f.fileName(), texte);
    ASSERT_EQ(r.fehler, 0) << r.message.toStdString();
    T_AllgVar av;
    av.texts.TxtList = texte;
    SCOPED_TRACE(ext);
    EXPECT_EQ(av.GetText(26), QStringLiteral("-"));
    EXPECT_FALSE(av.GetText(883).trimmed().isEmpty());
    EXPECT_TRUE(av.GetText(1431).endsWith(av.GetText(1430)));
    EXPECT_FALSE(av.GetText(1433).isEmpty());
    const QRegularExpression ph(QStringLiteral("%[sd]"));
    EXPECT_EQ(av.GetText(1432).count(ph), 4);
    EXPECT_EQ(av.GetText(1519).count(ph), 1);
  }
}

}  // namespace telebench
