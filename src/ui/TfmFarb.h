#pragma once
// Telegram colours and size (menu miTelSize): font size of the telegram
// lines, which quality flags colour an object line, the gap after each
// telegram and the colour pair of each of the eight line roles. Edits a copy
// of the colours and size block; OK writes it to av.paramRec and applies it.
#include <array>

#include "core/ParamRec.h"
#include "ui/DialogFrame.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace telebench {


// Entry of the size list that a stored size selects: the position of its
// digits in the list text, div 6. -1 when the text does not hold them.
int GroessenEintrag(const QString& liste, int groesse);

class TfmFarb : public DialogFrame {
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
  CheckList* chlbQual_;
  QLabel* lblMuster_;
  QLabel* lblText_;
  QLabel* lblHinter_;
  std::array<QLabel*, 8> muster_{};
  std::array<QComboBox*, 8> cbVg_{};
  std::array<QComboBox*, 8> cbHg_{};
};

}  // namespace telebench
