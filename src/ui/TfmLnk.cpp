/*
 * Builds the link test tool window for one end of the station: a note, a checkable list, a close
 * button and a hint panel. Fill makes one list entry per LinkTestEntries and reads each check
 * state from the end's se.lt array. Each later tick or untick is written back through SetLinkTest,
 * using the row as the index. On its first show the window places itself near the main window's
 * top right corner. Escape or the button closes it, and closing clears every link test of its end;
 * WA_DeleteOnClose then destroys it.
 */
#include "ui/TfmLnk.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Station.h"
#include "core/TextIds.h"
#include "link/LinkTest.h"

namespace telebench {

TfmLnk::TfmLnk(Station& st, int endNumber, QWidget* parent)
    : QWidget(parent, Qt::Tool), st_(st), endNumber_(endNumber == 2 ? 2 : 1) {
  setObjectName(QStringLiteral("TfmLnk"));
  setAttribute(Qt::WA_DeleteOnClose);
  const T_AllgVar& av = st.av;
  setWindowTitle(av.GetText(kTxtLinkTestTitle) + QString::number(endNumber_));

  lblHinweis_ = new QLabel(av.GetText(kTxtLinkTestNote), this);
  lblHinweis_->setObjectName(QStringLiteral("lblHinweis"));
  lblHinweis_->setWordWrap(true);
  chlbLnk_ = new QListWidget(this);
  chlbLnk_->setObjectName(QStringLiteral("chlbLnk"));
  btnExit_ = new QPushButton(av.GetText(kTxtLinkTestClose), this);
  btnExit_->setObjectName(QStringLiteral("btnExit"));
  stbrLnk_ = new QLabel(av.GetText(kTxtLinkTestHint), this);
  stbrLnk_->setObjectName(QStringLiteral("stbrLnk"));
  stbrLnk_->setFrameShape(QFrame::Panel);
  stbrLnk_->setFrameShadow(QFrame::Sunken);
  stbrLnk_->setWordWrap(true);

  auto* v = new QVBoxLayout(this);
  v->addWidget(lblHinweis_);
  v->addWidget(chlbLnk_, 1);
  v->addWidget(btnExit_, 0, Qt::AlignRight);
  v->addWidget(stbrLnk_);

  // Fill runs before itemChanged is connected, so setting the initial check states does not call
  // SetLinkTest.
  Fill();
  connect(chlbLnk_, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
    // The row is the switch index: row i shows text kTxtLinkTestFirst + i and its state is lt[i].
    SetLinkTest(end(), chlbLnk_->row(it), it->checkState() == Qt::Checked);
  });
  connect(btnExit_, &QPushButton::clicked, this, &QWidget::close);
}

T_ComVar& TfmLnk::end() { return endNumber_ == 1 ? st_.es1 : st_.es2; }

void TfmLnk::Fill() {
  const T_AllgVar& av = st_.av;
  const int n = LinkTestEntries(av);
  for (int i = 0; i < n; ++i) {
    auto* it = new QListWidgetItem(av.GetText(kTxtLinkTestFirst + i), chlbLnk_);
    // Entries are checkable but not editable, so itemChanged fires only when a check state
    // changes.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(end().se.lt[i] ? Qt::Checked : Qt::Unchecked);
  }
  if (n > 0) chlbLnk_->setCurrentRow(0);
}

void TfmLnk::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // placed_ makes the placement happen once, so later shows keep wherever the user moved the
  // window. Without a parent there is nothing to place it against.
  if (placed_ || !parentWidget()) return;
  placed_ = true;
  // 32 pixels below the main window's top, 10 pixels inside its right edge.
  const QRect h = parentWidget()->window()->frameGeometry();
  // With the main frame's right edge at 1200 and this frame 300 wide, x is 890.
  move(h.right() - 10 - frameGeometry().width(), h.top() + 32);
}

void TfmLnk::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TfmLnk::closeEvent(QCloseEvent* e) {
  // Whatever was ticked, the end works normally again.
  ClearLinkTests(end());
  QWidget::closeEvent(e);
}

}  // namespace telebench
