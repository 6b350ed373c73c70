/*
 * Shows messages and asks questions either as modal message boxes or, when nobody can answer,
 * through a standard-error display. Each public call first brings the main window forward. It then
 * builds a box with Erstellen, which chooses the icon, buttons, title and captions and places the
 * box with Ort relative to the window and grid given to SetFenster. Finally it runs the box with
 * exec. Both window pointers are QPointer guards, so a destroyed window reads as null and the box
 * falls back to default placement and the stored title text.
 */
#include "ui/MeldungsBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include "config/Beschriftung.h"
#include "config/StderrAnzeige.h"
#include "core/AllgVar.h"
#include "core/TextIds.h"

namespace telebench {

void MeldungsBox::SetFenster(QWidget* fenster, QWidget* gitter) {
  fenster_ = fenster;
  gitter_ = gitter;
}

QPoint MeldungsBox::Ort() const {
  if (!fenster_) return {};
  const QRect rahmen = fenster_->frameGeometry();
  int unten;
  if (gitter_ && gitter_->isVisible()) {
    unten = gitter_->mapToGlobal(QPoint(0, gitter_->height())).y();
  } else if (gitter_ && gitter_->parentWidget()) {
    // Hidden in the log display: where its bottom would be.
    const QWidget* p = gitter_->parentWidget();
    // Hidden grid: its bottom is taken as the parent's top plus the grid's preferred height.
    unten = p->mapToGlobal(QPoint(0, 0)).y() + gitter_->sizeHint().height();
  } else {
    unten = fenster_->mapToGlobal(QPoint(0, 0)).y();
  }
  // Example: frame left 100 and window width 1000 give x 300; a grid bottom at screen y 400 gives
  // y 430.
  return {rahmen.left() + fenster_->width() / 5, unten + 30};
}

std::unique_ptr<QMessageBox> MeldungsBox::Erstellen(const QString& text, MsgKind art, bool frage, bool abbruch) const {
  QMessageBox::Icon icon = QMessageBox::Question;
  if (!frage)
    icon = art == MsgKind::Error ? QMessageBox::Critical
           : art == MsgKind::Warning ? QMessageBox::Warning
                                    : QMessageBox::Information;
  // Questions get Yes and No, plus Cancel only when abbruch is set; messages get OK alone.
  QMessageBox::StandardButtons tasten = frage ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
  if (frage && abbruch) tasten |= QMessageBox::Cancel;
  QString titel;
  if (fenster_) titel = fenster_->windowTitle();
  else if (av_) titel = av_->GetText(kTxtTitle).trimmed();
  auto box = std::make_unique<QMessageBox>(icon, titel, text, tasten, fenster_.data());
  // German captions only where there is more than OK alone.
  if (av_ && TastenUebersetzen(*av_, !frage))
    for (QAbstractButton* b : box->buttons()) b->setText(DeutscheTaste(*av_, b->text()));
  // A question is answered Yes only on purpose: Enter keeps things as they are.
  if (frage) box->setDefaultButton(QMessageBox::No);
  if (fenster_) box->move(Ort());
  return box;
}

void MeldungsBox::FensterHerholen() const {
  // An active window is left alone; a minimised one is restored before it is raised.
  if (!fenster_ || fenster_->isActiveWindow()) return;
  if (fenster_->isMinimized()) fenster_->showNormal();
  fenster_->raise();
  fenster_->activateWindow();
}

void MeldungsBox::ShowMsg(const QString& text, MsgKind art) {
  if (ohneBedienung_) return StderrAnzeige().ShowMsg(text, art);
  FensterHerholen();
  Erstellen(text, art, false)->exec();
}

bool MeldungsBox::AskYesNo(const QString& text) {
  if (ohneBedienung_) return StderrAnzeige().AskYesNo(text);
  FensterHerholen();
  return Erstellen(text, MsgKind::Info, true)->exec() == QMessageBox::Yes;
}

MessageDisplay::Answer MeldungsBox::AskYesNoCancel(const QString& text) {
  if (ohneBedienung_) return StderrAnzeige().AskYesNoCancel(text);
  FensterHerholen();
  auto box = Erstellen(text, MsgKind::Info, true, true);
  box->setEscapeButton(QMessageBox::Cancel);
  // Escape answers Cancel, and any result that is neither Yes nor No is treated as Cancel.
  const int r = box->exec();
  return r == QMessageBox::Yes ? Answer::Yes : r == QMessageBox::No ? Answer::No : Answer::Cancel;
}

}  // namespace telebench
