/*
 * Builds and runs the dialog that picks text and background palette colours for each of the 256
 * type codes or cause codes. TfmFrbSel edits a copy (kopie_) of the station's colour table.
 * Choosing a row shows its colours in the two palette boxes, and changing a box writes into the
 * copy and recolours that row. The flag zeigt_ marks box changes made by the code so that
 * BoxGeaendert ignores them. OK copies the table back only when its bytes differ, and then sets
 * geaendert_.
 */
#include "ui/TfmFrbSel.h"

#include "app/HelpContexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <cstring>

#include "config/Farbpalette.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Catalogue.h"

namespace telebench {

namespace {


// Each item shows the entry number padded to three places and its name, drawn on the entry's own
// colour; the four entries listed get white text and all others black. The chosen index is
// restored after the refill.
void PaletteEintraege(QComboBox* cb, const T_AllgVar& av) {
  const int alt = cb->currentIndex();
  cb->clear();
  for (int i = 0; i < kPaletteAnzahl; ++i) {
    cb->addItem(QStringLiteral("%1 ").arg(i, 3) + PaletteName(av, i));
    const bool weiss = i == pfSchwarz || i == pfFensterText || i == pfTitelAktiv || i == pfTitelInaktiv;
    cb->setItemData(i, PaletteColour(i), Qt::BackgroundRole);
    cb->setItemData(i, QColor(weiss ? Qt::white : Qt::black), Qt::ForegroundRole);
  }
  cb->setCurrentIndex(alt);
}

}  // namespace

// For types, the row is the code padded to four places and four spaces, then the type text when
// the code is valid. For causes, bits 0x80 and 0x40 add their bit texts and the low six bits add
// the cause text when allowed; 0xC3 (195) shows both bit texts and the text of cause 3.
QString FarbTabellenZeile(const T_AllgVar& av, bool proUrsache, int i) {
  QString s = QStringLiteral("%1    ").arg(i, 4);
  if (!proUrsache) {
    if (TypValid(i)) s += TypText(av.texts, i, 4);
    return s;
  }
  if (i & 0x80) s += av.GetText(kTxtTestBit);
  if (i & 0x40) s += av.GetText(kTxtPnBit);
  if (CauseAllowed(av.texts, 0, i & 0x3F)) s += UrsText(av.texts, i & 0x3F, 3);
  return s;
}

TfmFrbSel::TfmFrbSel(Station& st, bool proUrsache, QWidget* parent)
    : DialogFrame(st, proUrsache ? kHelpCauseColours : kHelpTypeColours, parent),
      proUrsache_(proUrsache),
      kopie_(proUrsache ? st.av.view.pfu : st.av.view.pft) {
  setObjectName(QStringLiteral("TfmFrbSel"));
  // Resizable, with a grip; the colour lists show whole names.
  setSizeGripEnabled(true);
  AtMainWindowRight(64);

  auto* haupt = new QVBoxLayout(this);
  lblListe_ = new QLabel(this);
  lbListe_ = new QListWidget(this);
  lbListe_->setObjectName(QStringLiteral("lbListe"));
  lbListe_->setFont(FixedFont());
  lbListe_->setUniformItemSizes(true);
  lbListe_->setMinimumHeight(16 * lbListe_->fontMetrics().height());
  lbListe_->setMinimumWidth(48 * lbListe_->fontMetrics().horizontalAdvance(u'0'));
  lblListe_->setBuddy(lbListe_);
  haupt->addWidget(lblListe_);
  haupt->addWidget(lbListe_, 1);

  auto* boxen = new QGridLayout;
  lblVg_ = new QLabel(this);
  cbVg_ = new QComboBox(this);
  cbVg_->setObjectName(QStringLiteral("cbVg"));
  cbVg_->setFont(FixedFont());
  lblVg_->setBuddy(cbVg_);
  lblHg_ = new QLabel(this);
  cbHg_ = new QComboBox(this);
  cbHg_->setObjectName(QStringLiteral("cbHg"));
  cbHg_->setFont(FixedFont());
  lblHg_->setBuddy(cbHg_);
  for (QComboBox* cb : {cbVg_, cbHg_}) {
    cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cb->view()->setTextElideMode(Qt::ElideNone);
  }
  boxen->addWidget(lblVg_, 0, 0);
  boxen->addWidget(cbVg_, 0, 1);
  boxen->addWidget(lblHg_, 1, 0);
  boxen->addWidget(cbHg_, 1, 1);
  boxen->setColumnStretch(1, 1);
  haupt->addLayout(boxen);
  haupt->addWidget(StatusLine());
  haupt->addLayout(ButtonRow());

  Register(lbListe_, 0);
  Register(cbVg_, 0);
  Register(cbHg_, 0);

  for (int i = 0; i < 256; ++i) new QListWidgetItem(lbListe_);
  Beschriften();
  // Connected after Beschriften, so filling the list and boxes records no edits; setCurrentRow
  // then fires ZeileGewaehlt, and a stored row outside 0..255 falls back to row 0.
  connect(lbListe_, &QListWidget::currentRowChanged, this, [this] { ZeileGewaehlt(); });
  connect(cbVg_, &QComboBox::currentIndexChanged, this, [this] { BoxGeaendert(); });
  connect(cbHg_, &QComboBox::currentIndexChanged, this, [this] { BoxGeaendert(); });
  lbListe_->setCurrentRow(kopie_.itu >= 0 && kopie_.itu < 256 ? kopie_.itu : 0);
  SetFocusPosition(kopie_.ilo);
}

void TfmFrbSel::Beschriften() {
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(proUrsache_ ? kTxtCauseColoursTitle : kTxtTypeColoursTitle));
  lblListe_->setText(av.GetText(proUrsache_ ? kTxtCauseColoursList : kTxtTypeColoursList));
  lblVg_->setText(av.GetText(kTxtTableColoursText));
  lblHg_->setText(av.GetText(kTxtTableColoursBackground));
  // Clearing and refilling the boxes changes their index, so the guard keeps those changes out of
  // the copy.
  zeigt_ = true;
  PaletteEintraege(cbVg_, av);
  PaletteEintraege(cbHg_, av);
  zeigt_ = false;
  for (int i = 0; i < 256; ++i) {
    lbListe_->item(i)->setText(FarbTabellenZeile(av, proUrsache_, i));
    ZeileFaerben(i);
  }
  LabelButtons();
}

void TfmFrbSel::ZeileFaerben(int i) {
  // The row is painted with the pair TabellenAnzeige returns for the stored entry, not with the
  // raw stored indices.
  const T_FarbIndex p = TabellenAnzeige(kopie_.frb[i]);
  QListWidgetItem* it = lbListe_->item(i);
  it->setForeground(PaletteColour(p.vg));
  it->setBackground(PaletteColour(p.hg));
}

void TfmFrbSel::ZeileGewaehlt() {
  const int i = lbListe_->currentRow();
  if (i < 0 || i > 255) return;
  const T_FarbIndex p = kopie_.frb[i];
  zeigt_ = true;
  // A stored index outside the palette shows no selection rather than another colour.
  cbVg_->setCurrentIndex(p.vg < kPaletteAnzahl ? p.vg : -1);
  cbHg_->setCurrentIndex(p.hg < kPaletteAnzahl ? p.hg : -1);
  zeigt_ = false;
}

void TfmFrbSel::BoxGeaendert() {
  const int i = lbListe_->currentRow();
  if (zeigt_ || i < 0 || i > 255) return;
  T_FarbIndex& p = kopie_.frb[i];
  // A box with no selection leaves that colour as stored.
  if (cbVg_->currentIndex() >= 0) p.vg = uint8_t(cbVg_->currentIndex());
  if (cbHg_->currentIndex() >= 0) p.hg = uint8_t(cbHg_->currentIndex());
  ZeileFaerben(i);
}

T_TypUrsFarben& TfmFrbSel::live() { return proUrsache_ ? st_.av.view.pfu : st_.av.view.pft; }

void TfmFrbSel::accept() {
  kopie_.ilo = focusPosition();
  kopie_.itu = lbListe_->currentRow() >= 0 ? lbListe_->currentRow() : 0;
  // The byte comparison covers the whole record, ilo and itu included, so a new focus or row alone
  // also counts as a change.
  if (std::memcmp(&kopie_, &live(), sizeof kopie_) != 0) {
    live() = kopie_;
    geaendert_ = true;
  }
  QDialog::accept();
}

}  // namespace telebench
