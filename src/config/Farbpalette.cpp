/*
 * Maps palette indices to colours and keeps the colours-and-size block of the parameter record
 * within what the dialogs can set. Fixed entries come from a constant table. Entries 0 and 15..19
 * come from the running GUI application's palette, or from that table when there is none.
 * FarbenAnwenden normalises the block first and then derives the quality colour mask from it.
 */
#include "config/Farbpalette.h"

#include <QGuiApplication>
#include <QPalette>

#include "core/TextIds.h"

namespace telebench {

namespace {

// Entries 0 and 15..19 when no GUI application runs (or as its stand-in):
// the classic light desktop scheme.
constexpr QRgb kFest[kPaletteAnzahl] = {
    0xFFFFFF,  // 0 window
    0x000000, 0x0000FF, 0xFF0000, 0x00C000, 0xFFFF00, 0x00FFFF, 0xC000C0, 0xFFFFFF,
    0x808080, 0xD6D6D6, 0xD0DCFF, 0xFFD3D3, 0xD6FAC6, 0xFFFFB7,
    0xFFFFFF,  // 15 window
    0x000000,  // 16 window text
    0xF0F0F0,  // 17 menu
    0x99B4D1,  // 18 active caption
    0xBFCDDB,  // 19 inactive caption
};

bool IstSystemFarbe(int i) { return i == pfSystemFenster || i >= pfFenster; }

QColor SystemFarbe(int i) {
  // A plain QCoreApplication, or no application at all, gives the fixed table entry for this
  // index.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QColor(kFest[i]);
  const QPalette pal = QGuiApplication::palette();
  switch (i) {
    case pfFensterText: return pal.color(QPalette::Active, QPalette::Text);
    case pfMenue: return pal.color(QPalette::Active, QPalette::Window);
    case pfTitelAktiv: return pal.color(QPalette::Active, QPalette::Highlight);
    case pfTitelInaktiv: return pal.color(QPalette::Inactive, QPalette::Highlight);
    default: return pal.color(QPalette::Active, QPalette::Base);  // 0 and 15
  }
}

}  // namespace

QColor PaletteColour(int index) {
  // An out-of-range index falls back to entry 15, so index 25 yields the window colour.
  if (index < 0 || index >= kPaletteAnzahl) index = pfFenster;
  return IstSystemFarbe(index) ? SystemFarbe(index) : QColor(kFest[index]);
}

QString PaletteName(const T_AllgVar& av, int index) {
  if (index < 0 || index >= kPaletteAnzahl) return QString();
  return av.GetText(kTxtPaletteName + index);
}

T_FarbIndex TabellenAnzeige(T_FarbIndex p) {
  // Example: pair {0, 255} shows as {1, 15}, black on the window colour; pair {2, 12} keeps both
  // indices, since both have colours of their own.
  return T_FarbIndex{FarbeEigen(p.vg) ? p.vg : uint8_t(pfSchwarz), FarbeEigen(p.hg) ? p.hg : uint8_t(pfFenster)};
}

void FarbGroesseNormalisieren(T_FarbGroesse& b) {
  const T_FarbGroesse d = FarbGroesseDefault();
  b.LogFontSize = LogSchriftGroesse(b.LogFontSize);
  if (b.TelegramSpacing < 0 || b.TelegramSpacing > kAbstandMax) b.TelegramSpacing = d.TelegramSpacing;
  // A role with either index outside the palette gets both of its default indices back, not only
  // the bad one.
  for (int r = 0; r < 8; ++r)
    if (b.roles[r].vg >= kPaletteAnzahl || b.roles[r].hg >= kPaletteAnzahl) b.roles[r] = d.roles[r];
}

void FarbenAnwenden(T_AllgVar& av) {
  FarbGroesseNormalisieren(av.files.paramRec.colours);
  av.view.FltQuaFrb = QualitaetsMaske(av.files.paramRec.colours.QualityColourFlags);
}

}  // namespace telebench
