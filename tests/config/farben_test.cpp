// The 20-colour palette, the colours and size block, the colour tables and
// the quality colour mask derived from the block.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include "config/Farbpalette.h"
#include "config/Settings.h"
#include "config/TextTable.h"
#include "core/TextIds.h"
#include "support/Aufzeichner.h"

namespace telebench {

namespace {

template <typename T>
QByteArray Bytes(const T& r) {
  return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

}  // namespace

TEST(Farbpalette, FixedEntriesAndTheSystemStandIns) {
  // No GUI application runs here: the system entries take the light scheme.
  const QRgb erwartet[kPaletteAnzahl] = {0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000, 0x00C000, 0xFFFF00, 0x00FFFF,
                                         0xC000C0, 0xFFFFFF, 0x808080, 0xD6D6D6, 0xD0DCFF, 0xFFD3D3, 0xD6FAC6,
                                         0xFFFFB7, 0xFFFFFF, 0x000000, 0xF0F0F0, 0x99B4D1, 0xBFCDDB};
  for (int i = 0; i < kPaletteAnzahl; ++i) EXPECT_EQ(PaletteColour(i).rgb() & 0xFFFFFF, erwartet[i]) << i;
  // Indices outside the palette (a damaged file) give the window colour, never garbage.
  for (int i : {-1, 20, 255, 100000}) EXPECT_EQ(PaletteColour(i), PaletteColour(pfFenster)) << i;
}

TEST(Farbpalette, NamesComeFromTheLanguageFile) {
  for (int sprache : {0, 1}) {
    T_AllgVar av;
    av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
    AufzeichnungsAnzeige anzeige;
    ASSERT_TRUE(LoadTextTable(av, sprache, &anzeige));
    for (int i = 0; i < kPaletteAnzahl; ++i) {
      EXPECT_EQ(PaletteName(av, i), av.GetText(1467 + i));
      EXPECT_FALSE(PaletteName(av, i).isEmpty()) << i << " lang " << sprache;
    }
    EXPECT_TRUE(PaletteName(av, 20).isEmpty());
    EXPECT_EQ(av.GetText(kTxtRoleNameFirst).isEmpty(), false);
  }
}

TEST(Farbpalette, DefaultsByteForByte) {
  // Colours and size block: size 9, layout 2, flags 255, gap 50, the eight role pairs.
  EXPECT_EQ(Bytes(FarbGroesseDefault()),
            Hex("09000000" "0200" "ff" "00" "00000000" "32000000"
                "020f" "010f" "040f" "070f" "100f" "010c" "030f" "0106" "00000000"));
  const T_ParamRec r = ParamRecDefault();
  const QByteArray rec = Bytes(r);
  EXPECT_EQ(rec.mid(80, 36), Bytes(FarbGroesseDefault()));

  // Colour tables: all pairs (0, 0), own length 536 at 520.
  QByteArray tabelle(536, '\0');
  tabelle[520] = char(0x18);
  tabelle[521] = char(0x02);
  EXPECT_EQ(Bytes(TypUrsFarbenDefault()), tabelle);
  EXPECT_EQ(rec.mid(3280, 536), tabelle);
  EXPECT_EQ(rec.mid(3816, 536), tabelle);

  // The station state starts with the mask of the default flags.
  T_AllgVar av;
  EXPECT_EQ(av.view.FltQuaFrb, QualitaetsMaske(av.files.paramRec.colours.QualityColourFlags));
}

TEST(Farbpalette, QualityMaskFromTheFlags) {
  struct Fall {
    uint8_t q;
    uint16_t maske;
  };
  const Fall faelle[] = {
      {0x00, 0x0000},  // nothing ticked: no line gets the quality colours
      {0xFF, 0xC0F9},  // everything
      {0x80, 0x0080},  // IV keeps its bit
      {0x40, 0x0040},  // NT
      {0x20, 0x0020},  // SB
      {0x10, 0x0010},  // BL
      {0x08, 0x0008},  // EI
      {0x04, 0x0001},  // OV moves to bit 0
      {0x02, 0x8000},  // IV of the time tag to bit 15
      {0x01, 0x4000},  // SB of the time tag to bit 14
      {0x07, 0xC001},
      {0xF8, 0x00F8},
  };
  for (const Fall& f : faelle) {
    T_AllgVar av;
    av.files.paramRec.colours.QualityColourFlags = f.q;
    FarbenAnwenden(av);
    EXPECT_EQ(av.view.FltQuaFrb, f.maske) << "flags " << int(f.q);
  }
}

TEST(Farbpalette, NormalisingPutsUnchoosableValuesBack) {
  struct Fall {
    int32_t groesse, abstand;
    T_FarbIndex rolle;
    int32_t groesseDanach, abstandDanach;
    T_FarbIndex rolleDanach;
  };
  const Fall faelle[] = {
      {9, 50, {2, 15}, 9, 50, {2, 15}},
      {8, 0, {19, 19}, 8, 0, {19, 19}},
      {16, 200, {0, 0}, 16, 200, {0, 0}},
      {7, -1, {20, 15}, 10, 50, {2, 15}},
      {17, 201, {2, 255}, 10, 50, {2, 15}},
      {-5, 100000, {255, 255}, 10, 50, {2, 15}},
  };
  for (const Fall& f : faelle) {
    T_AllgVar av;
    av.files.paramRec.colours.LogFontSize = f.groesse;
    av.files.paramRec.colours.TelegramSpacing = f.abstand;
    av.files.paramRec.colours.roles[0] = f.rolle;
    av.files.paramRec.colours.layoutVersion = 2;
    av.files.paramRec.colours.res7 = 0x5A;  // reserved bytes are carried, not cleared
    FarbenAnwenden(av);
    const T_FarbGroesse& b = av.files.paramRec.colours;
    EXPECT_EQ(b.LogFontSize, f.groesseDanach) << f.groesse;
    EXPECT_EQ(b.TelegramSpacing, f.abstandDanach) << f.abstand;
    EXPECT_EQ(b.roles[0].vg, f.rolleDanach.vg);
    EXPECT_EQ(b.roles[0].hg, f.rolleDanach.hg);
    EXPECT_EQ(b.res7, 0x5A);
  }
  EXPECT_EQ(LogSchriftGroesse(12), 12);
  EXPECT_EQ(LogSchriftGroesse(0), 10);
}

TEST(Farbpalette, TablePairsWithoutOwnColourShowBlackOnWindow) {
  const T_FarbIndex a = TabellenAnzeige({0, 0});
  EXPECT_EQ(a.vg, pfSchwarz);
  EXPECT_EQ(a.hg, pfFenster);
  const T_FarbIndex b = TabellenAnzeige({255, 6});
  EXPECT_EQ(b.vg, pfSchwarz);
  EXPECT_EQ(b.hg, 6);
  const T_FarbIndex c = TabellenAnzeige({3, 255});
  EXPECT_EQ(c.vg, 3);
  EXPECT_EQ(c.hg, pfFenster);
}

TEST(Farbpalette, LoadingParametersAppliesTheBlock) {
  QTemporaryDir tmp;
  T_ParamRec r = ParamRecDefault();
  r.colours.QualityColourFlags = 0x02;
  r.colours.LogFontSize = 30;
  const QString pfad = tmp.filePath(QStringLiteral("param.dat"));
  {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes(r));
  }
  T_AllgVar av;
  ASSERT_TRUE(LoadStationParams(av, pfad));
  EXPECT_EQ(av.view.FltQuaFrb, 0x8000);
  EXPECT_EQ(av.files.paramRec.colours.LogFontSize, kLogFontErsatz);
}

}  // namespace telebench
