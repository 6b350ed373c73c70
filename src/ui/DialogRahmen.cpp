/*
 * Implements the shared dialog frame: controls registered with Anmelden form a list whose 1-based
 * positions and hint texts drive the status line, and the list is matched against every focus
 * change in the application. The frame also builds the OK/Cancel/Help row, opens the help file and
 * places itself beside the main window on show. PruefListe is a frame of check boxes laid out in a
 * grid and read or set as a bit pattern. StatusZeile and KnopfLeiste create the widgets that
 * StatusZeigen, FokusGewechselt and KnoepfeBeschriften later fill; before they are called, those
 * calls do nothing to them.
 */
#include "ui/DialogRahmen.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"

namespace telebench {

DialogRahmen::DialogRahmen(Station& st, int hilfeKontext, QWidget* parent)
    : QDialog(parent), st_(st), hilfe_(hilfeKontext) {
  // The signal is application-wide, so this fires for focus moves in any window; FokusGewechselt
  // filters them by walking up the parent chain.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* jetzt) { FokusGewechselt(jetzt); });
}

// A size of 0 or less keeps the chosen font's own size; the TypeWriter hint steers Qt's fallback
// towards a fixed-pitch face.
QFont DialogRahmen::Festbreitenschrift(int punkt) {
  const QStringList familien = QFontDatabase::families();
  QFont f;
  if (familien.contains(QStringLiteral("Courier New")))
    f = QFont(QStringLiteral("Courier New"));
  else if (familien.contains(QStringLiteral("Liberation Mono")))
    f = QFont(QStringLiteral("Liberation Mono"));
  else
    f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setStyleHint(QFont::TypeWriter);
  if (punkt > 0) f.setPointSize(punkt);
  return f;
}

// Positions start at 1 and follow the order of registration, matching fokus_ = i + 1 in
// FokusGewechselt and position - 1 in Steuerelement. A widget registered twice gets two positions,
// and focus matches the first of them.
int DialogRahmen::Anmelden(QWidget* w, int hinweis) {
  liste_.push_back({w, hinweis});
  return int(liste_.size());
}

// Changes every entry that holds w; the status line keeps its old text until the focus moves
// again.
void DialogRahmen::HinweisAendern(QWidget* w, int hinweis) {
  for (Eintrag& e : liste_)
    if (e.w == w) e.hinweis = hinweis;
}

// Position 0 (none) and out-of-range positions give null, and so does a control already destroyed,
// since the entry's QPointer clears itself.
QWidget* DialogRahmen::Steuerelement(int position) const {
  if (position < 1 || position > int(liste_.size())) return nullptr;
  return liste_[size_t(position - 1)].w;
}

void DialogRahmen::FokusGeben(int position) {
  QWidget* w = Steuerelement(position);
  // isVisibleTo(this) asks about visibility within the dialog, so this works in showEvent even
  // before the dialog counts as visible on screen.
  if (w && w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

void DialogRahmen::FokusGewechselt(QWidget* jetzt) {
  // Buttons leave the status line and the remembered position alone.
  for (QWidget* w = jetzt; w && w != this; w = w->parentWidget()) {
    for (size_t i = 0; i < liste_.size(); ++i) {
      if (liste_[i].w != w) continue;
      fokus_ = int(i) + 1;
      // The text is only shown when StatusZeile has created the label.
      if (status_) status_->setText(st_.av.GetText(liste_[i].hinweis));
      return;
    }
  }
}

QString DialogRahmen::statusText() const { return status_ ? status_->text() : QString(); }

void DialogRahmen::StatusZeigen(const QString& text) {
  if (status_) status_->setText(text);
}

// Created on first call and returned again afterwards; the minimum height of a text line plus 6
// keeps the line's height while its text is empty.
QLabel* DialogRahmen::StatusZeile() {
  if (!status_) {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
  }
  return status_;
}

// The returned layout has no parent; the caller adds it. The stretch in front pushes the buttons
// to the right, and the default OK button takes the Enter key.
QHBoxLayout* DialogRahmen::KnopfLeiste() {
  auto* zeile = new QHBoxLayout;
  btnOk_ = new QPushButton(this);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnOk_->setDefault(true);
  btnAbbr_ = new QPushButton(this);
  btnAbbr_->setObjectName(QStringLiteral("btnAbbr"));
  btnHilfe_ = new QPushButton(this);
  btnHilfe_->setObjectName(QStringLiteral("btnHilfe"));
  connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnAbbr_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHilfe_, &QPushButton::clicked, this, &DialogRahmen::HilfeZeigen);
  zeile->addStretch(1);
  zeile->addWidget(btnOk_);
  zeile->addWidget(btnAbbr_);
  zeile->addWidget(btnHilfe_);
  return zeile;
}

void DialogRahmen::KnoepfeBeschriften() {
  if (btnOk_) btnOk_->setText(st_.av.GetText(kTxtButtonOk));
  if (btnAbbr_) btnAbbr_->setText(st_.av.GetText(kTxtButtonCancel));
  if (btnHilfe_) btnHilfe_->setText(st_.av.GetText(kTxtButtonHelp));
}

// An empty path or one that is not a regular file is reported through the display with the path as
// the message argument. A positive context is passed as a URL fragment, so context 12 opens the
// file with "#ctx12"; the desktop's handler for local files does the opening.
void DialogRahmen::HilfeZeigen() {
  const QString datei = st_.av.texts.HelpFile;
  if (datei.isEmpty() || !QFileInfo(datei).isFile()) {
    if (st_.display) st_.display->ShowMsg(FormatText(st_.av.GetText(kTxtFileMissing), {datei}), MsgKind::Error);
    return;
  }
  QUrl url = QUrl::fromLocalFile(datei);
  if (hilfe_ > 0) url.setFragment(QStringLiteral("ctx") + QString::number(hilfe_));
  QDesktopServices::openUrl(url);
}

void DialogRahmen::showEvent(QShowEvent* e) {
  // The base event runs first, then the focus goes back to the remembered control, then placement
  // follows.
  QDialog::showEvent(e);
  FokusGeben(fokus_);
  // rechtsAbstand_ is not reset here, so once set, every later show places the dialog again.
  if (rechtsAbstand_ < 0 || !parentWidget()) return;
  const QWidget* haupt = parentWidget()->window();
  const QRect h = haupt->frameGeometry();
  QRect r = frameGeometry();
  // Right edges aligned, offset below the top: main frame left 100 width 800 (right 899), dialog
  // width 300, offset 40, main top 50 give a top-left of (600, 90).
  r.moveTopLeft(QPoint(h.right() + 1 - r.width(), h.top() + rechtsAbstand_));
  if (const QScreen* s = haupt->screen()) {
    const QRect a = s->availableGeometry();
    // Right and bottom are clamped before left and top, so a dialog larger than the available area
    // ends up with its top-left corner on the screen.
    if (r.right() > a.right()) r.moveRight(a.right());
    if (r.bottom() > a.bottom()) r.moveBottom(a.bottom());
    if (r.left() < a.left()) r.moveLeft(a.left());
    if (r.top() < a.top()) r.moveTop(a.top());
  }
  move(r.topLeft());
}

// A column count below 1 becomes 1; the grid layout installed here is fetched back through
// layout() in Eintraege.
PruefListe::PruefListe(QWidget* parent, int spalten) : QFrame(parent), spalten_(spalten > 0 ? spalten : 1) {
  setFrameShape(QFrame::StyledPanel);
  new QGridLayout(this);
}

void PruefListe::Eintraege(const QStringList& texte) {
  auto* g = static_cast<QGridLayout*>(layout());
  // Boxes are only created while there are none, so the first call fixes the count. Item k goes to
  // row k / spalten, column k % spalten: with 3 columns item 7 sits in row 2, column 1.
  if (boxen_.empty()) {
    for (qsizetype k = 0; k < texte.size(); ++k) {
      auto* b = new QCheckBox(this);
      g->addWidget(b, int(k) / spalten_, int(k) % spalten_);
      boxen_.push_back(b);
    }
  }
  // Later calls only relabel: boxes without a caption get an empty text and extra captions are
  // dropped.
  for (size_t k = 0; k < boxen_.size(); ++k)
    boxen_[k]->setText(qsizetype(k) < texte.size() ? texte[qsizetype(k)].trimmed() : QString());
}

// An index outside the boxes reads as off, and setAn and box ignore it the same way.
bool PruefListe::an(int k) const { return k >= 0 && k < anzahl() && boxen_[size_t(k)]->isChecked(); }

void PruefListe::setAn(int k, bool ein) {
  if (k >= 0 && k < anzahl()) boxen_[size_t(k)]->setChecked(ein);
}

QCheckBox* PruefListe::box(int k) const { return k >= 0 && k < anzahl() ? boxen_[size_t(k)] : nullptr; }

uint32_t PruefListe::Bits(const std::vector<uint32_t>& masken) const {
  uint32_t b = 0;
  for (int k = 0; k < anzahl(); ++k)
    if (an(k)) b |= size_t(k) < masken.size() ? masken[size_t(k)] : (1u << k);
  return b;
}

void PruefListe::setBits(uint32_t bits, const std::vector<uint32_t>& masken) {
  for (int k = 0; k < anzahl(); ++k) {
    // An item is checked when any bit of its mask is set: setBits(0x14, {0x10}) checks items 0 and
    // 2 and unchecks item 1.
    const uint32_t m = size_t(k) < masken.size() ? masken[size_t(k)] : (1u << k);
    setAn(k, (bits & m) != 0);
  }
}

}  // namespace telebench
