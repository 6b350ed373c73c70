/*
 * Builds the options dialog as a one-column check list, one entry per option OptionCount reports.
 * Captions are the consecutive texts from kTxtOptionFirst, and the ticks come from the stored
 * option bytes. accept reads every tick back in list order and hands the list to StoreOptions
 * before the dialog closes.
 */
#include "ui/TfmOpt.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <vector>

#include "app/HelpContexts.h"
#include "app/Options.h"
#include "core/Station.h"
#include "core/TextIds.h"

namespace telebench {

TfmOpt::TfmOpt(Station& st, QWidget* parent) : DialogFrame(st, kHelpOptions, parent) {
  setObjectName(QStringLiteral("TfmOpt"));
  AtMainWindowRight(64);
  const T_AllgVar& av = st.av;
  setWindowTitle(av.GetText(kTxtOptionsTitle));

  chlbOpt_ = new CheckList(this, 1);
  chlbOpt_->setObjectName(QStringLiteral("chlbOpt"));
  const int n = OptionCount(av);
  QStringList captions;
  for (int k = 0; k < n; ++k) captions << av.GetText(kTxtOptionFirst + k);
  chlbOpt_->SetItems(captions);
  // A nonzero stored byte counts as ticked, so entry k shows option k.
  for (int k = 0; k < n; ++k) chlbOpt_->setOn(k, av.files.paramRec.options[k] != 0);

  auto* v = new QVBoxLayout(this);
  v->addWidget(chlbOpt_);
  v->addWidget(StatusLine());
  v->addLayout(ButtonRow());
  Register(chlbOpt_, 0);
  LabelButtons();
}

void TfmOpt::accept() {
  std::vector<bool> ticked;
  // Ticks are gathered by index, so position k goes back to option k.
  for (int k = 0; k < chlbOpt_->count(); ++k) ticked.push_back(chlbOpt_->isOn(k));
  StoreOptions(st_.av.files.paramRec, ticked);
  QDialog::accept();
}

}  // namespace telebench
