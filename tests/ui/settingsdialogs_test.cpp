// The settings dialogs offscreen: general parameters, options, connection
// parameters, the link test window, the information box, the object-text
// list of the File menu and the help: what they write, what they refuse,
// what Cancel leaves alone.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "app/HelpContexts.h"
#include "app/MainCommands.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "config/TextTable.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "support/Aufzeichner.h"
#include "support/WidgetApp.h"
#include "ui/ConnectionOverview.h"
#include "ui/TfmAlg.h"
#include "ui/TfmInfo.h"
#include "ui/TfmLnk.h"
#include "ui/TfmMain.h"
#include "ui/TfmOpt.h"
#include "ui/TfmPort.h"
#include "ui/TfmTyp.h"
#include "support/Packed.h"

namespace telebench {

namespace {

// A station with the shipped English texts and a data directory of its own.
struct DialogStation {
  // Each fixture gets its own temporary directory as its data directory, and it is removed with
  // the fixture, so no two tests share files.
  QTemporaryDir dir;
  Station st;
  // The recording display handed to the station: tests read its meldungen list to see what was
  // reported and set antwort to answer any question a dialog asks.
  AufzeichnungsAnzeige display;

  // The order matters: the widget application exists first, ProgDir points at the resources before
  // the text table is loaded, and the address formats are rebuilt only after the address list is
  // set.
  DialogStation() {
    WidgetApp();
    st.display = &display;
    st.av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
    // A failed load is only reported as a failed expectation and construction goes on, so the text
    // comparisons in the tests would then fail too.
    EXPECT_TRUE(LoadTextTable(st.av, 1, &display));
    st.av.texts.Sprache = 1;
    st.av.files.DataDir = dir.path() + u'/';
    // Two local addresses: the address combo boxes of the dialogs get these two entries, which the
    // port tests count and index.
    st.av.ips = {QStringLiteral("127.0.0.1"), QStringLiteral("10.9.8.7")};
    RebuildAddressFormats(st.av);
  }
};

// The station with its main window, as the program starts it.
struct MainStation {
  QTemporaryDir base;
  AufzeichnungsAnzeige display;
  std::unique_ptr<StationRuntime> rt;
  std::unique_ptr<TfmMain> w;

  MainStation() {
    WidgetApp();
    // HOME is pointed inside the temporary base before the runtime is built, so the process's home
    // for this run lies in a directory removed afterwards.
    qputenv("HOME", (base.path() + "/home").toUtf8());
    const QString data = base.path() + "/data/";
    QDir().mkpath(data);
    rt = std::make_unique<StationRuntime>(display);
    // Any value other than -1 only fails the expectation; the fixture still builds the window and
    // starts the station.
    EXPECT_EQ(rt->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), base.path()), -1);
    w = std::make_unique<TfmMain>(*rt);
    // The command line carries the data directory and "offline", with DirectoryWritable as the
    // check for the directory.
    const KommandoZeile k = Kommandozeile({data, "offline"}, st().av, &DirectoryWritable);
    // The window is built before Start and told Started afterwards, the same order the tests rely
    // on for actions and child windows to exist.
    rt->Start(k, false);
    w->Started();
  }
  // The window was built on *rt, so it is destroyed first, while the runtime it was given still
  // exists.
  ~MainStation() {
    w.reset();
    rt.reset();
  }
  Station& st() { return rt->station(); }
  // Looks an action up by object name; an unknown name gives null, which the tests dereference, so
  // a misspelt name crashes the test.
  QAction* action(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
};

// Throws instead of returning null, so a misspelt control name fails the test with that name in
// the message.
template <typename T>
T* Child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  if (!c) throw std::runtime_error(std::string("no control ") + name);
  return c;
}

// Runs `act` on the next modal dialog of type D once the event loop shows it;
// whatever is still open after 5 s is closed, so a test never hangs.
template <typename D>
struct OnModal {
  // now fires on the first pass of the event loop, which is the modal dialog's own loop once a
  // menu command has opened it; brake is the fallback that closes whatever is modal after 5 s.
  QTimer now, brake;
  explicit OnModal(std::function<void(D&)> act) {
    now.setSingleShot(true);
    // act is captured by value because the lambda outlives the constructor; if the active modal
    // widget is not a D, nothing runs and only brake ends the dialog.
    QObject::connect(&now, &QTimer::timeout, [act] {
      if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) act(*d);
    });
    brake.setSingleShot(true);
    QObject::connect(&brake, &QTimer::timeout, [] {
      if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    // Both timers start here, before the test triggers the command, so the OnModal object must
    // live until the trigger returns; the tests scope it around that one call.
    now.start(0);
    brake.start(5000);
  }
};

// A refused field is marked with the dynamic property "refused"; a widget without it reads as
// false.
bool Refused(QWidget* w) { return w->property("refused").toBool(); }

}  // namespace

// --- General parameters ------------------------------------------------------

TEST(GeneralDialog, OkWritesTheEditAndABadStructureIsRefused) {
  DialogStation s;
  TfmAlg d(s.st);
  EXPECT_EQ(d.windowTitle(), s.st.av.GetText(kTxtGeneralTitle));
  auto* ioa = Child<QLineEdit>(d, "edIoa");
  EXPECT_EQ(ioa->text(), "24");
  EXPECT_EQ(Child<QSpinBox>(d, "edMaxLog")->value(), 200);
  EXPECT_EQ(Child<QComboBox>(d, "cobxDatAdr")->count(), 2);
  EXPECT_FALSE(Child<QCheckBox>(d, "chbMitDatum")->isEnabled()) << "only with hourly files";

  ioa->setText("8-9");  // 17 bits
  // accept() checks first: on a refusal the dialog stays open, its result is not Accepted, the
  // field is marked and the status text names the reason.
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(Refused(ioa));
  EXPECT_TRUE(d.statusText().contains(s.st.av.GetText(kTxtRefuseStructure)));

  // "8-8-8" has three parts and "8.8" two, which the edit later reports as anz 3 and anz 2.
  ioa->setText("8-8-8");
  Child<QLineEdit>(d, "edCa")->setText("8.8");
  Child<QSpinBox>(d, "edMaxLog")->setValue(12);
  Child<QSpinBox>(d, "edMw100")->setValue(1000);
  Child<QSpinBox>(d, "edTimeout")->setValue(60);
  Child<QComboBox>(d, "cobxIDX")->setCurrentIndex(1);
  Child<QCheckBox>(d, "chbDuplex")->setChecked(true);
  Child<QCheckBox>(d, "chbSZt")->setChecked(true);
  Child<QCheckBox>(d, "chbLog")->setChecked(true);
  // Ticking chbLog just before is what enables the date box that was disabled at the start.
  EXPECT_TRUE(Child<QCheckBox>(d, "chbMitDatum")->isEnabled());
  Child<QCheckBox>(d, "chbMitDatum")->setChecked(true);
  Child<QSpinBox>(d, "edLogZykl")->setValue(6);
  d.accept();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  // The values read at the accept; nothing of them has reached the station yet.
  const GeneralEdit& e = d.edit();
  EXPECT_EQ(e.ap.adrioa.anz, 3);
  EXPECT_EQ(e.ap.adrca.anz, 2);
  EXPECT_EQ(e.ap.MaxLog, 12);
  EXPECT_EQ(e.ap.mw100, 1000);
  EXPECT_EQ(e.ap.timeout, 60);
  EXPECT_EQ(e.ap.idx, 1);
  EXPECT_EQ(e.ap.duplex, 1);
  EXPECT_EQ(e.ap.szt, 1);
  EXPECT_EQ(e.ap.gen, 0);
  EXPECT_TRUE(e.newLogEvery);
  EXPECT_TRUE(e.logNameDate);
  EXPECT_EQ(e.logHours, 6);
  // The directory field was not edited, so the station's data directory comes back unchanged.
  EXPECT_EQ(e.dataDir, s.st.av.files.DataDir);
  // The dialog edits copies: the station's records wait for the apply.
  EXPECT_EQ(Unpacked(s.st.av.ap.MaxLog), 200);
  EXPECT_EQ(Unpacked(s.st.av.ap.adrioa.anz), 1);
}

TEST(GeneralDialog, AMissingDirectoryIsAskedForAndCancelChangesNothing) {
  DialogStation s;
  // A whole copy of the record, compared byte for byte after Cancel.
  const T_AllgPar before = s.st.av.ap;
  TfmAlg d(s.st);
  int chooser = 0;
  // Stands in for the directory chooser, so the test needs no real dialog; it counts the calls and
  // checks the title it is given.
  d.chooseDirectory = [&](const QString& title, const QString&) {
    ++chooser;
    EXPECT_EQ(title, s.st.av.GetText(kTxtDirChooserTitle));
    return s.dir.path() + "/chosen";
  };
  auto* dir = Child<QLineEdit>(d, "edLogVerz");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(dir, &enter);
  EXPECT_EQ(chooser, 1) << "Enter in the field opens the chooser";
  // The chosen path comes back with a trailing slash added, and choosing does not close the
  // dialog.
  EXPECT_EQ(dir->text(), s.dir.path() + "/chosen/");
  EXPECT_NE(d.result(), QDialog::Accepted);

  s.display.antwort = false;  // do not create it
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  // Exactly one message, the question whether to create the directory, answered no by antwort.
  EXPECT_EQ(s.display.meldungen, QStringList{s.st.av.GetText(kTxtCreateDirQuestion)});
  EXPECT_TRUE(Refused(dir));
  EXPECT_FALSE(QFileInfo::exists(s.dir.path() + "/chosen"));

  Child<QSpinBox>(d, "edMaxLog")->setValue(5);
  d.reject();
  // memcmp checks the raw bytes of the record: Cancel, even after a changed spin box, must leave
  // it exactly as before.
  EXPECT_EQ(std::memcmp(&s.st.av.ap, &before, sizeof before), 0);
}

// --- Options --------------------------------------------------------------------

TEST(OptionsDialog, OkStoresTheTicksAndTheShortcutsChangeAtOnce) {
  MainStation m;
  // A reference into the station, so it shows what each dialog stored after the dialog is gone.
  T_ParamRec& rec = m.st().av.files.paramRec;
  {
    TfmOpt d(m.st());
    EXPECT_EQ(d.list()->count(), 16);
    // Item texts follow consecutive text ids: item 11 shows kTxtOptionFirst + 11.
    EXPECT_EQ(d.list()->box(11)->text(), m.st().av.GetText(kTxtOptionFirst + 11));
    EXPECT_TRUE(d.list()->isOn(0));
    EXPECT_FALSE(d.list()->isOn(5));
    d.list()->setOn(2, true);
    d.reject();
    // setOn only ticks the box; the record is written only on accept.
    EXPECT_EQ(rec.options[2], 0) << "Cancel stores nothing";
  }
  EXPECT_TRUE(m.action("aSeTe5")->shortcut().isEmpty());
  {
    OnModal<TfmOpt> ok([](TfmOpt& d) {
      d.list()->setOn(5, true);
      d.accept();
    });
    // The menu runs the dialog modally, so the OnModal above ticks option 5 and accepts from
    // inside that loop.
    m.action("miOpt")->trigger();
  }
  EXPECT_EQ(rec.options[5], 1);
  // The shortcut changes as soon as the dialog is accepted, with no restart.
  EXPECT_EQ(m.action("aSeTe5")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F5));
  // Option 5 off removes Alt+F1..F12 at once; option 7 on brings Ctrl+F1..F12.
  {
    OnModal<TfmOpt> ok([](TfmOpt& d) {
      d.list()->setOn(5, false);
      d.list()->setOn(7, true);
      d.accept();
    });
    m.action("miOpt")->trigger();
  }
  EXPECT_EQ(rec.options[5], 0);
  EXPECT_EQ(rec.options[7], 1);
  // For each i from 1 to 12, aSeTe i loses its shortcut and aSeLi i gets Ctrl with F1 + i - 1; for
  // i = 3 that is F3.
  for (int i = 1; i <= 12; ++i) {
    EXPECT_TRUE(m.action(qPrintable(QStringLiteral("aSeTe%1").arg(i)))->shortcut().isEmpty()) << i;
    EXPECT_EQ(m.action(qPrintable(QStringLiteral("aSeLi%1").arg(i)))->shortcut(),
              QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_F1 + i - 1))));
  }
  // F8 on aGoOnl is unaffected by options 5 and 7.
  EXPECT_EQ(m.action("aGoOnl")->shortcut(), QKeySequence(Qt::Key_F8));
}

// --- Connection parameters ------------------------------------------------------

TEST(PortDialog, FunctionsAddressesAndLabelsFollowTheEnd) {
  DialogStation s;
  // The second argument is the end number; the titles are consecutive ids, kTxtPortTitle for end 1
  // and kTxtPortTitle + 1 for end 2.
  TfmPort es1(s.st, 1, s.st.es1.bp);
  TfmPort es2(s.st, 2, s.st.es2.bp);
  EXPECT_EQ(es1.windowTitle(), s.st.av.GetText(kTxtPortTitle));
  EXPECT_EQ(es2.windowTitle(), s.st.av.GetText(kTxtPortTitle + 1));
  EXPECT_EQ(Child<QComboBox>(es1, "cbFkt")->count(), 4);
  EXPECT_EQ(Child<QComboBox>(es2, "cbFkt")->count(), 3) << "the monitor is ES1's only";
  auto* addresses = Child<QComboBox>(es1, "cbEIp");
  EXPECT_EQ(addresses->count(), 2);
  EXPECT_EQ(addresses->itemText(1), "10.9.8.7");
  // The frame type box is enabled only once the function is the monitor.
  EXPECT_FALSE(Child<QComboBox>(es1, "cbFrTyp")->isEnabled());

  // The monitor: adapters (or text 619) and its own captions.
  Child<QComboBox>(es1, "cbFkt")->setCurrentIndex(fktMonitor);
  // The monitor replaces the address list with the adapters; none were passed, so the single entry
  // is the no-adapter text.
  EXPECT_EQ(addresses->count(), 1);
  EXPECT_EQ(addresses->itemText(0), s.st.av.GetText(kTxtNoAdapter));
  EXPECT_TRUE(Child<QComboBox>(es1, "cbFrTyp")->isEnabled());
  bool found = false;
  // The address label is found by its buddy, the address field, and must carry the monitor's
  // caption.
  for (QLabel* l : es1.findChildren<QLabel*>())
    found = found || (l->buddy() == es1.field(EndField::Address) && l->text() == s.st.av.GetText(kTxtMonitorAddresses));
  EXPECT_TRUE(found);
}

TEST(PortDialog, RefusalsKeepTheDialogOpenAndOkWritesTheCopy) {
  DialogStation s;
  // The dialog is given bp, a copy, so the station's own es1.bp can be compared afterwards.
  T_BetriebsPar bp = s.st.es1.bp;
  TfmPort d(s.st, 1, bp);
  auto* fkt = Child<QComboBox>(d, "cbFkt");
  auto* ip = Child<QLineEdit>(d, "edIP");
  auto* port = Child<QLineEdit>(d, "edPort");
  auto* t1 = Child<QLineEdit>(d, "edT1");
  auto* t3 = Child<QLineEdit>(d, "edT3");
  fkt->setCurrentIndex(fktClient);

  // One edit per step: why is the refusal text expected on accept, and 0 marks a valid value that
  // stays in place so the next refusal comes from its own field.
  struct Step {
    QLineEdit* field;
    const char* text;
    int why;
  };
  const Step steps[] = {
      {ip, "10.0.0.1 10.0.0.2", kTxtRefuseTwoAddresses},
      {ip, "0.0.0.0", kTxtRefuseClientZero},
      {ip, "10.0.0.1", 0},
      {port, "0", kTxtRefusePortZero},
      {port, "2405", 0},
      {t1, "0", kTxtRefuseRange},
      {t1, "20", 0},
  };
  for (const Step& st : steps) {
    st.field->setText(QString::fromLatin1(st.text));
    // Valid steps do not accept; they only set up the field for the steps after them.
    if (!st.why) continue;
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted) << st.text;
    EXPECT_TRUE(Refused(st.field)) << st.text;
    EXPECT_TRUE(d.statusText().contains(s.st.av.GetText(st.why))) << st.text << " " << d.statusText().toStdString();
    // After each refusal the dialog's copy must still equal bp byte for byte.
    EXPECT_EQ(std::memcmp(&d.copy(), &bp, sizeof bp), 0) << "nothing written on a refusal";
  }
  t3->setText("0");  // accepted: no test frames
  Child<QCheckBox>(d, "chbBefCon")->setChecked(true);
  // Index 1 of the address list is stored as anr 1.
  Child<QComboBox>(d, "cbEIp")->setCurrentIndex(1);
  d.accept();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.copy().fkt, fktClient);
  EXPECT_EQ(d.copy().ipstr.str(), "10.0.0.1");
  EXPECT_EQ(d.copy().ipa.port, 2405);
  EXPECT_EQ(d.copy().t1, 20u);
  EXPECT_EQ(d.copy().t3, 0u);
  EXPECT_EQ(d.copy().anr, 1);
  EXPECT_TRUE(d.copy().bcon);
  // The station's es1.bp was never given to the dialog and must be untouched.
  EXPECT_EQ(std::memcmp(&s.st.es1.bp, &bp, sizeof bp), 0) << "the end itself waits for the apply";
}

TEST(PortDialog, AMonitorWithoutAdapterGoesBackToOffAndWithOneIsTaken) {
  DialogStation s;
  {
    TfmPort d(s.st, 1, s.st.es1.bp);
    // Without adapters the monitor is refused on accept and the function box falls back to fktAus.
    Child<QComboBox>(d, "cbFkt")->setCurrentIndex(fktMonitor);
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(Child<QComboBox>(d, "cbFkt")->currentIndex(), fktAus);
    ASSERT_EQ(s.display.meldungen.size(), 1);
    // The one message joins the needs-adapter text and the no-adapter text.
    EXPECT_EQ(s.display.meldungen[0],
              s.st.av.GetText(kTxtMonitorNeedsAdapter) + s.st.av.GetText(kTxtNoAdapter));
  }
  // The optional last argument lists adapter names; with two of them the monitor is accepted.
  TfmPort d(s.st, 1, s.st.es1.bp, {QStringLiteral("eth0"), QStringLiteral("lo")});
  Child<QComboBox>(d, "cbFkt")->setCurrentIndex(fktMonitor);
  Child<QComboBox>(d, "cbEIp")->setCurrentIndex(1);
  Child<QComboBox>(d, "cbFrTyp")->setCurrentIndex(2);
  Child<QLineEdit>(d, "edIP")->setText("10.0.0.1 10.0.0.2");  // two addresses: the monitor's
  // Port 0 passes here although it is refused for a client.
  Child<QLineEdit>(d, "edPort")->setText("0");
  d.accept();
  ASSERT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.copy().fkt, fktMonitor);
  EXPECT_EQ(d.copy().anr, 1);
  EXPECT_EQ(d.copy().frtyp, 2);
  // The second of the two monitor addresses lands in ipa2.
  EXPECT_NE(d.copy().ipa2, 0u);
}

TEST(PortDialog, TheAddressPickListReplacesTheText) {
  DialogStation s;
  // One address text, so the pick list has one row.
  s.st.av.addresses.ipTexts.a = {T_Element{0, 0, 0x0100A8C0u, QStringLiteral("gateway")}};
  s.st.av.addresses.ipTexts.anz = 1;
  TfmPort d(s.st, 2, s.st.es2.bp);
  auto* ip = Child<QLineEdit>(d, "edIP");
  {
    // The context menu on the address field opens the pick list modally; Nehmen takes the current
    // row and writes its address as text into the field.
    OnModal<TfmTyp> pick([](TfmTyp& p) {
      p.liste()->setCurrentIndex(p.liste()->model()->index(0, 0));
      p.Nehmen();
    });
    // Sent straight to the field, so no real mouse is needed.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), ip->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(ip, &click);
  }
  EXPECT_EQ(ip->text(), "192.168.0.1");
}

TEST(PortDialog, ThroughTheMenuCancelChangesNothingAndOkReachesTheEnd) {
  MainStation m;
  const T_BetriebsPar before = m.st().es2.bp;
  {
    OnModal<TfmPort> cancel([](TfmPort& d) {
      Child<QLineEdit>(d, "edK")->setText("3");
      d.reject();
    });
    // miEmSe2 opens the dialog for end 2 modally; Cancel after an edit must leave es2.bp byte for
    // byte as before.
    m.action("miEmSe2")->trigger();
  }
  EXPECT_EQ(std::memcmp(&m.st().es2.bp, &before, sizeof before), 0);
  {
    OnModal<TfmPort> ok([](TfmPort& d) {
      Child<QComboBox>(d, "cbFkt")->setCurrentIndex(fktClient);
      Child<QLineEdit>(d, "edIP")->setText("127.0.0.1");
      Child<QLineEdit>(d, "edPort")->setText("2404");
      Child<QLineEdit>(d, "edK")->setText("3");
      d.accept();
    });
    m.action("miEmSe2")->trigger();
  }
  EXPECT_EQ(m.st().es2.bp.fkt, fktClient);
  EXPECT_EQ(m.st().es2.bp.k, 3);
  // On OK the overview is updated too: cell(2, 8) shows the text kTxtFunctionName + fktClient.
  EXPECT_EQ(m.w->overview().cell(2, 8), m.st().av.GetText(kTxtFunctionName + fktClient));
}

// --- Link test window -----------------------------------------------------------

TEST(LinkTestWindow, TicksSetTheSwitchesOfItsEndAndClosingClearsThem) {
  MainStation m;
  Station& st = m.st();
  m.action("miLinkT1")->trigger();
  // A non-modal window that the main window keeps and hands out until it is closed.
  TfmLnk* w = m.w->linkTestWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  // The title is the link test text followed by the end number.
  EXPECT_EQ(w->windowTitle(), st.av.GetText(kTxtLinkTestTitle) + "1");
  ASSERT_EQ(w->list()->count(), 10);
  EXPECT_EQ(w->list()->item(9)->text(), st.av.GetText(kTxtLinkTestFirst + 9));
  EXPECT_EQ(w->list()->currentRow(), 0);
  // Each tick writes at once to the flag of the same index in es1.se.lt, and unticking clears it.
  w->list()->item(2)->setCheckState(Qt::Checked);
  w->list()->item(6)->setCheckState(Qt::Checked);
  EXPECT_TRUE(st.es1.se.lt[2]);
  EXPECT_TRUE(st.es1.se.lt[6]);
  w->list()->item(6)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(st.es1.se.lt[6]);

  // LinkTest ES2 shows the window of ES1 again.
  m.action("miLinkT2")->trigger();
  EXPECT_EQ(m.w->linkTestWindow(), w);
  // The open window keeps its end, 1, and no second window is made.
  EXPECT_EQ(w->endNumber(), 1);

  st.es1.se.lt[12] = true;  // whatever is set, closing clears all thirteen
  Child<QPushButton>(*w, "btnExit")->click();
  // The exit button leaves the window to a deferred delete; the posted deletes are flushed so the
  // main window's pointer is seen cleared.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(m.w->linkTestWindow(), nullptr);
  for (bool b : st.es1.se.lt) EXPECT_FALSE(b);

  m.action("miLinkT2")->trigger();
  ASSERT_NE(m.w->linkTestWindow(), nullptr);
  EXPECT_EQ(m.w->linkTestWindow()->endNumber(), 2);
  m.w->linkTestWindow()->list()->item(0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(st.es2.se.lt[0]);
  // Closing without the exit button also clears the ticked flags of end 2.
  m.w->linkTestWindow()->close();
  EXPECT_FALSE(st.es2.se.lt[0]);
}

// --- Information box, object texts, help ----------------------------------------

TEST(InfoBox, ShowsTheLinesAndAnyKeyClosesIt) {
  DialogStation s;
  TfmInfo d(s.st);
  EXPECT_EQ(d.windowTitle(), s.st.av.GetText(kTxtInfoTitle));
  ASSERT_EQ(d.lines()->count(), 8);
  EXPECT_TRUE(d.lines()->item(5)->text().startsWith(s.st.av.GetText(kTxtInfoVersion)));
  d.show();
  // Any key, here X, accepts the box and hides it.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier);
  QApplication::sendEvent(&d, &key);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
}

TEST(ObjectTextList, TheFileMenuShowsEveryTextAndPicksNothing) {
  MainStation m;
  T_AllgVar& av = m.st().av;
  av.addresses.objTexts.a = {T_Element{1, 0, 100, QStringLiteral("breaker")},
                             T_Element{1, 0, 101, QStringLiteral("isolator")}};
  av.addresses.objTexts.anz = 2;
  QString title;
  int rows = -1;
  // Each starts opposite to the expected value, so the checks also prove the lambda ran.
  bool picked = true;
  {
    OnModal<TfmTyp> look([&](TfmTyp& p) {
      title = p.windowTitle();
      rows = p.zeilen();
      p.liste()->setCurrentIndex(p.liste()->model()->index(1, 0));
      // Opened from the File menu the list only shows: Nehmen returns false even with a row
      // selected.
      picked = p.Nehmen();
      p.reject();
    });
    m.action("niTxtZeig")->trigger();
  }
  EXPECT_EQ(rows, 2);
  EXPECT_FALSE(picked);
  // For two rows the title starts with six spaces, the count and two spaces, then the trimmed pick
  // text.
  EXPECT_EQ(title, QStringLiteral("      2  ") + av.GetText(kTxtPickObjects).trimmed());
}

TEST(Help, F1AndTheHelpMenuOpenTheFileAtTheirAnchors) {
  MainStation m;
  QList<QUrl> opened;
  // Stands in for opening the browser: it records each URL and reports success, so nothing is
  // launched.
  m.w->openUrl = [&](const QUrl& u) {
    opened << u;
    return true;
  };
  m.action("aHelpF1")->trigger();
  m.action("miHelp2")->trigger();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0].fragment(), "ctx140");
  EXPECT_EQ(opened[1].fragment(), "ctx110");
  // The URL must point at an existing local file, not only carry the anchor.
  EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile()) << opened[0].toLocalFile().toStdString();
  // No message means neither command reported a failure.
  EXPECT_TRUE(m.display.meldungen.isEmpty());
}

TEST(Help, BothLanguagesHaveASectionForEveryContext) {
  DialogStation s;
  // Loads each language's text table in turn; the help file name is itself a text, so each
  // language checks its own file.
  for (int language : {0, 1}) {
    ASSERT_TRUE(LoadTextTable(s.st.av, language, &s.display));
    QFile f(QStringLiteral(TELEBENCH_RESOURCES "/") + s.st.av.GetText(kTxtHelpFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QString html = QString::fromUtf8(f.readAll());
    // Every context in kHelpContexts needs an element with the id ctx followed by its number in
    // the help file.
    for (int ctx : kHelpContexts)
      EXPECT_TRUE(html.contains(QStringLiteral("id=\"ctx%1\"").arg(ctx))) << f.fileName().toStdString() << " " << ctx;
  }
}

}  // namespace telebench
