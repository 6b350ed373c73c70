#pragma once
// Colours by type identification or by cause octet (menus miFrbTyp and
// miFrbUrs): one line per index 0..255 drawn in its colour pair, and two
// palette boxes that set the pair of the selected line. Edits a copy of the
// table; OK writes it to av.pft or av.pfu.
#include "core/Farben.h"
#include "ui/DialogFrame.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace telebench {

struct T_AllgVar;


// The text of line i: i right-aligned in 4 characters, four blanks, then the
// type's short name, or the test text, the P/N text and the cause's name.
QString FarbTabellenZeile(const T_AllgVar& av, bool proUrsache, int i);

class TfmFrbSel : public DialogFrame {
  Q_OBJECT

 public:
  TfmFrbSel(Station& st, bool proUrsache, QWidget* parent = nullptr);

  const T_TypUrsFarben& kopie() const { return kopie_; }
  // OK changed the live table (the send definitions carry it and are now changed).
  bool geaendert() const { return geaendert_; }
  void accept() override;

 private:
  void Beschriften();
  void ZeileFaerben(int i);
  void ZeileGewaehlt();
  void BoxGeaendert();
  T_TypUrsFarben& live();

  bool proUrsache_;
  T_TypUrsFarben kopie_;
  bool geaendert_ = false;
  bool zeigt_ = false;  // the boxes are being set from the selected line
  QLabel* lblListe_;
  QListWidget* lbListe_;
  QLabel* lblVg_;
  QComboBox* cbVg_;
  QLabel* lblHg_;
  QComboBox* cbHg_;
};

}  // namespace telebench
