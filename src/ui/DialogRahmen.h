#pragma once
// What the station's settings dialogs share: the status line that shows the
// hint of the control holding the focus, the remembered focus position (the
// `ilo` of the edited records), placement at the main window's right edge,
// the OK/Cancel/Help row and the Help button.
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace telebench {

struct Station;

// A check list: one check box per item of a comma text, in rows of
// `spalten` items.
class PruefListe : public QFrame {
  Q_OBJECT

 public:
  PruefListe(QWidget* parent, int spalten);
  // Captions of the items; the count is fixed by the first call.
  void Eintraege(const QStringList& texte);
  int anzahl() const { return int(boxen_.size()); }
  bool an(int k) const;
  void setAn(int k, bool an);
  QCheckBox* box(int k) const;
  // Bit k of the result is item k; masks give each item's bits instead.
  uint32_t Bits(const std::vector<uint32_t>& masken) const;
  void setBits(uint32_t bits, const std::vector<uint32_t>& masken);

 private:
  int spalten_;
  std::vector<QCheckBox*> boxen_;
};


class DialogRahmen : public QDialog {
  Q_OBJECT

 public:
  DialogRahmen(Station& st, int hilfeKontext, QWidget* parent);

  // 1-based position of the last control (not a button) that had the focus; 0 none.
  int fokusPosition() const { return fokus_; }
  QString statusText() const;
  // Opens the help file at this dialog's context; a missing file is reported.
  void HilfeZeigen();

  // "Courier New", else "Liberation Mono", else the system's fixed font.
  static QFont Festbreitenschrift(int punkt = 0);

 protected:
  // Puts a control into the dialog's list of controls: when it or a child of
  // it takes the focus, the status line shows text `hinweis` (0 clears it)
  // and the control's position is remembered. Returns the position.
  int Anmelden(QWidget* w, int hinweis);
  void HinweisAendern(QWidget* w, int hinweis);
  // Gives the focus back to the control at `position` when it can take it.
  void FokusGeben(int position);
  QWidget* Steuerelement(int position) const;
  void FokusPositionSetzen(int position) { fokus_ = position; }
  void StatusZeigen(const QString& text);

  // The status line and the OK/Cancel/Help row; OK calls accept().
  QLabel* StatusZeile();
  QHBoxLayout* KnopfLeiste();
  void KnoepfeBeschriften();

  // The next show puts the dialog at the main window's right edge, `abstand`
  // pixels below its top, kept on the screen.
  void RechtsAmHauptfenster(int abstand) { rechtsAbstand_ = abstand; }
  void showEvent(QShowEvent* e) override;

  Station& st_;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnAbbr_ = nullptr;
  QPushButton* btnHilfe_ = nullptr;

 private:
  void FokusGewechselt(QWidget* jetzt);

  struct Eintrag {
    QPointer<QWidget> w;
    int hinweis;
  };
  std::vector<Eintrag> liste_;
  QLabel* status_ = nullptr;
  int fokus_ = 0;
  int hilfe_;
  int rechtsAbstand_ = -1;
};

}  // namespace telebench
