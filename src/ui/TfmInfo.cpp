/*
 * Builds the modal information box from the station's InfoLines. The list takes no focus or
 * selection and is sized to fit its widest line, with a centred OK button below it. Any key press
 * accepts the dialog.
 */
#include "ui/TfmInfo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MainCommands.h"
#include "core/Station.h"
#include "core/TextIds.h"

namespace telebench {

TfmInfo::TfmInfo(Station& st, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfmInfo"));
  setWindowTitle(st.av.GetText(kTxtInfoTitle));
  lbInfo_ = new QListWidget(this);
  lbInfo_->setObjectName(QStringLiteral("lbInfo"));
  lbInfo_->setFocusPolicy(Qt::NoFocus);
  lbInfo_->setSelectionMode(QAbstractItemView::NoSelection);
  lbInfo_->addItems(InfoLines(st));
  // The minimum width is the widest line's pixel advance plus 40; the minimum height is one line
  // more than the count, so 5 lines give 6 line heights.
  int width = 0;
  for (int i = 0; i < lbInfo_->count(); ++i)
    width = std::max(width, lbInfo_->fontMetrics().horizontalAdvance(lbInfo_->item(i)->text()));
  lbInfo_->setMinimumWidth(width + 40);
  lbInfo_->setMinimumHeight((lbInfo_->count() + 1) * lbInfo_->fontMetrics().height());

  auto* ok = new QPushButton(st.av.GetText(kTxtButtonOk), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addStretch(1);
  auto* v = new QVBoxLayout(this);
  v->addWidget(lbInfo_);
  v->addLayout(row);
}

void TfmInfo::keyPressEvent(QKeyEvent* e) {
  // The event is accepted so it goes no further, and every key, Escape included, ends the dialog
  // as Accepted.
  e->accept();
  accept();
}

}  // namespace telebench
