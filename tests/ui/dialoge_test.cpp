// The filter dialog, the pick list and the two colour dialogs, offscreen:
// what they write into the records, what Cancel leaves alone, named filter
// sets, and their captions in both languages.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/TextIds.h"
#include "support/WidgetApp.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

#include "config/Farbpalette.h"
#include "config/TextTable.h"
#include "core/Station.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "decode/ObjectTexts.h"
#include "log/FilterFile.h"
#include "log/FilterDecision.h"
#include "log/LogStore.h"
#include "log/LogTestHilfe.h"
#include "support/Aufzeichner.h"
#include "ui/TfmFarb.h"
#include "ui/TfmFlt.h"
#include "ui/TfmFrbSel.h"
#include "ui/TfmTyp.h"
#include "support/Packed.h"

namespace telebench {

namespace {

// Every dialog test goes through this first, so the shared widget application exists before any
// widget is built.
QApplication& App() { return WidgetApp(); }

template <typename T>
QByteArray Bytes(const T& r) {
  // The raw bytes of a record, so records without operator== are compared completely, padding
  // included.
  return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
}

// A station with the shipped texts of one language and a data directory of its own.
struct Umgebung {
  QTemporaryDir tmp;
  Station st;
  AufzeichnungsAnzeige anzeige;
  // The result of loading the text table; each test asserts it before relying on any caption.
  bool geladen = false;

  // LoadTextTable reads from ProgDir, so that is set first, and Sprache is stored after loading.
  // The address formats are built once here and again by each test that changes the address
  // structures.
  explicit Umgebung(int sprache = 0) {
    App();
    st.display = &anzeige;
    st.av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
    geladen = LoadTextTable(st.av, sprache, &anzeige);
    st.av.texts.Sprache = sprache;
    st.av.files.DataDir = tmp.path() + u'/';
    RebuildAddressFormats(st.av);
  }
  T_AllgVar& av() { return st.av; }
  QString Datei(const QString& name) const { return tmp.path() + u'/' + name; }
};

template <typename T>
T* Kind(QWidget& w, const QString& name) {
  T* c = w.findChild<T*>(name);
  // Throwing instead of returning null makes a wrong object name end the test as a failure that
  // names the control, instead of a null dereference.
  if (!c) throw std::runtime_error("no control " + name.toStdString());
  return c;
}

// 1-based row of criterion id in a prepared filter.
int ZeileVon(const T_FilterEx& f, int id) {
  // Rows count from 1, like the dialog's object names cbAe1 and sfW1_1. A criterion without a row
  // throws, such as an address component the structure lacks.
  for (int i = 0; i < f.anzvb; ++i)
    if (f.vg[i].id == id) return i + 1;
  throw std::runtime_error("no row for criterion " + std::to_string(id));
}

// What OK must leave in the live filter: the prepared default with the
// changes, prepared again and switched on when it restricts anything.
T_FilterEx Erwartet(const T_AllgVar& av, const std::function<void(T_FilterEx&)>& aendern) {
  // The change is applied between two FilterPrepare calls, so whatever FilterPrepare derives, akt
  // among it, is recomputed from the changed rows before ein is set from akt.
  T_FilterEx f = FilterExDefault();
  FilterPrepare(f, av);
  aendern(f);
  FilterPrepare(f, av);
  f.ein = f.akt != 0;
  return f;
}

// ae and bis are indices into the row's combo boxes; w1 and w2 go into the spin boxes, which clamp
// them to their range.
void ZeileSetzen(TfmFlt& d, int zeile, int ae, int w1, int bis, int w2) {
  const QString n = QString::number(zeile);
  Kind<QComboBox>(d, "cbAe" + n)->setCurrentIndex(ae);
  Kind<QSpinBox>(d, "sfW1_" + n)->setValue(w1);
  Kind<QComboBox>(d, "cbBis" + n)->setCurrentIndex(bis);
  Kind<QSpinBox>(d, "sfW2_" + n)->setValue(w2);
}

// Shows a filter file's record the way T_FilterEx bytes are compared.
T_FilterEx DateiSatz(const QString& pfad) {
  T_FilterEx f = FilterExDefault();
  QFile d(pfad);
  // Any size other than sizeof(T_FilterEx) throws, so a short older file or a truncated write
  // cannot pass as a record.
  if (!d.open(QIODevice::ReadOnly) || d.size() != qint64(sizeof f)) throw std::runtime_error("bad file");
  const QByteArray b = d.readAll();
  std::memcpy(&f, b.constData(), sizeof f);
  return f;
}

// Answers the next modal pick list by picking the item that starts with
// `anfang`, and closes any window still open after 5 s so a test never
// hangs. Both timers end with the object.
struct Picker {
  // jetzt makes the pick; notbremse is the fallback that closes a popup and then a modal window.
  QTimer jetzt, notbremse;
  explicit Picker(const QString& anfang) {
    jetzt.setSingleShot(true);
    // With a delay of 0 the timer fires only when an event loop runs, which is the modal list's
    // own exec started after construction.
    QObject::connect(&jetzt, &QTimer::timeout, [anfang] {
      auto* p = qobject_cast<TfmTyp*>(QApplication::activeModalWidget());
      if (!p) return;
      // Each row starting with anfang becomes current in turn, so when several match, the last one
      // is taken.
      for (int r = 0; r < p->zeilen(); ++r)
        if (p->zeile(r).startsWith(anfang)) p->liste()->setCurrentIndex(p->liste()->model()->index(r, 0));
      // When Nehmen takes nothing, reject still ends the modal loop.
      if (!p->Nehmen()) p->reject();
    });
    notbremse.setSingleShot(true);
    QObject::connect(&notbremse, &QTimer::timeout, [] {
      if (QWidget* w = QApplication::activePopupWidget()) w->close();
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    jetzt.start(0);
    notbremse.start(5000);
  }
};

}  // namespace

// --- Filter dialog ----------------------------------------------------------

TEST(FilterDialog, OkWritesTheRecordEachCriterionRowDescribes) {
  struct Fall {
    int id, ae, w1, bis, w2;
  };
  const Fall faelle[] = {
      {fcType, 1, 30, 2, 36},        // range of types
      {fcCause, 2, 3, 0, 0},         // every cause but spontaneous
      {fcOriginator, 1, 7, 1, 9},    // one of two originators
      {fcLength, 1, 20, 2, 10},      // wrapping range
      {fcIoa1, 1, 1000, 2, 2000},    // object addresses
      {fcNumber, 1, 5, 0, 0},        // telegram number
  };
  for (const Fall& f : faelle) {
    // With logFilter true the dialog writes log.lfi, otherwise log.afi. The other record is saved
    // beforehand to show that OK leaves it byte for byte.
    for (bool logFilter : {false, true}) {
      Umgebung u;
      ASSERT_TRUE(u.geladen);
      const QByteArray andererVorher = Bytes(logFilter ? u.av().log.afi : u.av().log.lfi);
      // The expected record uses the same row numbering the dialog shows, which is why the row
      // below is taken from soll.
      const T_FilterEx soll = Erwartet(u.av(), [&](T_FilterEx& e) {
        T_VonBisVar& v = e.vg[ZeileVon(e, f.id) - 1];
        v.ae = f.ae;
        v.w1 = f.w1;
        v.bis = f.bis;
        v.w2 = f.w2;
      });
      TfmFlt d(u.st, logFilter);
      ZeileSetzen(d, ZeileVon(soll, f.id), f.ae, f.w1, f.bis, f.w2);
      // accept() runs the OK path directly; the dialog is never shown.
      d.accept();
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(Bytes(logFilter ? u.av().log.lfi : u.av().log.afi), Bytes(soll)) << "criterion " << f.id;
      EXPECT_EQ(Bytes(logFilter ? u.av().log.afi : u.av().log.lfi), andererVorher) << "the other filter stays";
      EXPECT_TRUE((logFilter ? u.av().log.lfi : u.av().log.afi).ein);
    }
  }
}

TEST(FilterDialog, OkWritesSourcesKindsStatusQualityTimeIpAndPort) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  // This entry lets the second address be given by name. "RTU7" still resolves to "rtu7", so the
  // lookup ignores case.
  u.av().addresses.ipTexts.a.push_back(T_Element{0, 0, 0x0403A8C0u, QStringLiteral("rtu7")});  // 192.168.3.4
  u.av().addresses.ipTexts.anz = 1;
  const QDateTime von(QDate(2024, 3, 1), QTime(12, 0, 0, 250), Qt::UTC);

  TfmFlt d(u.st, false);
  // Check list item k is bit k of ken: clearing items 1 and 3 leaves bits 0 and 2, giving 0x05.
  auto* ken = Kind<CheckList>(d, "chlbKen");
  ken->setOn(1, false);  // S1
  ken->setOn(3, false);  // S2
  auto* ta = Kind<CheckList>(d, "chlbTa");
  // Only item 2 stays ticked, which the expected record gives as fkData.
  for (int k = 0; k < 6; ++k) ta->setOn(k, k == 2);  // I format only
  Kind<CheckList>(d, "chlbStat")->setOn(1, false);  // without fault only
  Kind<CheckList>(d, "chlbQua1")->setOn(0, true);   // IV
  Kind<CheckList>(d, "chlbQua0")->setOn(5, true);   // OV
  Kind<QCheckBox>(d, "cbVon")->setChecked(true);
  Kind<QDateTimeEdit>(d, "edVon")->setDateTime(von);
  Kind<QComboBox>(d, "cbAeIp")->setCurrentIndex(1);
  Kind<QLineEdit>(d, "edIp1")->setText(QStringLiteral("10.1.2.3"));
  Kind<QComboBox>(d, "cbBisIp")->setCurrentIndex(1);
  Kind<QLineEdit>(d, "edIp2")->setText(QStringLiteral("RTU7"));  // a name of the IP texts
  Kind<QComboBox>(d, "cbAePrt")->setCurrentIndex(2);
  Kind<QSpinBox>(d, "sfPrt1")->setValue(2404);
  d.accept();
  ASSERT_EQ(d.result(), QDialog::Accepted);

  const T_FilterEx soll = Erwartet(u.av(), [&](T_FilterEx& e) {
    e.ken = 0x05;
    e.ta = fkData;
    e.err = false;
    e.qua1 = fqIV;
    e.qua0 = fqOV;
    e.von = true;
    // A day number plus the time of day as a fraction: 12:00:00.250 is 43 200 250 of the 86 400
    // 000 ms in a day.
    e.dtvon = 45352.0 + 43200250.0 / 86400000.0;
    // The fields run id, ae, w1, bis, w2. The dotted entry is stored with its first part in the
    // lowest byte.
    e.ip = T_VonBisVar{0, 1, 0x0302010A, 1, 0x0403A8C0};
    e.prt = T_VonBisVar{0, 2, 2404, 0, 0};
  });
  const QByteArray ist = Bytes(u.av().log.afi);
  EXPECT_EQ(ist, Bytes(soll));
  // The file layout of the parts written here.
  EXPECT_EQ(ist.mid(8, 4).toHex(), "05000400");
  // The ip block at offset 316 is five little-endian 32-bit fields, in the order of the
  // T_VonBisVar initialiser.
  EXPECT_EQ(ist.mid(316, 20).toHex(), "00000000" "01000000" "0a010203" "01000000" "c0a80304");
  EXPECT_EQ(ist.mid(341, 7).toHex(), "01000100" "00" "80" "01");  // von bis ok err vgdata qua1 qua0
  // These are the first twelve bytes of the prt block: id 0, ae 2 and w1 2404. 2404 is 0x0964, so
  // it is stored as 64 09 00 00.
  EXPECT_EQ(ist.mid(348, 12).toHex(), "00000000" "02000000" "64090000");
  // Converting dtvon back gives the same instant, so the milliseconds survive the day-fraction
  // encoding.
  EXPECT_EQ(DtToDateTime(u.av().log.afi.dtvon), von);
}

TEST(FilterDialog, AddressComponentRowsFollowTheStructuresAndTheirRanges) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  // Two 8-bit components for the common address and three for the object address, so the filter
  // gets one row per component.
  u.av().ap.adrca = T_AdrStruktur{2, {8, 8, 0, 0, 0}};
  u.av().ap.adrioa = T_AdrStruktur{3, {8, 8, 8, 0, 0}};
  RebuildAddressFormats(u.av());
  TfmFlt d(u.st, true);
  const T_FilterEx& k = d.kopie();
  ASSERT_EQ(Unpacked(k.anzvb), 10);  // 6..10, two common-address and three object-address components
  const int ca2 = ZeileVon(k, fcCa1 + 1);
  const int ioa3 = ZeileVon(k, fcIoa1 + 2);
  // A row caption is text criterion id + 703, the same offset the caption test uses for the type
  // row.
  EXPECT_EQ(Kind<QLabel>(d, "lblZeile" + QString::number(ca2))->text(), u.av().GetText(fcCa1 + 1 + 703));
  EXPECT_EQ(Kind<QSpinBox>(d, "sfW1_" + QString::number(ca2))->maximum(), 255);
  // 300 and 70000 exceed the spin box maximum of 255 for an 8-bit field, so both are stored as
  // 255. w2 17 is within range and kept.
  ZeileSetzen(d, ca2, 1, 300, 0, 0);      // above the 8-bit field: the field holds 255
  ZeileSetzen(d, ioa3, 2, 70000, 2, 17);
  d.accept();
  const T_FilterEx& lfi = u.av().log.lfi;
  EXPECT_EQ(lfi.vg[ca2 - 1].w1, 255);
  EXPECT_EQ(lfi.vg[ioa3 - 1].ae, 2);
  EXPECT_EQ(lfi.vg[ioa3 - 1].w1, 255);
  EXPECT_EQ(lfi.vg[ioa3 - 1].w2, 17);
  // ioavb holds the 1-based row of the object-address component that was set.
  EXPECT_EQ(lfi.ioavb, ioa3);
  EXPECT_TRUE(lfi.vgdata);
  EXPECT_TRUE(lfi.ein);
  // The log filter dialog leaves afi switched off.
  EXPECT_FALSE(u.av().log.afi.ein);
}

TEST(FilterDialog, InvalidIpEntryKeepsTheDialogOpenAndTheFilter) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  u.av().addresses.ipTexts.a.push_back(T_Element{0, 0, 0x0100007Fu, QStringLiteral("lokal")});
  u.av().addresses.ipTexts.anz = 1;
  // w1 equals the value of the "lokal" entry, so its field shows that name. w2 has no entry and is
  // shown dotted, lowest byte first: 0x0D, 0x0C, 0x0B, 0x0A give 13.12.11.10.
  u.av().log.afi.ip = T_VonBisVar{0, 1, 0x0100007F, 0, 0x0A0B0C0D};
  FilterPrepare(u.av().log.afi, u.av());
  const QByteArray vorher = Bytes(u.av().log.afi);

  TfmFlt d(u.st, false);
  auto* ip1 = Kind<QLineEdit>(d, "edIp1");
  EXPECT_EQ(ip1->text(), "lokal");  // a named address shows its name
  EXPECT_EQ(Kind<QLineEdit>(d, "edIp2")->text(), "13.12.11.10");
  // This text is neither dotted nor a known name. OK is refused, the field gets the fehler
  // property, and afi keeps its bytes.
  ip1->setText(QStringLiteral("kein.rechner"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(ip1->property("fehler").toBool());
  EXPECT_EQ(Bytes(u.av().log.afi), vorher);
  // Three parts, a part above 255 and five parts are each rejected.
  for (const char* falsch : {"1.2.3", "256.1.1.1", "1.2.3.4.5"}) {
    int32_t w;
    EXPECT_FALSE(IpFieldRead(u.av(), QString::fromLatin1(falsch), w)) << falsch;
  }
}

TEST(FilterDialog, CancelLeavesEverythingUnchanged) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  const QByteArray afi = Bytes(u.av().log.afi), lfi = Bytes(u.av().log.lfi);
  // Snapshots of everything the filter and colour dialogs can write, compared after each dialog is
  // cancelled.
  const QByteArray block = Bytes(u.av().files.paramRec.colours), pft = Bytes(u.av().view.pft), pfu = Bytes(u.av().view.pfu);
  const uint16_t maske = u.av().view.FltQuaFrb;
  {
    TfmFlt d(u.st, false);
    ZeileSetzen(d, 3, 1, 45, 0, 0);
    // A typed name would make OK write nie.flt, so after reject that file must not exist.
    Kind<QComboBox>(d, "cbName")->setEditText(QStringLiteral("nie"));
    d.reject();
  }
  {
    TfmFarb d(u.st);
    Kind<CheckList>(d, "chlbQual")->setOn(0, false);
    Kind<QComboBox>(d, "cbVg1")->setCurrentIndex(5);
    Kind<QSpinBox>(d, "sfAbstand")->setValue(10);
    d.reject();
  }
  for (bool urs : {false, true}) {
    TfmFrbSel d(u.st, urs);
    // This only checks that the list exists; Kind throws otherwise.
    Kind<QListView>(d, "lbListe");
    Kind<QComboBox>(d, "cbVg")->setCurrentIndex(3);
    d.reject();
  }
  EXPECT_EQ(Bytes(u.av().log.afi), afi);
  EXPECT_EQ(Bytes(u.av().log.lfi), lfi);
  EXPECT_EQ(Bytes(u.av().files.paramRec.colours), block);
  EXPECT_EQ(Bytes(u.av().view.pft), pft);
  EXPECT_EQ(Bytes(u.av().view.pfu), pfu);
  EXPECT_EQ(u.av().view.FltQuaFrb, maske);
  EXPECT_FALSE(QFile::exists(u.Datei("nie.flt")));
}

TEST(FilterDialog, NamedSetIsSavedOnOkAndAStaleIndexNeverOverwritesAnotherSet) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  {
    TfmFlt d(u.st, false);
    ZeileSetzen(d, 3, 1, 45, 0, 0);
    Kind<QComboBox>(d, "cbName")->setEditText(QStringLiteral("nord"));
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
  }
  const T_FilterEx afi = u.av().log.afi;
  // fltInd is the set's 1-based position among the saved names in sorted order; nord is the only
  // one so far.
  EXPECT_EQ(afi.fltInd, 1);
  T_FilterEx datei = DateiSatz(u.Datei("nord.flt"));
  // The file's id field holds kFilterLaenge, the length marker of the current layout.
  EXPECT_EQ(datei.id, kFilterLaenge);
  datei.ein = afi.ein;  // the window switches the filter on after the file is written
  EXPECT_EQ(Bytes(datei), Bytes(afi));

  // Reopened, the dialog names the set again.
  {
    TfmFlt d(u.st, false);
    EXPECT_EQ(Kind<QComboBox>(d, "cbName")->currentText(), "nord");
  }
  // A second set sorts before the first, so index 1 now means "anfang".
  {
    // Saved from the log filter dialog. anfang sorts before nord and takes index 1, so the index 1
    // kept in afi no longer points to nord.
    TfmFlt d(u.st, true);
    ZeileSetzen(d, 4, 1, 3, 0, 0);
    Kind<QComboBox>(d, "cbName")->setEditText(QStringLiteral("anfang"));
    d.accept();
  }
  EXPECT_EQ(u.av().log.lfi.fltInd, 1);
  const QByteArray anfang = Bytes(DateiSatz(u.Datei("anfang.flt")));
  {
    // Opened with afi's stale index, the dialog shows no name. OK then leaves anfang.flt unchanged
    // and sets afi.fltInd to -1.
    TfmFlt d(u.st, false);
    EXPECT_EQ(Kind<QComboBox>(d, "cbName")->currentText(), "");
    d.accept();
  }
  EXPECT_EQ(Bytes(DateiSatz(u.Datei("anfang.flt"))), anfang);
  EXPECT_EQ(u.av().log.afi.fltInd, -1);
}

TEST(FilterDialog, LoadingTakesValidFilesAndRefusesOthersWithAMessage) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  // An older 348-byte file.
  T_FilterEx alt = FilterExDefault();
  // Only the first kFilterLaengeAlt bytes are written, with that length as id, as in an older
  // file.
  alt.id = kFilterLaengeAlt;
  alt.ken = 0x02;
  alt.ok = true;
  alt.vg[2] = T_VonBisVar{8, 1, 13, 0, 0};
  alt.fltInd = 7;
  {
    QFile f(u.Datei("alt.flt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes(alt).left(kFilterLaengeAlt));
  }
  TfmFlt d(u.st, false);
  // Loading fills the copy, the controls and the name box. The fltInd stored in the file is
  // replaced by the name's position, 1.
  ASSERT_TRUE(d.DateiLaden(u.Datei("alt.flt")));
  EXPECT_EQ(Unpacked(d.kopie().ken), 0x02);
  EXPECT_EQ(Unpacked(d.kopie().vg[2].w1), 13);
  EXPECT_EQ(Unpacked(d.kopie().prt.ae), 0);
  // After the short record is loaded, everything from byte 368 on is zero.
  EXPECT_EQ(Bytes(d.kopie()).mid(368), QByteArray(400, '\0'));
  EXPECT_EQ(Kind<QSpinBox>(d, "sfW1_3")->value(), 13);
  EXPECT_EQ(Kind<QComboBox>(d, "cbName")->currentText(), "alt");
  EXPECT_EQ(d.kopie().fltInd, 1);

  struct Kaputt {
    const char* name;
    QByteArray inhalt;
  };
  // A full-length file whose id, in bytes 2 and 3 low byte first, gives the older length. Size and
  // marker disagree, so the load refuses it.
  QByteArray falscheMarke = FilterBytes(alt);
  falscheMarke[2] = char(0x5C);  // 348 in a 768-byte file
  falscheMarke[3] = char(0x01);
  const Kaputt kaputt[] = {
      {"kurz.flt", FilterBytes(alt).left(500)},
      {"marke.flt", falscheMarke},
      {"leer.flt", QByteArray()},
  };
  for (const Kaputt& k : kaputt) {
    const QString pfad = u.Datei(QString::fromLatin1(k.name));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(k.inhalt);
    f.close();
    // Each refusal must leave the copy byte for byte and show exactly one message naming the path.
    const QByteArray vorher = Bytes(d.kopie());
    u.anzeige.meldungen.clear();
    EXPECT_FALSE(d.DateiLaden(pfad)) << k.name;
    EXPECT_EQ(Bytes(d.kopie()), vorher) << k.name;
    ASSERT_EQ(u.anzeige.meldungen.size(), 1) << k.name;
    EXPECT_EQ(u.anzeige.meldungen[0], FormatText(u.av().GetText(kTxtFilterNotAFile), {pfad}));
  }
  // A missing file is refused as well.
  EXPECT_FALSE(d.DateiLaden(u.Datei("fehlt.flt")));

  // Picking a name in the list loads that file.
  {
    TfmFlt neu(u.st, false);
    auto* cb = Kind<QComboBox>(neu, "cbName");
    const int i = cb->findText(QStringLiteral("alt"));
    ASSERT_GT(i, 0);
    cb->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to trigger the load.
    emit cb->activated(i);
    EXPECT_EQ(Unpacked(neu.kopie().ken), 0x02);
  }
}

TEST(FilterDialog, SaveCommandWritesTheFileAndNamesItOnlyInsideTheDataDirectory) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  QTemporaryDir anders;
  TfmFlt d(u.st, false);
  ZeileSetzen(d, 5, 1, 9, 0, 0);
  // A file saved inside the data directory is named in the name box and gets fltInd 1. One saved
  // outside clears the box and stores -1.
  ASSERT_TRUE(d.DateiSpeichern(u.Datei("sued.flt")));
  EXPECT_EQ(Kind<QComboBox>(d, "cbName")->currentText(), "sued");
  EXPECT_EQ(DateiSatz(u.Datei("sued.flt")).vg[4].w1, 9);
  EXPECT_EQ(DateiSatz(u.Datei("sued.flt")).fltInd, 1);
  ASSERT_TRUE(d.DateiSpeichern(anders.filePath(QStringLiteral("fremd.flt"))));
  EXPECT_EQ(Kind<QComboBox>(d, "cbName")->currentText(), "");
  EXPECT_EQ(DateiSatz(anders.filePath(QStringLiteral("fremd.flt"))).fltInd, -1);
  // A directory that cannot be written: the error is shown, nothing else changes.
  u.anzeige.meldungen.clear();
  // The subdirectory does not exist, so the write fails and exactly one message is shown.
  EXPECT_FALSE(d.DateiSpeichern(u.Datei("gibtsnicht/x.flt")));
  EXPECT_EQ(u.anzeige.meldungen.size(), 1);
}

TEST(FilterDialog, DeleteAsksAndResetsTheLiveFilterWhenTheSetWasSelected) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  {
    TfmFlt d(u.st, false);
    ZeileSetzen(d, 3, 1, 45, 0, 0);
    Kind<QComboBox>(d, "cbName")->setEditText(QStringLiteral("weg"));
    d.accept();
  }
  ASSERT_TRUE(u.av().log.afi.ein);
  ASSERT_TRUE(QFile::exists(u.Datei("weg.flt")));

  // AskYesNo answers No. The question is still recorded and is checked below with the set's name.
  u.anzeige.antwort = false;  // No: nothing happens
  {
    TfmFlt d(u.st, false);
    d.Loeschen();
    EXPECT_FALSE(d.liveZurueckgesetzt());
  }
  EXPECT_TRUE(QFile::exists(u.Datei("weg.flt")));
  ASSERT_FALSE(u.anzeige.meldungen.isEmpty());
  EXPECT_EQ(u.anzeige.meldungen.last(), FormatText(u.av().GetText(kTxtFilterDeleteQuestion), {QStringLiteral("weg")}));

  u.anzeige.antwort = true;
  // With Yes the file is deleted, afi and the dialog's copy become FilterReset with ein off, and
  // the name leaves the list.
  TfmFlt d(u.st, false);
  d.Loeschen();
  EXPECT_FALSE(QFile::exists(u.Datei("weg.flt")));
  EXPECT_TRUE(d.liveZurueckgesetzt());
  EXPECT_EQ(Bytes(u.av().log.afi), Bytes(FilterReset(u.av())));
  EXPECT_FALSE(u.av().log.afi.ein);
  EXPECT_EQ(Bytes(d.kopie()), Bytes(FilterReset(u.av())));
  EXPECT_EQ(Kind<QComboBox>(d, "cbName")->findText(QStringLiteral("weg")), -1);
}

TEST(FilterDialog, UnusedNumberRowAndTimeBoundsShowTheWholeLog) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  int64_t jetzt = kT0;
  // The clock lambda returns jetzt, so the three records are stamped kT0, kT0 + 1500 and kT0 +
  // 3000 ms.
  LogStore log(u.st, [&jetzt] { return jetzt; });
  u.st.log = &log;
  log.LogOpen(u.Datei("dialog.log"), false);
  for (int i = 0; i < 3; ++i) {
    T_Telegramm te = IRahmen(16);
    log.Append(te);
    jetzt += 1500;
  }
  {
    TfmFlt d(u.st, false);
    // An unused number row shows the log's range, 1 to 3, and unused time bounds show the first
    // and last stamps.
    EXPECT_EQ(Kind<QSpinBox>(d, "sfW1_1")->value(), 1);
    EXPECT_EQ(Kind<QSpinBox>(d, "sfW2_1")->value(), 3);
    EXPECT_EQ(Kind<QDateTimeEdit>(d, "edVon")->dateTime(), DtToDateTime(MsToDt(kT0)));
    EXPECT_EQ(Kind<QDateTimeEdit>(d, "edBis")->dateTime(), DtToDateTime(MsToDt(kT0 + 3000)));
  }
  // Rows and bounds in use show their own values.
  u.av().log.afi.vg[0] = T_VonBisVar{fcNumber, 1, 2, 0, 0};
  u.av().log.afi.bis = true;
  u.av().log.afi.dtbis = MsToDt(kT0 + 1000);
  // Once the number row and the upper bound are in use, the dialog shows their own values instead.
  TfmFlt d(u.st, false);
  EXPECT_EQ(Kind<QSpinBox>(d, "sfW1_1")->value(), 2);
  EXPECT_EQ(Kind<QSpinBox>(d, "sfW2_1")->value(), 0);
  EXPECT_EQ(Kind<QDateTimeEdit>(d, "edBis")->dateTime(), DtToDateTime(MsToDt(kT0 + 1000)));
  // log is destroyed before u, so the station must not keep pointing at it.
  u.st.log = nullptr;
}

TEST(FilterDialog, ResetZeroesTheCopy) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  u.av().log.afi.ken = 3;
  u.av().log.afi.vg[2] = T_VonBisVar{8, 1, 1, 0, 0};
  u.av().log.afi.ilo = 4;
  FilterPrepare(u.av().log.afi, u.av());
  TfmFlt d(u.st, false);
  // Sets the dialog's copy to FilterReset and refreshes the controls from it, so row 3's combo
  // returns to index 0.
  d.Zuruecksetzen();
  EXPECT_EQ(Bytes(d.kopie()), Bytes(FilterReset(u.av())));
  EXPECT_EQ(Kind<QComboBox>(d, "cbAe3")->currentIndex(), 0);
}

TEST(FilterDialog, PickListsFillTheFieldTheyWereOpenedFrom) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  // A two-component common address, so a row for the second component exists.
  u.av().ap.adrca = T_AdrStruktur{2, {8, 8, 0, 0, 0}};
  RebuildAddressFormats(u.av());
  u.av().addresses.stationTexts.a.push_back(T_Element{0, 0, 0x0A0B, QStringLiteral("Nordfeld")});
  u.av().addresses.stationTexts.anz = 1;
  TfmFlt d(u.st, false);
  const T_FilterEx& k = d.kopie();
  const int typ = ZeileVon(k, fcType), urs = ZeileVon(k, fcCause), ca2 = ZeileVon(k, fcCa1 + 1);

  {
    // A right click into the field opens the list.
    Picker p(QStringLiteral(" 36="));
    // The context menu event goes to the spin box's inner line edit. The Picker built just before
    // answers once the list's modal loop runs.
    auto* feld = Kind<QSpinBox>(d, "sfW2_" + QString::number(typ));
    QWidget* ziel = feld->findChild<QLineEdit*>();
    ASSERT_TRUE(ziel);
    QContextMenuEvent klick(QContextMenuEvent::Mouse, QPoint(2, 2), ziel->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(ziel, &klick);
  }
  EXPECT_EQ(Kind<QSpinBox>(d, "sfW2_" + QString::number(typ))->value(), 36);

  // Causes are those admissible with the type of the type row when it is active.
  Kind<QComboBox>(d, "cbAe" + QString::number(typ))->setCurrentIndex(1);
  // With the type row active at 45, the cause list offers only causes admissible for type 45, and
  // 7 is picked from them.
  Kind<QSpinBox>(d, "sfW1_" + QString::number(typ))->setValue(45);
  {
    Picker p(QStringLiteral(" 7="));
    d.AuswahlOeffnen(urs - 1, false);
  }
  EXPECT_EQ(Kind<QSpinBox>(d, "sfW1_" + QString::number(urs))->value(), 7);

  // A station picked for the second component field gives its second component.
  {
    // The picked line starts with the formatted common address 0x0A0B; the second component field
    // receives its low 8 bits, 0x0B.
    Picker p(AdrFormat(u.av(), AdrKind::Common, 0x0A0B));
    d.AuswahlOeffnen(ca2 - 1, false);
  }
  EXPECT_EQ(Kind<QSpinBox>(d, "sfW1_" + QString::number(ca2))->value(), 0x0B);
}

// --- Pick list ----------------------------------------------------------------

TEST(PickList, ItemsCaptionsAndPicking) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  T_AllgVar& av = u.av();

  // Types: count 0 gives the 15 default types.
  TfmTyp standardListe(u.st, TfmTyp::Art::Typ, T_PickRec{}, -1, 0);
  // Passing 0 as the last argument gives these 15 default types, each shown as " n=" followed by
  // its type text.
  const int standard[] = {1, 3, 5, 7, 9, 11, 13, 20, 30, 31, 32, 33, 34, 35, 36};
  ASSERT_EQ(standardListe.zeilen(), 15);
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(standardListe.zeile(i), QStringLiteral(" %1=").arg(standard[i]) + TypText(av.texts, standard[i], 3));
  EXPECT_EQ(standardListe.windowTitle(), av.GetText(1166));
  TfmTyp alle(u.st, TfmTyp::Art::Typ);
  // Without a count every pickable type is listed. With no row selected, Nehmen stores nothing and
  // gewaehlt stays -1.
  EXPECT_EQ(alle.zeilen(), av.texts.maxpicktyp);
  EXPECT_FALSE(alle.Nehmen());  // nothing selected: nothing stored
  EXPECT_EQ(alle.gewaehlt(), -1);

  // Causes of type 45 in the order of its admissible-cause text, the record's preselected.
  T_PickRec rec;
  rec.typ = 45;
  rec.urs = 7;
  TfmTyp urs(u.st, TfmTyp::Art::Ursache, rec);
  // Each character of the admissible-cause text is a cause number by its code, in list order.
  const QString erlaubt = av.GetText(kTxtAdmissibleCauses + PickPos(av.texts, 45));
  ASSERT_EQ(urs.zeilen(), erlaubt.size());
  EXPECT_EQ(urs.zeile(0), QStringLiteral(" %1=").arg(erlaubt[0].unicode()) + UrsText(av.texts, erlaubt[0].unicode(), 3));
  // The record's preselected cause 7 is taken and written back into record().urs.
  ASSERT_TRUE(urs.Nehmen());
  EXPECT_EQ(urs.gewaehlt(), 7);
  EXPECT_EQ(urs.record().urs, 7);
  EXPECT_EQ(urs.result(), QDialog::Accepted);
  // A type whose admissible-cause text is empty shows an empty list.
  av.PutText(kTxtAdmissibleCauses + PickPos(av.texts, 45), QString());
  // An empty admissible-cause text for the type gives an empty list.
  TfmTyp leer(u.st, TfmTyp::Art::Ursache, rec);
  EXPECT_EQ(leer.zeilen(), 0);

  // Objects in station mode for a station without entries: empty, caption names the station.
  av.addresses.stationMode = true;
  av.addresses.stationTexts.a = {T_Element{0, 0, 7, QStringLiteral("Sued")}};
  av.addresses.stationTexts.anz = 1;
  av.addresses.objTexts.a = {T_Element{5, 0, 100, QStringLiteral("Schalter")}};
  av.addresses.objTexts.anz = 1;
  // The object entry belongs to station 5. Station 7 lists nothing, and station 5 lists one line:
  // the padded address followed by the name.
  TfmTyp obj(u.st, TfmTyp::Art::Objekt, T_PickRec{}, 7);
  EXPECT_EQ(obj.zeilen(), 0);
  // The caption starts with the line count, here 0.
  EXPECT_EQ(obj.windowTitle(), QStringLiteral("0") + av.GetText(1168) + av.GetText(519) +
                                   AdrFormat(av, AdrKind::Common, 7) + StationText(av.addresses, 7));
  TfmTyp obj5(u.st, TfmTyp::Art::Objekt, T_PickRec{}, 5);
  ASSERT_EQ(obj5.zeilen(), 1);
  EXPECT_EQ(obj5.zeile(0), AdrFormat(av, AdrKind::Object, 100).leftJustified(av.addresses.lgoastr) + "Schalter");
  // Without a station: every entry, produced on demand, picked by its address.
  T_PickRec oa;
  oa.oa = 100;
  // Without a station the lines are produced on demand. The list reports kPickVirtuellM as its
  // longest line and picks by object address.
  TfmTyp virt(u.st, TfmTyp::Art::Objekt, oa);
  ASSERT_EQ(virt.zeilen(), 1);
  EXPECT_EQ(virt.laengsteZeile(), kPickVirtuellM);
  EXPECT_TRUE(virt.zeile(0).endsWith("Schalter"));
  ASSERT_TRUE(virt.Nehmen());
  EXPECT_EQ(virt.record().oa, 100u);

  // IP texts: the dotted address in 16 characters and the host name.
  av.addresses.ipTexts.a = {T_Element{0, 0, 0x0100A8C0u, QStringLiteral("leitstelle")}};
  av.addresses.ipTexts.anz = 1;
  TfmTyp ip(u.st, TfmTyp::Art::Ip);
  // The dotted address is padded to 16 characters before the name, and the caption again starts
  // with the count, 1.
  EXPECT_EQ(ip.zeile(0), QStringLiteral("192.168.0.1     leitstelle"));
  EXPECT_EQ(ip.windowTitle(), QStringLiteral("1") + av.GetText(1164));
}

TEST(PickList, WideItemsWidenTheWindowLeftwards) {
  struct Fall {
    int left, m, leftDanach, breiteDanach;
  };
  // Against the base width of 352, the first case is widened by 168, so left moves 400 to 232.
  // From left 100 only 100 can be gained, giving 452. m 30 needs 280, so nothing changes.
  const Fall faelle[] = {
      {400, 60, 232, 520},  // 8 * 60 + 40 = 520
      {100, 60, 0, 452},    // no wider than the left position allows
      {400, 30, 400, 352},  // wide enough already
      {-20, 60, -20, 352},  // off the screen's left edge: not widened
  };
  for (const Fall& f : faelle) {
    const PickGeometrie g = PickListBreite(f.left, kPickBreite, f.m);
    EXPECT_EQ(g.left, f.leftDanach) << f.left << " " << f.m;
    EXPECT_EQ(g.width, f.breiteDanach) << f.left << " " << f.m;
  }
}

// --- Colour dialogs ----------------------------------------------------------

TEST(ColourDialog, OkWritesTheBlockAndDerivesTheQualityMask) {
  struct Fall {
    std::vector<int> angehakt;  // ticked quality items
    uint16_t maske;
  };
  // Item k sets bit 0x80 >> k of QualityColourFlags. The derived mask has a different layout: item
  // 6 alone gives 0x8000, item 5 alone 0x0001.
  const Fall faelle[] = {{{}, 0x0000}, {{6}, 0x8000}, {{0, 1, 2, 3, 4, 5, 6, 7}, 0xC0F9}, {{5}, 0x0001}};
  for (const Fall& f : faelle) {
    Umgebung u;
    ASSERT_TRUE(u.geladen);
    TfmFarb d(u.st);
    auto* groesse = Kind<QComboBox>(d, "cbGroesse");
    // The default size 9 selects its entry on opening.
    EXPECT_EQ(groesse->currentText(), "9");  // the stored size selects its entry
    groesse->setCurrentIndex(groesse->findText(QStringLiteral("12")));
    Kind<QSpinBox>(d, "sfAbstand")->setValue(25);
    auto* q = Kind<CheckList>(d, "chlbQual");
    for (int k = 0; k < 8; ++k) q->setOn(k, std::find(f.angehakt.begin(), f.angehakt.end(), k) != f.angehakt.end());
    // Foreground entries start at colour 1, so index 8 stores 9.
    Kind<QComboBox>(d, "cbVg3")->setCurrentIndex(9 - 1);
    Kind<QComboBox>(d, "cbHg8")->setCurrentIndex(Kind<QComboBox>(d, "cbHg8")->count() - 1);
    d.accept();

    T_FarbGroesse soll = FarbGroesseDefault();
    soll.LogFontSize = 12;
    soll.TelegramSpacing = 25;
    soll.QualityColourFlags = 0;
    for (int k : f.angehakt) soll.QualityColourFlags |= uint8_t(0x80 >> k);
    soll.roles[2].vg = 9;
    soll.roles[7].hg = 19;  // the last background entry is palette index 19
    EXPECT_EQ(Bytes(u.av().files.paramRec.colours), Bytes(soll));
    EXPECT_EQ(u.av().view.FltQuaFrb, f.maske);
  }
}

TEST(ColourDialog, SizeListEntryFromTheDigitsPosition) {
  const QString liste = QStringLiteral("   8,    9,   10,   11,   12,   13,   14,   15,   16");
  // The nine sizes map to entries 0 to 8, and a size not in the list gives -1.
  for (int g = 8; g <= 16; ++g) EXPECT_EQ(GroessenEintrag(liste, g), g - 8) << g;
  EXPECT_EQ(GroessenEintrag(liste, 20), -1);
}

TEST(ColourDialog, TableLinesAndPicking) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  T_AllgVar& av = u.av();
  // 0xC6: the test text, the P/N text and the name of cause 6.
  EXPECT_EQ(FarbTabellenZeile(av, true, 0xC6),
            QStringLiteral(" 198    ") + av.GetText(199) + av.GetText(201) + UrsText(av.texts, 6, 3));
  // 0xC6 above is 0x80 + 0x40 + 6, where the two high bits add the test and P/N texts. 0x3F has
  // neither, so only the cause name follows, and only when cause 63 is admissible.
  EXPECT_EQ(FarbTabellenZeile(av, true, 0x3F), QStringLiteral("  63    ") + (CauseAllowed(av.texts, 0, 63) ? UrsText(av.texts, 63, 3) : QString()));
  EXPECT_EQ(FarbTabellenZeile(av, false, 30), QStringLiteral("  30    ") + TypText(av.texts, 30, 4));
  // A type without a text yields only the padded number.
  EXPECT_EQ(FarbTabellenZeile(av, false, 22), QStringLiteral("  22    "));

  for (bool urs : {false, true}) {
    // Both tables are reset on each pass, so the second pass starts from defaults too.
    av.view.pft = TypUrsFarbenDefault();
    av.view.pfu = TypUrsFarbenDefault();
    TfmFrbSel d(u.st, urs);
    auto* liste = Kind<QListView>(d, "lbListe");
    // Row 45 starts at foreground index 0. Setting 3 and 19 and pressing OK stores that pair at
    // entry 45 and 45 in itu, and leaves the other table untouched.
    liste->setCurrentIndex(liste->model()->index(45, 0));
    EXPECT_EQ(Kind<QComboBox>(d, "cbVg")->currentIndex(), 0);
    Kind<QComboBox>(d, "cbVg")->setCurrentIndex(3);
    Kind<QComboBox>(d, "cbHg")->setCurrentIndex(19);
    d.accept();
    EXPECT_TRUE(d.geaendert());
    T_TypUrsFarben soll = TypUrsFarbenDefault();
    soll.frb[45] = T_FarbIndex{3, 19};
    soll.itu = 45;
    EXPECT_EQ(Bytes(urs ? av.view.pfu : av.view.pft), Bytes(soll));
    EXPECT_EQ(Bytes(urs ? av.view.pft : av.view.pfu), Bytes(TypUrsFarbenDefault()));
  }
  // Reopened, the dialog starts on the line chosen last with its pair.
  TfmFrbSel d(u.st, true);
  EXPECT_EQ(Kind<QListView>(d, "lbListe")->currentIndex().row(), 45);
  EXPECT_EQ(Kind<QComboBox>(d, "cbHg")->currentIndex(), 19);
  // Accepting without any change reports geaendert false.
  d.accept();
  EXPECT_FALSE(d.geaendert());
}

// --- Captions ----------------------------------------------------------------

TEST(DialogCaptions, RelabelFromTheTextTableInBothLanguages) {
  QString titel[2];
  // Each language loads its own text table. The joined captions of both must differ, showing the
  // dialogs take the loaded language's texts.
  for (int sprache : {0, 1}) {
    Umgebung u(sprache);
    ASSERT_TRUE(u.geladen);
    const T_AllgVar& av = u.av();
    TfmFlt aus(u.st, false), log(u.st, true);
    EXPECT_EQ(aus.windowTitle(), av.GetText(692));
    EXPECT_EQ(log.windowTitle(), av.GetText(693));
    EXPECT_EQ(Kind<QLabel>(aus, "lblZeile3")->text(), av.GetText(fcType + 703));
    EXPECT_EQ(Kind<QComboBox>(aus, "cbAe3")->itemText(2), av.GetText(698));
    EXPECT_EQ(Kind<QComboBox>(aus, "cbBis3")->itemText(1), av.GetText(702));
    // The check box caption is the third comma-separated part of text 880, trimmed.
    EXPECT_EQ(Kind<CheckList>(aus, "chlbTa")->box(2)->text(), av.GetText(880).split(u',')[2].trimmed());
    EXPECT_EQ(Kind<QPushButton>(aus, "btnOk")->text(), av.GetText(676));
    EXPECT_EQ(Kind<QPushButton>(aus, "btnLoe")->text(), av.GetText(793));
    TfmFarb farb(u.st);
    EXPECT_EQ(farb.windowTitle(), av.GetText(1450));
    EXPECT_EQ(Kind<QLabel>(farb, "lblMuster8")->text(), av.GetText(1465));
    EXPECT_EQ(Kind<QComboBox>(farb, "cbHg1")->itemText(0), av.GetText(1468));
    EXPECT_EQ(Kind<QPushButton>(farb, "btnAbbr")->text(), av.GetText(677));
    TfmFrbSel typ(u.st, false), urs(u.st, true);
    EXPECT_EQ(typ.windowTitle(), av.GetText(1508));
    EXPECT_EQ(urs.windowTitle(), av.GetText(1507));
    TfmTyp pick(u.st, TfmTyp::Art::Ursache);
    EXPECT_EQ(pick.windowTitle(), av.GetText(1167));
    for (const QString& t : {aus.windowTitle(), farb.windowTitle(), urs.windowTitle(), pick.windowTitle(),
                             Kind<QLabel>(aus, "lblZeile3")->text()})
      EXPECT_FALSE(t.isEmpty());
    titel[sprache] = aus.windowTitle() + farb.windowTitle() + urs.windowTitle();
  }
  EXPECT_NE(titel[0], titel[1]);
}

TEST(DialogCaptions, HelpWithoutItsFileSaysSo) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  // HelpFile names a file that is never created, so ShowHelp reports exactly one message naming
  // it.
  u.av().texts.HelpFile = u.Datei("fehlt.html");
  TfmFrbSel d(u.st, false);
  d.ShowHelp();
  ASSERT_EQ(u.anzeige.meldungen.size(), 1);
  EXPECT_EQ(u.anzeige.meldungen[0], FormatText(u.av().GetText(882), {u.Datei("fehlt.html")}));
}

TEST(DialogCaptions, FocusShowsTheHintAndIsRememberedInTheRecord) {
  Umgebung u;
  ASSERT_TRUE(u.geladen);
  TfmFlt d(u.st, false);
  d.show();
  d.activateWindow();
  QApplication::setActiveWindow(&d);
  auto* name = Kind<QComboBox>(d, "cbName");
  name->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  // Offscreen platforms may give no focus at all; the test is then skipped instead of failed.
  if (QApplication::focusWidget() == nullptr) GTEST_SKIP() << "the platform gives no focus";
  EXPECT_EQ(d.statusText(), u.av().GetText(791));
  // The focus position is positive and is stored in afi.ilo on OK.
  const int pos = d.focusPosition();
  EXPECT_GT(pos, 0);
  d.accept();
  EXPECT_EQ(u.av().log.afi.ilo, pos);
}

}  // namespace telebench
