#pragma once
// The 20-colour palette of the log view and the colour settings derived from
// the colours and size block of the parameter record.
//
// Colour pairs (T_FarbIndex) and the colour tables by type and by cause hold
// palette indices; only this file turns an index into a colour.
#include <QColor>
#include <QString>
#include <cstdint>

#include "core/ParamRec.h"
#include "core/AllgVar.h"
#include "core/Farben.h"

namespace telebench {

constexpr int kPaletteAnzahl = 20;

// Palette indices. 0 and 15..19 follow the desktop's colours.
enum PaletteIndex : int {
  pfSystemFenster = 0,
  pfSchwarz = 1,
  pfBlau = 2,
  pfRot = 3,
  pfGruen = 4,
  pfGelb = 5,
  pfCyan = 6,
  pfMagenta = 7,
  pfWeiss = 8,
  pfGrau = 9,
  pfHellgrau = 10,
  pfHellblau = 11,
  pfHellrot = 12,
  pfHellgruen = 13,
  pfHellgelb = 14,
  pfFenster = 15,
  pfFensterText = 16,
  pfMenue = 17,
  pfTitelAktiv = 18,
  pfTitelInaktiv = 19,
};


// Font sizes the log view accepts; a stored size outside them is replaced.
constexpr int kLogFontMin = 8;
constexpr int kLogFontMax = 16;
constexpr int kLogFontErsatz = 10;
// Gap after a telegram, percent of the line height.
constexpr int kAbstandMax = 200;

// The colour of palette index 0..19. Outside that range: the window colour.
// The system entries come from the application's palette while a GUI
// application exists, else from a fixed light scheme.
QColor PaletteColour(int index);
QString PaletteName(const T_AllgVar& av, int index);

// The quality colour mask: IV, NT, SB, BL, EI keep their bits of the quality
// octet, OV moves to bit 0, the IV and SB flags of the time tag to bits 15 and 14.
constexpr uint16_t QualitaetsMaske(uint8_t q) {
  return uint16_t((q & 0xF8) | ((q & 3) << 14) | ((q >> 2) & 1));
}
static_assert(QualitaetsMaske(0xFF) == 0xC0F9 && QualitaetsMaske(0x02) == 0x8000 && QualitaetsMaske(0x04) == 1);

// A component of a colour-table pair that is 0 or 255 gives no colour of its own.
constexpr bool FarbeEigen(uint8_t c) { return c != 0 && c != 255; }
// The pair as the colour-table dialog draws it: components without a colour
// of their own show as black on the window colour.
T_FarbIndex TabellenAnzeige(T_FarbIndex p);

// The log font size of a stored size: 8..16 as it is, anything else 10.
constexpr int LogSchriftGroesse(int gespeichert) {
  return gespeichert >= kLogFontMin && gespeichert <= kLogFontMax ? gespeichert : kLogFontErsatz;
}

// Puts values no dialog can choose back in range: the font size as above, a
// gap outside 0..200 to 50, a role colour outside the palette to that role's
// default. Layout version and reserved bytes are left alone.
void FarbGroesseNormalisieren(T_FarbGroesse& b);

// Applies the colours and size block of av.paramRec: normalises it and
// derives FltQuaFrb. Runs whenever the block is loaded or changed.
void FarbenAnwenden(T_AllgVar& av);

}  // namespace telebench
