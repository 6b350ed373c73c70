// The main window on an off-screen display: captions in both languages, the
// commands that exist but are not built yet, the status panels, the caption,
// the overview grid with two ends talking over loopback, and the message
// boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "core/TextIds.h"
#include "support/WidgetApp.h"

#include <cstring>
#include <memory>

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/Station.h"
#include "log/FilterDecision.h"
#include "link/OverviewTexts.h"
#include "log/LogStore.h"
#include "send/Sender.h"
#include "app/MainCommands.h"
#include "support/Aufzeichner.h"
#include "support/CaptureBuilder.h"
#include "ui/ConnectionOverview.h"
#include "ui/LogView.h"
#include "ui/MeldungsBox.h"
#include "ui/StatusPanels.h"
#include "ui/TfmMain.h"

namespace telebench {

namespace {
QApplication& App() { return WidgetApp(); }

int FreierPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// A station with its window in a directory of its own, ticked by hand.
struct Umgebung {
  QTemporaryDir basis;
  AufzeichnungsAnzeige anzeige;
  std::unique_ptr<StationRuntime> lauf;
  std::unique_ptr<TfmMain> w;
  QString daten;

  explicit Umgebung(const QStringList& args = {"offline"}) {
    App();
    qputenv("HOME", (basis.path() + "/home").toUtf8());
    daten = basis.path() + "/data/";
    QDir().mkpath(daten);
    lauf = std::make_unique<StationRuntime>(anzeige);
    EXPECT_EQ(lauf->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), basis.path()), -1);
    // As the program does it: window, then command line and log.
    w = std::make_unique<TfmMain>(*lauf);
    const KommandoZeile k = Kommandozeile(QStringList{daten} + args, av(), &DirectoryWritable);
    EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
    lauf->Start(k, false);
    w->Started();
  }
  ~Umgebung() {
    w.reset();
    lauf.reset();
  }

  T_AllgVar& av() { return lauf->station().av; }
  QAction* aktion(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
  void Takte(int n) {
    for (int i = 0; i < n; ++i) {
      lauf->Takt();
      for (int j = 0; j < 4; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
  }
  void Sprache(int s) {
    aktion(s == 0 ? "miGer" : "miUsa")->trigger();
    QCoreApplication::processEvents();
  }
};

// Everything a language switch has to relabel, as shown.
QStringList Beschriftungen(Umgebung& u) {
  QStringList t;
  for (const char* k : {"tbDatei", "tbModus", "tbSenden", "tbAnsicht", "tbParameter", "tbFilter", "tbHilfe"})
    t << u.w->findChild<QToolButton*>(k)->text();
  for (const char* a : {"aLogDel", "aTextLoad", "aGoOnl", "aZeit", "aCsv", "miTelSize", "aAFiltAE", "miVersion"})
    t << u.aktion(a)->text();
  for (const char* m : {"mruFile", "mSeTe", "mSprache"}) t << u.w->findChild<QMenu*>(m)->title();
  t << u.w->findChild<QAction*>("pmaZeit")->text();
  for (int i = 0; i < 4; ++i) t << u.w->indicator(i)->toolTip();
  t << u.w->findChild<QToolButton*>("btnOnline")->toolTip() << u.w->findChild<QToolButton*>("btnAusg")->toolTip();
  for (int s = 0; s < ConnectionOverviewModel::kColumns; ++s) t << u.w->overview().cell(0, s);
  t << u.w->overview().cell(1, 0) << u.w->overview().cell(1, 8);
  for (int i = 0; i < StatusPanels::kAnzahl; ++i) t << u.w->panels().panel(i).text;
  return t;
}
}  // namespace

TEST(TfmMain, LanguageSwitchRelabelsEverythingWithoutRestart) {
  Umgebung u;
  u.Sprache(1);
  ASSERT_EQ(u.av().texts.Sprache, 1);
  const QStringList englisch = Beschriftungen(u);
  EXPECT_TRUE(u.aktion("miUsa")->isChecked());

  u.Sprache(0);
  ASSERT_EQ(u.av().texts.Sprache, 0);
  EXPECT_EQ(u.av().files.paramRec.language, 0);
  const QStringList deutsch = Beschriftungen(u);
  EXPECT_TRUE(u.aktion("miGer")->isChecked());
  // Qt's own dialogs and buttons speak German too, where Qt's translations
  // are installed.
  if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
  }
  ASSERT_EQ(englisch.size(), deutsch.size());
  // Every caption is taken from the table: none is empty and the wording
  // that differs between the languages has changed.
  for (qsizetype i = 0; i < deutsch.size(); ++i) EXPECT_FALSE(deutsch[i].isEmpty()) << i;
  const std::pair<QString, QString> paare[] = {
      {"&File", "&Datei"},         {"Delete log", "Log löschen"},     {"Time column", "Zeitspalte"},
      {"ES1 receiving", "ES1 empfängt"}, {"40,End", "40,Ende"},      {"Log filter off", "Logfilter aus"},
  };
  for (const auto& [en, de] : paare) {
    const QString enSichtbar = en.section(u',', -1), deSichtbar = de.section(u',', -1);
    EXPECT_TRUE(englisch.contains(enSichtbar)) << en.toStdString();
    EXPECT_TRUE(deutsch.contains(deSichtbar)) << de.toStdString();
  }
  EXPECT_EQ(u.w->overview().cell(0, 1), "empfangen");
  // Each column is as wide as its title text asks, or wider where the
  // caption would not fit.
  for (int c = 0; c < kOverviewColumns; ++c) {
    const ColumnTitle t = ReadColumnTitle(u.av().GetText(kTxtOverviewColumnFirst + c));
    QFont fett = u.w->overview().font();
    fett.setBold(true);
    EXPECT_GE(u.w->overview().columnWidth(c), t.width) << c;
    EXPECT_GT(u.w->overview().columnWidth(c), QFontMetrics(fett).horizontalAdvance(t.caption)) << c;
  }

  // A language whose file cannot be loaded changes nothing, not even the choice.
  QTemporaryDir leer;
  const QString progDir = u.av().files.ProgDir;
  u.av().files.ProgDir = leer.path() + u'/';
  u.Sprache(1);
  u.av().files.ProgDir = progDir;
  EXPECT_EQ(u.av().texts.Sprache, 0);
  EXPECT_EQ(u.av().files.paramRec.language, 0);
  EXPECT_TRUE(u.aktion("miGer")->isChecked());
  EXPECT_EQ(Beschriftungen(u), deutsch);
  EXPECT_FALSE(u.anzeige.meldungen.isEmpty());
}

TEST(TfmMain, EveryCommandIsBuiltAndEnabledWhereItCanAct) {
  Umgebung u;
  // Sets and lists are numbered with a hexadecimal digit and named; editors add "...".
  const Sender& sender = u.lauf->sender();
  EXPECT_EQ(u.aktion("aSeTe12")->text(), "C  " + sender.set(12).h.name.str());
  EXPECT_FALSE(sender.set(12).h.name.str().isEmpty());
  EXPECT_EQ(u.aktion("aPaLi10")->text(), "A  " + sender.list(10).h.name.str() + "...");
  for (int i = 1; i <= 12; ++i)
    for (const char* p : {"aSeTe%1", "aSeLi%1", "aPaTe%1", "aPaLi%1"})
      EXPECT_TRUE(u.aktion(qPrintable(QString::fromLatin1(p).arg(i)))->isEnabled()) << p << i;
  // Stop acts only while a set or list runs.
  EXPECT_FALSE(u.aktion("miSeStop")->isEnabled());

  for (const char* name : {"aLogDel", "miLogOp", "miLogSav", "aTextLoad", "miTxtClr", "miExit", "aGoOnl", "aGoOffl",
                           "aZeit", "aLink", "aFLog", "aFKomp", "aFLogN", "aFByte", "aCsv", "aAusgLog", "aAusgOnl",
                           "miGer", "miUsa", "miTelSize", "miFrbTyp", "miFrbUrs", "aAFilter", "miLFilter",
                           "aAFiltAE", "miHelp2", "aHelpF1", "miVersion", "miLogDrucken", "aAbbild", "aVerbg",
                           "niTxtZeig", "miLinkT1", "miLinkT2", "miEmSe1", "miEmSe2", "miAllg", "miOpt",
                           "miBRm", "miSeTeLoad", "miSeTeSav"})
    EXPECT_TRUE(u.aktion(name)->isEnabled()) << name;
  EXPECT_EQ(u.aktion("aLogDel")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  EXPECT_EQ(u.aktion("aHelpF1")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST(TfmMain, StatusPanelsFollowOnlineDisplayAndFilters) {
  Umgebung u;
  u.Sprache(1);
  const QColor hell(240, 202, 166);
  StatusPanels& p = u.w->panels();
  LogView& ansicht = u.w->logView();

  // Offline, log display, no filters.
  ASSERT_FALSE(ansicht.isOnline());
  EXPECT_EQ(p.panel(0), (StatusPanel{"Offline", hell}));
  EXPECT_EQ(p.panel(1), (StatusPanel{"Log display", std::nullopt}));
  EXPECT_EQ(p.panel(2), (StatusPanel{"Log filter off", std::nullopt}));
  EXPECT_EQ(p.panel(3), (StatusPanel{"Output filter off", std::nullopt}));
  EXPECT_EQ(p.panel(4).text, "Log: Telebench.lg4");
  EXPECT_TRUE(u.w->overview().isHidden());
  EXPECT_FALSE(u.w->findChild<QToolButton*>("btnAusg")->isChecked());

  // The display button's action switches to the online display: grid shown,
  // panel 1 coloured.
  u.aktion("aAusgLog")->trigger();
  EXPECT_TRUE(ansicht.isOnline());
  EXPECT_EQ(p.panel(1), (StatusPanel{"Online display", QColor(192, 220, 192)}));
  EXPECT_FALSE(u.w->overview().isHidden());
  EXPECT_TRUE(u.w->findChild<QToolButton*>("btnAusg")->isChecked());
  u.aktion("aAusgLog")->trigger();
  EXPECT_FALSE(ansicht.isOnline());
  EXPECT_TRUE(u.w->overview().isHidden());

  // Switching on an output filter that restricts nothing is refused (1215).
  u.aktion("aAFiltAE")->trigger();
  EXPECT_FALSE(u.av().log.afi.ein);
  EXPECT_FALSE(u.aktion("aAFiltAE")->isChecked());
  ASSERT_FALSE(u.anzeige.meldungen.isEmpty());
  EXPECT_EQ(u.anzeige.meldungen.last(), u.av().GetText(1215));

  // Filters on (as their dialogs leave them): the next tick shows them.
  u.av().log.lfi.ein = true;
  u.av().log.afi.akt = 1;
  u.aktion("aAFiltAE")->trigger();
  EXPECT_TRUE(u.av().log.afi.ein);
  EXPECT_TRUE(u.aktion("aAFiltAE")->isChecked());
  u.Takte(1);
  EXPECT_EQ(p.panel(2), (StatusPanel{"Log filter on (0 dropped)", hell}));
  EXPECT_EQ(p.panel(3), (StatusPanel{"Output filter on", hell}));

  // The hint: object-text path over the right 30 %, else the log path.
  u.av().addresses.dtOaTxt = u.daten + "Objekttexte.otx";
  p.resize(1000, p.height());
  EXPECT_EQ(p.HinweisBei(999), u.av().addresses.dtOaTxt);
  EXPECT_EQ(p.HinweisBei(700), u.av().addresses.dtOaTxt);
  EXPECT_EQ(p.HinweisBei(699), u.av().log.dtlog);
  EXPECT_EQ(p.HinweisBei(0), u.av().log.dtlog);
  // Forgetting the object texts empties the panel's file name.
  u.aktion("miTxtClr")->trigger();
  EXPECT_EQ(p.panel(5).text, "Texts: no file loaded");
}

TEST(TfmMain, CaptionNamesDefinitionFileAndDataDirectory) {
  Umgebung u;
  T_AllgVar& av = u.av();
  const QString rest = QStringLiteral("    ") + av.files.DataDir;
  EXPECT_EQ(u.w->windowTitle(), MainWindowCaption(u.lauf->station()));
  EXPECT_TRUE(u.w->windowTitle().endsWith(rest));
  // Without a definition file of its own: the default name.
  av.files.dtSeTeLi.clear();
  EXPECT_EQ(MainWindowCaption(u.lauf->station()),
            "Telebench  " + QFileInfo(BuildFileName(av, kTxtSendDefFile)).fileName() + rest);
  // In the data directory by name only, elsewhere with its path.
  av.files.dtSeTeLi = av.files.DataDir + "Andere.sdf";
  EXPECT_EQ(MainWindowCaption(u.lauf->station()), "Telebench  Andere.sdf" + rest);
  av.files.dtSeTeLi = "/somewhere/else/Andere.sdf";
  EXPECT_EQ(MainWindowCaption(u.lauf->station()), "Telebench  /somewhere/else/Andere.sdf" + rest);
  av.files.instanz = 2;
  EXPECT_TRUE(MainWindowCaption(u.lauf->station()).startsWith("2Telebench  "));

  EXPECT_EQ(HelpUrl("/opt/tb/telebench.html", 140).toString(), "file:///opt/tb/telebench.html#ctx140");
  // A missing help file is reported, not opened.
  bool geoeffnet = false;
  u.w->openUrl = [&](const QUrl&) { return geoeffnet = true; };
  av.texts.HelpFile = u.daten + "nicht-da.html";
  u.aktion("aHelpF1")->trigger();
  EXPECT_FALSE(geoeffnet);
  ASSERT_FALSE(u.anzeige.meldungen.isEmpty());
  EXPECT_TRUE(u.anzeige.meldungen.last().contains("nicht-da.html"));
}

TEST(TfmMain, ViewCommandsSetViewAndColumnsAndThePopupMirrorsThem) {
  Umgebung u;
  T_ParamRec& p = u.av().files.paramRec;
  QMenu* pm = u.w->viewPopup();
  QMenu* mAnsicht = u.w->findChild<QMenu*>("mAnsicht");
  // Same commands and captions, no shortcuts.
  QStringList menue, popup;
  for (QAction* a : mAnsicht->actions()) menue << a->text();
  for (QAction* a : pm->actions()) {
    popup << a->text();
    EXPECT_TRUE(a->shortcut().isEmpty());
  }
  EXPECT_EQ(menue, popup);
  EXPECT_EQ(u.aktion("aFByte")->shortcut(), QKeySequence(Qt::Key_6));

  u.aktion("aFKomp")->trigger();
  EXPECT_EQ(p.logView, 4);
  EXPECT_TRUE(u.w->findChild<QAction*>("pmaFKomp")->isChecked());
  EXPECT_FALSE(u.w->findChild<QAction*>("pmaFLog")->isChecked());

  u.aktion("aZeit")->trigger();
  EXPECT_EQ(p.flag(kFlagTimeColumn), 0);
  EXPECT_FALSE(u.w->findChild<QAction*>("pmaZeit")->isChecked());
  // The pop-up runs the same command.
  u.w->findChild<QAction*>("pmaCsv")->trigger();
  EXPECT_EQ(p.logView, 7);
  EXPECT_TRUE(u.aktion("aCsv")->isChecked());
  // Export has both columns, and they cannot be switched off there.
  EXPECT_EQ(p.flag(kFlagTimeColumn), 1);
  EXPECT_EQ(p.flag(kFlagLinkColumn), 1);
  u.aktion("aLink")->trigger();
  EXPECT_EQ(p.flag(kFlagLinkColumn), 1);
  EXPECT_TRUE(u.aktion("aLink")->isChecked());
}

TEST(TfmMain, DigitKeysSelectTheViews) {
  Umgebung u;
  u.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(u.w.get()));
  QTest::keyClick(u.w.get(), Qt::Key_5);
  EXPECT_EQ(u.av().files.paramRec.logView, 5);
  QTest::keyClick(&u.w->logView(), Qt::Key_3);
  EXPECT_EQ(u.av().files.paramRec.logView, 3);
}

TEST(TfmMain, GridShowsCountersOfTwoEndsOverLoopbackOnlyInTheOnlineDisplay) {
  const int port = FreierPort();
  Umgebung u({"--es1", QStringLiteral("server:%1").arg(port), "--es2",
              QStringLiteral("client:127.0.0.1:%1").arg(port), "online"});
  ConnectionOverview& g = u.w->overview();
  EXPECT_TRUE(g.isHidden());  // offline until the deferred start step

  QStringList empfangen;  // ES1's received counter as shown, tick by tick
  bool geleuchtet = false;
  for (int i = 0; i < 300 && !(u.lauf->station().es2.se.startdt && empfangen.size() > 20); ++i) {
    u.Takte(1);
    if (u.w->logView().isOnline()) empfangen << g.cell(1, 1);
    for (int k = 0; k < 4; ++k) geleuchtet = geleuchtet || u.w->lit(k);
  }
  ASSERT_TRUE(u.av().online);
  EXPECT_TRUE(u.w->logView().isOnline());
  EXPECT_FALSE(g.isHidden());
  EXPECT_TRUE(u.w->findChild<QAction*>("aGoOnl")->isChecked());
  EXPECT_EQ(u.w->panels().panel(0).farbe, QColor(0, 255, 0));
  ASSERT_FALSE(empfangen.isEmpty());
  EXPECT_EQ(empfangen.first(), "0");
  EXPECT_NE(empfangen.last(), "0");
  EXPECT_TRUE(geleuchtet);
  // Every counter of both rows is what the log counted.
  const Station& st = u.lauf->station();
  EXPECT_EQ(g.cell(1, 1), QLocale::system().toString(st.log->Count(ekE1, false)));
  EXPECT_EQ(g.cell(1, 3), QLocale::system().toString(st.log->Count(ekS1, false)));
  EXPECT_EQ(g.cell(2, 1), QLocale::system().toString(st.log->Count(ekE2, false)));
  EXPECT_EQ(g.cell(2, 3), QLocale::system().toString(st.log->Count(ekS2, false)));
  EXPECT_NE(g.cell(2, 3), "0");
  EXPECT_EQ(g.cell(1, 5), u.av().GetText(1184));  // connected
  EXPECT_EQ(g.cell(2, 7).section(u',', 1), QString::number(port));
  // Cells are written again only when their counter changed.
  EXPECT_EQ(g.overviewModel().RefreshCounters(), 0);

  // Offline: log display, grid hidden.
  u.aktion("aGoOffl")->trigger();
  EXPECT_FALSE(u.av().online);
  EXPECT_FALSE(u.w->logView().isOnline());
  EXPECT_TRUE(g.isHidden());
  EXPECT_FALSE(u.w->findChild<QAction*>("aGoOnl")->isChecked());
}

TEST(TfmMain, MessageBoxesAreTranslatedForGermanOnlyAndPlacedBelowTheGrid) {
  Umgebung u;
  MeldungsBox box(&u.av());
  box.SetFenster(u.w.get(), &u.w->overview());
  u.w->move(100, 80);
  u.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(u.w.get()));

  auto tasten = [](QMessageBox& b) {
    QStringList t;
    for (QAbstractButton* k : b.buttons()) t << k->text();
    t.sort();
    return t;
  };
  u.Sprache(0);
  auto frage = box.Erstellen("Frage?", MsgKind::Info, true);
  EXPECT_EQ(tasten(*frage), (QStringList{"&Ja", "&Nein"}));
  EXPECT_EQ(static_cast<QAbstractButton*>(frage->defaultButton()), frage->button(QMessageBox::No));
  EXPECT_EQ(frage->windowTitle(), u.w->windowTitle());
  EXPECT_EQ(frage->icon(), QMessageBox::Question);
  // OK alone keeps the standard box.
  auto info = box.Erstellen("Info", MsgKind::Error, false);
  EXPECT_EQ(info->buttons().size(), 1);
  EXPECT_EQ(info->icon(), QMessageBox::Critical);

  u.Sprache(1);
  frage = box.Erstellen("Question?", MsgKind::Info, true);
  EXPECT_EQ(tasten(*frage), (QStringList{"&No", "&Yes"}));

  // Left: a fifth of the window's width in; top: 30 pixels below the grid.
  u.aktion("aAusgOnl")->trigger();
  QCoreApplication::processEvents();
  ConnectionOverview& g = u.w->overview();
  ASSERT_TRUE(g.isVisible());
  frage = box.Erstellen("Question?", MsgKind::Info, true);
  EXPECT_EQ(frage->pos().x(), u.w->frameGeometry().left() + u.w->width() / 5);
  EXPECT_EQ(frage->pos().y(), g.mapToGlobal(QPoint(0, g.height())).y() + 30);
}

TEST(TfmMain, ClosingTheWindowShutsTheStationDownAndStoresThePlacement) {
  Umgebung u;
  u.w->setGeometry(120, 90, 900, 600);
  u.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(u.w.get()));
  EXPECT_TRUE(u.w->close());
  EXPECT_TRUE(u.lauf->ended());
  const T_Placement& p = u.av().files.paramRec.mainPlacement;
  EXPECT_EQ(p.state, 1);
  EXPECT_EQ(p.width, 900);
  EXPECT_EQ(p.height, 600);
  // The parameter file was written with it.
  T_ParamRec gelesen{};
  ASSERT_TRUE(LoadParamFile(BuildFileName(u.av(), kTxtParamFile), gelesen));
  EXPECT_EQ(gelesen.mainPlacement.width, 900);
}

TEST(TfmMain, LogFilterCountsWhatItDropsAndTheFilterMenuSwitchesItOff) {
  Umgebung u;
  u.Sprache(1);
  LogStore& log = u.lauf->log();
  StatusPanels& p = u.w->panels();
  // Nothing defined: switching on is refused with a word why.
  u.aktion("miLFiltAE")->trigger();
  EXPECT_FALSE(u.av().log.lfi.ein);
  ASSERT_FALSE(u.anzeige.meldungen.isEmpty());
  EXPECT_EQ(u.anzeige.meldungen.last(), u.av().GetText(kTxtNoLogFilter));

  // A log filter that keeps only S1: received telegrams are dropped, and counted.
  T_FilterEx& f = u.av().log.lfi;
  f.ken = 0x02;
  FilterPrepare(f, u.av());
  ASSERT_NE(f.akt, 0);
  u.aktion("miLFiltAE")->trigger();
  ASSERT_TRUE(u.av().log.lfi.ein);
  EXPECT_TRUE(u.aktion("miLFiltAE")->isChecked());
  T_Telegramm te{};
  te.ta = taS;
  te.lg = 6;
  te.stat = stOk;
  for (int i = 0; i < 5; ++i) {
    te.ek = i < 3 ? ekE1 : ekS1;
    log.LogAppend(te);
  }
  u.Takte(1);
  EXPECT_EQ(log.LogFilterDropped(), 3);
  EXPECT_EQ(p.panel(2).text, "Log filter on (3 dropped)");

  // One step off: nothing dropped any more; on again, the count starts anew.
  u.aktion("miLFiltAE")->trigger();
  EXPECT_FALSE(u.av().log.lfi.ein);
  u.Takte(1);
  EXPECT_EQ(p.panel(2).text, "Log filter off");
  te.ek = ekE1;
  log.LogAppend(te);
  u.aktion("miLFiltAE")->trigger();
  u.Takte(1);
  EXPECT_EQ(p.panel(2).text, "Log filter on (0 dropped)");
}

TEST(TfmMain, DeleteLogQuestionDefaultsToNo) {
  Umgebung u;
  MeldungsBox box(&u.av());
  box.SetFenster(u.w.get(), &u.w->overview());
  u.lauf->station().display = &box;
  u.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(u.w.get()));
  T_Telegramm te{};
  te.ta = taS;
  te.ek = ekE1;
  te.lg = 6;
  u.lauf->log().LogAppend(te);
  const int32_t vorher = u.lauf->log().ring().nrneu;
  ASSERT_GT(vorher, 0);
  bool geprueft = false;
  QTimer::singleShot(50, [&] {
    auto* frage = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(frage, nullptr);
    EXPECT_EQ(static_cast<QAbstractButton*>(frage->defaultButton()), frage->button(QMessageBox::No));
    geprueft = true;
    QTest::keyClick(frage, Qt::Key_Return);  // Enter takes the default
  });
  u.aktion("aLogDel")->trigger();
  EXPECT_TRUE(geprueft);
  EXPECT_EQ(u.lauf->log().ring().nrneu, vorher);  // not deleted
  u.lauf->station().display = &u.anzeige;
}

TEST(TfmMain, MenusOpenFromTheKeyboardAndLeftRightMoveBetweenThem) {
  Umgebung u;
  u.Sprache(1);
  u.w->show();
  u.w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(u.w.get()));
  QMenu* datei = u.w->findChild<QMenu*>("mDatei");
  QMenu* modus = u.w->findChild<QMenu*>("mModus");
  QMenu* hilfe = u.w->findChild<QMenu*>("mHilfe");
  // The buttons show their access keys.
  EXPECT_EQ(u.w->findChild<QToolButton*>("tbDatei")->text(), "&File");
  std::vector<QWidget*> offen;
  // Each step looks at the open menu and sends the next key to it.
  std::function<void(int)> schritt = [&](int k) {
    QWidget* m = QApplication::activePopupWidget();
    offen.push_back(m);
    if (!m || k == 2) {
      if (m) QTest::keyClick(m, Qt::Key_Escape);
      return;
    }
    QTimer::singleShot(30, [&, k] { schritt(k + 1); });
    QTest::keyClick(m, k == 0 ? Qt::Key_Right : Qt::Key_Left);
  };
  QTimer::singleShot(50, [&] { schritt(0); });
  QTest::keyClick(u.w.get(), Qt::Key_F, Qt::AltModifier);
  for (int i = 0; i < 100 && offen.size() < 3; ++i) QTest::qWait(10);
  ASSERT_EQ(offen.size(), 3u);
  EXPECT_EQ(offen[0], datei);
  EXPECT_EQ(offen[1], modus);
  EXPECT_EQ(offen[2], datei);
  // Left from the first menu wraps to the last.
  QTest::qWait(200);  // the button's click animation ends
  offen.clear();
  QTimer::singleShot(50, [&] {
    QWidget* m = QApplication::activePopupWidget();
    QTimer::singleShot(30, [&] {
      offen.push_back(QApplication::activePopupWidget());
      if (QApplication::activePopupWidget()) QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    });
    if (m) QTest::keyClick(m, Qt::Key_Left);
  });
  QTest::keyClick(u.w.get(), Qt::Key_F, Qt::AltModifier);
  for (int i = 0; i < 100 && offen.empty(); ++i) QTest::qWait(10);
  ASSERT_EQ(offen.size(), 1u);
  EXPECT_EQ(offen[0], hilfe);
  for (int i = 0; i < 20 && QApplication::activePopupWidget(); ++i) QTest::qWait(10);
  // The button of a closed menu is not left pressed.
  EXPECT_FALSE(u.w->findChild<QToolButton*>("tbDatei")->isDown());
}

TEST(TfmMain, FileMenuWritesTheLogAsACaptureAndOpensCaptures) {
  Umgebung u;
  // Two telegrams of a connection in the live log.
  for (const QByteArray& apdu : {test::StartdtAct(), test::StartdtCon()}) {
    T_Telegramm te{};
    te.ta = taU;
    te.stat = 40;
    te.ek = apdu == test::StartdtAct() ? ekS1 : ekE1;
    std::memcpy(te.b, apdu.constData(), size_t(apdu.size()));
    te.lg = int16_t(apdu.size());
    u.lauf->log().LogAppend(te);
  }
  const QString capture = u.basis.filePath(QStringLiteral("out.pcapng"));
  QStringList asked;
  u.w->chooseFile = [&](bool save, const QString& title, const QString&, const QString& filter, const QString&) {
    asked << QString::fromLatin1(save ? "save|" : "open|") + title + u'|' + filter;
    return capture;
  };
  u.aktion("miLogPcap")->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], "save|" + u.av().GetText(kTxtWriteCapture).chopped(3) + u'|' + u.av().GetText(kTxtCaptureFileDialog));
  ASSERT_TRUE(QFileInfo::exists(capture));
  EXPECT_TRUE(u.anzeige.meldungen.isEmpty()) << u.anzeige.meldungen.join(u'|').toStdString();

  // File > Open log takes it back as a log of its own.
  u.aktion("miLogOp")->trigger();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[1].startsWith("open|") && asked[1].endsWith(u.av().GetText(kTxtOpenLogFileDialog)));
  EXPECT_EQ(u.av().log.dtlog, u.daten + "out.pcapng.lg4");
  EXPECT_FALSE(u.w->logView().isOnline());
  EXPECT_EQ(u.av().files.mru[0], capture);  // the capture is what the recent files remember
}

}  // namespace telebench
