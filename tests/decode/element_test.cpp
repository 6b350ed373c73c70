/*
 * Tests FmtElement, which turns the information element of an I-format telegram into display text
 * and advances the read position pb past the octets it used. Ctx builds each case as a telegram
 * holding only the given element octets from kOfsElem on, with lg ending right after them. Each
 * case is formatted in the logical and compact views with both shipped language files: German with
 * German number separators, English with US ones. The expected texts fix wording, number formats,
 * time tags and the exact number of octets consumed. Later tests cover truncated elements, lengths
 * outside the record, and that nothing past lg is ever read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/TextTable.h"
#include "decode/Element.h"
#include "decode/Catalogue.h"
#include "decode/LocaleTexts.h"

namespace telebench {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int L = viewLogisch;
constexpr int K = viewKompakt;

// The shipped language files, German (0) and English (1), loaded once.
const T_AllgVar& Geladen(int sprache) {
  // The static arrays keep each language's table for the whole run; versucht records the attempt,
  // so a missing or unreadable file is not retried and leaves an empty table, which Texte then
  // reports as a failure.
  static T_AllgVar av[2];
  static bool versucht[2] = {false, false};
  if (!versucht[sprache]) {
    versucht[sprache] = true;
    QFile f(QStringLiteral(TELEBENCH_RESOURCES "/QorxText.") + SprachEndung(sprache));
    if (f.open(QIODevice::ReadOnly)) {
      QStringList texte;
      // The texts are taken over only when the table reads without errors, and ApplyTextSettings
      // is then run on the loaded list.
      if (LeseTextTabelle(f.readAll(), true, f.fileName(), texte).fehler == 0) {
        av[sprache].texts.TxtList = texte;
        ApplyTextSettings(av[sprache]);
      }
    }
  }
  return av[sprache];
}

// German texts with German separators, English texts with US separators.
const T_AllgVar& Texte(int sprache) {
  // The default locale is set before each use because the number texts follow it: the same value
  // reads 50,00% in German and 50.00% in English.
  QLocale::setDefault(sprache == 0 ? QLocale(QLocale::German, QLocale::Germany)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
  const T_AllgVar& av = Geladen(sprache);
  EXPECT_GE(av.texts.TxtList.size(), 1000) << "language file " << sprache << " did not load";
  return av;
}

class Element : public ::testing::Test {
 protected:
  // Restores the system locale so that the defaults set by a test do not carry over into later
  // tests.
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// A context holding an I-format telegram of type t whose first element
// starts at octet 15 and is followed by exactly the given octets.
T_TeleAusgabe Ctx(const T_AllgVar& av, int v, int t, const Bytes& elem) {
  T_TeleAusgabe c;
  std::memset(&c.te, 0, sizeof c.te);
  c.te.ta = taI;
  c.te.typ = uint8_t(t);
  // One object without the sequence bit, so FmtElement reads a single element.
  c.te.struk = 1;
  std::copy(elem.begin(), elem.end(), c.te.b + kOfsElem);  // also when empty
  // lg ends exactly after the element, so any read past it would fall outside what the case
  // supplies.
  c.te.lg = int16_t(kOfsElem + int(elem.size()));
  c.pb = kOfsElem;
  c.v = v;
  c.av = &av;
  return c;
}

// Joins octet tables so an element can be written as value octets followed by a time tag.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Lets a string literal be placed before a std::string in the case tables.
std::string operator+(const char* a, const std::string& b) { return std::string(a) + b; }

// CP56Time2a: 1234 ms, minute 5 with IV, hour 12 with SU, Wednesday (3) 14 Feb 2024.
const Bytes kZeit = {0xD2, 0x04, 0x85, 0x8C, 0x6E, 0x02, 0x18};
// Expected renderings of kZeit: German and English differ in the day-of-week label, the date order
// and the summer-time flag, and both end in two blanks.
const std::string kZeitGer = "WT=3 14.02.24  IV SZ 12:05:01,234  ";
const std::string kZeitUsa = "DoW=3 2/14/24  IV SU 12:05:01,234  ";

// One case: view, type identification, element octets, and the expected UTF-8 text for each
// language.
struct Fall {
  int v;
  int typ;
  Bytes elem;
  std::string ger;  // UTF-8; empty: not checked in German
  std::string usa;
};

// Every case must consume exactly its octets.
void Pruefe(const std::vector<Fall>& faelle) {
  for (int sprache = 0; sprache < 2; ++sprache) {
    const T_AllgVar& av = Texte(sprache);
    for (const Fall& f : faelle) {
      const std::string& erwartet = sprache == 0 ? f.ger : f.usa;
      // An empty expectation skips that language, so a case can be checked in one language only.
      if (erwartet.empty()) continue;
      T_TeleAusgabe c = Ctx(av, f.v, f.typ, f.elem);
      EXPECT_EQ(FmtElement(c).toStdString(), erwartet) << "type " << f.typ << " view " << f.v << " language " << sprache;
      // Checks consumption as well as text: pb must end exactly after the supplied octets.
      EXPECT_EQ(c.pb, kOfsElem + int(f.elem.size())) << "type " << f.typ << ": octets consumed";
    }
  }
}

}  // namespace

namespace {
// Copies a float's octets in host order into an element.
Bytes F32(float f) {
  Bytes b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}
// CP56Time2a without flags: 08:30:00,000 on Friday 1 Dec 2023, no day of week.
const Bytes kZeit2 = {0x00, 0x00, 0x1E, 0x08, 0x01, 0x0C, 0x17};
const std::string kZeit2Ger = "01.12.23  08:30:00,000  ";
const std::string kZeit2Usa = "12/1/23  08:30:00,000  ";
}  // namespace

TEST_F(Element, BuildingBlocks) {
  const T_AllgVar& av = Texte(0);
  // FmtSecMs splits milliseconds into two-digit seconds and three-digit milliseconds: 1234 gives
  // "01,234" and 65535 gives "65,535".
  EXPECT_EQ(FmtSecMs(1234), "01,234");
  EXPECT_EQ(FmtSecMs(5), "00,005");
  EXPECT_EQ(FmtSecMs(65535), "65,535");
  EXPECT_EQ(Hex2(0xAB), "AB");
  EXPECT_EQ(Hex2(0x0F), "0F");
  EXPECT_EQ(Hex4(0xBEEF), "BEEF");
  EXPECT_EQ(Hex4(0x12), "0012");
  // Bin8 writes the most significant bit first: 0xA5 gives 10100101.
  EXPECT_EQ(Bin8(av, 0xA5), "10100101");
  EXPECT_EQ(LabelNum(av, 313, 7), "QU=7");
  // FlagNum gives nothing for 0 and otherwise the label, '=', the value and a trailing blank.
  EXPECT_EQ(FlagNum(av, 274, 0), "");
  EXPECT_EQ(FlagNum(av, 274, 3), "Res=3 ");
  EXPECT_EQ(AddBlank(""), "");
  EXPECT_EQ(AddBlank("x"), "x ");
  // Thousands groups with the locale separator and right-justifies to the width: -5 in width 7
  // gets five leading blanks.
  EXPECT_EQ(Thousands(1234567, 7), "1.234.567");
  EXPECT_EQ(Thousands(-5, 7), "     -5");
  T_AllgVar bits = av;
  // bitz supplies the characters for 0 and 1, so 0x81 reads "#......#".
  bits.texts.bitz = QStringLiteral(".#");
  EXPECT_EQ(Bin8(bits, 0x81), "#......#");
}

TEST_F(Element, QualityDescriptorsAndPoints) {
  // In the compact view flags always use the short words; in the logical view a single flag is
  // spelled out, and with more than two set flags the short words return.
  Pruefe({
      // SIQ: one flag gives the long word in Logisch, the short one elsewhere
      {K, 1, {0x81}, "Ein  IV  ", "on  IV  "},
      {L, 1, {0x81}, "Ein  ungültig  ", "on  invalid  "},
      {L, 1, {0x00}, "Aus  ", "off  "},
      {L, 1, {0x0E}, "Aus  Res=7  ", "off  Res=7  "},
      // DIQ: more than two flags switch Logisch to the short words
      {L, 3, {0xF2}, "Ein  IV NT SB BL  ", "on  IV NT SB BL  "},
      {L, 3, {0x91}, "Aus  ungültig blockiert  ", "off  invalid blocked  "},
      {L, 3, {0x60}, "Zwischenstellung  nicht aktuell ersetzt  ", "intermediate  not topical substituted  "},
      {K, 3, {0x0F}, "Störstellung  R=3  ", "indeterminate  R=3  "},
      // QDS behind a scaled value: reserved bits, overflow, every flag
      {L, 11, {0x00, 0x00, 0x0E}, "     0  Res=7  ", "     0  Res=7  "},
      {K, 11, {0x00, 0x00, 0x0E}, "     0  R=7  ", "     0  R=7  "},
      {L, 11, {0x00, 0x00, 0x01}, "     0  Überlauf  ", "     0  overflow  "},
      {K, 11, {0x00, 0x00, 0xF1}, "     0  IV NT SB BL OV  ", "     0  IV NT SB BL OV  "},
      {L, 11, {0x00, 0x00, 0x90}, "     0  ungültig blockiert  ", "     0  invalid blocked  "},
      {L, 11, {0x00, 0x00, 0x21}, "     0  ersetzt Überlauf  ", "     0  substituted overflow  "},
      // VTI: signed 7 bits and the transient flag
      {L, 5, {0xC5, 0x00}, "-59  in Bewegung  ", "-59  transient  "},
      {K, 5, {0xC5, 0x00}, "-59  Bew  ", "-59  trans  "},
      {L, 5, {0x3F, 0x40}, "63  nicht aktuell  ", "63  not topical  "},
      {L, 5, {0x40, 0x00}, "-64  ", "-64  "},
  });
}

TEST_F(Element, MeasuredValues) {
  // Normalised worked example: 0x80, 0x3E is 16000 little-endian, and 16000 × 100 / 32000 = 50%.
  // Below 10% three decimals are shown, below 100% two and otherwise one, so 3 gives 0,009% and
  // 32000 gives 100,0%.
  Pruefe({
      // normalised: decimals by size, -32768 beyond 100 %, full scale = 100 %
      {L, 9, {0x80, 0x3E, 0x00}, " 16000= 50,00%  ", " 16000= 50.00%  "},
      {L, 9, {0x00, 0x80, 0x01}, "-32768=-102,4%  Überlauf  ", "-32768=-102.4%  overflow  "},
      {K, 9, {0x00, 0x80, 0x01}, "-32768=-102,4%  OV  ", "-32768=-102.4%  OV  "},
      {L, 21, {0x03, 0x00}, "     3= 0,009%  ", "     3= 0.009%  "},
      {L, 21, {0xFF, 0xFF}, "    -1=-0,003%  ", "    -1=-0.003%  "},
      {L, 21, {0x00, 0x7D}, " 32000= 100,0%  ", " 32000= 100.0%  "},
      {L, 21, {0x7F, 0x7D}, " 32127= 100,4%  ", " 32127= 100.4%  "},
      {L, 34, Bytes{0x80, 0x0C, 0x80} + kZeit, "  3200= 10,00%  ungültig  " + kZeitGer,
       "  3200= 10.00%  invalid  " + kZeitUsa},
      // scaled
      {L, 11, {0x2E, 0xFB, 0x00}, " -1234  ", " -1234  "},
      {L, 35, Bytes{0xFF, 0x7F, 0x00} + kZeit2, " 32767  " + kZeit2Ger, " 32767  " + kZeit2Usa},
      // short float: locale decimal point; not-a-number and infinity said so
      {L, 13, F32(1234.5678f) + Bytes{0x00}, "1234,568  ", "1234.568  "},
      {L, 13, F32(-0.5f) + Bytes{0x00}, "-0,5  ", "-0.5  "},
      {L, 13, F32(1e10f) + Bytes{0x00}, "1e+10  ", "1e+10  "},
      {L, 13, Bytes{0x00, 0x00, 0xC0, 0x7F, 0x00}, "NaN  ", "NaN  "},
      {K, 13, Bytes{0x01, 0x00, 0xC0, 0xFF, 0x00}, "NaN  ", "NaN  "},
      {L, 13, Bytes{0x00, 0x00, 0x80, 0xFF, 0x00}, "-Inf  ", "-Inf  "},
      {K, 13, Bytes{0x00, 0x00, 0x80, 0x7F, 0x00}, "+Inf  ", "+Inf  "},
      {L, 36, F32(0.1f) + Bytes{0x80} + kZeit, "0,1  ungültig  " + kZeitGer, "0.1  invalid  " + kZeitUsa},
  });
}

TEST_F(Element, FullScaleFollowsTheGeneralParameter) {
  // A copy, because the full scale is changed below.
  T_AllgVar av = Texte(0);
  auto fmt = [&](int16_t x) {
    T_TeleAusgabe c = Ctx(av, L, 21, {uint8_t(x), uint8_t(uint16_t(x) >> 8)});
    return FmtElement(c).toStdString();
  };
  av.ap.mw100 = 10000;
  EXPECT_EQ(fmt(10000), " 10000= 100,0%  ");
  EXPECT_EQ(fmt(-10000), "-10000=-100,0%  ");
  // With full scale 10000, 500 is 5%, below 10, so three decimals: 5,000%.
  EXPECT_EQ(fmt(500), "   500= 5,000%  ");
  av.ap.mw100 = 0;  // from a corrupt file header: no division by zero
  // With full scale 0 the result equals that for 32000: 16000 still reads 50%.
  EXPECT_EQ(fmt(16000), " 16000= 50,00%  ");
}

// The value texts are built without printf; they must still read exactly as
// printf's "%6d=%6.*f%%  " and "%6d  " do, for every value and full scale.
TEST_F(Element, NormalisedAndScaledTextsAreThoseOfPrintf) {
  T_AllgVar av = Texte(1);
  // The element is empty because FmtNormalised is called directly on each value.
  T_TeleAusgabe c = Ctx(av, L, 9, {});
  // Full scales of 7 and 1 push percentages past the six-character field: 32767 × 100 / 1 =
  // 3276700, so the text must widen just as printf's does.
  for (const int32_t mw : {32000, 10000, 32767, 7, 1}) {
    av.ap.mw100 = mw;
    int falsch = 0;
    // falsch ends the loop after five mismatches to keep the failure output short.
    for (int x = -32768; x <= 32767 && falsch < 5; ++x) {
      const float p = float(x) * 100.0f / float(mw);
      const float ap = std::fabs(p);
      char buf[64];
      // The reference computes the percentage in float and picks the decimals from its absolute
      // value, so FmtNormalised has to round the same float in the same way.
      std::snprintf(buf, sizeof buf, "%6d=%6.*f%%  ", x, ap < 10 ? 3 : ap < 100 ? 2 : 1, double(p));
      const std::string n = FmtNormalised(c, int16_t(x)).toStdString();
      if (n != buf) ++falsch;
      EXPECT_EQ(n, buf) << "full scale " << mw;
      std::snprintf(buf, sizeof buf, "%6d  ", x);
      EXPECT_EQ(FmtScaled(int16_t(x)).toStdString(), buf);
    }
  }
}

// Telegram numbers are grouped without asking QLocale each time; every locale
// must still read as QLocale writes it, also those grouping otherwise.
TEST_F(Element, GroupedNumbersAreTheLocales) {
  const QLocale c = QLocale::c();
  QLocale ohneGruppen(QLocale::German, QLocale::Germany);
  ohneGruppen.setNumberOptions(QLocale::OmitGroupSeparator);
  // The list includes the C locale, German with grouping turned off, and locales whose separators
  // or digits may differ from German and English.
  for (const QLocale& l : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates),
                           c, ohneGruppen, QLocale(QLocale::Hindi, QLocale::India),
                           QLocale(QLocale::Spanish, QLocale::Spain), QLocale(QLocale::French, QLocale::France),
                           QLocale(QLocale::Arabic, QLocale::Egypt)}) {
    QLocale::setDefault(l);
    LocaleTexts t;
    // Follow takes over the current default locale, so it is called after setDefault for each
    // locale.
    t.Follow();
    for (const int64_t x : {int64_t(0), int64_t(5), int64_t(-5), int64_t(1234), int64_t(12345), int64_t(123456),
                            int64_t(1234567), int64_t(-98765432), int64_t(2147483647), int64_t(1) << 40})
      EXPECT_EQ(t.Thousands(x, 0), l.toString(qlonglong(x))) << l.name().toStdString() << " " << x;
    // A width pads the locale's text on the left, like rightJustified.
    EXPECT_EQ(t.Thousands(5, 4), l.toString(5).rightJustified(4));
  }
}

TEST_F(Element, BitStringsAndCounters) {
  const Bytes wert = {0x78, 0x56, 0x34, 0x12};
  const std::string bits = "00010010  00110100  01010110  01111000  ";
  // 0x12345678 is stored little-endian, and the bits are shown with the most significant octet
  // first, two blanks after each octet.
  Pruefe({
      // Logisch shows bits unless the QDS of a type 7 says something
      {L, 7, wert + Bytes{0x00}, bits, bits},
      {L, 7, wert + Bytes{0x80}, "$12 $34 $56 $78  ungültig  ", "$12 $34 $56 $78  invalid  "},
      {K, 7, wert + Bytes{0x00}, "$12 $34 $56 $78  ", "$12 $34 $56 $78  "},
      {L, 8, wert + Bytes{0x80, 0x5F, 0xEA, 0x07}, bits + "ungültig  07:59,999  ", bits + "invalid  07:59,999  "},
      {L, 33, wert + Bytes{0x00} + kZeit2, "$12 $34 $56 $78  " + kZeit2Ger, "$12 $34 $56 $78  " + kZeit2Usa},
      {L, 20, {0x01, 0x00, 0xFF, 0x00, 0x00}, "00000000  11111111  00000000  00000001  ",
       "00000000  11111111  00000000  00000001  "},
      {K, 20, {0x01, 0x00, 0xFF, 0x00, 0x00}, "$00 $FF $00 $01  ", "$00 $FF $00 $01  "},
      {L, 51, {0x01, 0x00, 0x00, 0x80}, "10000000  00000000  00000000  00000001  ",
       "10000000  00000000  00000000  00000001  "},
      {K, 64, Bytes{0x01, 0x00, 0x00, 0x80} + kZeit2, "10000000  00000000  00000000  00000001  " + kZeit2Ger, ""},
      // counters: sequence number, flags long only when one is set, grouped value
      {L, 15, {0x87, 0xD6, 0x12, 0x00, 0x45}, "korrigiert  Folgenr.=5  1.234.567  ",
       "adjusted  sequence=5  1,234,567  "},
      {L, 15, {0xFB, 0xFF, 0xFF, 0xFF, 0xE1}, "IV CA CY  Folgenr.=1       -5  ", "IV CA CY  sequence=1       -5  "},
      {K, 15, {0xD2, 0x04, 0x00, 0x00, 0x21}, "CY  SQ=1    1.234  ", "CY  SQ=1    1,234  "},
      {L, 15, {0x00, 0x00, 0x00, 0x80, 0x1F}, "Folgenr.=31  -2.147.483.648  ", "sequence=31  -2,147,483,648  "},
      {L, 37, Bytes{0x00, 0x00, 0x00, 0x00, 0x80} + kZeit, "IV  Folgenr.=0        0  " + kZeitGer,
       "IV  sequence=0        0  " + kZeitUsa},
  });
}

TEST_F(Element, TimeTags) {
  // A time field out of range is printed as it stands, and the tag is prefixed with the
  // invalid-time words instead of being corrected.
  Pruefe({
      // CP56: flags IV, SB, SU; day of week
      {L, 30, Bytes{0x01} + kZeit, "Ein  " + kZeitGer, "on  " + kZeitUsa},
      {L, 103, kZeit2, kZeit2Ger, kZeit2Usa},
      {L, 103, {0x0F, 0x27, 0x3B, 0x17, 0xFF, 0x0C, 0x63}, "WT=7 31.12.99  23:59:09,999  ", "DoW=7 12/31/99  23:59:09,999  "},
      // fields out of range are shown as they are, and the tag is marked
      {L, 103, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x17}, "Zeit ungültig 00.00.23  00:00:00,000  ",
       "time invalid 0/0/23  00:00:00,000  "},
      {L, 103, {0x00, 0x00, 0x40, 0x17, 0x0A, 0x0D, 0xFF}, "Zeit ungültig 10.13.127  SB 23:00:00,000  ",
       "time invalid 13/10/127  SB 23:00:00,000  "},
      {L, 103, {0x60, 0xEA, 0x3F, 0x1F, 0x01, 0x0F, 0x17}, "Zeit ungültig 01.15.23  31:63:60,000  ",
       "time invalid 15/1/23  31:63:60,000  "},
      {K, 103, {0x00, 0x00, 0x00, 0x00, 0x1F, 0x02, 0x17}, "Zeit ungültig 31.02.23  00:00:00,000  ",
       "time invalid 2/31/23  00:00:00,000  "},
      // CP24 with IV and SB; minute and milliseconds out of range
      {L, 2, {0x01, 0x5F, 0xEA, 0xC7}, "Ein  07:59,999  IV SB ", "on  07:59,999  IV SB "},
      {L, 2, {0x01, 0x60, 0xEA, 0x3C}, "Ein  Zeit ungültig 60:60,000  ", "on  time invalid 60:60,000  "},
      {K, 4, {0x02, 0x00, 0x00, 0x00}, "Ein  00:00,000  ", "on  00:00,000  "},
      // CP16 behind SEP: EI flag, quality only above 15 or with bit 2
      {L, 38, Bytes{0x0A, 0xF4, 0x01} + kZeit, "Ein  EI t=00,500s  " + kZeitGer, "on  EI t=00,500s  " + kZeitUsa},
      {L, 38, Bytes{0x86, 0xE8, 0x03} + kZeit, "Ein  ungültig Res=1 t=01,000s  " + kZeitGer,
       "on  invalid Res=1 t=01,000s  " + kZeitUsa},
      {L, 17, {0x01, 0x00, 0x00, 0x5F, 0xEA, 0x07}, "Aus  t=00,000s  07:59,999  ", "off  t=00,000s  07:59,999  "},
      // SPE and OCI with QDP
      {L, 39, Bytes{0xC3, 0x11, 0x10, 0x27} + kZeit, "R=3 L1 GA  blockiert Res=1 t=10,000s  " + kZeitGer,
       "R=3 SL1 GS  blocked Res=1 t=10,000s  " + kZeitUsa},
      {K, 39, Bytes{0x3F, 0x08, 0x00, 0x00} + kZeit, "RW E L3 L2 L1 GA  EI t=00,000s  " + kZeitGer,
       "SRD SIE SL3 SL2 SL1 GS  EI t=00,000s  " + kZeitUsa},
      {L, 40, Bytes{0x09, 0x00, 0x00, 0x00} + kZeit, "AL3 GAL t=00,000s  " + kZeitGer, "CL3 GC t=00,000s  " + kZeitUsa},
      {K, 40, Bytes{0xF6, 0xF0, 0x00, 0x00} + kZeit, "R=15 AL2 AL1 IV NT SB BL t=00,000s  " + kZeitGer,
       "R=15 CL2 CL1 IV NT SB BL t=00,000s  " + kZeitUsa},
      {L, 19, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "AL1 t=00,000s  00:00,000  ", "CL1 t=00,000s  00:00,000  "},
  });
}

TEST_F(Element, CommandsAndSetPoints) {
  // Command texts depend on the view: the logical view writes select and execute in full together
  // with the qualifier name, while the compact view abbreviates both.
  Pruefe({
      // single, double and regulating step commands: S/E, QU, reserved bit
      {L, 45, {0x85}, "Ein  Anwahl Kurzimpuls  ", "on  select short pulse  "},
      {K, 45, {0x85}, "Ein  Anw Kurzimpuls  ", "on  Sel short pulse  "},
      {L, 45, {0x03}, "Ein  Ausführen Kennung=0  Res=1 ", "on  execute qualifier=0  Res=1 "},
      {K, 45, {0x03}, "Ein  Ausf QU=0  Res=1 ", "on  Exe QU=0  Res=1 "},
      {L, 45, {0x7C}, "Aus  Ausführen Kennung=31  ", "off  execute qualifier=31  "},
      {L, 46, {0x0A}, "Ein  Ausführen Langimpuls  ", "on  execute long pulse  "},
      {L, 59, Bytes{0x89} + kZeit, "Aus  Anwahl Langimpuls  " + kZeitGer, "off  select long pulse  " + kZeitUsa},
      {L, 47, {0x8D}, "tiefer  Anwahl Dauerbefehl  ", "lower  select persistent  "},
      {K, 60, Bytes{0x0E} + kZeit, "höher  Ausf Dauerbefehl  " + kZeitGer, "higher  Exe persistent  " + kZeitUsa},
      {L, 47, {0x00}, "unzulässig  Ausführen Kennung=0  ", "not permitted  execute qualifier=0  "},
      // set points with QOS
      {L, 48, {0x80, 0x3E, 0x80}, " 16000= 50,00%  Anwahl Kennung=0  ", " 16000= 50.00%  select qualifier=0  "},
      {K, 48, {0x80, 0x3E, 0x80}, " 16000= 50,00%  Anw QL=0  ", " 16000= 50.00%  Sel QL=0  "},
      {L, 49, {0x64, 0x00, 0x05}, "   100  Ausführen Kennung=5  ", "   100  execute qualifier=5  "},
      {K, 63, F32(1.5f) + Bytes{0x7F} + kZeit, "1,5  Ausf QL=127  " + kZeitGer, "1.5  Exe QL=127  " + kZeitUsa},
      {L, 61, Bytes{0x00, 0x00, 0x00} + kZeit2, "     0= 0,000%  Ausführen Kennung=0  " + kZeit2Ger, ""},
      // test word, read command, clock synchronisation
      {L, 104, {0x34, 0x12}, "$1234  ", "$1234  "},
      {L, 107, Bytes{0xCD, 0xAB} + kZeit, "$ABCD  " + kZeitGer, "$ABCD  " + kZeitUsa},
      {L, 103, kZeit, kZeitGer, kZeitUsa},
  });
}

TEST_F(Element, SystemQualifiers) {
  // A qualifier without its own text prints as the qualifier label, '=', and the number.
  Pruefe({
      // COI
      {L, 70, {0x82}, "Fernrücksetzen  nach Parameteränderung", "remote reset  after parameter change"},
      {L, 70, {0x83}, "Kennung=3  nach Parameteränderung", "qualifier=3  after parameter change"},
      {L, 70, {0x00}, "Hilfsspannung ein  ", "local power on  "},
      {L, 70, {0x01}, "Rücksetzen vor Ort  ", "local manual reset  "},
      // QOI
      {L, 100, {20}, "Generalabfrage", "station interrogation"},
      {L, 100, {21}, "Gruppenabfrage 1", "group interrogation 1"},
      {L, 100, {36}, "Gruppenabfrage 16", "group interrogation 16"},
      {L, 100, {37}, "Kennung=37", "qualifier=37"},
      {L, 100, {0}, "Kennung=0", "qualifier=0"},
      // QCC: request and freeze
      {L, 101, {0x05}, "alle Zähler  lesen", "general counter request  read"},
      {L, 101, {0x41}, "Zählergruppe 1  einfrieren", "counter group 1  freeze"},
      {L, 101, {0x84}, "Zählergruppe 4  einfrieren und rücksetzen", "counter group 4  freeze with reset"},
      {L, 101, {0xC0}, "kein Zähler  rücksetzen", "no counter  reset"},
      {L, 101, {0x07}, "Kennung=7  lesen", "qualifier=7  read"},
      // QRP
      {L, 105, {1}, "Prozess rücksetzen", "reset process"},
      {L, 105, {2}, "Ereignispuffer rücksetzen", "reset event buffer"},
      {L, 105, {3}, "Kennung=3", "qualifier=3"},
      // parameters: QPM with POP and LPC, kinds 1..4 and others; QPA
      {L, 110, {0x00, 0x00, 0xC1}, "     0= 0,000%  außer Betrieb geändert Schwellwert",
       "     0= 0.000%  not in operation changed threshold value"},
      {L, 110, {0x00, 0x00, 0x02}, "     0= 0,000%  Glättungsfaktor", "     0= 0.000%  smoothing factor"},
      {L, 111, {0x05, 0x00, 0x43}, "     5  geändert untere Grenze", "     5  changed low limit"},
      {L, 111, {0x05, 0x00, 0x07}, "     5  Parameterart=7", "     5  kind of parameter=7"},
      {K, 111, {0x05, 0x00, 0x07}, "     5  KPA=7", "     5  KPA=7"},
      {K, 112, F32(-0.5f) + Bytes{0x04}, "-0,5  obere Grenze", "-0.5  high limit"},
      {L, 113, {1}, "geladene Parameter", "loaded parameters"},
      {L, 113, {2}, "Parameter des Objekts", "parameter of object"},
      {L, 113, {3}, "zyklische Übertragung", "cyclic transmission"},
      {L, 113, {0}, "Kennung=0", "qualifier=0"},
  });
}

TEST_F(Element, FileTransfer) {
  // Lengths are three octets little-endian: 0xE8, 0x03, 0x00 gives 1000. Only some request and
  // acknowledge codes add a word after their hexadecimal value.
  Pruefe({
      {L, 120, {0x01, 0x00, 0xE8, 0x03, 0x00, 0x80}, "Datei=1  Länge=1000  FRQ=80 negativ",
       "file=1   length=1000 FRQ=80 negative"},
      {K, 120, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, "Datei=1  Länge=0     FRQ=00 positiv",
       "file=1   length=0    FRQ=00 positive"},
      {L, 121, {0x02, 0x00, 0x03, 0xC8, 0x00, 0x00, 0x00}, "Datei=2  Abschn=3 Länge=200   SRQ=00 bereit",
       "file=2   section=3 length=200  SRQ=00 ready"},
      {L, 121, {0x02, 0x00, 0x03, 0xC8, 0x00, 0x00, 0x80}, "Datei=2  Abschn=3 Länge=200   SRQ=80 nicht bereit",
       "file=2   section=3 length=200  SRQ=80 not ready"},
      {L, 122, {0x01, 0x00, 0x00, 0x02}, "Datei=1  Abschn=0 SCQ=02 Datei anfordern",
       "file=1   section=0 SCQ=02 request file"},
      {L, 122, {0x01, 0x00, 0x01, 0x07}, "Datei=1  Abschn=1 SCQ=07 Abschnitt abbrechen",
       "file=1   section=1 SCQ=07 deactivate section"},
      {L, 122, {0x01, 0x00, 0x01, 0x12}, "Datei=1  Abschn=1 SCQ=12", "file=1   section=1 SCQ=12"},
      {L, 123, {0x01, 0x00, 0x01, 0x03, 0x5A}, "Datei=1  Abschn=1 LSQ=03 Abschnitt ohne Abbruch CHS=5A",
       "file=1   section=1 LSQ=03 section transfer without deactivation CHS=5A"},
      {L, 123, {0x01, 0x00, 0x01, 0x05, 0x5A}, "Datei=1  Abschn=1 LSQ=05 CHS=5A", "file=1   section=1 LSQ=05 CHS=5A"},
      {L, 124, {0x01, 0x00, 0x01, 0x23}, "Datei=1  Abschn=1 AFQ=23 Abschnitt quittiert",
       "file=1   section=1 AFQ=23 section acknowledged"},
      {L, 124, {0x01, 0x00, 0x00, 0x02}, "Datei=1  Abschn=0 AFQ=02 Datei abgelehnt",
       "file=1   section=0 AFQ=02 file rejected"},
      {L, 125, {0x01, 0x00, 0x02, 0x04}, "Datei=1  Abschn=2  Länge=4", "file=1   section=2  length=4"},
      {L, 126, Bytes{0x02, 0x01, 0x70, 0x11, 0x01, 0x20} + kZeit, "Datei=258 Länge=70000 SOF=20  " + kZeitGer,
       "file=258 length=70000 SOF=20  " + kZeitUsa},
      {L, 127, Bytes{0x05, 0x00} + kZeit + kZeit2, "Datei=5 von " + kZeitGer + "bis " + kZeit2Ger,
       "file=5  from " + kZeitUsa + "to " + kZeit2Usa},
  });
}

TEST_F(Element, SegmentLeavesItsOctetsForTheDump) {
  const T_AllgVar& av = Texte(0);
  // Four octets of segment data follow the header.
  T_TeleAusgabe c = Ctx(av, L, 125, {0x01, 0x00, 0x02, 0x04, 0xAA, 0xBB, 0xCC, 0xDD});
  EXPECT_EQ(FmtElement(c).toStdString(), "Datei=1  Abschn=2  Länge=4");
  // Only the four header octets (file, section, length) are consumed, and the segment's data stays
  // for the dump.
  EXPECT_EQ(c.pb, kOfsElem + 4);
}

TEST_F(Element, NothingReadWithoutAnElement) {
  const T_AllgVar& av = Texte(0);
  // For these types FmtElement neither produces text nor moves pb.
  for (int t : {102, 0, 22, 128, 133, 200, 255}) {
    T_TeleAusgabe c = Ctx(av, L, t, {0x14, 0x01});
    EXPECT_EQ(FmtElement(c), QString()) << t;
    EXPECT_EQ(c.pb, kOfsElem) << t;
  }
}

// A stored length that ends inside an element: the whole fields before the
// cut are shown, the cut field is neither shown nor consumed.
TEST_F(Element, TruncatedElements) {
  const T_AllgVar& av = Texte(0);
  // A truncated case: the type, the supplied octets, the expected text and how many octets are
  // consumed.
  struct Kurz {
    int typ;
    Bytes elem;
    std::string text;
    int verbraucht;
  } faelle[] = {
      {9, {0x80, 0x3E}, " 16000= 50,00%  ", 2},
      {9, {0x80}, "", 0},
      {30, {0x01, 0xD2, 0x04, 0x85, 0x8C}, "Ein  ", 1},
      {36, F32(1.5f) + Bytes{0x00, 0xD2, 0x04, 0x85, 0x8C, 0x6E, 0x02}, "1,5  ", 5},
      {2, {0x01, 0x5F, 0xEA}, "Ein  ", 1},
      {7, {0x78, 0x56, 0x34, 0x12}, "00010010  00110100  01010110  01111000  ", 4},
      {15, {0x01, 0x02, 0x03, 0x04}, "", 0},
      {38, {0x0A, 0xF4}, "Ein  ", 1},
      {39, {0xC3, 0x11, 0x10}, "R=3 L1 GA  blockiert Res=1 ", 2},
      {48, {0x80, 0x3E}, " 16000= 50,00%  ", 2},
      {107, {0xCD}, "", 0},
      {121, {0x02, 0x00, 0x03, 0xC8, 0x00}, "Datei=2  Abschn=3", 3},
      {125, {0x01, 0x00}, "Datei=1 ", 2},
      {125, {0x01, 0x00, 0x02}, "Datei=1  Abschn=2", 3},
      {126, {0x02, 0x01, 0x70, 0x11, 0x01, 0x20, 0xD2}, "Datei=258 Länge=70000 SOF=20  ", 6},
      {127, Bytes{0x05, 0x00} + kZeit + Bytes{0x00, 0x00, 0x1E}, "Datei=5 von " + kZeitGer + "bis ", 9},
  };
  // Worked example: type 9 with two of its three octets shows the value and consumes 2, while the
  // quality octet, which is missing, is neither shown nor consumed.
  for (const Kurz& f : faelle) {
    T_TeleAusgabe c = Ctx(av, L, f.typ, f.elem);
    EXPECT_EQ(FmtElement(c).toStdString(), f.text) << "type " << f.typ << ", " << f.elem.size() << " octets";
    EXPECT_EQ(c.pb, kOfsElem + f.verbraucht) << "type " << f.typ;
  }
}

TEST_F(Element, StoredLengthOutsideTheRecord) {
  const T_AllgVar& av = Texte(0);
  T_TeleAusgabe c = Ctx(av, L, 13, {});
  std::memset(c.te.b, 0x01, sizeof c.te.b);
  c.te.typ = 13;
  // Reading is limited to the record's own kTeBytes as well as lg.
  c.te.lg = 300;  // more than b holds: reading stops at its end
  c.pb = kTeBytes - 2;
  // A short float needs five octets but only two remain before the record ends, so nothing is
  // read.
  EXPECT_EQ(FmtElement(c), QString());
  EXPECT_EQ(c.pb, kTeBytes - 2);
  c.te.typ = 1;
  c.pb = kTeBytes - 1;
  // A one-octet element at the last position is read and moves pb to kTeBytes, after which nothing
  // more is read.
  EXPECT_EQ(FmtElement(c).toStdString(), "Ein  ");
  EXPECT_EQ(c.pb, kTeBytes);
  EXPECT_EQ(FmtElement(c), QString());
  c.te.lg = -5;
  c.pb = kOfsElem;
  EXPECT_EQ(FmtElement(c), QString());
  c.te.lg = 40;
  c.pb = -3;
  EXPECT_EQ(FmtElement(c), QString());
  // A negative lg or pb yields no text and leaves pb where it was.
  EXPECT_EQ(c.pb, -3);
}

// For every type and every stored length: the octets behind lg never change
// the text, pb never passes lg, and a complete element consumes exactly the
// catalogue's element length.
TEST_F(Element, NeverReadsPastTheStoredLength) {
  for (int sprache = 0; sprache < 2; ++sprache) {
    const T_AllgVar& av = Texte(sprache);
    for (int t = 0; t < 256; ++t) {
      for (int v : {L, K}) {
        for (int n = 0; n <= 20; ++n) {
          T_TeleAusgabe a = Ctx(av, v, t, {});
          // Every octet gets a value that depends on its position and the type, so reads from
          // different positions see different values.
          for (int i = 0; i < kTeBytes; ++i) a.te.b[i] = uint8_t(i * 37 + t);
          a.te.typ = uint8_t(t);
          a.te.lg = int16_t(kOfsElem + n);
          T_TeleAusgabe b = a;
          // The copy inverts every octet from lg on, so any read past lg would change the text or
          // pb.
          for (int i = a.te.lg; i < kTeBytes; ++i) b.te.b[i] = uint8_t(~a.te.b[i]);
          const QString sa = FmtElement(a);
          EXPECT_EQ(sa, FmtElement(b)) << "type " << t << ", " << n << " octets";
          EXPECT_EQ(a.pb, b.pb);
          EXPECT_LE(a.pb, a.te.lg);
          // A complete element of a catalogued type consumes exactly ElemLen; type 125 is excluded
          // because its data stays for the dump.
          if (t < 128 && t != 125 && TypAttrWort(t) != 0 && n == ElemLen(t)) {
            EXPECT_EQ(a.pb - kOfsElem, ElemLen(t)) << "type " << t;
          }
        }
      }
    }
  }
}

}  // namespace telebench
