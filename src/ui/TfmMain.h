#pragma once
// The station's main window: the menu tool bar (one drop-down button per
// menu, no menu bar), the online and display buttons with the four
// connection indicators, the connection overview `tbSt`, the telegram area
// and the six status panels. Closing it shuts the station down.
//
// The menus are built from one table (kMenu in TfmMain.cpp): each row names
// the action, its caption text, shortcut, handler and the rule that enables
// it. A command of a later feature is added, or enabled, by its row.
#include <QKeyCombination>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QUrl>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "ui/DialogFrame.h"

class QActionGroup;
class QMenu;
class QToolBar;
class QToolButton;

namespace telebench {

class ConnectionOverview;
class LogView;
class TfmDruk;
class TfmObj;
class TfmVb;
class StatusPanels;
class StationRuntime;
class TfmSeLi;
class TfmSeTe;
class TfmLnk;
struct Station;

class TfmMain : public QMainWindow {
 public:
  explicit TfmMain(StationRuntime& runtime, QWidget* parent = nullptr);
  ~TfmMain() override;

  // After StationRuntime::Start: caption, overview and panels from the opened
  // log and the command line.
  void Started();

  // All captions, hints, overview titles and menus from the current texts (at
  // creation and after a language change).
  void Relabel();
  // The language radio items: store the choice and queue the reload.
  void LanguageChosen(int language);
  // The queued reload: on success everything is relabelled and redrawn; a
  // failed load leaves the window and the stored choice as they were.
  void ReloadLanguage();
  // Restores the window when minimised and brings it to the front.
  void Restore();
  // Per station tick: indicators, counters, live view, status panels.
  void TickDisplay();
  // Opens the help file at a context; a missing file is reported (text 882).
  void Help(int context);
  // The process image and statistics windows (open or close them), and the
  // print and export dialog.
  void ToggleImage();
  void ToggleStats();
  void PrintLog();
  TfmObj* imageWindow() const;
  TfmVb* statsWindow() const;
  TfmDruk* printDialog() const;

  // Send telegram sets and lists: the Send menu's commands and the editors.
  // Only one editor is open at a time: an edit command while one is open
  // brings that one to the front, on what it shows.
  void StartSet(int i);
  void StartList(int i);
  void StopSending();
  void EditSet(int i);
  void EditList(int i);
  void OpenSendTelegramEditor(int i);
  void OpenSendListEditor(int i);
  TfmSeTe* setEditor() const;
  TfmSeLi* listEditor() const;
  // The function keys of the send and parameter items as the options say.
  void AssignShortcuts();

  StationRuntime& runtime() { return runtime_; }
  ConnectionOverview& overview() { return *overview_; }
  StatusPanels& panels() { return *panels_; }
  LogView& logView() { return *logView_; }
  QMenu* viewPopup() { return pmView_; }
  // The four indicators R1, T1, R2, T2 and whether each is lit.
  QToolButton* indicator(int i) { return leds_[size_t(i)]; }
  bool lit(int i) const { return ledImage_[size_t(i)] & 1; }

  // File dialogs and the browser, replaceable for tests. Empty result: cancelled.
  FileChooser chooseFile;
  std::function<bool(const QUrl&)> openUrl;
  // The network adapters a monitor can capture on; by default those the
  // capture library lists.
  std::function<QStringList()> captureAdapters;
  QStringList CaptureAdapterNames();
  // The link test window while it is open.
  TfmLnk* linkTestWindow() const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // One row of the menu table.
  enum class Kind { Action, Check, Radio, Submenu, Twelve, Separator };
  struct MenuRow {
    const char* menu;          // object name of the menu it goes into
    const char* name;          // object name of the action or submenu (prefix of the twelve)
    int text = 0;              // caption, text number; 0: captioned elsewhere
    Kind kind = Kind::Action;
    int tag = 0;               // the action's data: view tag, language, ...
    QKeyCombination key = {};  // shortcut
    void (*run)(TfmMain&, int tag) = nullptr;   // handler; gets the tag
    bool (*enabled)(const TfmMain&) = nullptr;  // null: always enabled
    bool (*checked)(const TfmMain&) = nullptr;  // check and radio rows
  };
  static const MenuRow kMenu[];
  static bool ViewCommandsActive(const TfmMain& w) { return w.viewActive_; }

  struct Captioned {
    QPointer<QObject> target;  // QAction, QMenu or QToolButton
    int text;
  };
  struct Command {
    QAction* action;
    const MenuRow* row;
  };

  Station& st();
  const Station& st() const;
  QAction* NewAction(const char* name, int text, QMenu* menu);
  void BuildMenus();
  void BuildToolBars();
  void BuildViewPopup();
  void LabelSendItems();
  void EditorClosed();
  void TakeF12();
  void GiveF12Back();
  void BuildRecentFiles();
  void Detach();
  void ApplyPlacement();
  void QtLanguage();  // Qt's own texts in the station's language

  void ShowOnline(bool online);
  void DisplayChanged(bool online);
  void UpdateCommands();  // enabled and checked states from the table
  void DisplayState();
  void State();           // panels, buttons and checks from the station

  void ViewAction(int tag);
  void DeleteLog();
  void OpenLog();
  void SaveLog();
  void WriteCaptureFile();
  void RecentChosen(const QString& path);
  void LoadObjectTextsCommand();
  void ForgetObjectTextsCommand();
  void EditFilter(bool logFilter);
  void SwitchOutputFilter();
  void SwitchLogFilter();
  int64_t Dropped();  // the log filter's count for its panel
  void FindCommand();
  void FindAgainCommand(bool forward);
  void GoToCommand();
  void Colours(int which);
  void ShowVersion();
  void OpenImage();
  void OpenStats();
  void OpenRememberedTables();
  void CloseTables(bool remember);
  void TablesTick();
  void TableFilterChanged();
  void ShowObjectTexts();
  void LoadDefinitions();
  void SaveDefinitions();
  void DefinitionsChanged();
  void LinkTest(int endNumber);
  void EndParameters(int endNumber);
  void GeneralParameters();
  void Options();
  void AssignOptionShortcuts();
  void SettingsReloaded();
  void Redraw(int cmd);
  QString FileDialog(bool save, const QString& title, const QString& start, const QString& filter,
                     const QString& suffix);

  StationRuntime& runtime_;
  ConnectionOverview* overview_ = nullptr;
  StatusPanels* panels_ = nullptr;
  LogView* logView_ = nullptr;

  QToolBar* tbrMenu_ = nullptr;
  QToolBar* tbrMain_ = nullptr;
  std::vector<QToolButton*> menuButtons_;
  QToolButton* btnOnline_ = nullptr;
  QToolButton* btnAusg_ = nullptr;
  std::array<QToolButton*, 4> leds_{};
  std::array<int, 4> ledImage_{{-1, -1, -1, -1}};

  std::map<QString, QMenu*> menus_;  // by object name
  std::map<QString, QActionGroup*> groups_;  // radio groups by the menu they are in
  QMenu* mMru_ = nullptr;
  QMenu* pmView_ = nullptr;
  std::vector<Command> commands_;
  std::vector<QAction*> sendItems_;  // aSeTe, aSeLi, aPaTe, aPaLi
  std::vector<Captioned> captioned_;
  QPointer<TfmSeTe> seTe_;
  QPointer<TfmSeLi> seLi_;
  std::vector<QAction*> f12Taken_;  // commands that gave F12 to an open editor
  QPointer<TfmObj> obj_;
  QPointer<TfmVb> vb_;
  QPointer<TfmDruk> print_;
  QPointer<TfmLnk> linkTest_;
  bool viewActive_ = true;  // the view commands act while the main window is active
  QTranslator qtTexts_;     // Qt's own dialogs in German
  bool qtTextsInstalled_ = false;
  bool forwarding_ = false;
};

}  // namespace telebench
