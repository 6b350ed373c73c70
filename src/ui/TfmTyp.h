#pragma once
// Pick list: the known type identifications, causes of transmission, object
// addresses, stations or IPv4 addresses offered to pick one from. A single
// list in the fixed font; double click or Enter picks, Escape cancels.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class QListView;

namespace telebench {

struct Station;
struct T_AllgVar;


constexpr int kPickBreite = 352;         // width before widening
constexpr int kPickVirtuellM = 48;       // assumed item length of the virtual lists

// What is picked: passed in for the preselection, and the picked value
// stored back into the field of the mode.
struct T_PickRec {
  int32_t typ = 0;
  int32_t urs = 0;
  uint32_t oa = 0;
  int32_t ca = 0;
  uint32_t ip = 0;  // first octet in the lowest byte, as stored in a connection identity
};

// Widening for items of m characters: a window narrower than 8m + 40 pixels
// grows by the missing amount, but by no more than its left position, and
// moves left by as much.
struct PickGeometrie {
  int left;
  int width;
};
PickGeometrie PickListBreite(int left, int width, int m);

class PickModell;

class TfmTyp : public QDialog {
  Q_OBJECT

 public:
  // Mode numbers 1..6 of the list kinds; mode 5 shows every object text and
  // picks nothing.
  enum class Art { Typ = 1, Ursache = 2, Objekt = 3, Station = 4, Alle = 5, Ip = 6 };

  // All pick-list types; no preselection; objects of every station.
  TfmTyp(Station& st, Art art, QWidget* parent = nullptr);
  // `stationCa` limits an object list to one station when a key mode is on
  // (-1 none); `anzahl` is the number of type pick positions (0: the 15
  // default types, -1: all).
  TfmTyp(Station& st, Art art, const T_PickRec& rec, int stationCa = -1, int anzahl = -1,
         QWidget* parent = nullptr);
  ~TfmTyp() override;

  // The picked value of the mode (type, cause, object address, common
  // address, or the IPv4 address's 32 bits), -1 when nothing was picked.
  int gewaehlt() const { return gepickt_ ? gewaehlt_ : -1; }
  bool gepickt() const { return gepickt_; }
  const T_PickRec& record() const { return rec_; }

  // Puts the window at left/top, 352 pixels wide (widened for long items)
  // and 50 pixels less high than the main window.
  void Platzieren(int left, int top, int hauptHoehe);

  QListView* liste() const { return lbTyp_; }
  int zeilen() const;
  QString zeile(int i) const;
  int laengsteZeile() const { return laengste_; }
  // Takes the selected item; false (nothing stored) when none is selected.
  bool Nehmen();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Fuellen(int stationCa, int anzahl);

  Station& st_;
  Art art_;
  T_PickRec rec_;
  int32_t gewaehlt_ = -1;
  bool gepickt_ = false;
  int laengste_ = 0;
  QListView* lbTyp_;
  std::unique_ptr<PickModell> modell_;
};

// Shows the pick list of `mode` modally at left/top, 50 pixels less high than
// `mainWindow`; returns 1 when a value was picked and stored in `rec`, else 0.
int PickList(Station& st, QWidget* mainWindow, int left, int top, TfmTyp::Art mode, T_PickRec& rec, int ca = -1,
             int count = -1);

}  // namespace telebench
