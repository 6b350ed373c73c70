/*
 * Builds the find dialog: a field holding the previous search text, selected so typing replaces
 * it, a case check box, and a vertical button box with a forward and a backward find button and
 * Cancel. Both find buttons have the accept role, and each first records its direction in
 * forward_, so after exec() returns accepted the caller reads text(), matchCase() and forward().
 * The find buttons are disabled while the field is empty, so an accepted dialog always carries
 * some text.
 */
#include "ui/FindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/AllgVar.h"
#include "core/TextIds.h"

namespace telebench {

FindDialog::FindDialog(const T_AllgVar& av, const QString& text, bool matchCase, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("dlgFind"));
  setWindowTitle(av.GetText(kTxtFindTitle));
  lblText_ = new QLabel(av.GetText(kTxtFindWhat), this);
  edText_ = new QLineEdit(text, this);
  edText_->setObjectName(QStringLiteral("edFind"));
  edText_->setToolTip(av.GetText(kTxtFindWhat + 1));
  edText_->setMinimumWidth(320);
  edText_->selectAll();
  lblText_->setBuddy(edText_);
  cbCase_ = new QCheckBox(av.GetText(kTxtFindMatchCase), this);
  cbCase_->setObjectName(QStringLiteral("cbCase"));
  cbCase_->setChecked(matchCase);

  auto* knoepfe = new QDialogButtonBox(Qt::Vertical, this);
  // The two direction captions are the texts that follow kTxtMenuFind in the station's text table.
  btnNext_ = knoepfe->addButton(av.GetText(kTxtMenuFind + 1), QDialogButtonBox::AcceptRole);
  btnNext_->setObjectName(QStringLiteral("btnNext"));
  btnPrev_ = knoepfe->addButton(av.GetText(kTxtMenuFind + 2), QDialogButtonBox::AcceptRole);
  btnPrev_->setObjectName(QStringLiteral("btnPrev"));
  btnCancel_ = knoepfe->addButton(av.GetText(kTxtButtonCancel), QDialogButtonBox::RejectRole);
  btnNext_->setDefault(true);
  // The flag is set during the same click that accepts the dialog, so it is settled by the time
  // the caller's exec() returns.
  connect(btnNext_, &QPushButton::clicked, this, [this] { forward_ = true; });
  connect(btnPrev_, &QPushButton::clicked, this, [this] { forward_ = false; });
  connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto enable = [this] {
    const bool da = !edText_->text().isEmpty();
    btnNext_->setEnabled(da);
    btnPrev_->setEnabled(da);
  };
  connect(edText_, &QLineEdit::textChanged, this, enable);
  // Run once here so the buttons match the text passed in before any edit happens.
  enable();

  auto* g = new QGridLayout(this);
  g->addWidget(lblText_, 0, 0);
  g->addWidget(edText_, 0, 1);
  g->addWidget(cbCase_, 1, 1);
  // The button box spans rows 0 to 2 of column 2; stretching the empty row 2 keeps the label,
  // field and check box at the top.
  g->addWidget(knoepfe, 0, 2, 3, 1);
  g->setRowStretch(2, 1);
}

QString FindDialog::text() const { return edText_->text(); }
bool FindDialog::matchCase() const { return cbCase_->isChecked(); }

}  // namespace telebench
