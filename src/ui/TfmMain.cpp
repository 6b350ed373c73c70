#include "ui/TfmMain.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Stationslauf.h"
#include "config/Beschriftung.h"
#include "config/Settings.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/KurzTyp.h"
#include "decode/ObjText.h"
#include "link/Verbindung.h"
#include "log/FilterDecision.h"
#include "log/LogCommands.h"
#include "log/LogStore.h"
#include "ui/LogAnsicht.h"
#include "ui/MeldungsBox.h"
#include "ui/StatusPanels.h"
#include "ui/TfmFarb.h"
#include "ui/TfmFlt.h"
#include "ui/TfmFrbSel.h"
#include "ui/Uebersichtsgitter.h"

namespace telebench {

namespace {
constexpr int kHinweisMs = 6000;

// Tags of the view actions: they are the redraw commands as well.
constexpr int kTagZeit = 1, kTagLink = 2, kTagLogisch = 3, kTagExport = 7;
constexpr int kViewExport = 7;

// Commands whose features are not built yet: visible, disabled.
const char* const kNichtGebaut[] = {
    "miLogDrucken", "miSeTeLoad", "miSeTeSav", "niTxtZeig", "miLinkT1", "miLinkT2", "miSeStop",
    "aAbbild",      "aVerbg",     "miBRm",     "miEmSe1",   "miEmSe2",  "miAllg",   "miOpt",
};

QString OhnePunkte(QString s) {
  while (s.endsWith(u'.')) s.chop(1);
  return s.trimmed();
}

// The indicator images: dark or lit, green for receive, red for send.
QIcon LedIcon(bool senden, bool an) {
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
  QPixmap pm(20, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = online ? QColor(0, 160, 0) : QColor(170, 40, 40);
  p.setPen(QPen(c, 2));
  p.setBrush(c);
  const int spalt = online ? 0 : 4;
  p.drawRect(QRectF(2, 7, 6, 6));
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

QString FensterTitel(const Station& st) {
  const T_AllgVar& av = st.av;
  const QString def = av.files.dtSeTeLi.isEmpty() ? BuildFileName(av, kTxtSendDefFile) : av.files.dtSeTeLi;
  const QFileInfo fi(def);
  const bool imDatenVz = !av.files.DataDir.isEmpty() && SameFile(fi.absolutePath() + u'/', av.files.DataDir);
  return InstanceSuffix(av) + av.GetText(kTxtTitle) + (imDatenVz ? fi.fileName() : def) + QStringLiteral("    ") +
         av.files.DataDir;
}

QUrl HilfeUrl(const QString& datei, int kontext) {
  QUrl url = QUrl::fromLocalFile(datei);
  url.setFragment(QStringLiteral("ctx") + QString::number(kontext));
  return url;
}

TfmMain::TfmMain(Stationslauf& lauf, QWidget* parent) : QMainWindow(parent), lauf_(lauf) {
  setObjectName(QStringLiteral("TfmMain"));
  Station& s = st();

  gitter_ = new Uebersichtsgitter(s);
  panels_ = new StatusPanels(s);
  ansicht_ = new LogAnsicht(lauf_);
  ansicht_->setObjectName(QStringLiteral("LogAnsicht"));

  auto* mitte = new QWidget;
  auto* v = new QVBoxLayout(mitte);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(gitter_, 0, Qt::AlignLeft);
  v->addWidget(ansicht_, 1);
  v->addWidget(panels_);
  setCentralWidget(mitte);
  gitter_->hide();  // the online display shows it

  MenuesBauen();
  WerkzeugeBauen();
  AnsichtPopupBauen();

  ansicht_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ansicht_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmView_->popup(ansicht_->mapToGlobal(p)); });
  ansicht_->anzeigeGewechselt = [this](bool online) { AnzeigeGewechselt(online); };

  // What the station reports to its window.
  lauf_.onlineAnzeigen = [this](bool online) { ShowOnline(online); };
  lauf_.endeGeaendert = [this](T_ComVar& end) { gitter_->EndeAktualisieren(end); };
  lauf_.onlineDarstellung = [this] { ansicht_->SetOnlineDisplay(); };
  lauf_.neuZeichnen = [this] { Redraw(1); };
  lauf_.taktAnzeige = [this] { TaktAnzeige(); };

  if (auto* box = dynamic_cast<MeldungsBox*>(s.display)) box->SetFenster(this, gitter_);

  Beschriften();
  Zustand();
  ansicht_->setFocus();
}

TfmMain::~TfmMain() { Abkoppeln(); }

Station& TfmMain::st() { return lauf_.station(); }

void TfmMain::Abkoppeln() {
  lauf_.onlineAnzeigen = nullptr;
  lauf_.endeGeaendert = nullptr;
  lauf_.onlineDarstellung = nullptr;
  lauf_.neuZeichnen = nullptr;
  lauf_.taktAnzeige = nullptr;
  if (ansicht_) ansicht_->anzeigeGewechselt = nullptr;
}

// ---------------------------------------------------------------- building

QAction* TfmMain::Neu(const char* name, int text, QMenu* menu) {
  auto* a = new QAction(this);
  a->setObjectName(QString::fromLatin1(name));
  if (menu) menu->addAction(a);
  if (text) beschriftet_.push_back({a, text});
  // Shortcuts work whether or not a menu is open.
  addAction(a);
  return a;
}

QMenu* TfmMain::Untermenue(const char* name, int text, QMenu* ueber) {
  auto* m = new QMenu(this);
  m->setObjectName(QString::fromLatin1(name));
  if (ueber) ueber->addMenu(m);
  beschriftet_.push_back({m, text});
  return m;
}

void TfmMain::MenuesBauen() {
  std::vector<QMenu*> menues;
  auto menue = [&](const char* name) {
    auto* m = new QMenu(this);
    m->setObjectName(QString::fromLatin1(name));
    menues.push_back(m);
    return m;
  };

  // File
  QMenu* mDatei = menue("mDatei");
  QAction* a = Neu("aLogDel", kTxtMenuFile, mDatei);
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  connect(a, &QAction::triggered, this, [this] { LogLoeschen(); });
  connect(Neu("miLogOp", kTxtMenuFile + 1, mDatei), &QAction::triggered, this, [this] { LogOeffnen(); });
  connect(Neu("miLogSav", kTxtMenuFile + 2, mDatei), &QAction::triggered, this, [this] { LogSpeichern(); });
  Neu("miLogDrucken", kTxtMenuFile + 3, mDatei);
  mDatei->addSeparator();
  Neu("miSeTeLoad", kTxtMenuFile + 4, mDatei);
  Neu("miSeTeSav", kTxtMenuFile + 5, mDatei);
  mDatei->addSeparator();
  connect(Neu("aTextLoad", kTxtMenuFile + 6, mDatei), &QAction::triggered, this, [this] { TexteLaden(); });
  connect(Neu("miTxtClr", kTxtMenuFile + 7, mDatei), &QAction::triggered, this, [this] { TexteVergessen(); });
  Neu("niTxtZeig", kTxtMenuFile + 8, mDatei);
  mDatei->addSeparator();
  mMru_ = Untermenue("mruFile", kTxtMenuFile + 9, mDatei);
  mDatei->addSeparator();
  connect(Neu("miExit", kTxtMenuFile + 10, mDatei), &QAction::triggered, this, [this] { close(); });

  // Mode
  QMenu* mModus = menue("mModus");
  a = Neu("aGoOnl", kTxtMenuMode, mModus);
  a->setCheckable(true);
  connect(a, &QAction::triggered, this, [this] {
    OnlineSetzen(st(), !st().av.online);
    Zustand();
  });
  connect(Neu("aGoOffl", kTxtMenuMode + 1, mModus), &QAction::triggered, this, [this] {
    OnlineSetzen(st(), false);
    Zustand();
  });
  mModus->addSeparator();
  Neu("miLinkT1", kTxtMenuMode + 2, mModus);
  Neu("miLinkT2", kTxtMenuMode + 3, mModus);

  // The twelve actions of a send or parameter list carry their number as tag.
  auto Zwoelf = [&](const char* name, QMenu* menu) {
    for (int i = 1; i <= 12; ++i) {
      sendeAktionen_.push_back(Neu(qPrintable(QString::fromLatin1(name) + QString::number(i)), 0, menu));
      sendeAktionen_.back()->setData(i);
    }
  };

  // Send: the sets and lists are labelled by SendeBeschriften.
  QMenu* mSenden = menue("mSenden");
  QMenu* mSeTe = Untermenue("mSeTe", kTxtMenuSend, mSenden);
  QMenu* mSeLi = Untermenue("mSeLi", kTxtMenuSend + 1, mSenden);
  Zwoelf("aSeTe", mSeTe);
  Zwoelf("aSeLi", mSeLi);
  mSenden->addSeparator();
  Neu("miSeStop", kTxtMenuSend + 2, mSenden);

  // View
  QMenu* mAnsicht = menue("mAnsicht");
  gruppeView_ = new QActionGroup(this);
  static const char* const kView[] = {"aZeit", "aLink", "aFLog", "aFKomp", "aFLogN", "aFByte", "aCsv"};
  for (int tag = 1; tag <= 7; ++tag) {
    a = Neu(kView[tag - 1], kTxtMenuView + tag - 1, mAnsicht);
    a->setData(tag);
    a->setCheckable(true);
    a->setShortcut(QKeySequence(Qt::Key_0 + tag));
    if (tag >= kTagLogisch) gruppeView_->addAction(a);
    connect(a, &QAction::triggered, this, [this, tag] { AnsichtAktion(tag); });
    ansichtAktionen_.push_back(a);
    if (tag == kTagLink) mAnsicht->addSeparator();
  }
  mAnsicht->addSeparator();
  a = Neu("aAusgLog", kTxtMenuView + 7, mAnsicht);
  connect(a, &QAction::triggered, this, [this] {
    if (ansicht_->istOnline())
      ansicht_->SetLogDisplay();
    else
      ansicht_->SetOnlineDisplay();
    AnsichtZustand();
  });
  ansichtAktionen_.push_back(a);
  a = Neu("aAusgOnl", kTxtMenuView + 8, mAnsicht);
  connect(a, &QAction::triggered, this, [this] {
    ansicht_->SetOnlineDisplay();
    AnsichtZustand();
  });
  ansichtAktionen_.push_back(a);
  mAnsicht->addSeparator();
  Neu("aAbbild", kTxtMenuView + 9, mAnsicht);
  Neu("aVerbg", kTxtMenuView + 10, mAnsicht);

  // Parameters
  QMenu* mParam = menue("mParameter");
  QMenu* mPaTe = Untermenue("mPaTe", kTxtMenuParameters, mParam);
  QMenu* mPaLi = Untermenue("mPaLi", kTxtMenuParameters + 1, mParam);
  Zwoelf("aPaTe", mPaTe);
  Zwoelf("aPaLi", mPaLi);
  Neu("miBRm", kTxtMenuParameters + 2, mParam);
  mParam->addSeparator();
  QMenu* mSprache = Untermenue("mSprache", kTxtMenuParameters + 3, mParam);
  gruppeSprache_ = new QActionGroup(this);
  static const char* const kSprache[] = {"miGer", "miUsa"};
  for (int i = 0; i < 2; ++i) {
    a = Neu(kSprache[i], SprachMenueText(i), mSprache);
    a->setData(i);
    a->setCheckable(true);
    gruppeSprache_->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] { SpracheGewaehlt(i); });
  }
  mParam->addSeparator();
  connect(Neu("miTelSize", kTxtMenuParameters + 4, mParam), &QAction::triggered, this, [this] { Farben(0); });
  connect(Neu("miFrbTyp", kTxtMenuParameters + 5, mParam), &QAction::triggered, this, [this] { Farben(1); });
  connect(Neu("miFrbUrs", kTxtMenuParameters + 6, mParam), &QAction::triggered, this, [this] { Farben(2); });
  mParam->addSeparator();
  Neu("miEmSe1", kTxtMenuParameters + 7, mParam);
  Neu("miEmSe2", kTxtMenuParameters + 8, mParam);
  Neu("miAllg", kTxtMenuParameters + 9, mParam);
  Neu("miOpt", kTxtMenuParameters + 10, mParam);

  // Filter
  QMenu* mFilter = menue("mFilter");
  connect(Neu("aAFilter", kTxtMenuFilter, mFilter), &QAction::triggered, this, [this] { FilterBearbeiten(false); });
  connect(Neu("miLFilter", kTxtMenuFilter + 1, mFilter), &QAction::triggered, this, [this] { FilterBearbeiten(true); });
  a = Neu("aAFiltAE", kTxtMenuFilter + 2, mFilter);
  a->setCheckable(true);
  connect(a, &QAction::triggered, this, [this] { FilterUmschalten(); });

  // Help
  QMenu* mHilfe = menue("mHilfe");
  connect(Neu("miHelp2", kTxtMenuHelp, mHilfe), &QAction::triggered, this, [this] { Hilfe(kHilfeInhalt); });
  a = Neu("aHelpF1", kTxtMenuHelp + 1, mHilfe);
  a->setShortcut(QKeySequence(Qt::Key_F1));
  connect(a, &QAction::triggered, this, [this] { Hilfe(kHilfeHauptfenster); });
  mHilfe->addSeparator();
  connect(Neu("miVersion", kTxtMenuHelp + 2, mHilfe), &QAction::triggered, this, [this] { VersionZeigen(); });

  for (const char* name : kNichtGebaut) findChild<QAction*>(QString::fromLatin1(name))->setEnabled(false);
  for (QAction* s : sendeAktionen_) s->setEnabled(false);

  // Every menu becomes a drop-down button of the menu tool bar.
  tbrMenu_ = new QToolBar(this);
  tbrMenu_->setObjectName(QStringLiteral("tbrMenu"));
  tbrMenu_->setMovable(false);
  tbrMenu_->setFloatable(false);
  tbrMenu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  static const char* const kKnopf[] = {"tbDatei", "tbModus", "tbSenden", "tbAnsicht",
                                       "tbParameter", "tbFilter", "tbHilfe"};
  for (size_t i = 0; i < menues.size(); ++i) {
    auto* k = new QToolButton(tbrMenu_);
    k->setObjectName(QString::fromLatin1(kKnopf[i]));
    k->setMenu(menues[i]);
    k->setPopupMode(QToolButton::InstantPopup);
    k->setToolButtonStyle(Qt::ToolButtonTextOnly);
    k->setAutoRaise(true);
    tbrMenu_->addWidget(k);
    menueKnoepfe_.push_back(k);
    beschriftet_.push_back({k, kTxtMenuButtonFirst + int(i)});
  }
  addToolBar(Qt::TopToolBarArea, tbrMenu_);
}

void TfmMain::WerkzeugeBauen() {
  tbrMain_ = new QToolBar(this);
  tbrMain_->setObjectName(QStringLiteral("tbrMain"));
  tbrMain_->setMovable(false);
  tbrMain_->setFloatable(false);
  tbrMain_->setIconSize(QSize(20, 20));

  btnOnline_ = new QToolButton(tbrMain_);
  btnOnline_->setObjectName(QStringLiteral("btnOnline"));
  btnOnline_->setDefaultAction(findChild<QAction*>(QStringLiteral("aGoOnl")));
  btnOnline_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnOnline_->setToolTipDuration(kHinweisMs);
  tbrMain_->addWidget(btnOnline_);

  btnAusg_ = new QToolButton(tbrMain_);
  btnAusg_->setObjectName(QStringLiteral("btnAusg"));
  btnAusg_->setCheckable(true);
  btnAusg_->setToolTipDuration(kHinweisMs);
  connect(btnAusg_, &QToolButton::clicked, this, [this] {
    findChild<QAction*>(QStringLiteral("aAusgLog"))->trigger();
    AnsichtZustand();
  });
  tbrMain_->addWidget(btnAusg_);
  tbrMain_->addSeparator();

  static const char* const kLed[] = {"tbR1", "tbT1", "tbR2", "tbT2"};
  for (int i = 0; i < 4; ++i) {
    auto* k = new QToolButton(tbrMain_);
    k->setObjectName(QString::fromLatin1(kLed[i]));
    k->setAutoRaise(true);
    k->setFocusPolicy(Qt::NoFocus);
    k->setIcon(LedIcon(i % 2 == 1, false));
    k->setToolTipDuration(kHinweisMs);
    tbrMain_->addWidget(k);
    leds_[size_t(i)] = k;
    ledBild_[size_t(i)] = 0;
    if (i == 1) tbrMain_->addSeparator();
  }
  addToolBar(Qt::TopToolBarArea, tbrMain_);
}

void TfmMain::AnsichtPopupBauen() {
  // The same commands as the View menu with their checks, without shortcuts.
  pmView_ = new QMenu(this);
  pmView_->setObjectName(QStringLiteral("pmView"));
  QMenu* mAnsicht = findChild<QMenu*>(QStringLiteral("mAnsicht"));
  auto* gruppe = new QActionGroup(pmView_);
  for (QAction* quelle : mAnsicht->actions()) {
    if (quelle->isSeparator()) {
      pmView_->addSeparator();
      continue;
    }
    auto* a = pmView_->addAction(QString());
    a->setObjectName(QStringLiteral("pm") + quelle->objectName());
    a->setCheckable(quelle->isCheckable());
    if (quelle->actionGroup() == gruppeView_) gruppe->addAction(a);
    auto abgleichen = [a, quelle] {
      a->setText(quelle->text());
      a->setChecked(quelle->isChecked());
      a->setEnabled(quelle->isEnabled());
    };
    connect(quelle, &QAction::changed, a, abgleichen);
    connect(a, &QAction::triggered, quelle, [a, quelle] {
      quelle->trigger();
      a->setChecked(quelle->isChecked());
    });
    abgleichen();
  }
}

// ---------------------------------------------------------------- captions

void TfmMain::Beschriften() {
  const T_AllgVar& av = st().av;
  for (const Beschriftet& b : beschriftet_) {
    if (!b.ziel) continue;
    const QString t = av.GetText(b.text);
    if (auto* a = qobject_cast<QAction*>(b.ziel))
      a->setText(t);
    else if (auto* m = qobject_cast<QMenu*>(b.ziel))
      m->setTitle(t);
    else if (auto* k = qobject_cast<QToolButton*>(b.ziel))
      k->setText(t);
  }
  for (int i = 0; i < 4; ++i) leds_[size_t(i)]->setToolTip(av.GetText(kTxtHintIndicatorFirst + i));
  SendeBeschriften();
  gitter_->Beschriften();
  LoadShortTypNames(st().av);
  MruBauen();
  setWindowTitle(FensterTitel(st()));
  Zustand();
}

void TfmMain::SendeBeschriften() {
  // The number of the set or list as a hexadecimal digit; the definitions'
  // names and triggers join when the send definitions exist.
  for (QAction* a : sendeAktionen_) {
    const int i = a->data().toInt();
    QString t = QString::number(i, 16).toUpper() + QStringLiteral("  ");
    if (a->objectName().startsWith(QLatin1String("aPa"))) t += QStringLiteral("...");
    a->setText(t);
  }
}

void TfmMain::MruBauen() {
  mMru_->clear();
  const QString logEndung = st().av.GetText(kTxtLogExt);
  for (const QString& pfad : RecentFilesMenu(st().av.files)) {
    QAction* a = mMru_->addAction(pfad);
    // Send-definition files are opened once the send definitions exist.
    const bool log = (!logEndung.isEmpty() && pfad.endsWith(logEndung, Qt::CaseInsensitive)) ||
                     pfad.endsWith(QLatin1String(".pcap"));
    a->setEnabled(log);
    connect(a, &QAction::triggered, this, [this, pfad] { MruGewaehlt(pfad); });
  }
  mMru_->setEnabled(!mMru_->isEmpty());
}

// ---------------------------------------------------------------- state

void TfmMain::Gestartet() {
  // After the command line: a data directory given there brings its own placement.
  PlatzierungAnwenden();
  setWindowTitle(FensterTitel(st()));
  gitter_->AllesAktualisieren();
  MruBauen();
  if (!st().av.online) ansicht_->SetLogDisplay();
  Zustand();
}

void TfmMain::Zustand() {
  const T_AllgVar& av = st().av;
  QAction* onl = findChild<QAction*>(QStringLiteral("aGoOnl"));
  onl->setChecked(av.online);
  onl->setIcon(OnlineIcon(av.online));
  onl->setToolTip(av.GetText(av.online ? kTxtHintOffline + 1 : kTxtHintOffline));
  if (QAction* s = gruppeSprache_->actions().value(av.texts.Sprache)) s->setChecked(true);
  AnsichtZustand();
  FilterZustand();
}

void TfmMain::AnsichtZustand() {
  const T_AllgVar& av = st().av;
  const bool online = ansicht_->istOnline();
  gitter_->setVisible(online);
  btnAusg_->setChecked(online);
  btnAusg_->setIcon(AnzeigeIcon(online));
  btnAusg_->setToolTip(av.GetText(online ? kTxtHintLogDisplay + 1 : kTxtHintLogDisplay));
  for (QAction* a : ansichtAktionen_) {
    const int tag = a->data().toInt();
    if (tag == kTagZeit) a->setChecked(av.files.paramRec.flag(kFlagTimeColumn) != 0);
    else if (tag == kTagLink) a->setChecked(av.files.paramRec.flag(kFlagLinkColumn) != 0);
    else if (tag >= kTagLogisch && tag <= kTagExport) a->setChecked(av.files.paramRec.logView == tag);
  }
  panels_->Aktualisieren(online);
}

void TfmMain::FilterZustand() {
  findChild<QAction*>(QStringLiteral("aAFiltAE"))->setChecked(st().av.log.afi.ein);
  panels_->Aktualisieren(ansicht_->istOnline());
}

void TfmMain::ShowOnline(bool online) {
  // Going online shows the live telegrams, going offline the log.
  if (online)
    ansicht_->SetOnlineDisplay();
  else
    ansicht_->SetLogDisplay();
  Zustand();
}

void TfmMain::AnzeigeGewechselt(bool) { AnsichtZustand(); }

void TfmMain::TaktAnzeige() {
  const T_ComVar* enden[2] = {&st().es1, &st().es2};
  for (int i = 0; i < 4; ++i) {
    const T_LedVar& led = i % 2 == 0 ? enden[i / 2]->LedR : enden[i / 2]->LedT;
    if (led.bild == ledBild_[size_t(i)]) continue;
    const bool warAn = ledBild_[size_t(i)] & 1;
    ledBild_[size_t(i)] = led.bild;
    if (warAn != bool(led.bild & 1)) leds_[size_t(i)]->setIcon(LedIcon(i % 2 == 1, led.bild & 1));
  }
  if (ansicht_->istOnline()) gitter_->ZaehlerAktualisieren();
  ansicht_->OnlineTick();
  panels_->Aktualisieren(ansicht_->istOnline());
}

void TfmMain::Redraw(int cmd) { ansicht_->RequestRedraw(cmd); }

// ---------------------------------------------------------------- commands

void TfmMain::AnsichtAktion(int tag) {
  T_ParamRec& p = st().av.files.paramRec;
  if (tag == kTagZeit || tag == kTagLink) {
    // The Export view always has both columns.
    if (p.logView != kViewExport) {
      uint8_t& f = p.flag(tag == kTagZeit ? kFlagTimeColumn : kFlagLinkColumn);
      f = f ? 0 : 1;
    }
  } else {
    p.logView = tag;
    if (tag == kViewExport) {
      p.flag(kFlagTimeColumn) = 1;
      p.flag(kFlagLinkColumn) = 1;
    }
  }
  AnsichtZustand();
  Redraw(tag);
}

void TfmMain::LogLoeschen() {
  if (!LogDelete(lauf_.log())) return;
  gitter_->ZaehlerAktualisieren();
  Redraw(LogAnsicht::kEnde);
}

QString TfmMain::DateiDialog(bool speichern, const QString& titel, const QString& start, const QString& filter,
                             const QString& endung) {
  if (dateiWahl) return dateiWahl(speichern, titel, start, filter, endung);
  QFileDialog d(this, titel, start, filter);
  d.setAcceptMode(speichern ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(speichern ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!endung.isEmpty()) d.setDefaultSuffix(endung);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  return d.selectedFiles().constFirst();
}

void TfmMain::LogOeffnen() {
  T_AllgVar& av = st().av;
  const QString pfad = DateiDialog(false, av.GetText(kTxtOpenLogTitle), av.log.dtlog, av.GetText(kTxtLogFileDialog),
                                   av.GetText(kTxtLogSuffix));
  if (pfad.isEmpty()) return;
  AddRecentFile(av.files, pfad);
  MruBauen();
  if (!LogOpenCommand(lauf_.log(), pfad)) return;
  ansicht_->SetLogDisplay();
  gitter_->AllesAktualisieren();
  Zustand();
}

void TfmMain::LogSpeichern() {
  T_AllgVar& av = st().av;
  const QString pfad = DateiDialog(true, av.GetText(kTxtSaveLogTitle), av.log.dtlog, av.GetText(kTxtLogFileDialog),
                                   av.GetText(kTxtLogSuffix));
  if (pfad.isEmpty()) return;
  LogSaveAs(lauf_.log(), pfad);
  AddRecentFile(av.files, pfad);
  MruBauen();
  Redraw(1);
  Zustand();
}

void TfmMain::MruGewaehlt(const QString& pfad) {
  T_AllgVar& av = st().av;
  switch (LogOpenRecent(lauf_.log(), pfad)) {
    case RecentOpenResult::Opened:
      AddRecentFile(av.files, pfad);
      ansicht_->SetLogDisplay();
      gitter_->AllesAktualisieren();
      break;
    case RecentOpenResult::Missing: {
      QStringList rest = RecentFilesMenu(av.files);
      rest.removeAll(pfad);
      SetRecentFiles(av.files, rest);
      break;
    }
    case RecentOpenResult::Refused:
    case RecentOpenResult::NotALog:
      break;
  }
  MruBauen();
  Zustand();
}

void TfmMain::TexteLaden() {
  T_AllgVar& av = st().av;
  const QString endung = av.GetText(kTxtObjectTextExt);
  const QString start = av.addresses.dtOaTxt.isEmpty() ? av.files.DataDir : av.addresses.dtOaTxt;
  const QString pfad = DateiDialog(false, OhnePunkte(av.GetText(kTxtMenuFile + 6)), start,
                                   u'*' + endung + QStringLiteral(";;*"), endung.mid(1));
  if (pfad.isEmpty()) return;
  if (LoadObjectTexts(st(), pfad)) Redraw(1);
  Zustand();
}

void TfmMain::TexteVergessen() {
  // The panel no longer names a file whose texts are not in use.
  ClearObjectTexts(st().av);
  st().av.addresses.dtOaTxt.clear();
  Redraw(1);
  Zustand();
}

void TfmMain::FilterBearbeiten(bool logFilter) {
  TfmFlt dlg(st(), logFilter, this);
  // Deleting a named set resets the live filter at once, even if the dialog
  // is then cancelled.
  if (dlg.exec() != QDialog::Accepted && !dlg.liveZurueckgesetzt()) return;
  FilterZustand();
  Redraw(1);
}

void TfmMain::FilterUmschalten() {
  if (!OutputFilterToggle(st().av)) {
    if (st().display) st().display->ShowMsg(st().av.GetText(kTxtNoOutputFilter), MsgKind::Info);
  } else {
    Redraw(1);
  }
  FilterZustand();
}

void TfmMain::Farben(int welche) {
  int ergebnis;
  if (welche == 0) {
    TfmFarb dlg(st(), this);
    ergebnis = dlg.exec();
  } else {
    TfmFrbSel dlg(st(), welche == 2, this);
    ergebnis = dlg.exec();
  }
  if (ergebnis == QDialog::Accepted) ansicht_->EinstellungenGeaendert();
}

void TfmMain::Hilfe(int kontext) {
  const QString datei = st().av.texts.HelpFile;
  if (datei.isEmpty() || !QFileInfo::exists(datei)) {
    if (st().display)
      st().display->ShowMsg(FormatText(st().av.GetText(kTxtFileMissing), {datei}), MsgKind::Warning);
    return;
  }
  const QUrl url = HilfeUrl(datei, kontext);
  if (urlOeffnen)
    urlOeffnen(url);
  else
    QDesktopServices::openUrl(url);
}

void TfmMain::VersionZeigen() {
  const T_AllgVar& av = st().av;
  if (!st().display) return;
  st().display->ShowMsg(av.GetText(kTxtTitle).trimmed() + u'\n' + OhnePunkte(av.GetText(kTxtMenuHelp + 2)) + u' ' +
                            QStringLiteral(TELEBENCH_VERSION),
                        MsgKind::Info);
}

// ---------------------------------------------------------------- language

void TfmMain::SpracheGewaehlt(int sprache) {
  T_AllgVar& av = st().av;
  av.files.paramRec.language = sprache;
  QMetaObject::invokeMethod(this, [this] { SpracheNeuLaden(); }, Qt::QueuedConnection);
}

void TfmMain::SpracheNeuLaden() {
  T_AllgVar& av = st().av;
  const int sprache = av.files.paramRec.language;
  if (sprache == av.texts.Sprache) return;
  if (!SpracheWechseln(av, sprache, st().display)) {
    // The old table is still in force: so is the old choice.
    av.files.paramRec.language = av.texts.Sprache;
    Zustand();
    return;
  }
  Beschriften();
  ansicht_->EinstellungenGeaendert();
}

// ---------------------------------------------------------------- window

void TfmMain::PlatzierungAnwenden() {
  QScreen* bildschirm = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect verfuegbar = bildschirm ? bildschirm->availableGeometry() : QRect(0, 0, 1280, 800);
  const T_Placement& p = st().av.files.paramRec.mainPlacement;
  const PlacementAction a = RestorePlacement(p, verfuegbar.size());
  switch (a.kind) {
    case PlacementAction::Leave:
      resize(std::min(1100, verfuegbar.width()), std::min(750, verfuegbar.height()));
      break;
    case PlacementAction::Centre: {
      const QSize groesse = p.width >= 200 && p.height >= 150 ? QSize(p.width, p.height) : QSize(1100, 750);
      QRect r(QPoint(), groesse.boundedTo(verfuegbar.size()));
      r.moveCenter(verfuegbar.center());
      setGeometry(r);
      break;
    }
    case PlacementAction::SetGeometry:
      setGeometry(a.geometry);
      break;
  }
  if (a.maximise) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmMain::Wiederherstellen() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TfmMain::closeEvent(QCloseEvent* e) {
  const WindowShow zeigen = isMaximized()   ? WindowShow::Maximised
                            : isMinimized() ? WindowShow::Minimised
                                            : WindowShow::Normal;
  StorePlacement(st().av.files.paramRec.mainPlacement, zeigen, zeigen == WindowShow::Normal ? geometry() : normalGeometry());
  // Nothing is drawn any more while the station goes offline and saves.
  Abkoppeln();
  lauf_.Beenden();
  e->accept();
}

void TfmMain::keyPressEvent(QKeyEvent* e) {
  // Keys that reach the window belong to the telegram area.
  if (!weiterleiten_ && ansicht_) {
    weiterleiten_ = true;
    QCoreApplication::sendEvent(ansicht_, e);
    weiterleiten_ = false;
    if (e->isAccepted()) return;
  }
  QMainWindow::keyPressEvent(e);
}

void TfmMain::changeEvent(QEvent* e) {
  if (e->type() == QEvent::ActivationChange) {
    // The view commands act on the main window only while it is active; a
    // window of another program does not count.
    const bool an = isActiveWindow() || QApplication::activeWindow() == nullptr;
    for (QAction* a : ansichtAktionen_) a->setEnabled(an);
  }
  QMainWindow::changeEvent(e);
}

}  // namespace telebench
