/*
 * Builds and runs the dialog that edits either the output filter or the log filter of a station.
 * TfmFlt works on a copy (kopie_) of the live filter and writes it back only when OK passes
 * validation. Anzeigen moves the copy into the widgets and Uebernehmen moves the widgets back into
 * the copy. Both walk the criterion rows in the order Aufbauen created them, which is also the
 * order of the record's vg entries. Named filter sets are files listed in the name box, whose
 * entry 0 is never treated as a set, and loading, saving, deleting and OK keep fltInd at the set's
 * list position or -1. Value fields of type, cause, address and IPv4 rows open the TfmTyp pick
 * list by right click or F4.
 */
#include "ui/TfmFlt.h"

#include "app/HelpContexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <limits>

#include "config/Beschriftung.h"
#include "config/Settings.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/ObjectTexts.h"
#include "log/FilterFile.h"
#include "log/FilterDecision.h"
#include "log/LogStore.h"

namespace telebench {

// A field of a criterion row. Right click or F4 opens its pick list when the
// row has one.
template <class Feld>
class MitAuswahl : public Feld {
 public:
  using Feld::Feld;
  // Empty by default, and the field then behaves like a plain Feld; Aufbauen sets it only on rows
  // that have a pick list.
  std::function<void()> auswahl;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (auswahl) {
      e->accept();
      auswahl();
    } else {
      Feld::contextMenuEvent(e);
    }
  }
  void keyPressEvent(QKeyEvent* e) override {
    // F4 is taken only when a pick list exists; other keys, and F4 without a pick list, reach the
    // base field.
    if (auswahl && e->key() == Qt::Key_F4) {
      e->accept();
      auswahl();
    } else {
      Feld::keyPressEvent(e);
    }
  }
};

// A value field.
class WertFeld : public MitAuswahl<QSpinBox> {
 public:
  using MitAuswahl::MitAuswahl;
};

// An IPv4 field: a dotted address or the name of an IP text.
class IpFeld : public MitAuswahl<QLineEdit> {
 public:
  using MitAuswahl::MitAuswahl;

  void Markieren(bool fehler) {
    QPalette p = palette();
    // The error colour replaces only the base colour; clearing the mark goes back to the
    // application's base colour, not to a colour saved before.
    p.setColor(QPalette::Base, fehler ? QColor(0xFF, 0xD3, 0xD3) : QGuiApplication::palette().color(QPalette::Base));
    setPalette(p);
    setProperty("fehler", fehler);
  }
};

namespace {

// Bit masks in the order of the check-list items: item k stands for the k-th mask, so each list
// and its table must keep the same order and count (4 sources, 6 kinds, 6 qualities, as Aufbauen
// fixes them).
const std::vector<uint32_t> kQuellenBits = {0x01, 0x02, 0x04, 0x08};
const std::vector<uint32_t> kArtBits = {fkFrame, fkFrame104, fkData, fkAck, fkStart, fkTest};
const std::vector<uint32_t> kQualBits = {fqIV, fqNT, fqSB, fqBL, fqEI, fqOV};

// The items of a selection box captioned by text n, filled without losing the choice.
void AuswahlFuellen(QComboBox* cb, const T_AllgVar& av, int n) {
  const int alt = cb->currentIndex();
  cb->clear();
  cb->addItems(AuswahlEintraege(av, n));
  // An index of -1 stays -1, and an index beyond the new item count becomes -1, so no other entry
  // is chosen silently.
  cb->setCurrentIndex(alt < cb->count() ? alt : -1);
}

// `ae` of a selector: its position, or the stored value when it shows none.
int32_t AeAus(const QComboBox* cb, int32_t alt) { return cb->currentIndex() < 0 ? alt : cb->currentIndex(); }
// `bis`: 0 equal, 1 either, 2 range. A stored range of another value stays as it was.
int32_t BisAus(const QComboBox* cb, int32_t alt) {
  const int i = cb->currentIndex();
  if (i < 0) return alt;
  // Position 2 stands for every stored code other than 0 and 1, so choosing it keeps such a code:
  // stored 3 shown at position 2 reads back as 3, while stored 0 with position 2 chosen becomes 2.
  if (i == 2 && alt != 0 && alt != 1) return alt;
  return i;
}
// Display side of BisAus: 0 and 1 map to themselves, and any other code, negative ones included,
// maps to position 2.
int BisPosition(int32_t bis) { return bis == 0 ? 0 : bis == 1 ? 1 : 2; }

QString DatumZeitFormat() {
  // The short locale date is widened to four-digit years and millisecond time is appended:
  // dd.MM.yy becomes dd.MM.yyyy HH:mm:ss.zzz.
  QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
  if (!f.contains(QStringLiteral("yyyy"))) f.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return f + QStringLiteral(" HH:mm:ss.zzz");
}

QDateTimeEdit* DatumFeld(QWidget* parent, const char* name) {
  auto* d = new QDateTimeEdit(parent);
  d->setObjectName(QString::fromLatin1(name));
  d->setTimeSpec(Qt::UTC);  // wall-clock values: no time zone, no daylight-saving gaps
  d->setDisplayFormat(DatumZeitFormat());
  d->setCalendarPopup(true);
  return d;
}

}  // namespace

TfmFlt::TfmFlt(Station& st, bool logFilter, QWidget* parent)
    : DialogFrame(st, logFilter ? kHelpLogFilter : kHelpOutputFilter, parent),
      logFilter_(logFilter),
      kopie_(logFilter ? st.av.log.lfi : st.av.log.afi) {
  setObjectName(QStringLiteral("TfmFlt"));
  FilterPrepare(kopie_, st.av);  // the address structures may have changed since

  // Log figures come only from an open LogStore; otherwise logAnzahl_ stays -1 and Anzeigen shows
  // no log-based defaults.
  if (const auto* log = dynamic_cast<const LogStore*>(st.log); log && log->LogIsOpen()) {
    const T_LogRing& r = log->ring();
    // Counts the telegrams from the oldest to the newest number inclusive: nralt 5 and nrneu 12
    // give 8, and an empty or inverted ring gives 0.
    logAnzahl_ = r.nrneu >= r.nralt && r.nrneu > 0 ? int64_t(r.nrneu) - r.nralt + 1 : 0;
    logAlt_ = r.dtalt;
    logNeu_ = r.dtneu;
  }

  // Aufbauen must run first, because Beschriften captions the widgets it creates and Anzeigen
  // fills them.
  Aufbauen();
  Beschriften();

  // The set index is only a position in the list, which changes as sets come
  // and go: keep it only when that set still holds this filter, so that OK
  // never writes the filter over another set.
  const QStringList namen = FilterNames(st.av);
  QString name;
  // The set file is loaded into a separate copy, so kopie_ is not changed here; a failed load or
  // differing criteria drops the index to -1 below.
  if (kopie_.fltInd > 0 && kopie_.fltInd < namen.size()) {
    T_FilterEx datei = kopie_;
    if (FilterFileLoad(FilterFilePath(st.av, namen[kopie_.fltInd]), datei) == FilterLoadResult::Ok) {
      FilterPrepare(datei, st.av);
      if (SameCriteria(datei, kopie_)) name = namen[kopie_.fltInd];
    }
  }
  if (name.isEmpty()) kopie_.fltInd = -1;
  // The name box is filled after the check, so it selects the set's name only when the index
  // survived.
  NamenFuellen(name);
  Anzeigen();
  SetFocusPosition(kopie_.ilo);
}

TfmFlt::~TfmFlt() = default;

// The station filter this dialog edits; only OK (through FilterTakeOver) and Delete write to it.
T_FilterEx& TfmFlt::live() { return logFilter_ ? st_.av.log.lfi : st_.av.log.afi; }

void TfmFlt::Aufbauen() {
  const T_AllgVar& av = st_.av;
  auto* haupt = new QVBoxLayout(this);
  if (logFilter_) {
    // The log filter decides what is stored: say so where it is edited.
    lblLogHinweis_ = new QLabel(this);
    lblLogHinweis_->setObjectName(QStringLiteral("lblLogHinweis"));
    lblLogHinweis_->setWordWrap(true);
    QFont f = lblLogHinweis_->font();
    f.setBold(true);
    lblLogHinweis_->setFont(f);
    QPalette p = lblLogHinweis_->palette();
    p.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    lblLogHinweis_->setPalette(p);
    haupt->addWidget(lblLogHinweis_);
  }

  auto* oben = new QGridLayout;
  chlbKen_ = new CheckList(this, 4);
  chlbKen_->setObjectName(QStringLiteral("chlbKen"));
  chlbStat_ = new CheckList(this, 2);
  chlbStat_->setObjectName(QStringLiteral("chlbStat"));
  chlbTa_ = new CheckList(this, 6);
  chlbTa_->setObjectName(QStringLiteral("chlbTa"));
  lblQua1_ = new QLabel(this);
  chlbQua1_ = new CheckList(this, 6);
  chlbQua1_->setObjectName(QStringLiteral("chlbQua1"));
  lblQua0_ = new QLabel(this);
  chlbQua0_ = new CheckList(this, 6);
  chlbQua0_->setObjectName(QStringLiteral("chlbQua0"));
  cbVon_ = new QCheckBox(this);
  cbVon_->setObjectName(QStringLiteral("cbVon"));
  edVon_ = DatumFeld(this, "edVon");
  cbBis_ = new QCheckBox(this);
  cbBis_->setObjectName(QStringLiteral("cbBis"));
  edBis_ = DatumFeld(this, "edBis");
  // Item counts are fixed by the first captions.
  auto liste = [&av](int n, int anzahl) {
    QStringList l = CheckListEintraege(av, n);
    while (l.size() < anzahl) l.append(QString());
    return l.mid(0, anzahl);
  };
  chlbKen_->SetItems(liste(kTxtFilterSources, 4));
  chlbStat_->SetItems(liste(kTxtFilterStatus, 2));
  chlbTa_->SetItems(liste(kTxtFilterKinds, 6));
  chlbQua1_->SetItems(liste(kTxtFilterQualities, 6));
  chlbQua0_->SetItems(liste(kTxtFilterQualities, 6));

  oben->addWidget(chlbKen_, 0, 0, 1, 2);
  oben->addWidget(chlbStat_, 0, 2, 1, 2);
  oben->addWidget(chlbTa_, 1, 0, 1, 4);
  oben->addWidget(lblQua1_, 2, 0);
  oben->addWidget(chlbQua1_, 2, 1, 1, 3);
  oben->addWidget(lblQua0_, 3, 0);
  oben->addWidget(chlbQua0_, 3, 1, 1, 3);
  oben->addWidget(cbVon_, 4, 0);
  oben->addWidget(edVon_, 4, 1);
  oben->addWidget(cbBis_, 4, 2);
  oben->addWidget(edBis_, 4, 3);
  haupt->addLayout(oben);

  auto* gitter = new QGridLayout;
  lblAe_ = new QLabel(this);
  lblBis_ = new QLabel(this);
  gitter->addWidget(lblAe_, 0, 1);
  gitter->addWidget(lblBis_, 0, 3);
  // At most 14 rows are built even if the record claims more, and a negative count builds none;
  // row i of zeilen_ matches vg[i] of the record for the dialog's whole life.
  const int n = std::clamp(int(kopie_.anzvb), 0, 14);
  for (int i = 0; i < n; ++i) {
    Zeile z;
    z.id = kopie_.vg[i].id;
    const QString nr = QString::number(i + 1);
    z.lbl = new QLabel(this);
    z.lbl->setObjectName(QStringLiteral("lblZeile") + nr);
    z.ae = new QComboBox(this);
    z.ae->setObjectName(QStringLiteral("cbAe") + nr);
    z.w1 = new WertFeld(this);
    z.w1->setObjectName(QStringLiteral("sfW1_") + nr);
    z.bis = new QComboBox(this);
    z.bis->setObjectName(QStringLiteral("cbBis") + nr);
    z.w2 = new WertFeld(this);
    z.w2->setObjectName(QStringLiteral("sfW2_") + nr);
    // Both value fields of a row share the criterion's upper limit, and 0 is the lower bound for
    // every criterion.
    const int32_t grenze = CriterionLimit(av, z.id);
    z.w1->setRange(0, grenze);
    z.w2->setRange(0, grenze);
    // Only type, cause and address-component rows get a pick list; each lambda captures the row
    // position, which AuswahlOeffnen maps back to the row.
    if (z.id == fcType || z.id == fcCause || (z.id >= fcCa1 && z.id <= fcLast)) {
      z.w1->auswahl = [this, i] { AuswahlOeffnen(i, false); };
      z.w2->auswahl = [this, i] { AuswahlOeffnen(i, true); };
    }
    gitter->addWidget(z.lbl, i + 1, 0);
    gitter->addWidget(z.ae, i + 1, 1);
    gitter->addWidget(z.w1, i + 1, 2);
    gitter->addWidget(z.bis, i + 1, 3);
    gitter->addWidget(z.w2, i + 1, 4);
    zeilen_.push_back(z);
  }
  // Grid row 0 holds the column captions, so criterion row i sits at grid row i+1 and the IPv4 and
  // port rows follow the last criterion.
  const int ipZeile = n + 1;
  lblIp_ = new QLabel(this);
  cbAeIp_ = new QComboBox(this);
  cbAeIp_->setObjectName(QStringLiteral("cbAeIp"));
  edIp1_ = new IpFeld(this);
  edIp1_->setObjectName(QStringLiteral("edIp1"));
  cbBisIp_ = new QComboBox(this);
  cbBisIp_->setObjectName(QStringLiteral("cbBisIp"));
  edIp2_ = new IpFeld(this);
  edIp2_->setObjectName(QStringLiteral("edIp2"));
  // Editing the text clears an error mark set by Pruefen; textEdited comes only from user edits,
  // so setText in Anzeigen does not trigger it.
  for (IpFeld* f : {edIp1_, edIp2_}) connect(f, &QLineEdit::textEdited, this, [f] { f->Markieren(false); });
  // The IPv4 row is addressed as the position one past the last criterion row.
  edIp1_->auswahl = [this] { AuswahlOeffnen(int(zeilen_.size()), false); };
  edIp2_->auswahl = [this] { AuswahlOeffnen(int(zeilen_.size()), true); };
  gitter->addWidget(lblIp_, ipZeile, 0);
  gitter->addWidget(cbAeIp_, ipZeile, 1);
  gitter->addWidget(edIp1_, ipZeile, 2);
  gitter->addWidget(cbBisIp_, ipZeile, 3);
  gitter->addWidget(edIp2_, ipZeile, 4);
  lblPrt_ = new QLabel(this);
  cbAePrt_ = new QComboBox(this);
  cbAePrt_->setObjectName(QStringLiteral("cbAePrt"));
  sfPrt1_ = new WertFeld(this);
  sfPrt1_->setObjectName(QStringLiteral("sfPrt1"));
  sfPrt1_->setRange(0, 65535);
  cbBisPrt_ = new QComboBox(this);
  cbBisPrt_->setObjectName(QStringLiteral("cbBisPrt"));
  sfPrt2_ = new WertFeld(this);
  sfPrt2_->setObjectName(QStringLiteral("sfPrt2"));
  sfPrt2_->setRange(0, 65535);
  gitter->addWidget(lblPrt_, ipZeile + 1, 0);
  gitter->addWidget(cbAePrt_, ipZeile + 1, 1);
  gitter->addWidget(sfPrt1_, ipZeile + 1, 2);
  gitter->addWidget(cbBisPrt_, ipZeile + 1, 3);
  gitter->addWidget(sfPrt2_, ipZeile + 1, 4);
  gitter->setColumnStretch(2, 1);
  gitter->setColumnStretch(4, 1);
  haupt->addLayout(gitter);

  auto* namen = new QHBoxLayout;
  lblName_ = new QLabel(this);
  cbName_ = new QComboBox(this);
  cbName_->setObjectName(QStringLiteral("cbName"));
  cbName_->setEditable(true);
  // NoInsert keeps typed names out of the list, so the list holds only what FilterNames returns.
  cbName_->setInsertPolicy(QComboBox::NoInsert);
  cbName_->setMinimumWidth(160);
  lblName_->setBuddy(cbName_);
  // Choosing a listed set loads it at once; entry 0 is not a set and does nothing.
  connect(cbName_, &QComboBox::activated, this, [this](int i) {
    if (i > 0) Laden(FilterFilePath(st_.av, cbName_->itemText(i)));
  });
  btnLadSp_ = new QPushButton(this);
  btnLadSp_->setObjectName(QStringLiteral("btnLadSp"));
  auto* pmLoadSave = new QMenu(btnLadSp_);
  pmLoadSave->setObjectName(QStringLiteral("pmLoadSave"));
  // The order of the actions matters: Beschriften captions action 0 as load and action 1 as save.
  pmLoadSave->addAction(QString(), this, &TfmFlt::LadenMenue);
  pmLoadSave->addAction(QString(), this, &TfmFlt::SpeichernMenue);
  btnLadSp_->setMenu(pmLoadSave);
  btnLoe_ = new QPushButton(this);
  btnLoe_->setObjectName(QStringLiteral("btnLoe"));
  connect(btnLoe_, &QPushButton::clicked, this, &TfmFlt::Loeschen);
  btnReset_ = new QPushButton(this);
  btnReset_->setObjectName(QStringLiteral("btnReset"));
  connect(btnReset_, &QPushButton::clicked, this, &TfmFlt::Zuruecksetzen);
  namen->addWidget(lblName_);
  namen->addWidget(cbName_, 1);
  namen->addWidget(btnLadSp_);
  namen->addWidget(btnLoe_);
  namen->addWidget(btnReset_);
  haupt->addLayout(namen);
  haupt->addWidget(StatusLine());
  haupt->addLayout(ButtonRow());

  // The dialog's list of controls; the focus position counts in this order.
  Register(chlbKen_, 0);
  Register(chlbStat_, 0);
  Register(chlbTa_, 0);
  Register(chlbQua1_, kTxtFilterQua1);
  Register(chlbQua0_, kTxtFilterQua0);
  Register(cbVon_, kTxtFilterFrom);
  Register(edVon_, kTxtFilterFrom);
  Register(cbBis_, kTxtFilterTo);
  Register(edBis_, kTxtFilterTo);
  for (const Zeile& z : zeilen_)
    for (QWidget* w : {static_cast<QWidget*>(z.ae), static_cast<QWidget*>(z.w1), static_cast<QWidget*>(z.bis),
                       static_cast<QWidget*>(z.w2)})
      Register(w, z.id + kTxtFilterCriterion);
  for (QWidget* w : {static_cast<QWidget*>(cbAeIp_), static_cast<QWidget*>(edIp1_), static_cast<QWidget*>(cbBisIp_),
                     static_cast<QWidget*>(edIp2_)})
    Register(w, kTxtFilterIp);
  for (QWidget* w : {static_cast<QWidget*>(cbAePrt_), static_cast<QWidget*>(sfPrt1_),
                     static_cast<QWidget*>(cbBisPrt_), static_cast<QWidget*>(sfPrt2_)})
    Register(w, kTxtFilterPort);
  Register(cbName_, HinweisNr(kTxtFilterSetName));
}

void TfmFlt::Beschriften() {
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(logFilter_ ? kTxtFilterTitleLog : kTxtFilterTitleOutput));
  if (lblLogHinweis_) lblLogHinweis_->setText(av.GetText(kTxtLogFilterNotStored));
  auto liste = [&av](int n) { return CheckListEintraege(av, n); };
  chlbKen_->SetItems(liste(kTxtFilterSources));
  chlbStat_->SetItems(liste(kTxtFilterStatus));
  chlbTa_->SetItems(liste(kTxtFilterKinds));
  chlbQua1_->SetItems(liste(kTxtFilterQualities));
  chlbQua0_->SetItems(liste(kTxtFilterQualities));
  lblQua1_->setText(av.GetText(kTxtFilterQua1));
  lblQua0_->setText(av.GetText(kTxtFilterQua0));
  // The short labels explained where the mouse rests.
  for (QWidget* w : {static_cast<QWidget*>(lblQua1_), static_cast<QWidget*>(chlbQua1_)})
    w->setToolTip(av.GetText(kTxtFilterQua1Hint));
  for (QWidget* w : {static_cast<QWidget*>(lblQua0_), static_cast<QWidget*>(chlbQua0_)})
    w->setToolTip(av.GetText(kTxtFilterQua0Hint));
  chlbTa_->setToolTip(av.GetText(kTxtFilterKindsHint));
  chlbKen_->setToolTip(av.GetText(kTxtFilterSourcesHint));
  cbVon_->setText(av.GetText(kTxtFilterFrom));
  cbBis_->setText(av.GetText(kTxtFilterTo));
  lblAe_->setText(av.GetText(kTxtFilterCondition));
  lblBis_->setText(av.GetText(kTxtFilterCompare));
  for (Zeile& z : zeilen_) {
    z.lbl->setText(ZeilenText(z.id));
    // A field-number tooltip is added only when the row shows its own component caption rather
    // than the whole-address caption: id fcIoa1+2 gives field 3, and fcCa1 gives field 1.
    if (z.id >= fcCa1 && z.id <= fcLast && ZeilenText(z.id) == av.GetText(z.id + kTxtFilterCriterion)) {
      const int feld = z.id >= fcIoa1 ? z.id - fcIoa1 + 1 : z.id - fcCa1 + 1;
      z.lbl->setToolTip(FormatText(av.GetText(kTxtFilterFieldHint), {QString::number(feld)}));
    }
    // The selection boxes are refilled through AuswahlFuellen, so their chosen positions survive a
    // relabel.
    AuswahlFuellen(z.ae, av, kTxtFilterCondition);
    AuswahlFuellen(z.bis, av, kTxtFilterCompare);
  }
  lblIp_->setText(av.GetText(kTxtFilterIp));
  lblPrt_->setText(av.GetText(kTxtFilterPort));
  for (QComboBox* cb : {cbAeIp_, cbAePrt_}) AuswahlFuellen(cb, av, kTxtFilterCondition);
  for (QComboBox* cb : {cbBisIp_, cbBisPrt_}) AuswahlFuellen(cb, av, kTxtFilterCompare);
  lblName_->setText(av.GetText(kTxtFilterSetName));
  btnLadSp_->setText(av.GetText(kTxtFilterLoadSave));
  // This relies on the two actions added in Aufbauen, with load first and save second.
  const QList<QAction*> aktionen = btnLadSp_->menu()->actions();
  aktionen[0]->setText(av.GetText(kTxtFilterLoad));
  aktionen[1]->setText(av.GetText(kTxtFilterSave));
  btnLoe_->setText(av.GetText(kTxtFilterDelete));
  btnReset_->setText(av.GetText(kTxtFilterReset));
  LabelButtons();
}

// The label of a criterion row; an address of one field is just the address.
QString TfmFlt::ZeilenText(int32_t id) const {
  const T_AllgVar& av = st_.av;
  if (id >= fcCa1 && id <= fcLast) {
    const bool objekt = id >= fcIoa1;
    // In a structure with a single field, its one component row stands for the whole common or
    // object address.
    if (BitStructure(av, objekt ? AdrKind::Object : AdrKind::Common).anz == 1)
      return av.GetText(objekt ? kTxtObjectAddressWhole : kTxtCommonAddressWhole);
  }
  return av.GetText(id + kTxtFilterCriterion);
}

// Writes kopie_ into the widgets without changing it. Uebernehmen later keeps the stored codes
// wherever a box shows no selection, through AeAus and BisAus.
void TfmFlt::Anzeigen() {
  const T_AllgVar& av = st_.av;
  const T_FilterEx& f = kopie_;
  chlbKen_->setBits(f.ken, kQuellenBits);
  chlbTa_->setBits(f.ta, kArtBits);
  chlbStat_->setOn(0, f.ok);
  chlbStat_->setOn(1, f.err);
  chlbQua1_->setBits(f.qua1, kQualBits);
  chlbQua0_->setBits(f.qua0, kQualBits);
  // Bounds that are off show the times of the oldest and newest telegram.
  const bool logZeiten = logAnzahl_ > 0;
  cbVon_->setChecked(f.von);
  // When the log holds telegrams, an unchecked bound shows the log's oldest or newest time instead
  // of the stored one; Uebernehmen then stores that shown time while the bound stays off.
  edVon_->setDateTime(DtToDateTime(f.von || !logZeiten ? f.dtvon : logAlt_));
  cbBis_->setChecked(f.bis);
  edBis_->setDateTime(DtToDateTime(f.bis || !logZeiten ? f.dtbis : logNeu_));
  auto zeigen = [](QComboBox* ae, QComboBox* bis, const T_VonBisVar& v) {
    // A stored condition outside the box's items shows no selection.
    ae->setCurrentIndex(v.ae >= 0 && v.ae < ae->count() ? v.ae : -1);
    bis->setCurrentIndex(BisPosition(v.bis) < bis->count() ? BisPosition(v.bis) : -1);
  };
  // The record is packed: its rows are copied out, never referred to in place.
  for (size_t i = 0; i < zeilen_.size(); ++i) {
    const Zeile& z = zeilen_[i];
    const T_VonBisVar v = f.vg[i];
    zeigen(z.ae, z.bis, v);
    // This applies only with a log present (logAnzahl_ 0 or more) and the row's condition at
    // position 0. The range shown is clamped to the int32 maximum, so 8 telegrams show 1 to 8, and
    // Uebernehmen stores these shown values.
    if (z.id == fcNumber && v.ae == 0 && logAnzahl_ >= 0) {
      // An unused number row shows the whole log: 1 to the number of telegrams.
      z.w1->setValue(1);
      z.w2->setValue(int(std::min<int64_t>(logAnzahl_, std::numeric_limits<int32_t>::max())));
    } else {
      z.w1->setValue(v.w1);
      z.w2->setValue(v.w2);
    }
  }
  zeigen(cbAeIp_, cbBisIp_, T_VonBisVar(f.ip));
  edIp1_->setText(IpFieldText(av, f.ip.w1));
  edIp2_->setText(IpFieldText(av, f.ip.w2));
  // Freshly shown values clear any error mark left by an earlier check.
  edIp1_->Markieren(false);
  edIp2_->Markieren(false);
  zeigen(cbAePrt_, cbBisPrt_, T_VonBisVar(f.prt));
  sfPrt1_->setValue(f.prt.w1);
  sfPrt2_->setValue(f.prt.w2);
}

void TfmFlt::Uebernehmen() {
  const T_AllgVar& av = st_.av;
  T_FilterEx& f = kopie_;
  // The casts keep the widths of the record's fields: 16 bits for sources and kinds, 8 for
  // qualities.
  f.ken = uint16_t(chlbKen_->Bits(kQuellenBits));
  f.ta = uint16_t(chlbTa_->Bits(kArtBits));
  f.ok = chlbStat_->isOn(0);
  f.err = chlbStat_->isOn(1);
  f.qua1 = uint8_t(chlbQua1_->Bits(kQualBits));
  f.qua0 = uint8_t(chlbQua0_->Bits(kQualBits));
  f.von = cbVon_->isChecked();
  f.dtvon = DateTimeToDt(edVon_->dateTime());
  f.bis = cbBis_->isChecked();
  f.dtbis = DateTimeToDt(edBis_->dateTime());
  auto nehmen = [](const QComboBox* ae, const QComboBox* bis, T_VonBisVar& v) {
    v.ae = AeAus(ae, v.ae);
    v.bis = BisAus(bis, v.bis);
  };
  // The record is packed: each row is changed in a copy and written back.
  for (size_t i = 0; i < zeilen_.size(); ++i) {
    const Zeile& z = zeilen_[i];
    T_VonBisVar v = f.vg[i];
    nehmen(z.ae, z.bis, v);
    v.w1 = z.w1->value();
    v.w2 = z.w2->value();
    f.vg[i] = v;
  }
  T_VonBisVar ip = f.ip;
  nehmen(cbAeIp_, cbBisIp_, ip);
  // The parse results are not checked here, because both callers run Pruefen first, and Pruefen
  // refuses while either text fails to parse.
  IpFieldRead(av, edIp1_->text(), ip.w1);
  IpFieldRead(av, edIp2_->text(), ip.w2);
  f.ip = ip;
  // The port row takes its codes through a copy like the other rows; its values are then set on
  // the record's fields directly.
  T_VonBisVar prt = f.prt;
  nehmen(cbAePrt_, cbBisPrt_, prt);
  f.prt = prt;
  f.prt.w1 = sfPrt1_->value();
  f.prt.w2 = sfPrt2_->value();
  // The focus position is stored so that the next opening returns to the same control through
  // SetFocusPosition in the constructor.
  f.ilo = focusPosition();
}

// Only the two IPv4 texts can be invalid, since the other fields are limited by their widgets.
// Checking stops at the first failure, so at most one field is marked per call.
bool TfmFlt::Pruefen() {
  for (IpFeld* feld : {edIp1_, edIp2_}) {
    int32_t w;
    if (IpFieldRead(st_.av, feld->text(), w)) continue;
    feld->Markieren(true);
    feld->setFocus(Qt::OtherFocusReason);
    // The status line shows the IPv4 caption and the text that failed.
    ShowStatus(st_.av.GetText(kTxtFilterIp) + QStringLiteral(": ") + feld->text());
    return false;
  }
  return true;
}

QString TfmFlt::Name() const { return cbName_->currentText().trimmed(); }

int TfmFlt::NamensIndex(const QString& name) const {
  // The match is case-insensitive and starts at 1 because entry 0 is not a set; an empty name
  // never matches.
  if (name.isEmpty()) return -1;
  for (int i = 1; i < cbName_->count(); ++i)
    if (cbName_->itemText(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TfmFlt::NamenFuellen(const QString& waehlen) {
  cbName_->clear();
  cbName_->addItems(FilterNames(st_.av));
  const int i = NamensIndex(waehlen);
  cbName_->setCurrentIndex(i);
  // A name not in the list stays as edit text with no entry chosen, so a name typed for a new set
  // survives the refill.
  if (i < 0) cbName_->setEditText(waehlen);
}

bool TfmFlt::Laden(const QString& pfad) {
  // Loading goes into a copy of kopie_, so a failed read leaves the dialog's contents as they
  // were; the warning appears only when the station has a display.
  T_FilterEx neu = kopie_;
  if (pfad.isEmpty() || FilterFileLoad(pfad, neu) != FilterLoadResult::Ok) {
    if (st_.display) st_.display->ShowMsg(FormatText(st_.av.GetText(kTxtFilterNotAFile), {pfad}), MsgKind::Warning);
    return false;
  }
  kopie_ = neu;
  FilterPrepare(kopie_, st_.av);
  const QString name = FilterNameOf(st_.av, pfad, false);
  NamenFuellen(name);
  const int i = NamensIndex(name);
  // fltInd is an int8_t, so only list positions 1 to 127 fit; anything else, including a name not
  // in the list, is stored as -1.
  kopie_.fltInd = int8_t(i > 0 && i <= 127 ? i : -1);
  Anzeigen();
  return true;
}

bool TfmFlt::DateiLaden(const QString& pfad) { return Laden(pfad); }

bool TfmFlt::Schreiben(const QString& pfad) {
  // The set index the name will have in the list once the file exists.
  const QString name = FilterNameOf(st_.av, pfad, false);
  int index = -1;
  if (!name.isEmpty()) {
    // Entry 0 is dropped, the name is added if absent and the list is sorted case-insensitively.
    // Example: with sets A and C, saving b gives A, b, C and index 2, since positions count from
    // 1.
    QStringList namen = FilterNames(st_.av).mid(1);
    bool da = false;
    for (const QString& n : namen) da = da || n.compare(name, Qt::CaseInsensitive) == 0;
    if (!da) namen.append(name);
    namen.sort(Qt::CaseInsensitive);
    for (qsizetype k = 0; k < namen.size(); ++k)
      if (namen[k].compare(name, Qt::CaseInsensitive) == 0) index = int(k) + 1;
  }
  // Every save stamps id with kFilterLaenge and writes the computed index, or -1, into the file.
  kopie_.id = kFilterLaenge;
  kopie_.fltInd = int8_t(index > 0 && index <= 127 ? index : -1);
  QString fehler;
  // On failure the message carries the error text from FilterFileSave, the name list is not
  // refreshed, and false is returned.
  if (!FilterFileSave(pfad, kopie_, &fehler)) {
    if (st_.display)
      st_.display->ShowMsg(st_.av.GetText(kTxtCannotSave) + u' ' + pfad + QStringLiteral(": ") + fehler, MsgKind::Error);
    return false;
  }
  // The list is refilled after the file exists, so the new name appears and is selected.
  NamenFuellen(name);
  return true;
}

bool TfmFlt::DateiSpeichern(const QString& pfad) {
  // Runs in the same order as OK (validate, read the widgets, prepare, write) but leaves the live
  // filter untouched.
  if (!Pruefen()) return false;
  Uebernehmen();
  FilterPrepare(kopie_, st_.av);
  return Schreiben(pfad);
}

void TfmFlt::LadenMenue() {
  const QString pfad = QFileDialog::getOpenFileName(this, st_.av.GetText(kTxtFilterLoad), st_.av.files.DataDir,
                                                    st_.av.GetText(kTxtFilterFileDialog));
  // A cancelled file dialog returns an empty path and loads nothing.
  if (!pfad.isEmpty()) Laden(pfad);
}

void TfmFlt::SpeichernMenue() {
  const QString ext = st_.av.GetText(kTxtFilterExtension).trimmed();
  // The save dialog proposes the typed set name, or Filter when the name box is empty, inside the
  // data directory.
  const QString vorschlag = Name().isEmpty() ? QStringLiteral("Filter") : Name();
  QString pfad = QFileDialog::getSaveFileName(this, st_.av.GetText(kTxtFilterSave),
                                              st_.av.files.DataDir + vorschlag + u'.' + ext,
                                              st_.av.GetText(kTxtFilterFileDialog));
  if (pfad.isEmpty()) return;
  // An extension is appended only when the chosen file has none and the texts define one; a bare
  // Set1 gets a dot and that extension.
  if (QFileInfo(pfad).suffix().isEmpty() && !ext.isEmpty()) pfad += u'.' + ext;
  DateiSpeichern(pfad);
}

// Resets only the copy and the name box; the live filter changes only through OK or Delete.
void TfmFlt::Zuruecksetzen() {
  kopie_ = FilterReset(st_.av);
  cbName_->setCurrentIndex(-1);
  cbName_->setEditText(QString());
  Anzeigen();
}

void TfmFlt::Loeschen() {
  const QString name = Name();
  // Nothing happens without a name, or without a display to ask the question.
  if (name.isEmpty() || !st_.display) return;
  if (!st_.display->AskYesNo(FormatText(st_.av.GetText(kTxtFilterDeleteQuestion), {name}))) return;
  const int i = NamensIndex(name);
  // The live filter is reset too only when the deleted set is the entry chosen in the list, not
  // merely a typed name.
  const bool gewaehlt = i > 0 && cbName_->currentIndex() == i;
  FilterFileDelete(st_.av, name);
  if (i > 0) cbName_->removeItem(i);
  // This runs after the item is removed, so the name box ends empty.
  Zuruecksetzen();
  if (gewaehlt) {
    // The reset takes effect at once, even if the dialog is later cancelled; liveZurueck_ tells
    // the caller to refresh.
    live() = FilterReset(st_.av);
    liveZurueck_ = true;
  }
}

int32_t TfmFlt::ZeilenWert(int32_t id) const {
  // The first row with this criterion wins, and a criterion without a row counts as 0.
  for (const Zeile& z : zeilen_)
    if (z.id == id) return z.w1->value();
  return 0;
}

// Packs the component rows into one address, first field highest. Each step shifts by the field's
// width and ORs in the row value masked with FieldMax of that width. With widths 8 and 8 and rows
// 3 and 5, the result is (3 << 8) | 5 = 773.
uint32_t TfmFlt::Zusammensetzen(bool objekt) const {
  const T_AdrStruktur s = BitStructure(st_.av, objekt ? AdrKind::Object : AdrKind::Common);
  uint32_t v = 0;
  // At most kAdrFieldsMax fields are read, even if the structure reports more.
  for (int k = 0; k < s.anz && k < kAdrFieldsMax; ++k)
    v = (v << s.fd[k]) | (uint32_t(ZeilenWert((objekt ? fcIoa1 : fcCa1) + k)) & FieldMax(s.fd[k]));
  return v;
}

void TfmFlt::AuswahlOeffnen(int zeile, bool zweiter) {
  const T_AllgVar& av = st_.av;
  T_PickRec rec;
  // The type comes from the type row only while its condition is active (position above 0); when
  // several such rows exist, the last one wins.
  for (size_t i = 0; i < zeilen_.size(); ++i)
    if (zeilen_[i].id == fcType && zeilen_[i].ae->currentIndex() > 0)
      rec.typ = zeilen_[i].w1->value();
  rec.ca = int32_t(Zusammensetzen(false));
  rec.oa = Zusammensetzen(true);

  TfmTyp::Art art;
  QWidget* feld = nullptr;
  int32_t id = 0;
  // Position zeilen_.size() is the IPv4 row. Positions outside 0..size, and rows other than type,
  // cause and address, return without opening a dialog.
  if (zeile == int(zeilen_.size())) {
    IpFeld* f = zweiter ? edIp2_ : edIp1_;
    int32_t w = 0;
    // An IPv4 text that does not parse leaves rec.ip at the record's default.
    if (IpFieldRead(av, f->text(), w)) rec.ip = uint32_t(w);
    art = TfmTyp::Art::Ip;
    feld = f;
  } else if (zeile >= 0 && zeile < int(zeilen_.size())) {
    const Zeile& z = zeilen_[size_t(zeile)];
    WertFeld* f = zweiter ? z.w2 : z.w1;
    id = z.id;
    feld = f;
    if (id == fcType) {
      art = TfmTyp::Art::Typ;
      // For type and cause, the clicked field's own value replaces what the type row gave.
      rec.typ = f->value();
    } else if (id == fcCause) {
      art = TfmTyp::Art::Ursache;
      rec.urs = f->value();
    } else if (id >= fcCa1 && id < fcIoa1) {
      art = TfmTyp::Art::Station;
    } else if (id >= fcIoa1 && id <= fcLast) {
      art = TfmTyp::Art::Objekt;
    } else {
      return;
    }
  } else {
    return;
  }

  // An object list keeps to the station the address rows name.
  int station = -1;
  // The station is the composed common address, and it is set only when some common-address row
  // has an active condition.
  if (art == TfmTyp::Art::Objekt)
    for (const Zeile& z : zeilen_)
      if (z.id >= fcCa1 && z.id < fcIoa1 && z.ae->currentIndex() > 0) station = rec.ca;

  TfmTyp d(st_, art, rec, station, -1, this);
  // The list is placed at the field's left screen edge and spans the main window's height; without
  // a parent, the filter dialog's own window is used.
  const QWidget* haupt = parentWidget() ? parentWidget()->window() : this;
  d.Platzieren(feld->mapToGlobal(QPoint(0, 0)).x(), haupt->geometry().top(), haupt->height());
  // Nothing changes when the list is cancelled or closed without a pick.
  if (d.exec() != QDialog::Accepted || !d.gepickt()) return;

  const T_PickRec& r = d.record();
  if (art == TfmTyp::Art::Ip) {
    // feld holds edIp1_ or edIp2_ for the Ip kind, and a WertFeld for every other kind.
    static_cast<IpFeld*>(feld)->setText(IpFieldText(av, int32_t(r.ip)));
    static_cast<IpFeld*>(feld)->Markieren(false);
    return;
  }
  uint32_t wert = 0;
  if (art == TfmTyp::Art::Typ) {
    wert = uint32_t(r.typ);
  } else if (art == TfmTyp::Art::Ursache) {
    wert = uint32_t(r.urs);
  } else {
    const bool objekt = art == TfmTyp::Art::Objekt;
    uint32_t teile[kAdrFieldsMax] = {};
    // The picked address is split by the current structure and only this row's component is taken:
    // with two common fields, row fcCa1+1 takes teile[1], and a row beyond the split count changes
    // nothing.
    const int n = AdrSplit(BitStructure(av, objekt ? AdrKind::Object : AdrKind::Common),
                           objekt ? r.oa : uint32_t(r.ca), teile);
    const int k = id - (objekt ? fcIoa1 : fcCa1);
    if (k < 0 || k >= n) return;
    wert = teile[k];
  }
  // The spin box clamps the value to the row's range.
  static_cast<WertFeld*>(feld)->setValue(int(wert));
}

void TfmFlt::accept() {
  if (!Pruefen()) return;
  const QString name = Name();
  QString pfad;
  // A typed name is checked for a usable path before anything changes, so a refused name leaves
  // kopie_ and the live filter as they were.
  if (!name.isEmpty()) {
    pfad = FilterFilePath(st_.av, name);
    if (pfad.isEmpty()) {
      // Not a name a file in the data directory can have.
      cbName_->setFocus(Qt::OtherFocusReason);
      ShowStatus(st_.av.GetText(kTxtFilterSetName) + QStringLiteral(": ") + name);
      return;
    }
  }
  Uebernehmen();
  FilterPrepare(kopie_, st_.av);
  // Cleared so that a filter taken over without a name refers to no set; Schreiben sets the index
  // again when a name is given.
  kopie_.fltInd = -1;
  // A failed save keeps the dialog open and the live filter unchanged.
  if (!pfad.isEmpty() && !Schreiben(pfad)) return;
  // The live filter is taken over only after any save has succeeded.
  FilterTakeOver(live(), kopie_);
  QDialog::accept();
}

}  // namespace telebench
