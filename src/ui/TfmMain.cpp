/*
 * Main window of the station. The static kMenu table describes the menus, which become drop-down
 * buttons on a tool bar; a second tool bar holds the online and display buttons and four indicator
 * lights, and a context menu mirrors the View menu. Each menu row carries a run lambda and
 * optional enabled and checked rules, and UpdateCommands reapplies those rules to every action
 * after commands and state changes. The StationRuntime drives the window through callbacks set in
 * the constructor and cleared by Detach. The window opens the editors, table windows and dialogs,
 * keeping the non-modal ones in member pointers, and Relabel reapplies every caption from the text
 * table.
 */
#include "ui/TfmMain.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "app/DefinitionCommands.h"
#include "app/GeneralParameters.h"
#include "app/MainCommands.h"
#include "app/Options.h"
#include "app/StationRuntime.h"
#include "config/Beschriftung.h"
#include "config/Settings.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/ShortTypeNames.h"
#include "decode/ObjectTexts.h"
#include "decode/LineGenerator.h"
#include "link/EndParameters.h"
#include "link/PcapSource.h"
#include "link/QtSockets.h"
#include "link/Verbindung.h"
#include "log/FilterDecision.h"
#include "log/LogCommands.h"
#include "log/LogStore.h"
#include "send/Sender.h"
#include "core/Text.h"
#include "log/LogFind.h"
#include "log/PcapngExport.h"
#include "ui/ConnectionOverview.h"
#include "ui/FindDialog.h"
#include "ui/LogView.h"
#include "ui/MeldungsBox.h"
#include "ui/StatusPanels.h"
#include "ui/TfmAlg.h"
#include "ui/TfmFarb.h"
#include "ui/TfmFlt.h"
#include "ui/TfmDruk.h"
#include "ui/TfmFrbSel.h"
#include "ui/TfmRm.h"
#include "ui/TfmSeLi.h"
#include "ui/TfmSeTe.h"
#include "ui/TfmInfo.h"
#include "ui/TfmLnk.h"
#include "ui/TfmObj.h"
#include "ui/TfmOpt.h"
#include "ui/TfmPort.h"
#include "ui/TfmTyp.h"
#include "ui/TfmVb.h"

namespace telebench {

namespace {
// Tooltip display time of the tool bar buttons in milliseconds: 6 seconds.
constexpr int kHintMs = 6000;
// Tags of the view actions: they are the redraw commands as well.
constexpr int kTagTime = 1, kTagLink = 2;

// The indicator images: dark or lit, green for receive, red for send.
QIcon LedIcon(bool senden, bool an) {
  // A 16x16 transparent image with a circle filled by a radial gradient; the lit state uses the
  // bright colour and a lighter centre.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor hell = senden ? QColor(255, 40, 40) : QColor(40, 230, 40);
  const QColor dunkel = senden ? QColor(90, 20, 20) : QColor(20, 80, 20);
  QRadialGradient g(QPointF(6, 6), 8);
  g.setColorAt(0, an ? hell.lighter(160) : dunkel.lighter(130));
  g.setColorAt(1, an ? hell : dunkel);
  p.setBrush(g);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.drawEllipse(QRectF(2, 2, 12, 12));
  return QIcon(pm);
}

// Image 0 offline, 1 online: a plug, apart or joined.
QIcon OnlineIcon(bool online) {
  // spalt is the gap between the two halves: 0 when online, 4 when offline.
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = online ? QColor(0, 160, 0) : QColor(170, 40, 40);
  p.setPen(QPen(c, 2));
  p.setBrush(c);
  const int spalt = online ? 0 : 4;
  p.drawRect(QRectF(2, 7, 6, 6));
  // Offline, the prongs end at x 8 and the socket starts at x 12, leaving 4 pixels apart; online,
  // both meet at x 10.
  p.drawLine(QPointF(8, 8.5), QPointF(10 - spalt / 2.0, 8.5));
  p.drawLine(QPointF(8, 11.5), QPointF(10 - spalt / 2.0, 11.5));
  p.drawRect(QRectF(10 + spalt / 2.0, 6, 7, 8));
  return QIcon(pm);
}

// Image 2 log display (a page), 3 online display (a screen with a trace).
QIcon AnzeigeIcon(bool online) {
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (!online) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 2.5, 11, 15));
    // Lines at y 6, 9 and 12 give the page three text rules; 15 is past the limit of 14.
    for (int y = 6; y <= 14; y += 3) p.drawLine(QPointF(6.5, y + 0.5), QPointF(13.5, y + 0.5));
  } else {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(20, 40, 20));
    p.drawRect(QRectF(1.5, 3.5, 17, 12));
    QPainterPath kurve;
    kurve.moveTo(3, 11);
    kurve.lineTo(6, 11);
    kurve.lineTo(8, 6);
    kurve.lineTo(11, 13);
    kurve.lineTo(13, 9);
    kurve.lineTo(17, 9);
    p.setPen(QPen(QColor(80, 255, 80), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(kurve);
  }
  return QIcon(pm);
}
}  // namespace

// The menus, in order. A row's rule says when its command can act; a row
// without one is always enabled.
const TfmMain::MenuRow TfmMain::kMenu[] = {
    // File
    {"mDatei", "aLogDel", kTxtMenuFile, Kind::Action, 0, Qt::CTRL | Qt::Key_D, [](TfmMain& w, int) { w.DeleteLog(); }},
    {"mDatei", "miLogOp", kTxtMenuFile + 1, Kind::Action, 0, {}, [](TfmMain& w, int) { w.OpenLog(); }},
    {"mDatei", "miLogSav", kTxtMenuFile + 2, Kind::Action, 0, {}, [](TfmMain& w, int) { w.SaveLog(); }},
    {"mDatei", "miLogDrucken", kTxtMenuFile + 3, Kind::Action, 0, {}, [](TfmMain& w, int) { w.PrintLog(); }},
    {"mDatei", "miLogPcap", kTxtWriteCapture, Kind::Action, 0, {}, [](TfmMain& w, int) { w.WriteCaptureFile(); }},
    {"mDatei", "", 0, Kind::Separator},
    {"mDatei", "miSeTeLoad", kTxtMenuFile + 4, Kind::Action, 0, {}, [](TfmMain& w, int) { w.LoadDefinitions(); }},
    {"mDatei", "miSeTeSav", kTxtMenuFile + 5, Kind::Action, 0, {}, [](TfmMain& w, int) { w.SaveDefinitions(); }},
    {"mDatei", "", 0, Kind::Separator},
    {"mDatei", "aTextLoad", kTxtMenuFile + 6, Kind::Action, 0, {}, [](TfmMain& w, int) { w.LoadObjectTextsCommand(); }},
    {"mDatei", "miTxtClr", kTxtMenuFile + 7, Kind::Action, 0, {}, [](TfmMain& w, int) { w.ForgetObjectTextsCommand(); }},
    {"mDatei", "niTxtZeig", kTxtMenuFile + 8, Kind::Action, 0, {}, [](TfmMain& w, int) { w.ShowObjectTexts(); }},
    {"mDatei", "", 0, Kind::Separator},
    {"mDatei", "mruFile", kTxtMenuFile + 9, Kind::Submenu},
    {"mDatei", "", 0, Kind::Separator},
    {"mDatei", "miExit", kTxtMenuFile + 10, Kind::Action, 0, {}, [](TfmMain& w, int) { w.close(); }},
    // Mode
    {"mModus", "aGoOnl", kTxtMenuMode, Kind::Check, 0, {},
     [](TfmMain& w, int) {
       // Toggles to the opposite of the current online state, then State redraws the plug icon and
       // its tooltip.
       OnlineSetzen(w.st(), !w.st().av.online);
       w.State();
     },
     nullptr, [](const TfmMain& w) { return w.st().av.online; }},
    {"mModus", "aGoOffl", kTxtMenuMode + 1, Kind::Action, 0, {},
     [](TfmMain& w, int) {
       // Always goes offline, whatever the current state.
       OnlineSetzen(w.st(), false);
       w.State();
     }},
    {"mModus", "", 0, Kind::Separator},
    {"mModus", "miLinkT1", kTxtMenuMode + 2, Kind::Action, 1, {}, [](TfmMain& w, int t) { w.LinkTest(t); }},
    {"mModus", "miLinkT2", kTxtMenuMode + 3, Kind::Action, 2, {}, [](TfmMain& w, int t) { w.LinkTest(t); }},
    // Send: the sets and lists are labelled by LabelSendItems.
    {"mSenden", "mSeTe", kTxtMenuSend, Kind::Submenu},
    {"mSenden", "mSeLi", kTxtMenuSend + 1, Kind::Submenu},
    {"mSeTe", "aSeTe", 0, Kind::Twelve, 0, {}, [](TfmMain& w, int i) { w.StartSet(i); }},
    {"mSeLi", "aSeLi", 0, Kind::Twelve, 0, {}, [](TfmMain& w, int i) { w.StartList(i); }},
    {"mSenden", "", 0, Kind::Separator},
    {"mSenden", "miSeStop", kTxtMenuSend + 2, Kind::Action, 0, {}, [](TfmMain& w, int) { w.StopSending(); },
     [](const TfmMain& w) { return w.runtime_.sender().Running(); }},
    // View: tags 1 and 2 switch the columns, 3..7 choose the view.
    {"mAnsicht", "aZeit", kTxtMenuView, Kind::Check, kTagTime, Qt::Key_1, [](TfmMain& w, int t) { w.ViewAction(t); },
     ViewCommandsActive, [](const TfmMain& w) { return MitZeit(w.st().av); }},
    {"mAnsicht", "aLink", kTxtMenuView + 1, Kind::Check, kTagLink, Qt::Key_2, [](TfmMain& w, int t) { w.ViewAction(t); },
     ViewCommandsActive, [](const TfmMain& w) { return MitLink(w.st().av); }},
    {"mAnsicht", "", 0, Kind::Separator},
    {"mAnsicht", "aFLog", kTxtMenuView + 2, Kind::Radio, viewLogisch, Qt::Key_3,
     [](TfmMain& w, int t) { w.ViewAction(t); }, ViewCommandsActive,
     [](const TfmMain& w) { return w.st().av.files.paramRec.logView == viewLogisch; }},
    {"mAnsicht", "aFKomp", kTxtMenuView + 3, Kind::Radio, viewKompakt, Qt::Key_4,
     [](TfmMain& w, int t) { w.ViewAction(t); }, ViewCommandsActive,
     [](const TfmMain& w) { return w.st().av.files.paramRec.logView == viewKompakt; }},
    {"mAnsicht", "aFLogN", kTxtMenuView + 4, Kind::Radio, viewLogNeu, Qt::Key_5,
     [](TfmMain& w, int t) { w.ViewAction(t); }, ViewCommandsActive,
     [](const TfmMain& w) { return w.st().av.files.paramRec.logView == viewLogNeu; }},
    {"mAnsicht", "aFByte", kTxtMenuView + 5, Kind::Radio, viewByteSer, Qt::Key_6,
     [](TfmMain& w, int t) { w.ViewAction(t); }, ViewCommandsActive,
     [](const TfmMain& w) { return w.st().av.files.paramRec.logView == viewByteSer; }},
    {"mAnsicht", "aCsv", kTxtMenuView + 6, Kind::Radio, viewExport, Qt::Key_7,
     [](TfmMain& w, int t) { w.ViewAction(t); }, ViewCommandsActive,
     [](const TfmMain& w) { return w.st().av.files.paramRec.logView == viewExport; }},
    {"mAnsicht", "", 0, Kind::Separator},
    {"mAnsicht", "aAusgLog", kTxtMenuView + 7, Kind::Action, 0, {},
     [](TfmMain& w, int) {
       // Despite its name, this command switches between the two displays in either direction.
       if (w.logView_->isOnline())
         w.logView_->SetLogDisplay();
       else
         w.logView_->SetOnlineDisplay();
       // DisplayState shows or hides the connection overview and updates the display button and
       // the commands.
       w.DisplayState();
     },
     ViewCommandsActive},
    {"mAnsicht", "aAusgOnl", kTxtMenuView + 8, Kind::Action, 0, {},
     [](TfmMain& w, int) {
       // Always switches to the online display.
       w.logView_->SetOnlineDisplay();
       w.DisplayState();
     },
     ViewCommandsActive},
    {"mAnsicht", "", 0, Kind::Separator},
    {"mAnsicht", "aAbbild", kTxtMenuView + 9, Kind::Check, 0, {}, [](TfmMain& w, int) { w.ToggleImage(); }, nullptr,
     [](const TfmMain& w) { return w.obj_ && w.obj_->isVisible(); }},
    {"mAnsicht", "aVerbg", kTxtMenuView + 10, Kind::Check, 0, {}, [](TfmMain& w, int) { w.ToggleStats(); }, nullptr,
     [](const TfmMain& w) { return w.vb_ && w.vb_->isVisible(); }},
    // Find, go to and copy in the log display.
    {"mAnsicht", "", 0, Kind::Separator},
    {"mAnsicht", "aFind", kTxtMenuFind, Kind::Action, 0, Qt::CTRL | Qt::Key_F, [](TfmMain& w, int) { w.FindCommand(); },
     ViewCommandsActive},
    {"mAnsicht", "aFindNext", kTxtMenuFind + 1, Kind::Action, 1, Qt::Key_F3,
     [](TfmMain& w, int) { w.FindAgainCommand(true); }, ViewCommandsActive},
    {"mAnsicht", "aFindPrev", kTxtMenuFind + 2, Kind::Action, 0, Qt::CTRL | Qt::SHIFT | Qt::Key_G,
     [](TfmMain& w, int) { w.FindAgainCommand(false); }, ViewCommandsActive},
    {"mAnsicht", "aGoTo", kTxtMenuFind + 3, Kind::Action, 0, Qt::CTRL | Qt::Key_G, [](TfmMain& w, int) { w.GoToCommand(); },
     ViewCommandsActive},
    {"mAnsicht", "aCopy", kTxtMenuFind + 4, Kind::Action, 0, Qt::CTRL | Qt::Key_C,
     [](TfmMain& w, int) { w.logView_->CopySelection(); }, ViewCommandsActive},
    // Parameters
    {"mParameter", "mPaTe", kTxtMenuParameters, Kind::Submenu},
    {"mParameter", "mPaLi", kTxtMenuParameters + 1, Kind::Submenu},
    {"mPaTe", "aPaTe", 0, Kind::Twelve, 0, {}, [](TfmMain& w, int i) { w.EditSet(i); }},
    {"mPaLi", "aPaLi", 0, Kind::Twelve, 0, {}, [](TfmMain& w, int i) { w.EditList(i); }},
    {"mParameter", "miBRm", kTxtMenuParameters + 2, Kind::Action, 0, {},
     [](TfmMain& w, int) { OpenResponseTableEditor(w.runtime_, &w); }},
    {"mParameter", "", 0, Kind::Separator},
    {"mParameter", "mSprache", kTxtMenuParameters + 3, Kind::Submenu},
    {"mSprache", "miGer", kTxtLanguageName, Kind::Radio, 0, {}, [](TfmMain& w, int t) { w.LanguageChosen(t); }, nullptr,
     [](const TfmMain& w) { return w.st().av.texts.Sprache == 0; }},
    {"mSprache", "miUsa", kTxtLanguageName + 1, Kind::Radio, 1, {}, [](TfmMain& w, int t) { w.LanguageChosen(t); },
     nullptr, [](const TfmMain& w) { return w.st().av.texts.Sprache == 1; }},
    {"mParameter", "", 0, Kind::Separator},
    {"mParameter", "miTelSize", kTxtMenuParameters + 4, Kind::Action, 0, {}, [](TfmMain& w, int) { w.Colours(0); }},
    {"mParameter", "miFrbTyp", kTxtMenuParameters + 5, Kind::Action, 0, {}, [](TfmMain& w, int) { w.Colours(1); }},
    {"mParameter", "miFrbUrs", kTxtMenuParameters + 6, Kind::Action, 0, {}, [](TfmMain& w, int) { w.Colours(2); }},
    {"mParameter", "", 0, Kind::Separator},
    {"mParameter", "miEmSe1", kTxtMenuParameters + 7, Kind::Action, 1, {}, [](TfmMain& w, int t) { w.EndParameters(t); }},
    {"mParameter", "miEmSe2", kTxtMenuParameters + 8, Kind::Action, 2, {}, [](TfmMain& w, int t) { w.EndParameters(t); }},
    {"mParameter", "miAllg", kTxtMenuParameters + 9, Kind::Action, 0, {}, [](TfmMain& w, int) { w.GeneralParameters(); }},
    {"mParameter", "miOpt", kTxtMenuParameters + 10, Kind::Action, 0, {}, [](TfmMain& w, int) { w.Options(); }},
    // Filter
    {"mFilter", "aAFilter", kTxtMenuFilter, Kind::Action, 0, {}, [](TfmMain& w, int) { w.EditFilter(false); }},
    {"mFilter", "miLFilter", kTxtMenuFilter + 1, Kind::Action, 0, {}, [](TfmMain& w, int) { w.EditFilter(true); }},
    {"mFilter", "aAFiltAE", kTxtMenuFilter + 2, Kind::Check, 0, {}, [](TfmMain& w, int) { w.SwitchOutputFilter(); },
     nullptr, [](const TfmMain& w) { return bool(w.st().av.log.afi.ein); }},
    {"mFilter", "miLFiltAE", kTxtMenuLogFilterSwitch, Kind::Check, 0, {}, [](TfmMain& w, int) { w.SwitchLogFilter(); },
     nullptr, [](const TfmMain& w) { return bool(w.st().av.log.lfi.ein); }},
    // Help
    {"mHilfe", "miHelp2", kTxtMenuHelp, Kind::Action, 0, {}, [](TfmMain& w, int) { w.Help(kHelpContents); }},
    {"mHilfe", "aHelpF1", kTxtMenuHelp + 1, Kind::Action, 0, Qt::Key_F1, [](TfmMain& w, int) { w.Help(kHelpMainWindow); }},
    {"mHilfe", "", 0, Kind::Separator},
    {"mHilfe", "miVersion", kTxtMenuHelp + 2, Kind::Action, 0, {}, [](TfmMain& w, int) { w.ShowVersion(); }},
};

TfmMain::TfmMain(StationRuntime& runtime, QWidget* parent) : QMainWindow(parent), runtime_(runtime) {
  setObjectName(QStringLiteral("TfmMain"));
  Station& s = st();

  // The three parts are stacked with no margins: the connection overview on top, the log view
  // taking all spare height, and the status panels at the bottom.
  overview_ = new ConnectionOverview(s);
  panels_ = new StatusPanels(s);
  logView_ = new LogView(runtime_);
  logView_->setObjectName(QStringLiteral("LogView"));

  auto* centre = new QWidget;
  auto* v = new QVBoxLayout(centre);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(overview_, 0, Qt::AlignLeft);
  v->addWidget(logView_, 1);
  v->addWidget(panels_);
  setCentralWidget(centre);
  // DisplayState makes it visible again whenever the log view is in its online display.
  overview_->hide();  // the online display shows it

  // The order matters. BuildToolBars finds the aGoOnl action that BuildMenus created, and
  // BuildViewPopup copies the finished View menu.
  BuildMenus();
  BuildToolBars();
  BuildViewPopup();

  // A right click in the log view opens the View popup at the click position.
  logView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(logView_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmView_->popup(logView_->mapToGlobal(p)); });
  // The log view reports display switches it makes itself, so the buttons and commands follow
  // them.
  logView_->onDisplayChanged = [this](bool online) { DisplayChanged(online); };

  // What the station reports to its window.
  runtime_.onShowOnline = [this](bool online) { ShowOnline(online); };
  // An end whose data changed is passed to the overview model, which refreshes that end.
  runtime_.onEndChanged = [this](T_ComVar& end) { overview_->overviewModel().EndChanged(end); };
  runtime_.onOnlineDisplay = [this] { logView_->SetOnlineDisplay(); };
  runtime_.onRedraw = [this] { Redraw(1); };
  runtime_.onTick = [this] { TickDisplay(); };
  runtime_.onTablesTick = [this] { TablesTick(); };
  runtime_.onOpenTables = [this] { OpenRememberedTables(); };
  runtime_.onSettingsReloaded = [this] { SettingsReloaded(); };
  // A control file that loaded a set or list renames its menu item.
  runtime_.controlFiles().changed = [this] { LabelSendItems(); };

  // The message box is told about this window only when the station's display really is a
  // MeldungsBox.
  if (auto* box = dynamic_cast<MeldungsBox*>(s.display)) box->SetFenster(this, overview_);

  // Relabel sets every caption and ends with State. AssignOptionShortcuts adds the option
  // shortcuts to the send shortcuts that BuildMenus already set, and State then refreshes again.
  Relabel();
  AssignOptionShortcuts();
  State();
  logView_->setFocus();
}

TfmMain::~TfmMain() {
  // Clears the runtime's callbacks, so the runtime can no longer call into a destroyed window.
  Detach();
  if (qtTextsInstalled_) QCoreApplication::removeTranslator(&qtTexts_);
}

// Installs Qt's own German translation only when the text table's language is 0, and removes it
// for any other language.
void TfmMain::QtLanguage() {
  const bool deutsch = st().av.texts.Sprache == 0;
  // Nothing to do when the installed state already matches the language.
  if (deutsch == qtTextsInstalled_) return;
  if (deutsch) {
    // If loading fails, the flag stays false and the next language change tries again.
    if (!qtTexts_.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    qtTextsInstalled_ = QCoreApplication::installTranslator(&qtTexts_);
  } else {
    QCoreApplication::removeTranslator(&qtTexts_);
    qtTextsInstalled_ = false;
  }
}

// Installed on each top-level menu of the menu tool bar.
bool TfmMain::eventFilter(QObject* o, QEvent* e) {
  // Left and Right between the menus of the tool bar, as in a menu bar. A
  // submenu handles its own keys; Right on an item with a submenu opens it.
  if (e->type() == QEvent::KeyPress) {
    auto* m = qobject_cast<QMenu*>(o);
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (m && (key == Qt::Key_Left || key == Qt::Key_Right)) {
      const QAction* a = m->activeAction();
      // Right on an item with a submenu is left to Qt, which opens that submenu.
      if (key == Qt::Key_Right && a && a->menu()) return QMainWindow::eventFilter(o, e);
      for (size_t i = 0; i < menuButtons_.size(); ++i) {
        if (menuButtons_[i]->menu() != m) continue;
        const size_t n = menuButtons_.size();
        // The neighbour wraps around: with 7 buttons, Left on button 0 goes to button 6 and Right
        // on button 6 goes to button 0.
        QToolButton* next = menuButtons_[(i + (key == Qt::Key_Right ? 1 : n - 1)) % n];
        m->close();
        // Deferred, so this filter returns and the current menu closes before the next one pops
        // up.
        QTimer::singleShot(0, next, [next] { next->showMenu(); });
        // Consuming the key stops the closed menu from handling it as well.
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(o, e);
}

Station& TfmMain::st() { return runtime_.station(); }
const Station& TfmMain::st() const { return runtime_.station(); }

// Undoes every callback set in the constructor. It is called from closeEvent and from the
// destructor.
void TfmMain::Detach() {
  runtime_.onShowOnline = nullptr;
  runtime_.onEndChanged = nullptr;
  runtime_.onOnlineDisplay = nullptr;
  runtime_.onRedraw = nullptr;
  runtime_.onTick = nullptr;
  runtime_.onTablesTick = nullptr;
  runtime_.onOpenTables = nullptr;
  runtime_.onSettingsReloaded = nullptr;
  runtime_.controlFiles().changed = nullptr;
  // The log view pointer is checked before its callback is cleared.
  if (logView_) logView_->onDisplayChanged = nullptr;
}

// ---------------------------------------------------------------- building

QAction* TfmMain::NewAction(const char* name, int text, QMenu* menu) {
  auto* a = new QAction(this);
  a->setObjectName(QString::fromLatin1(name));
  if (menu) menu->addAction(a);
  if (text) captioned_.push_back({a, text});
  // Shortcuts work whether or not a menu is open.
  addAction(a);
  return a;
}

// Top-level menus are kept in menus_ by object name, and each table row finds its menu there.
void TfmMain::BuildMenus() {
  // Every menu becomes a drop-down button of the menu tool bar.
  static const char* const kTop[][2] = {{"mDatei", "tbDatei"}, {"mModus", "tbModus"}, {"mSenden", "tbSenden"},
                                        {"mAnsicht", "tbAnsicht"}, {"mParameter", "tbParameter"},
                                        {"mFilter", "tbFilter"}, {"mHilfe", "tbHilfe"}};
  tbrMenu_ = new QToolBar(this);
  tbrMenu_->setObjectName(QStringLiteral("tbrMenu"));
  tbrMenu_->setMovable(false);
  tbrMenu_->setFloatable(false);
  tbrMenu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (size_t i = 0; i < std::size(kTop); ++i) {
    auto* m = new QMenu(this);
    m->setObjectName(QString::fromLatin1(kTop[i][0]));
    menus_[m->objectName()] = m;
    auto* b = new QToolButton(tbrMenu_);
    b->setObjectName(QString::fromLatin1(kTop[i][1]));
    b->setMenu(m);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // Left and Right go on to the neighbouring menu; a button whose menu
    // closes does not stay drawn as pressed.
    m->installEventFilter(this);
    // Deferred until the menu is gone; the button then stops looking pressed and shows hover only
    // if the cursor is really over it.
    connect(m, &QMenu::aboutToHide, b, [b] {
      QTimer::singleShot(0, b, [b] {
        b->setDown(false);
        b->setAttribute(Qt::WA_UnderMouse, b->rect().contains(b->mapFromGlobal(QCursor::pos())));
        b->update();
      });
    });
    tbrMenu_->addWidget(b);
    menuButtons_.push_back(b);
    // Button i takes caption kTxtMenuButtonFirst + i.
    captioned_.push_back({b, kTxtMenuButtonFirst + int(i)});
  }
  addToolBar(Qt::TopToolBarArea, tbrMenu_);

  // Rows run in table order, so a submenu row must come before the rows that name it; menus_.at
  // throws std::out_of_range for an unknown menu name.
  for (const MenuRow& row : kMenu) {
    QMenu* menu = menus_.at(QString::fromLatin1(row.menu));
    switch (row.kind) {
      case Kind::Separator:
        menu->addSeparator();
        break;
      case Kind::Submenu: {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(row.name));
        menu->addMenu(m);
        menus_[m->objectName()] = m;
        captioned_.push_back({m, row.text});
        break;
      }
      case Kind::Twelve:
        // The twelve actions of a send or parameter list carry their number as tag.
        for (int i = 1; i <= 12; ++i) {
          // The actions are named from the row name plus the number, for example aSeTe1 to
          // aSeTe12, and have no caption entry.
          QAction* a = NewAction(qPrintable(QString::fromLatin1(row.name) + QString::number(i)), 0, menu);
          a->setData(i);
          sendItems_.push_back(a);
          commands_.push_back({a, &row});
          // row refers to an element of the static kMenu array, so the captured reference stays
          // valid; run receives the number 1 to 12.
          if (row.run) connect(a, &QAction::triggered, this, [this, &row, i] { row.run(*this, i); });
        }
        break;
      case Kind::Action:
      case Kind::Check:
      case Kind::Radio: {
        QAction* a = NewAction(row.name, row.text, menu);
        a->setData(row.tag);
        a->setCheckable(row.kind != Kind::Action);
        // A key combination of 0 means the row has no shortcut.
        if (row.key.toCombined() != 0) a->setShortcut(QKeySequence(row.key));
        if (row.kind == Kind::Radio) {
          // Radio rows in the same menu share one exclusive group: the five view choices in the
          // View menu and the two languages in the language menu.
          QActionGroup*& g = groups_[menu->objectName()];
          if (!g) g = new QActionGroup(this);
          g->addAction(a);
        }
        // run receives the row's tag, for example viewLogisch for aFLog and 1 for miLinkT1.
        if (row.run) connect(a, &QAction::triggered, this, [this, &row] { row.run(*this, row.tag); });
        commands_.push_back({a, &row});
        break;
      }
    }
  }
  mMru_ = menus_.at(QStringLiteral("mruFile"));
  // Pending starts and the Stop command are checked each time a send menu opens.
  for (const char* name : {"mSenden", "mSeTe", "mSeLi", "mParameter", "mPaTe", "mPaLi"})
    connect(menus_.at(QString::fromLatin1(name)), &QMenu::aboutToShow, this, [this] {
      LabelSendItems();
      UpdateCommands();
    });
  // Gives the send and parameter items their shortcuts from the parameter record.
  AssignShortcuts();
}

void TfmMain::BuildToolBars() {
  tbrMain_ = new QToolBar(this);
  tbrMain_->setObjectName(QStringLiteral("tbrMain"));
  tbrMain_->setMovable(false);
  tbrMain_->setFloatable(false);
  tbrMain_->setIconSize(QSize(20, 20));

  btnOnline_ = new QToolButton(tbrMain_);
  btnOnline_->setObjectName(QStringLiteral("btnOnline"));
  // The default action gives the button its icon and tooltip, and clicking it runs the aGoOnl
  // command.
  btnOnline_->setDefaultAction(findChild<QAction*>(QStringLiteral("aGoOnl")));
  btnOnline_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnOnline_->setToolTipDuration(kHintMs);
  tbrMain_->addWidget(btnOnline_);

  btnAusg_ = new QToolButton(tbrMain_);
  btnAusg_->setObjectName(QStringLiteral("btnAusg"));
  btnAusg_->setCheckable(true);
  btnAusg_->setToolTipDuration(kHintMs);
  // The button runs aAusgLog, which switches between the two displays, and then updates its own
  // icon and check state.
  connect(btnAusg_, &QToolButton::clicked, this, [this] {
    findChild<QAction*>(QStringLiteral("aAusgLog"))->trigger();
    DisplayState();
  });
  tbrMain_->addWidget(btnAusg_);
  tbrMain_->addSeparator();

  static const char* const kLed[] = {"tbR1", "tbT1", "tbR2", "tbT2"};
  // The indicator order is R1, T1, R2, T2: odd indices are send lights (red) and even ones receive
  // lights (green); a separator after index 1 splits the two ends.
  for (int i = 0; i < 4; ++i) {
    auto* k = new QToolButton(tbrMain_);
    k->setObjectName(QString::fromLatin1(kLed[i]));
    k->setAutoRaise(true);
    k->setFocusPolicy(Qt::NoFocus);
    k->setIcon(LedIcon(i % 2 == 1, false));
    k->setToolTipDuration(kHintMs);
    tbrMain_->addWidget(k);
    leds_[size_t(i)] = k;
    // ledImage_ holds the last bild value shown; it starts at 0, drawn dark.
    ledImage_[size_t(i)] = 0;
    if (i == 1) tbrMain_->addSeparator();
  }
  addToolBar(Qt::TopToolBarArea, tbrMain_);
}

void TfmMain::BuildViewPopup() {
  // The same commands as the View menu with their checks, without shortcuts.
  pmView_ = new QMenu(this);
  pmView_->setObjectName(QStringLiteral("pmView"));
  QMenu* mView = menus_.at(QStringLiteral("mAnsicht"));
  auto* group = new QActionGroup(pmView_);
  for (QAction* source : mView->actions()) {
    if (source->isSeparator()) {
      pmView_->addSeparator();
      continue;
    }
    // Each mirror action starts without text; follow fills in the source's text, check and enabled
    // state.
    auto* a = pmView_->addAction(QString());
    a->setObjectName(QStringLiteral("pm") + source->objectName());
    a->setCheckable(source->isCheckable());
    // All grouped mirrors go into one group; the View menu holds a single radio group.
    if (source->actionGroup()) group->addAction(a);
    auto follow = [a, source] {
      a->setText(source->text());
      a->setChecked(source->isChecked());
      a->setEnabled(source->isEnabled());
    };
    // Any change to the menu action, in text, check or enabled state, is copied to the mirror.
    connect(source, &QAction::changed, a, follow);
    connect(a, &QAction::triggered, source, [a, source] {
      source->trigger();
      // After the source command runs, the mirror takes the source's check state, which the
      // command may have left as it was.
      a->setChecked(source->isChecked());
    });
    follow();
  }
}

// ---------------------------------------------------------------- captions

void TfmMain::Relabel() {
  const T_AllgVar& av = st().av;
  for (const Captioned& c : captioned_) {
    // Entries without a target are skipped.
    if (!c.target) continue;
    const QString t = av.GetText(c.text);
    if (auto* a = qobject_cast<QAction*>(c.target))
      a->setText(t);
    else if (auto* m = qobject_cast<QMenu*>(c.target))
      m->setTitle(t);
    else if (auto* k = qobject_cast<QToolButton*>(c.target))
      k->setText(t);
  }
  // Each of the four indicators takes its tooltip from kTxtHintIndicatorFirst + i, in the same R1,
  // T1, R2, T2 order.
  for (int i = 0; i < 4; ++i) leds_[size_t(i)]->setToolTip(av.GetText(kTxtHintIndicatorFirst + i));
  LabelSendItems();
  if (seTe_) seTe_->LanguageChanged();
  if (seLi_) seLi_->Relabel();
  overview_->Relabel();
  // The short type names are reloaded for the language now in force.
  LoadShortTypNames(st().av);
  if (obj_) obj_->Relabel();
  if (vb_) vb_->Relabel();
  BuildRecentFiles();
  setWindowTitle(MainWindowCaption(st()));
  QtLanguage();
  State();
}

void TfmMain::LabelSendItems() {
  // Number, pending start, trigger and name of each set and list.
  const Sender& sender = runtime_.sender();
  for (QAction* a : sendItems_) {
    const int i = a->data().toInt();
    const QString name = a->objectName();
    // Lists are recognised by their aSeLi or aPaLi name prefix, and the aPa prefix marks the
    // parameter menu's variant of the caption; the action's data holds the number 1 to 12.
    const bool list = name.startsWith(QLatin1String("aSeLi")) || name.startsWith(QLatin1String("aPaLi"));
    const T_SendHeader& h = list ? sender.list(i).h : sender.set(i).h;
    a->setText(SendItemCaption(st().av, h, i, name.startsWith(QLatin1String("aPa"))));
  }
}

void TfmMain::AssignShortcuts() {
  const T_ParamRec& p = st().av.files.paramRec;
  for (QAction* a : sendItems_) {
    const QString name = a->objectName();
    // The name prefix picks the group: aPaTe is edit set, aSeTe is send set, aPaLi is edit list,
    // and every other name is send list.
    const SendGroup g = name.startsWith(QLatin1String("aPaTe"))   ? SendGroup::EditSet
                        : name.startsWith(QLatin1String("aSeTe")) ? SendGroup::SendSet
                        : name.startsWith(QLatin1String("aPaLi")) ? SendGroup::EditList
                                                                  : SendGroup::SendList;
    const QKeyCombination k = SendShortcut(p, g, a->data().toInt());
    // A key combination of 0 removes the shortcut.
    a->setShortcut(k.toCombined() ? QKeySequence(k) : QKeySequence());
  }
  // While an editor is open, F12 is taken away again from any item that just received it.
  if (!f12Taken_.empty()) TakeF12();  // an open editor keeps F12 to itself
}

// ---------------------------------------------------------------- send definitions

TfmSeTe* TfmMain::setEditor() const { return seTe_; }
TfmSeLi* TfmMain::listEditor() const { return seLi_; }

void TfmMain::StartSet(int i) {
  // The item captions show pending starts, and UpdateCommands re-evaluates whether Stop can act.
  runtime_.sender().SetStarten(i);
  LabelSendItems();
  UpdateCommands();
}

void TfmMain::StartList(int i) {
  runtime_.sender().ListeStarten(i);
  LabelSendItems();
  UpdateCommands();
}

void TfmMain::StopSending() {
  runtime_.sender().SendenStop();
  LabelSendItems();
  UpdateCommands();
}

void TfmMain::EditSet(int i) { OpenSendTelegramEditor(i); }

void TfmMain::EditList(int i) { OpenSendListEditor(i); }

void TfmMain::OpenSendTelegramEditor(int i) {
  // One editor at a time: an open one comes to the front, on what it shows.
  if (QDialog* open = seTe_ ? static_cast<QDialog*>(seTe_) : static_cast<QDialog*>(seLi_)) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* e = new TfmSeTe(st(), runtime_.sender(), i, this);
  e->setAttribute(Qt::WA_DeleteOnClose);
  // When the editor closes it calls EditorClosed, which gives F12 back and refreshes the menus.
  e->closed = [this] { EditorClosed(); };
  seTe_ = e;
  TakeF12();
  e->show();
}

void TfmMain::OpenSendListEditor(int i) {
  if (QDialog* open = seTe_ ? static_cast<QDialog*>(seTe_) : static_cast<QDialog*>(seLi_)) {
    open->raise();
    open->activateWindow();
    return;
  }
  auto* e = new TfmSeLi(st(), runtime_.sender(), i, this);
  e->setAttribute(Qt::WA_DeleteOnClose);
  e->closed = [this] { EditorClosed(); };
  seLi_ = e;
  // The sender's end-of-pass reports go to the list editor only while one is open; EditorClosed
  // clears this callback.
  runtime_.sender().passEnded = [this](int list) {
    if (seLi_) seLi_->PassEnded(list);
  };
  TakeF12();
  e->show();
}

void TfmMain::EditorClosed() {
  // The pass-end callback is cleared whichever editor closed.
  runtime_.sender().passEnded = nullptr;
  GiveF12Back();
  // The editor goes once its close has run; the menus show what it stored.
  QMetaObject::invokeMethod(
      this,
      [this] {
        LabelSendItems();
        UpdateCommands();
      },
      Qt::QueuedConnection);
}

void TfmMain::TakeF12() {
  // Inside the editors F12 opens the pick list: the window's commands let go of it.
  for (QAction* a : findChildren<QAction*>()) {
    // Only actions whose shortcut is exactly F12 are taken.
    if (a->shortcut() != QKeySequence(Qt::Key_F12)) continue;
    f12Taken_.push_back(a);
    a->setShortcut(QKeySequence());
  }
  // The null entry makes the list non-empty, so AssignShortcuts still knows an editor is open.
  if (f12Taken_.empty()) f12Taken_.push_back(nullptr);  // taken, though nobody held it
}

void TfmMain::GiveF12Back() {
  // Each taken action gets F12 back; the null marker is skipped.
  for (QAction* a : f12Taken_)
    if (a) a->setShortcut(QKeySequence(Qt::Key_F12));
  f12Taken_.clear();
}

void TfmMain::BuildRecentFiles() {
  mMru_->clear();
  // The menu is rebuilt from scratch; each entry holds the path as its caption and its command.
  for (const QString& path : RecentFilesMenu(st().av.files)) {
    QAction* a = mMru_->addAction(path);
    // Logs and send-definition files open from here.
    const bool log = IsLogName(st().av, path) || path.endsWith(QLatin1String(".pcap"));
    // Entries that are neither a log nor a send-definition file are shown but disabled.
    a->setEnabled(log || IsDefinitionFile(runtime_, path));
    connect(a, &QAction::triggered, this, [this, path] { RecentChosen(path); });
  }
  // With no recent files the whole submenu is disabled.
  mMru_->setEnabled(!mMru_->isEmpty());
}

// ---------------------------------------------------------------- state

void TfmMain::Started() {
  // After the command line: a data directory given there brings its own placement.
  ApplyPlacement();
  setWindowTitle(MainWindowCaption(st()));
  overview_->overviewModel().RefreshAll();
  BuildRecentFiles();
  // The send definitions have their names and the options their shortcuts now.
  LabelSendItems();
  AssignShortcuts();
  // Offline, the window starts on the log display.
  if (!st().av.online) logView_->SetLogDisplay();
  State();
}

void TfmMain::UpdateCommands() {
  for (const Command& c : commands_) {
    // A row without an enabled rule is always enabled; the check state is set only for rows that
    // have a checked rule.
    c.action->setEnabled(c.row->enabled ? c.row->enabled(*this) : true);
    if (c.row->checked) c.action->setChecked(c.row->checked(*this));
  }
}

void TfmMain::State() {
  const T_AllgVar& av = st().av;
  QAction* onl = findChild<QAction*>(QStringLiteral("aGoOnl"));
  onl->setIcon(OnlineIcon(av.online));
  // The tooltip describes the step the button would take: kTxtHintOffline + 1 while online,
  // kTxtHintOffline while offline.
  onl->setToolTip(av.GetText(av.online ? kTxtHintOffline + 1 : kTxtHintOffline));
  DisplayState();
}

void TfmMain::DisplayState() {
  const T_AllgVar& av = st().av;
  const bool online = logView_->isOnline();
  // The connection overview is visible only in the online display.
  overview_->setVisible(online);
  btnAusg_->setChecked(online);
  btnAusg_->setIcon(AnzeigeIcon(online));
  btnAusg_->setToolTip(av.GetText(online ? kTxtHintLogDisplay + 1 : kTxtHintLogDisplay));
  UpdateCommands();
  panels_->Aktualisieren(online, Dropped());
}

void TfmMain::ShowOnline(bool online) {
  // Going online shows the live telegrams, going offline the log.
  if (online)
    logView_->SetOnlineDisplay();
  else
    logView_->SetLogDisplay();
  State();
}

void TfmMain::DisplayChanged(bool) { DisplayState(); }

void TfmMain::TickDisplay() {
  const T_ComVar* ends[2] = {&st().es1, &st().es2};
  for (int i = 0; i < 4; ++i) {
    // Even indices read the end's receive light and odd ones its send light, and i / 2 picks the
    // end: i = 3 is es2's LedT.
    const T_LedVar& led = i % 2 == 0 ? ends[i / 2]->LedR : ends[i / 2]->LedT;
    // Unchanged lights are skipped.
    if (led.bild == ledImage_[size_t(i)]) continue;
    const bool wasLit = ledImage_[size_t(i)] & 1;
    ledImage_[size_t(i)] = led.bild;
    // Bit 0 of bild means lit, and the icon is redrawn only when that bit flips: 2 to 3 redraws, 1
    // to 3 only records the new value.
    if (wasLit != bool(led.bild & 1)) leds_[size_t(i)]->setIcon(LedIcon(i % 2 == 1, led.bild & 1));
  }
  // The overview counters are refreshed only while the online display shows the overview.
  if (logView_->isOnline()) overview_->overviewModel().RefreshCounters();
  logView_->OnlineTick();
  logView_->CountTick();
  panels_->Aktualisieren(logView_->isOnline(), Dropped());
}

void TfmMain::Redraw(int cmd) { logView_->RequestRedraw(cmd); }

// ---------------------------------------------------------------- commands

void TfmMain::ViewAction(int tag) {
  // The tag both switches the view in the parameter record and is sent on as the redraw command.
  ViewCommand(st().av.files.paramRec, tag);
  DisplayState();
  Redraw(tag);
}

void TfmMain::DeleteLog() {
  // Nothing is refreshed when LogDelete returns false.
  if (!LogDelete(runtime_.log())) return;
  overview_->overviewModel().RefreshCounters();
  Redraw(LogView::kEnd);
}

QString TfmMain::FileDialog(bool save, const QString& title, const QString& start, const QString& filter,
                            const QString& suffix) {
  // When the chooseFile hook is set, it replaces the real file dialog.
  return chooseFile ? chooseFile(save, title, start, filter, suffix)
                    : RunFileDialog(this, save, title, start, filter, suffix);
}

void TfmMain::OpenLog() {
  T_AllgVar& av = st().av;
  const QString path = FileDialog(false, av.GetText(kTxtOpenLogTitle), av.log.dtlog, av.GetText(kTxtOpenLogFileDialog),
                                  av.GetText(kTxtLogSuffix));
  if (path.isEmpty()) return;
  // The path joins the recent files before the log is opened, so it stays in the list even when
  // LogOpenCommand fails.
  AddRecentFile(av.files, path);
  BuildRecentFiles();
  if (!LogOpenCommand(runtime_.log(), path)) return;
  logView_->SetLogDisplay();
  overview_->overviewModel().RefreshAll();
  State();
}

void TfmMain::SaveLog() {
  T_AllgVar& av = st().av;
  const QString path = FileDialog(true, av.GetText(kTxtSaveLogTitle), av.log.dtlog, av.GetText(kTxtLogFileDialog),
                                  av.GetText(kTxtLogSuffix));
  if (path.isEmpty()) return;
  LogSaveAs(runtime_.log(), path);
  AddRecentFile(av.files, path);
  BuildRecentFiles();
  Redraw(1);
  State();
}

void TfmMain::WriteCaptureFile() {
  const T_AllgVar& av = st().av;
  const QFileInfo live(av.log.dtlog);
  // The proposed name keeps the live log's folder and complete base name with the suffix changed:
  // /x/run.a.log gives /x/run.a.pcapng.
  const QString proposed = live.path() + u'/' + live.completeBaseName() + QStringLiteral(".pcapng");
  QString title = av.GetText(kTxtWriteCapture);  // the menu caption, without its dots
  while (title.endsWith(u'.')) title.chop(1);
  const QString path = FileDialog(true, title, proposed, av.GetText(kTxtCaptureFileDialog), QStringLiteral("pcapng"));
  if (path.isEmpty()) return;
  // The capture file is written with the port that runtime_.captureFiles() reports.
  LogWriteCapture(runtime_.log(), path, runtime_.captureFiles().port());
}

void TfmMain::RecentChosen(const QString& path) {
  T_AllgVar& av = st().av;
  // Send-definition files are handled first; every other path goes to the log branch below.
  if (IsDefinitionFile(runtime_, path)) {
    if (!QFileInfo::exists(path)) {
      // A missing definition file is reported when a display exists and is dropped from the recent
      // files.
      if (st().display) st().display->ShowMsg(FormatText(av.GetText(kTxtFileMissing), {path}), MsgKind::Warning);
      QStringList rest = RecentFilesMenu(av.files);
      rest.removeAll(path);
      SetRecentFiles(av.files, rest);
    } else {
      LoadDefinitionsCommand(runtime_, path);
    }
    DefinitionsChanged();
    return;
  }
  switch (LogOpenRecent(runtime_.log(), path)) {
    case RecentOpenResult::Opened:
      AddRecentFile(av.files, path);
      logView_->SetLogDisplay();
      overview_->overviewModel().RefreshAll();
      break;
    // A log that no longer exists is dropped from the recent files.
    case RecentOpenResult::Missing: {
      QStringList rest = RecentFilesMenu(av.files);
      rest.removeAll(path);
      SetRecentFiles(av.files, rest);
      break;
    }
    // A refused open or a file that is not a log leaves the list as it is.
    case RecentOpenResult::Refused:
    case RecentOpenResult::NotALog:
      break;
  }
  BuildRecentFiles();
  State();
}

void TfmMain::LoadDefinitions() {
  T_AllgVar& av = st().av;
  const QString ext = av.GetText(kTxtSendDefExt);
  const QString path = FileDialog(false, av.GetText(kTxtSendDefLoadTitle), CurrentDefinitionFile(runtime_),
                                  av.GetText(kTxtSendDefFileDialog), ext.mid(1));
  if (path.isEmpty()) return;
  LoadDefinitionsCommand(runtime_, path);
  DefinitionsChanged();
}

void TfmMain::SaveDefinitions() {
  T_AllgVar& av = st().av;
  const QString ext = av.GetText(kTxtSendDefExt);
  const QString path = FileDialog(true, av.GetText(kTxtSendDefSaveTitle), CurrentDefinitionFile(runtime_),
                                  av.GetText(kTxtSendDefFileDialog), ext.mid(1));
  if (path.isEmpty()) return;
  SaveDefinitionsCommand(runtime_, path);
  DefinitionsChanged();
}

void TfmMain::DefinitionsChanged() {
  // Names and triggers of the sets and lists, the caption, the recent files,
  // and the colours and settings a loaded file brought.
  LabelSendItems();
  BuildRecentFiles();
  setWindowTitle(MainWindowCaption(st()));
  overview_->overviewModel().RefreshAll();
  logView_->SettingsChanged();
  State();
}

void TfmMain::LoadObjectTextsCommand() {
  T_AllgVar& av = st().av;
  const QString ext = av.GetText(kTxtObjectTextExt);
  // The dialog starts at the last object text file, or at the data directory if none is recorded.
  const QString start = av.addresses.dtOaTxt.isEmpty() ? av.files.DataDir : av.addresses.dtOaTxt;
  QString title = av.GetText(kTxtMenuFile + 6);
  while (title.endsWith(u'.')) title.chop(1);
  // The filter offers files ending in the object-text extension and, as a second choice, all
  // files.
  const QString path = FileDialog(false, title.trimmed(), start, u'*' + ext + QStringLiteral(";;*"), ext.mid(1));
  if (path.isEmpty()) return;
  // The log is redrawn only when loading succeeded.
  if (LoadObjectTexts(st(), path)) Redraw(1);
  State();
}

void TfmMain::ForgetObjectTextsCommand() {
  ForgetObjectTexts(st().av);
  Redraw(1);
  State();
}

void TfmMain::EditFilter(bool logFilter) {
  TfmFlt dlg(st(), logFilter, this);
  // Deleting a named set resets the live filter at once, even if the dialog
  // is then cancelled.
  if (dlg.exec() != QDialog::Accepted && !dlg.liveZurueckgesetzt()) return;
  DisplayState();
  Redraw(1);
}

void TfmMain::SwitchOutputFilter() {
  if (OutputFilterSwitch(st())) Redraw(1);
  DisplayState();
}

void TfmMain::SwitchLogFilter() {
  LogFilterSwitch(st());
  DisplayState();
}

// Without a log nothing has been dropped, so the count is 0.
int64_t TfmMain::Dropped() { return st().log ? runtime_.log().LogFilterDropped() : 0; }

void TfmMain::FindCommand() {
  FindDialog d(st().av, logView_->findText(), logView_->findMatchCase(), this);
  // Cancel or an empty search text starts nothing.
  if (d.exec() != QDialog::Accepted || d.text().isEmpty()) return;
  logView_->FindStart(d.text(), d.forward(), d.matchCase());
}

void TfmMain::FindAgainCommand(bool forward) {
  // When there is nothing to repeat, FindAgain returns false and the search dialog opens instead.
  if (!logView_->FindAgain(forward)) FindCommand();
}

void TfmMain::GoToCommand() {
  const T_AllgVar& av = st().av;
  const int64_t total = st().log ? LogTotal(runtime_.log()) : 0;
  QInputDialog d(this);
  d.setObjectName(QStringLiteral("dlgGoTo"));
  d.setWindowTitle(av.GetText(kTxtGoToTitle));
  // The prompt shows the log's total number of entries in the local number format; 0 without a
  // log.
  d.setLabelText(FormatText(av.GetText(kTxtGoToNumber), {QLocale().toString(qlonglong(total))}));
  d.setInputMode(QInputDialog::IntInput);
  // Any number can be typed: one outside the log is answered with a message.
  d.setIntRange(0, std::numeric_limits<int>::max());
  // The proposed number is one-based: the first selected entry, or the current position, plus 1,
  // so position 41 proposes 42.
  const int64_t jetzt = logView_->hasSelection() ? logView_->selectionFirst() + 1 : logView_->currentPosition() + 1;
  // Positions past the int range are clamped to the largest int.
  d.setIntValue(int(std::min<int64_t>(jetzt, std::numeric_limits<int>::max())));
  d.setOkButtonText(av.GetText(kTxtButtonOk));
  d.setCancelButtonText(av.GetText(kTxtButtonCancel));
  if (d.exec() != QDialog::Accepted) return;
  logView_->GoTo(d.intValue());
}

void TfmMain::Colours(int which) {
  int result;
  // which 0 opens the telegram colour dialog; 1 edits the colours by type and 2 those by cause.
  if (which == 0) {
    TfmFarb dlg(st(), this);
    result = dlg.exec();
  } else {
    TfmFrbSel dlg(st(), which == 2, this);
    result = dlg.exec();
    // The colour tables travel in the send-definition file.
    if (dlg.geaendert()) runtime_.definitionFile().setChanged(true);
  }
  if (result == QDialog::Accepted) logView_->SettingsChanged();
}

void TfmMain::Help(int context) {
  // When the openUrl hook is set, it replaces QDesktopServices for opening the help URL.
  ShowHelp(st(), context, [this](const QUrl& url) { return openUrl ? openUrl(url) : QDesktopServices::openUrl(url); });
}

void TfmMain::ShowVersion() {
  TfmInfo d(st(), this);
  d.exec();
}

void TfmMain::ShowObjectTexts() {
  // The list lies at the right of the window, below the tool bars.
  T_PickRec rec;
  const QRect g = geometry();
  // x = right + 1 - kPickBreite puts the list's right edge on the window's right edge, and y is
  // below both tool bars.
  PickList(st(), this, g.right() + 1 - kPickBreite, g.top() + tbrMenu_->height() + tbrMain_->height(), TfmTyp::Art::Alle,
           rec);
}

TfmLnk* TfmMain::linkTestWindow() const { return linkTest_; }

QStringList TfmMain::CaptureAdapterNames() {
  // Listed afresh each time, as the local addresses are; `anr` indexes the
  // list, and the monitor opens the adapter from the same list.
  return AdapterTexts(runtime_.monitor().Adapters(true));
}

void TfmMain::LinkTest(int endNumber) {
  // One link test window at a time; it stays with the end it was made for.
  if (!linkTest_) {
    linkTest_ = new TfmLnk(st(), endNumber, this);
  }
  linkTest_->show();
  linkTest_->raise();
}

void TfmMain::EndParameters(int endNumber) {
  T_ComVar& end = endNumber == 2 ? st().es2 : st().es1;
  // The first callback refreshes the local addresses; the second opens the port dialog on a copy
  // of the operating parameters and writes the copy back only on OK.
  const bool applied = EditEndParameters(
      st(), runtime_.endParameters(), end, [this] { LokaleAdressen(st().av); },
      [this, endNumber](T_BetriebsPar& bp) {
        // When the captureAdapters hook is set, it supplies the adapter names instead of a fresh
        // listing.
        TfmPort d(st(), endNumber, bp, captureAdapters ? captureAdapters() : CaptureAdapterNames(), this);
        if (d.exec() != QDialog::Accepted) return false;
        bp = d.copy();
        return true;
      });
  // Nothing is refreshed unless the end parameters were applied.
  if (!applied) return;
  overview_->overviewModel().RefreshAll();
  State();
}

void TfmMain::GeneralParameters() {
  TfmAlg d(st(), this);
  if (d.exec() != QDialog::Accepted) return;
  const GeneralResult r = ApplyGeneralParameters(runtime_, d.edit());
  // A declined result leaves the window as it was.
  if (r == GeneralResult::Declined) return;
  // The address formats, the log or the whole data directory may have changed.
  setWindowTitle(MainWindowCaption(st()));
  overview_->overviewModel().RefreshAll();
  logView_->SettingsChanged();
  // Offline, the log display is shown again, since the log may have changed.
  if (!st().av.online) logView_->SetLogDisplay();
  State();
}

void TfmMain::Options() {
  TfmOpt d(st(), this);
  if (d.exec() != QDialog::Accepted) return;
  AssignOptionShortcuts();
  Redraw(1);
}

void TfmMain::AssignOptionShortcuts() {
  // Each option shortcut goes to the action with its object name; names with no action are
  // skipped, and a key of 0 removes the shortcut.
  for (const OptionShortcut& o : OptionShortcuts(st().av.files.paramRec))
    if (QAction* a = findChild<QAction*>(o.action))
      a->setShortcut(o.key.toCombined() ? QKeySequence(o.key) : QKeySequence());
}

void TfmMain::SettingsReloaded() {
  // Another data directory: its language, options, log and object texts.
  Relabel();
  AssignOptionShortcuts();
  logView_->SettingsChanged();
  overview_->overviewModel().RefreshAll();
  if (!st().av.online) logView_->SetLogDisplay();
  State();
}

// ---------------------------------------------------------------- tables and output

TfmObj* TfmMain::imageWindow() const { return obj_; }
TfmVb* TfmMain::statsWindow() const { return vb_; }
TfmDruk* TfmMain::printDialog() const { return print_; }

void TfmMain::OpenImage() {
  // At most one image window; asking again while it is open does nothing.
  if (obj_) return;
  obj_ = new TfmObj(runtime_, this);
  obj_->setAttribute(Qt::WA_DeleteOnClose);
  obj_->onFilterChanged = [this] { TableFilterChanged(); };
  // Queued, so the aAbbild check is re-evaluated once the closed window has gone.
  connect(obj_, &QObject::destroyed, this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
  obj_->show();
  UpdateCommands();
}

void TfmMain::OpenStats() {
  if (vb_) return;
  vb_ = new TfmVb(runtime_, this);
  vb_->setAttribute(Qt::WA_DeleteOnClose);
  vb_->onFilterChanged = [this] { TableFilterChanged(); };
  // Queued for the same reason, so the aVerbg check follows the closed window.
  connect(vb_, &QObject::destroyed, this, [this] { UpdateCommands(); }, Qt::QueuedConnection);
  vb_->show();
  UpdateCommands();
}

void TfmMain::ToggleImage() {
  // A second use closes the open window; the close and the queued destroyed signal keep the check
  // in step.
  if (obj_)
    obj_->close();
  else
    OpenImage();
  UpdateCommands();
}

void TfmMain::ToggleStats() {
  if (vb_)
    vb_->close();
  else
    OpenStats();
  UpdateCommands();
}

void TfmMain::OpenRememberedTables() {
  const T_ParamRec& p = st().av.files.paramRec;
  // The flags in the parameter record say which table windows were open when the settings were
  // stored.
  if (p.flag(kFlagImageOpen)) OpenImage();
  if (p.flag(kFlagStatsOpen)) OpenStats();
}

void TfmMain::CloseTables(bool remember) {
  if (obj_) {
    // remember is passed on, and each window is deleted at once instead of waiting for its close.
    obj_->CloseTable(remember);
    delete obj_;
  }
  if (vb_) {
    vb_->CloseTable(remember);
    delete vb_;
  }
}

void TfmMain::TablesTick() {
  if (obj_) obj_->TickRefresh();
  if (vb_) vb_->TickRefresh();
}

void TfmMain::TableFilterChanged() {
  DisplayState();
  Redraw(1);
  // After the log is redrawn, the main window comes to the front.
  Restore();
}

void TfmMain::PrintLog() {
  // Only one print dialog; asking again raises the open one.
  if (print_) {
    print_->raise();
    return;
  }
  print_ = new TfmDruk(runtime_, logView_->isOnline(), this);
  print_->setAttribute(Qt::WA_DeleteOnClose);
  print_->onFinished = [this] {
    Redraw(1);
    DisplayState();
  };
  // open() shows the dialog window-modal and returns at once; onFinished redraws when printing is
  // done.
  print_->open();
}

// ---------------------------------------------------------------- language

void TfmMain::LanguageChosen(int language) {
  st().av.files.paramRec.language = language;
  // The reload is queued, so the radio action's triggered handler finishes before Relabel rewrites
  // every caption.
  QMetaObject::invokeMethod(this, [this] { ReloadLanguage(); }, Qt::QueuedConnection);
}

void TfmMain::ReloadLanguage() {
  T_AllgVar& av = st().av;
  const int language = av.files.paramRec.language;
  // Choosing the language already in force does nothing.
  if (language == av.texts.Sprache) return;
  if (!SpracheWechseln(av, language, st().display)) {
    // The old table is still in force: so is the old choice.
    av.files.paramRec.language = av.texts.Sprache;
    State();
    return;
  }
  // Relabel also installs or removes Qt's German translation through QtLanguage.
  Relabel();
  logView_->SettingsChanged();
}

// ---------------------------------------------------------------- window

void TfmMain::ApplyPlacement() {
  QScreen* screenAt = screen() ? screen() : QGuiApplication::primaryScreen();
  // Without any screen, an available area of 1280x800 is assumed.
  const QRect available = screenAt ? screenAt->availableGeometry() : QRect(0, 0, 1280, 800);
  const T_Placement& p = st().av.files.paramRec.mainPlacement;
  const PlacementAction a = RestorePlacement(p, available.size());
  switch (a.kind) {
    case PlacementAction::Leave:
      // Leave keeps the position and sets a default size of 1100x750, cut down to the available
      // area.
      resize(std::min(1100, available.width()), std::min(750, available.height()));
      break;
    case PlacementAction::Centre: {
      // A stored size is used only when it is at least 200x150; 150x100 becomes 1100x750. The size
      // is then cut to the available area and centred.
      const QSize size = p.width >= 200 && p.height >= 150 ? QSize(p.width, p.height) : QSize(1100, 750);
      QRect r(QPoint(), size.boundedTo(available.size()));
      r.moveCenter(available.center());
      setGeometry(r);
      break;
    }
    case PlacementAction::SetGeometry:
      setGeometry(a.geometry);
      break;
  }
  // Maximising is applied on top of whichever geometry was chosen.
  if (a.maximise) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmMain::Restore() {
  // A minimised window is restored first, so raising it has an effect.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TfmMain::closeEvent(QCloseEvent* e) {
  const WindowShow show = isMaximized()   ? WindowShow::Maximised
                          : isMinimized() ? WindowShow::Minimised
                                          : WindowShow::Normal;
  // When the window is maximised or minimised, its normal geometry is stored, so the size it
  // restores to is kept.
  StorePlacement(st().av.files.paramRec.mainPlacement, show, show == WindowShow::Normal ? geometry() : normalGeometry());
  // The table windows go with it; the settings remember that they were open.
  CloseTables(true);
  // Nothing is drawn any more while the station goes offline and saves.
  Detach();
  runtime_.Beenden();
  e->accept();
}

void TfmMain::keyPressEvent(QKeyEvent* e) {
  // Keys that reach the window belong to the telegram area.
  if (!forwarding_ && logView_) {
    // forwarding_ stops the loop when the log view ignores the key and it comes back up to this
    // window: the second pass goes straight to QMainWindow.
    forwarding_ = true;
    QCoreApplication::sendEvent(logView_, e);
    forwarding_ = false;
    if (e->isAccepted()) return;
  }
  QMainWindow::keyPressEvent(e);
}

void TfmMain::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange) {
    // The view commands act on the main window only while it is active; a
    // window of another program does not count.
    viewActive_ = isActiveWindow() || QApplication::activeWindow() == nullptr;
    // Re-evaluates the view commands, whose enabled rule reads viewActive_.
    UpdateCommands();
  }
  QMainWindow::changeEvent(e);
}

}  // namespace telebench
