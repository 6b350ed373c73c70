/*
 * Supplies the common base of the station's dialogs, plus helpers for file choice, field marking
 * and check lists. DialogFrame keeps an ordered list of registered controls, each with a hint text
 * number. An application-wide focus watch finds the registered control that took focus, remembers
 * its 1-based position and shows its hint in the status line. showEvent gives focus back to that
 * position and can dock the dialog at the main window's right edge. CheckList lays out check boxes
 * in a grid and converts their states to and from bit masks.
 */
#include "ui/DialogFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "app/MainCommands.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"

namespace telebench {

QString RunFileDialog(QWidget* parent, bool save, const QString& title, const QString& start, const QString& filter,
                      const QString& suffix) {
  QFileDialog d(parent, title, start, filter);
  d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!suffix.isEmpty()) d.setDefaultSuffix(suffix);
  // Returns the first chosen path, or an empty string when the dialog is cancelled. Open mode only
  // accepts existing files.
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  return d.selectedFiles().constFirst();
}

// A bad field gets a light red background and the property "fehler" = true. Passing false restores
// the application's Base colour.
void MarkField(QWidget* w, bool bad) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, bad ? QColor(0xFF, 0xD3, 0xD3) : QGuiApplication::palette().color(QPalette::Base));
  w->setPalette(p);
  w->setProperty("fehler", bad);
}

DialogFrame::DialogFrame(Station& st, int hilfeKontext, QWidget* parent)
    : QDialog(parent), st_(st), helpContext_(hilfeKontext) {
  // The watch is connected to the application object and disconnected in the destructor.
  focusWatch_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* jetzt) { FocusChanged(jetzt); });
}

DialogFrame::~DialogFrame() { disconnect(focusWatch_); }

QFont DialogFrame::FixedFont(int punkt) {
  const QStringList familien = QFontDatabase::families();
  QFont f;
  // Prefers Courier New, then Liberation Mono, then the system's fixed font. A punkt of 0 or less
  // keeps the default size.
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

// Same colouring as MarkField, but it sets the property "refused".
void DialogFrame::MarkRefused(QWidget* w, bool refused) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, refused ? QColor(0xFF, 0xD3, 0xD3) : QGuiApplication::palette().color(QPalette::Base));
  w->setPalette(p);
  w->setProperty("refused", refused);
}

// Returns the 1-based position used by Control, GiveFocus and focus_, so positions follow
// registration order.
int DialogFrame::Register(QWidget* w, int hinweis) {
  controls_.push_back({w, hinweis});
  return int(controls_.size());
}

// Changes every registration of w; an unregistered widget is ignored.
void DialogFrame::ChangeHint(QWidget* w, int hinweis) {
  for (Eintrag& e : controls_)
    if (e.w == w) e.hinweis = hinweis;
}

QWidget* DialogFrame::Control(int position) const {
  // Position 0 or one past the last registration gives nullptr.
  if (position < 1 || position > int(controls_.size())) return nullptr;
  return controls_[size_t(position - 1)].w;
}

void DialogFrame::GiveFocus(int position) {
  QWidget* w = Control(position);
  // Focus moves only to an enabled, visible, focusable control; otherwise Qt's own focus choice
  // stands.
  if (w && w->isEnabled() && w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

void DialogFrame::FocusChanged(QWidget* jetzt) {
  // Buttons leave the status line and the remembered position alone.
  for (QWidget* w = jetzt; w && w != this; w = w->parentWidget()) {
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i].w != w) continue;
      focus_ = int(i) + 1;
      // The hint is looked up by text number at each focus change, so it follows the current
      // language.
      if (status_) status_->setText(st_.av.GetText(controls_[i].hinweis));
      return;
    }
  }
}

QString DialogFrame::statusText() const { return status_ ? status_->text() : QString(); }

void DialogFrame::ShowStatus(const QString& text) {
  if (status_) status_->setText(text);
}

QLabel* DialogFrame::StatusLine() {
  // Created on the first call; the caller places it in a layout. Until then hints and ShowStatus
  // have no effect.
  if (!status_) {
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
  }
  return status_;
}

QHBoxLayout* DialogFrame::ButtonRow() {
  auto* zeile = new QHBoxLayout;
  btnOk_ = new QPushButton(this);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  // OK is the default button, so Enter accepts the dialog. Button texts come later from
  // LabelButtons.
  btnOk_->setDefault(true);
  btnCancel_ = new QPushButton(this);
  btnCancel_->setObjectName(QStringLiteral("btnAbbr"));
  btnHelp_ = new QPushButton(this);
  btnHelp_->setObjectName(QStringLiteral("btnHilfe"));
  connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, &DialogFrame::ShowHelp);
  zeile->addStretch(1);
  zeile->addWidget(btnOk_);
  zeile->addWidget(btnCancel_);
  zeile->addWidget(btnHelp_);
  return zeile;
}

void DialogFrame::LabelButtons() {
  if (btnOk_) btnOk_->setText(st_.av.GetText(kTxtButtonOk));
  if (btnCancel_) btnCancel_->setText(st_.av.GetText(kTxtButtonCancel));
  if (btnHelp_) btnHelp_->setText(st_.av.GetText(kTxtButtonHelp));
}

void DialogFrame::ShowHelp() {
  // ShowHelp gets the URL opener as a callback; here the desktop's default handler opens it.
  telebench::ShowHelp(st_, helpContext_, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void DialogFrame::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Focus goes back to the remembered position; an unregistered position leaves focus alone.
  GiveFocus(focus_);
  // A negative rightOffset_, or no parent, keeps Qt's placement.
  if (rightOffset_ < 0 || !parentWidget()) return;
  const QWidget* haupt = parentWidget()->window();
  const QRect h = haupt->frameGeometry();
  QRect r = frameGeometry();
  // Right edges align and the dialog sits rightOffset_ below the main window's top. For example,
  // with the main right edge at 1599 and a dialog width of 400, the left edge is 1200.
  r.moveTopLeft(QPoint(h.right() + 1 - r.width(), h.top() + rightOffset_));
  if (const QScreen* s = haupt->screen()) {
    const QRect a = s->availableGeometry();
    if (r.right() > a.right()) r.moveRight(a.right());
    if (r.bottom() > a.bottom()) r.moveBottom(a.bottom());
    // Left and top are clamped last, so a dialog larger than the screen keeps its top-left corner
    // visible.
    if (r.left() < a.left()) r.moveLeft(a.left());
    if (r.top() < a.top()) r.moveTop(a.top());
  }
  move(r.topLeft());
}

// At least one column; the grid layout becomes this frame's layout.
CheckList::CheckList(QWidget* parent, int spalten) : QFrame(parent), columns_(spalten > 0 ? spalten : 1) {
  setFrameShape(QFrame::StyledPanel);
  new QGridLayout(this);
}

void CheckList::SetItems(const QStringList& captions) {
  auto* g = static_cast<QGridLayout*>(layout());
  // Boxes are created only on the first call, one per caption. Later calls only relabel: extra
  // boxes go blank and extra captions are ignored.
  if (boxes_.empty()) {
    for (qsizetype k = 0; k < captions.size(); ++k) {
      auto* b = new QCheckBox(this);
      // The grid fills row by row. For example, with 4 columns, box 5 goes to row 1, column 1.
      g->addWidget(b, int(k) / columns_, int(k) % columns_);
      boxes_.push_back(b);
    }
  }
  for (size_t k = 0; k < boxes_.size(); ++k)
    boxes_[k]->setText(qsizetype(k) < captions.size() ? captions[qsizetype(k)].trimmed() : QString());
}

bool CheckList::isOn(int k) const { return k >= 0 && k < count() && boxes_[size_t(k)]->isChecked(); }

void CheckList::setOn(int k, bool on) {
  if (k >= 0 && k < count()) boxes_[size_t(k)]->setChecked(on);
}

QCheckBox* CheckList::box(int k) const { return k >= 0 && k < count() ? boxes_[size_t(k)] : nullptr; }

uint32_t CheckList::Bits(const std::vector<uint32_t>& masks) const {
  uint32_t b = 0;
  for (int k = 0; k < count(); ++k)
    if (isOn(k)) b |= size_t(k) < masks.size() ? masks[size_t(k)] : (1u << k);
  return b;
}

void CheckList::setBits(uint32_t bits, const std::vector<uint32_t>& masks) {
  for (int k = 0; k < count(); ++k) {
    const uint32_t m = size_t(k) < masks.size() ? masks[size_t(k)] : (1u << k);
    // A box is checked when any bit of its mask is set.
    setOn(k, (bits & m) != 0);
  }
}

}  // namespace telebench
