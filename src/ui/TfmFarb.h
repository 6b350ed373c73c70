#pragma once
// Telegram colours and size (menu miTelSize): font size of the telegram
// lines, which quality flags colour an object line, the gap after each
// telegram and the colour pair of each of the eight line roles. Edits a copy
// of the colours and size block; OK writes it to av.paramRec and applies it.
#include <array>

#include "core/ParamRec.h"
#include "ui/DialogRahmen.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace telebench {

// Texts of the dialog.
constexpr int kTxtFarbTitel = 1450;
constexpr int kTxtFarbGroesse = 1451;     // size label
constexpr int kTxtFarbGroessen = 1452;    // the sizes, a comma list of 6-character entries
constexpr int kTxtFarbMuster = 1453;      // sample column
constexpr int kTxtFarbText = 1454;        // text colour column
constexpr int kTxtFarbHinter = 1455;      // background column
constexpr int kTxtFarbAbstand = 1456;     // gap label; its hint is 1457
constexpr int kTxtFarbQualItems = 1466;   // the eight quality flags, a comma list
constexpr int kTxtFarbQualLabel = 1487;   // label of the quality flags

// Entry of the size list that a stored size selects: the position of its
// digits in the list text, div 6. -1 when the text does not hold them.
int GroessenEintrag(const QString& liste, int groesse);

class TfmFarb : public DialogRahmen {
  Q_OBJECT

 public:
  explicit TfmFarb(Station& st, QWidget* parent = nullptr);

  const T_FarbGroesse& kopie() const { return kopie_; }
  void accept() override;

 private:
  void Beschriften();
  void Anzeigen();
  void Uebernehmen();
  void MusterZeichnen(int rolle);

  T_FarbGroesse kopie_;
  QLabel* lblGroesse_;
  QComboBox* cbGroesse_;
  QLabel* lblAbstand_;
  QSpinBox* sfAbstand_;
  QLabel* lblQual_;
  PruefListe* chlbQual_;
  QLabel* lblMuster_;
  QLabel* lblText_;
  QLabel* lblHinter_;
  std::array<QLabel*, 8> muster_{};
  std::array<QComboBox*, 8> cbVg_{};
  std::array<QComboBox*, 8> cbHg_{};
};

}  // namespace telebench
