#pragma once
// The station's main window: the menu tool bar (one drop-down button per
// menu, no menu bar), the online and display buttons with the four
// connection indicators, the overview grid `tbSt`, the telegram area and the
// six status panels. Closing it shuts the station down.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <vector>

class QActionGroup;
class QMenu;
class QToolBar;
class QToolButton;

namespace telebench {

class LogAnsicht;
class StatusPanels;
class Stationslauf;
class Uebersichtsgitter;
struct Station;

// Help contexts of the Help menu.
constexpr int kHilfeInhalt = 110;
constexpr int kHilfeHauptfenster = 140;

// The window caption: instance suffix, text 499, the send-definition file
// (its name alone when it lies in the data directory), four blanks, the
// data directory.
QString FensterTitel(const Station& st);
// The help file at context n: HelpFile + "#ctx" + n.
QUrl HilfeUrl(const QString& datei, int kontext);

class TfmMain : public QMainWindow {
 public:
  explicit TfmMain(Stationslauf& lauf, QWidget* parent = nullptr);
  ~TfmMain() override;

  // After Stationslauf::Starten: caption, grid and panels from the opened
  // log and the command line.
  void Gestartet();

  // All captions, hints, grid titles and menus from the current texts (at
  // creation and after a language change).
  void Beschriften();
  // The language radio items: store the choice and queue the reload.
  void SpracheGewaehlt(int sprache);
  // The queued reload: on success everything is relabelled and redrawn; a
  // failed load leaves the window and the stored choice as they were.
  void SpracheNeuLaden();
  // Restores the window when minimised and brings it to the front.
  void Wiederherstellen();
  // Per station tick: indicators, counters, live view, status panels.
  void TaktAnzeige();
  // Opens the help file at a context; a missing file is reported (text 882).
  void Hilfe(int kontext);

  Stationslauf& lauf() { return lauf_; }
  Uebersichtsgitter& gitter() { return *gitter_; }
  StatusPanels& panels() { return *panels_; }
  LogAnsicht& ansicht() { return *ansicht_; }
  QMenu* ansichtPopup() { return pmView_; }
  // The four indicators R1, T1, R2, T2 and whether each is lit.
  QToolButton* anzeiger(int i) { return leds_[size_t(i)]; }
  bool leuchtet(int i) const { return ledBild_[size_t(i)] & 1; }

  // File dialogs and the browser, replaceable for tests. Empty result: cancelled.
  std::function<QString(bool speichern, const QString& titel, const QString& start, const QString& filter,
                        const QString& endung)>
      dateiWahl;
  std::function<bool(const QUrl&)> urlOeffnen;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  struct Beschriftet {
    QPointer<QObject> ziel;  // QAction, QMenu or QToolButton
    int text;
  };

  Station& st();
  QAction* Neu(const char* name, int text, QMenu* menu);
  QMenu* Untermenue(const char* name, int text, QMenu* ueber);
  void MenuesBauen();
  void WerkzeugeBauen();
  void AnsichtPopupBauen();
  void SendeBeschriften();
  void MruBauen();
  void Abkoppeln();
  void PlatzierungAnwenden();

  void ShowOnline(bool online);
  void AnzeigeGewechselt(bool online);
  void AnsichtZustand();
  void FilterZustand();
  void Zustand();  // panels, buttons and checks from the station

  void AnsichtAktion(int tag);
  void LogLoeschen();
  void LogOeffnen();
  void LogSpeichern();
  void MruGewaehlt(const QString& pfad);
  void TexteLaden();
  void TexteVergessen();
  void FilterBearbeiten(bool logFilter);
  void FilterUmschalten();
  void Farben(int welche);
  void VersionZeigen();
  void Redraw(int cmd);
  QString DateiDialog(bool speichern, const QString& titel, const QString& start, const QString& filter,
                      const QString& endung);

  Stationslauf& lauf_;
  Uebersichtsgitter* gitter_ = nullptr;
  StatusPanels* panels_ = nullptr;
  LogAnsicht* ansicht_ = nullptr;

  QToolBar* tbrMenu_ = nullptr;
  QToolBar* tbrMain_ = nullptr;
  std::vector<QToolButton*> menueKnoepfe_;
  QToolButton* btnOnline_ = nullptr;
  QToolButton* btnAusg_ = nullptr;
  std::array<QToolButton*, 4> leds_{};
  std::array<int, 4> ledBild_{{-1, -1, -1, -1}};

  QMenu* mMru_ = nullptr;
  QMenu* pmView_ = nullptr;
  QActionGroup* gruppeView_ = nullptr;
  QActionGroup* gruppeSprache_ = nullptr;
  std::vector<QAction*> sendeAktionen_;  // aSeTe, aSeLi, aPaTe, aPaLi
  std::vector<QAction*> ansichtAktionen_;  // follow the active window
  std::vector<Beschriftet> beschriftet_;
  bool weiterleiten_ = false;
};

}  // namespace telebench
