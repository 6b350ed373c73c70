#pragma once
// The output filter and the log filter: sources, kinds, status, quality bits,
// time bounds, one row per criterion (number, length, type, cause,
// originator, the components of both address structures), IPv4 address and
// TCP port, and named filter sets in the data directory. Edits a copy of the
// filter; OK takes it over.
#include <QDateTime>
#include <vector>

#include "core/Filter.h"
#include "ui/DialogFrame.h"
#include "ui/TfmTyp.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace telebench {

class WertFeld;
class IpFeld;
struct T_AllgVar;

// Help contexts of the dialog.

class TfmFlt : public DialogFrame {
  Q_OBJECT

 public:
  TfmFlt(Station& st, bool logFilter, QWidget* parent = nullptr);
  ~TfmFlt() override;

  const T_FilterEx& kopie() const { return kopie_; }
  // Delete reset the live filter at once (it is off now); the window must
  // refresh its indicators whatever the dialog's result.
  bool liveZurueckgesetzt() const { return liveZurueck_; }

  // The load and save commands after their file dialogs. A file that is not
  // a filter file is refused with a message and the dialog keeps its contents.
  bool DateiLaden(const QString& pfad);
  bool DateiSpeichern(const QString& pfad);
  void Zuruecksetzen();
  void Loeschen();
  // Opens the pick list of a value field: row 0..anzvb-1 of the criteria,
  // anzvb the IPv4 row; `zweiter` for the second value.
  void AuswahlOeffnen(int zeile, bool zweiter);
  void accept() override;

 private:
  struct Zeile {
    int32_t id = 0;
    QLabel* lbl = nullptr;
    QComboBox* ae = nullptr;
    QComboBox* bis = nullptr;
    WertFeld* w1 = nullptr;
    WertFeld* w2 = nullptr;
  };

  void Aufbauen();
  void Beschriften();
  void Anzeigen();
  void Uebernehmen();
  // All entry fields valid; the first invalid one is marked and gets the focus.
  bool Pruefen();
  void NamenFuellen(const QString& waehlen);
  QString Name() const;
  int NamensIndex(const QString& name) const;
  bool Laden(const QString& pfad);
  bool Schreiben(const QString& pfad);
  void LadenMenue();
  void SpeichernMenue();
  int32_t ZeilenWert(int32_t id) const;
  uint32_t Zusammensetzen(bool objekt) const;
  T_FilterEx& live();

  QString ZeilenText(int32_t id) const;

  bool logFilter_;
  T_FilterEx kopie_;
  bool liveZurueck_ = false;
  int64_t logAnzahl_ = -1;  // telegrams in the log; -1 no log
  double logAlt_ = 0, logNeu_ = 0;

  QLabel* lblLogHinweis_ = nullptr;  // log filter only: what it does to the log
  CheckList* chlbKen_;
  CheckList* chlbTa_;
  CheckList* chlbStat_;
  QLabel* lblQua1_;
  CheckList* chlbQua1_;
  QLabel* lblQua0_;
  CheckList* chlbQua0_;
  QCheckBox* cbVon_;
  QDateTimeEdit* edVon_;
  QCheckBox* cbBis_;
  QDateTimeEdit* edBis_;
  QLabel* lblAe_;
  QLabel* lblBis_;
  std::vector<Zeile> zeilen_;
  QLabel* lblIp_;
  QComboBox* cbAeIp_;
  QComboBox* cbBisIp_;
  IpFeld* edIp1_;
  IpFeld* edIp2_;
  QLabel* lblPrt_;
  QComboBox* cbAePrt_;
  QComboBox* cbBisPrt_;
  WertFeld* sfPrt1_;
  WertFeld* sfPrt2_;
  QLabel* lblName_;
  QComboBox* cbName_;
  QPushButton* btnReset_;
  QPushButton* btnLoe_;
  QPushButton* btnLadSp_;
};

}  // namespace telebench
