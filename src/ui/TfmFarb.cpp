/*
 * Edits a copy of the telegram colours and size block: the font size, the gap after each telegram,
 * the eight quality bits and the foreground and background palette indices of eight line roles.
 * The constructor builds the controls, labels them (Beschriften), then loads the copy into them
 * (Anzeigen). The combo signals are connected only after that, so loading does not fire redraws;
 * Anzeigen draws each sample itself. Each later combo change redraws that role's sample. OK reads
 * the controls back into the copy (Uebernehmen), stores it in the parameter record and applies the
 * colours.
 */
#include "ui/TfmFarb.h"

#include "app/HelpContexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "config/Beschriftung.h"
#include "config/Farbpalette.h"
#include "core/Station.h"
#include "core/TextIds.h"

namespace telebench {

namespace {

// Quality flag of check-list item k: item 0 is bit 7, item 7 bit 0.
constexpr uint8_t QualBit(int k) { return uint8_t(0x80 >> k); }

// Palette entries 1..19, each drawn on its own colour.
void PaletteEintraege(QComboBox* cb, const T_AllgVar& av) {
  // Refilling keeps the selected position; palette index i sits at item i-1, because index 0 is
  // not offered.
  const int alt = cb->currentIndex();
  cb->clear();
  for (int i = 1; i < kPaletteAnzahl; ++i) {
    cb->addItem(PaletteName(av, i));
    // These four dark entries get white text; all other entries get black.
    const bool weiss = i == pfSchwarz || i == pfBlau || i == pfRot || i == pfFensterText;
    cb->setItemData(i - 1, PaletteColour(i), Qt::BackgroundRole);
    cb->setItemData(i - 1, QColor(weiss ? Qt::white : Qt::black), Qt::ForegroundRole);
  }
  cb->setCurrentIndex(alt);
}

// The stored palette index of a box (item position + 1), or `alt` when the
// box shows no entry (a stored index the list does not offer).
uint8_t PaletteIndexAus(const QComboBox* cb, uint8_t alt) {
  // For example, the third item (position 2) stores index 3; an empty box keeps `alt`, so a stored
  // index with no entry survives OK unchanged.
  return cb->currentIndex() < 0 ? alt : uint8_t(cb->currentIndex() + 1);
}

}  // namespace

int GroessenEintrag(const QString& liste, int groesse) {
  const qsizetype p = liste.indexOf(QString::number(groesse));
  // Uses the first match in the raw list text, with each entry taken to span six characters
  // including its separator: a number found at offset 12 selects entry 2.
  return p < 0 ? -1 : int(p / 6);
}

TfmFarb::TfmFarb(Station& st, QWidget* parent)
    : DialogFrame(st, kHelpColours, parent), kopie_(st.av.files.paramRec.colours) {
  setObjectName(QStringLiteral("TfmFarb"));
  // Resizable, with a grip; the colour lists show whole names.
  setSizeGripEnabled(true);
  AtMainWindowRight(64);

  auto* haupt = new QVBoxLayout(this);
  auto* oben = new QGridLayout;
  lblGroesse_ = new QLabel(this);
  cbGroesse_ = new QComboBox(this);
  cbGroesse_->setObjectName(QStringLiteral("cbGroesse"));
  lblGroesse_->setBuddy(cbGroesse_);
  lblAbstand_ = new QLabel(this);
  sfAbstand_ = new QSpinBox(this);
  sfAbstand_->setObjectName(QStringLiteral("sfAbstand"));
  sfAbstand_->setRange(0, kAbstandMax);
  lblAbstand_->setBuddy(sfAbstand_);
  oben->addWidget(lblGroesse_, 0, 0);
  oben->addWidget(cbGroesse_, 0, 1);
  oben->addWidget(lblAbstand_, 0, 2);
  oben->addWidget(sfAbstand_, 0, 3);
  oben->setColumnStretch(4, 1);
  haupt->addLayout(oben);

  lblQual_ = new QLabel(this);
  chlbQual_ = new CheckList(this, 4);
  chlbQual_->setObjectName(QStringLiteral("chlbQual"));
  haupt->addWidget(lblQual_);
  haupt->addWidget(chlbQual_);

  auto* rollen = new QGridLayout;
  lblMuster_ = new QLabel(this);
  lblText_ = new QLabel(this);
  lblHinter_ = new QLabel(this);
  rollen->addWidget(lblMuster_, 0, 0);
  rollen->addWidget(lblText_, 0, 1);
  rollen->addWidget(lblHinter_, 0, 2);
  // Eight roles in rows 1 to 8, under the header labels in row 0.
  for (int r = 0; r < 8; ++r) {
    muster_[size_t(r)] = new QLabel(this);
    muster_[size_t(r)]->setAutoFillBackground(true);
    muster_[size_t(r)]->setObjectName(QStringLiteral("lblMuster%1").arg(r + 1));
    cbVg_[size_t(r)] = new QComboBox(this);
    cbVg_[size_t(r)]->setObjectName(QStringLiteral("cbVg%1").arg(r + 1));
    cbHg_[size_t(r)] = new QComboBox(this);
    cbHg_[size_t(r)]->setObjectName(QStringLiteral("cbHg%1").arg(r + 1));
    for (QComboBox* cb : {cbVg_[size_t(r)], cbHg_[size_t(r)]}) {
      cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      // Together with AdjustToContents, this stops the popup from shortening long colour names.
      cb->view()->setTextElideMode(Qt::ElideNone);
    }
    rollen->addWidget(muster_[size_t(r)], r + 1, 0);
    rollen->addWidget(cbVg_[size_t(r)], r + 1, 1);
    rollen->addWidget(cbHg_[size_t(r)], r + 1, 2);
  }
  haupt->addLayout(rollen);
  haupt->addWidget(StatusLine());
  haupt->addLayout(ButtonRow());

  // The dialog's list of controls, in the order the focus position counts them.
  Register(cbGroesse_, 0);
  Register(sfAbstand_, HinweisNr(kTxtColoursGap));
  Register(chlbQual_, 0);
  for (int r = 0; r < 8; ++r) {
    Register(cbVg_[size_t(r)], 0);
    Register(cbHg_[size_t(r)], 0);
  }

  Beschriften();
  Anzeigen();
  // Connected after Anzeigen, so filling the combos does not redraw each sample twice.
  for (int r = 0; r < 8; ++r) {
    connect(cbVg_[size_t(r)], &QComboBox::currentIndexChanged, this, [this, r] { MusterZeichnen(r); });
    connect(cbHg_[size_t(r)], &QComboBox::currentIndexChanged, this, [this, r] { MusterZeichnen(r); });
  }
  // Restores the focus position saved at the last OK.
  SetFocusPosition(kopie_.focus);
}

void TfmFarb::Beschriften() {
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(kTxtColoursTitle));
  lblGroesse_->setText(av.GetText(kTxtColoursSize));
  lblAbstand_->setText(av.GetText(kTxtColoursGap));
  lblQual_->setText(av.GetText(kTxtColoursQualityLabel));
  lblMuster_->setText(av.GetText(kTxtColoursSample));
  lblText_->setText(av.GetText(kTxtColoursText));
  lblHinter_->setText(av.GetText(kTxtColoursBackground));
  cbGroesse_->clear();
  // Blank items are skipped, so the combo positions count only non-empty entries.
  for (const QString& s : av.GetText(kTxtColoursSizes).split(u',', Qt::SkipEmptyParts))
    if (!s.trimmed().isEmpty()) cbGroesse_->addItem(s.trimmed());
  QStringList qual = CheckListEintraege(av, kTxtColoursQualities);
  while (qual.size() < 8) qual.append(QString());
  chlbQual_->SetItems(qual.mid(0, 8));
  for (int r = 0; r < 8; ++r) {
    PaletteEintraege(cbVg_[size_t(r)], av);
    PaletteEintraege(cbHg_[size_t(r)], av);
    muster_[size_t(r)]->setText(av.GetText(kTxtRoleNameFirst + r));
  }
  int breite = 220;
  // Every sample gets the width of the longest role name plus 12 px, and at least 220, so the
  // columns line up.
  for (QLabel* m : muster_) breite = std::max(breite, m->fontMetrics().horizontalAdvance(m->text()) + 12);
  for (QLabel* m : muster_) m->setMinimumWidth(breite);
  LabelButtons();
}

void TfmFarb::Anzeigen() {
  const QString groessen = st_.av.GetText(kTxtColoursSizes);
  int e = GroessenEintrag(groessen, kopie_.LogFontSize);
  // A size not found in the list, or past its end, falls back to kLogFontErsatz.
  if (e < 0 || e >= cbGroesse_->count()) e = GroessenEintrag(groessen, kLogFontErsatz);
  // A fallback still past the end shows no selection; -1 passes through as no selection.
  cbGroesse_->setCurrentIndex(e < cbGroesse_->count() ? e : -1);
  sfAbstand_->setValue(kopie_.TelegramSpacing);
  // Item k is checked when bit 7-k is set: flags 0x81 check items 0 and 7.
  for (int k = 0; k < 8; ++k) chlbQual_->setOn(k, kopie_.QualityColourFlags & QualBit(k));
  for (int r = 0; r < 8; ++r) {
    const T_FarbIndex p = kopie_.roles[r];
    // Stored indices outside 1 to kPaletteAnzahl-1 show no selection and are kept on OK.
    cbVg_[size_t(r)]->setCurrentIndex(p.vg >= 1 && p.vg < kPaletteAnzahl ? p.vg - 1 : -1);
    cbHg_[size_t(r)]->setCurrentIndex(p.hg >= 1 && p.hg < kPaletteAnzahl ? p.hg - 1 : -1);
    MusterZeichnen(r);
  }
}

void TfmFarb::MusterZeichnen(int r) {
  const T_FarbIndex p = kopie_.roles[r];
  QLabel* m = muster_[size_t(r)];
  QPalette pal = m->palette();
  // The sample follows the current selection and uses the stored colour while a box shows none.
  pal.setColor(QPalette::Window, PaletteColour(PaletteIndexAus(cbHg_[size_t(r)], p.hg)));
  pal.setColor(QPalette::WindowText, PaletteColour(PaletteIndexAus(cbVg_[size_t(r)], p.vg)));
  m->setPalette(pal);
}

void TfmFarb::Uebernehmen() {
  bool ok = false;
  // The size is parsed from the entry text; a non-numeric entry keeps the old size.
  const int groesse = cbGroesse_->currentText().trimmed().toInt(&ok);
  if (ok) kopie_.LogFontSize = groesse;
  kopie_.TelegramSpacing = sfAbstand_->value();
  uint8_t q = 0;
  for (int k = 0; k < 8; ++k)
    if (chlbQual_->isOn(k)) q |= QualBit(k);
  kopie_.QualityColourFlags = q;
  for (int r = 0; r < 8; ++r) {
    kopie_.roles[r].vg = PaletteIndexAus(cbVg_[size_t(r)], kopie_.roles[r].vg);
    kopie_.roles[r].hg = PaletteIndexAus(cbHg_[size_t(r)], kopie_.roles[r].hg);
  }
  // The focus position is saved with the copy, so the next opening restores it.
  kopie_.focus = focusPosition();
}

void TfmFarb::accept() {
  Uebernehmen();
  st_.av.files.paramRec.colours = kopie_;
  // The colours are applied only after the copy is stored, so FarbenAnwenden reads the new values.
  FarbenAnwenden(st_.av);
  QDialog::accept();
}

}  // namespace telebench
