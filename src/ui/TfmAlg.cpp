/*
 * The dialog for the general parameters; it edits edit_, which is taken from GeneralEditOf, rather
 * than the station's own fields. The constructor lays out labels and controls in a grid and
 * registers them in focus order. It then captions them with Label, fills them from edit_ with Show
 * and restores the focus position stored in the parameters. accept checks the two address
 * structures and then the data directory, refusing on the first failure with a marked field, the
 * focus and a status text. Only when all checks pass does it write every control back into edit_
 * and close the dialog.
 */
#include "ui/TfmAlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/HelpContexts.h"
#include "config/Beschriftung.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"

namespace telebench {

namespace {

// Refilling keeps the selected index. If the new list is shorter than that index, nothing stays
// selected: for example, index 4 in a list of 3 gives -1.
void FillSelection(QComboBox* cb, const T_AllgVar& av, int n) {
  const int was = cb->currentIndex();
  cb->clear();
  cb->addItems(AuswahlEintraege(av, n));
  cb->setCurrentIndex(was < cb->count() ? was : -1);
}

// A stored index the list does not offer stays as it was.
int32_t SelectionOf(const QComboBox* cb, int32_t was) { return cb->currentIndex() < 0 ? was : cb->currentIndex(); }

// An index outside the list shows no selection; accept then keeps the stored value through
// SelectionOf.
void SelectIndex(QComboBox* cb, int32_t i) { cb->setCurrentIndex(i >= 0 && i < cb->count() ? i : -1); }

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(min, max);
  return s;
}

}  // namespace

TfmAlg::TfmAlg(Station& st, QWidget* parent) : DialogFrame(st, kHelpGeneral, parent), edit_(GeneralEditOf(st)) {
  setObjectName(QStringLiteral("TfmAlg"));
  // Right edge at the main window's, top two tool-bar heights below its top.
  int bar = 30;
  // The offset is at least 30 pixels, or the height of the first tool bar in the parent's window
  // when that is taller. A tool bar 36 pixels high puts the dialog 72 pixels below the window's
  // top.
  if (parent)
    if (const auto* t = parent->window()->findChild<QToolBar*>()) bar = std::max(bar, t->sizeHint().height());
  AtMainWindowRight(2 * bar);

  auto* g = new QGridLayout;
  int row = 0;
  // Label in column 0 and control across columns 1 to 3; the buddy gives the label's shortcut to
  // the control.
  auto line = [&](QLabel*& lbl, QWidget* w) {
    lbl = new QLabel(this);
    lbl->setBuddy(w);
    g->addWidget(lbl, row, 0);
    g->addWidget(w, row, 1, 1, 3);
    ++row;
  };
  edCa_ = new QLineEdit(this);
  edCa_->setObjectName(QStringLiteral("edCa"));
  line(lblCa_, edCa_);
  edIoa_ = new QLineEdit(this);
  edIoa_->setObjectName(QStringLiteral("edIoa"));
  line(lblIoa_, edIoa_);
  cobxDatAdr_ = new QComboBox(this);
  cobxDatAdr_->setObjectName(QStringLiteral("cobxDatAdr"));
  line(lblDatAdr_, cobxDatAdr_);
  edTimeout_ = Spin(this, "edTimeout", kTimeoutMin, kTimeoutMax);
  line(lblTimeout_, edTimeout_);
  cobxAbruf_ = new QComboBox(this);
  cobxAbruf_->setObjectName(QStringLiteral("cobxAbruf"));
  line(lblAbruf_, cobxAbruf_);
  cobxIDX_ = new QComboBox(this);
  cobxIDX_->setObjectName(QStringLiteral("cobxIDX"));
  line(lblIdx_, cobxIDX_);
  edMaxLog_ = Spin(this, "edMaxLog", 0, kMaxLogGrenze);
  line(lblMaxLog_, edMaxLog_);
  edMw100_ = Spin(this, "edMw100", kMw100Min, kMw100Max);
  line(lblMw100_, edMw100_);

  chbSZt_ = new QCheckBox(this);
  chbSZt_->setObjectName(QStringLiteral("chbSZt"));
  chbGen_ = new QCheckBox(this);
  chbGen_->setObjectName(QStringLiteral("chbGen"));
  chbDuplex_ = new QCheckBox(this);
  chbDuplex_->setObjectName(QStringLiteral("chbDuplex"));
  // Each check box takes a row of its own across all four columns.
  for (QCheckBox* c : {chbSZt_, chbGen_, chbDuplex_}) g->addWidget(c, row++, 0, 1, 4);

  chbLog_ = new QCheckBox(this);
  chbLog_->setObjectName(QStringLiteral("chbLog"));
  edLogZykl_ = Spin(this, "edLogZykl", kLogHoursMin, kLogHoursMax);
  lblStd_ = new QLabel(this);
  lblStd_->setObjectName(QStringLiteral("lblStd"));
  lblStd_->setBuddy(edLogZykl_);
  // One row holds the new-log check box, the hours field and the hours label.
  g->addWidget(chbLog_, row, 0);
  g->addWidget(edLogZykl_, row, 1);
  g->addWidget(lblStd_, row, 2);
  ++row;
  chbMitDatum_ = new QCheckBox(this);
  chbMitDatum_->setObjectName(QStringLiteral("chbMitDatum"));
  g->addWidget(chbMitDatum_, row++, 0, 1, 4);

  edLogVerz_ = new QLineEdit(this);
  edLogVerz_->setObjectName(QStringLiteral("edLogVerz"));
  edLogVerz_->setMaxLength(kDataDirFieldMax);
  // The directory field is at least 48 widths of the letter x wide.
  edLogVerz_->setMinimumWidth(edLogVerz_->fontMetrics().horizontalAdvance(u'x') * 48);
  btnLogVerz_ = new QPushButton(this);
  btnLogVerz_->setObjectName(QStringLiteral("btnLogVerz"));
  lblLogVerz_ = new QLabel(this);
  lblLogVerz_->setBuddy(edLogVerz_);
  g->addWidget(lblLogVerz_, row, 0);
  g->addWidget(edLogVerz_, row, 1, 1, 2);
  g->addWidget(btnLogVerz_, row, 3);
  // Extra width goes to column 2, which stretches the directory field and the wide controls.
  g->setColumnStretch(2, 1);

  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  v->addWidget(StatusLine());
  v->addLayout(ButtonRow());

  // The controls in the order the focus position counts them.
  Register(edCa_, HinweisNr(kTxtCaStructure));
  Register(edIoa_, HinweisNr(kTxtIoaStructure));
  Register(cobxDatAdr_, 0);
  Register(edTimeout_, HinweisNr(kTxtTransferTimeout));
  Register(cobxAbruf_, 0);
  Register(cobxIDX_, 0);
  Register(edMaxLog_, HinweisNr(kTxtMaxLog));
  Register(edMw100_, HinweisNr(kTxtNormalised100));
  Register(chbSZt_, 0);
  Register(chbGen_, 0);
  Register(chbDuplex_, 0);
  Register(chbLog_, 0);
  Register(edLogZykl_, HinweisNr(kTxtLogHours));
  Register(chbMitDatum_, 0);
  Register(edLogVerz_, HinweisNr(kTxtDataDirField));

  // Date-in-name can be used only while new-log is checked. toggled fires only on a change, so
  // Show sets the starting state itself.
  connect(chbLog_, &QCheckBox::toggled, chbMitDatum_, &QWidget::setEnabled);
  connect(btnLogVerz_, &QPushButton::clicked, this, [this] { ChooseDirectory(); });
  for (QLineEdit* e : {edCa_, edIoa_, edLogVerz_})
    connect(e, &QLineEdit::textEdited, this, [e] { MarkRefused(e, false); });
  // Enter in the directory field opens the chooser instead of closing the dialog.
  edLogVerz_->installEventFilter(this);

  // Label must run before Show: Show selects list indices, and SelectIndex on a list that is still
  // empty would select nothing.
  Label();
  Show();
  // The focus returns to the control that had it when the dialog was last accepted.
  SetFocusPosition(edit_.ap.ilo);
}

void TfmAlg::Label() {
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(kTxtGeneralTitle));
  lblCa_->setText(av.GetText(kTxtCaStructure));
  lblIoa_->setText(av.GetText(kTxtIoaStructure));
  lblDatAdr_->setText(av.GetText(kTxtDataAddressList));
  lblTimeout_->setText(av.GetText(kTxtTransferTimeout));
  lblAbruf_->setText(av.GetText(kTxtCallList));
  lblIdx_->setText(av.GetText(kTxtIndexFileList));
  lblMaxLog_->setText(av.GetText(kTxtMaxLog));
  lblMw100_->setText(av.GetText(kTxtNormalised100));
  chbSZt_->setText(av.GetText(kTxtSuTimeTags));
  chbGen_->setText(av.GetText(kTxtSbTimeTags));
  chbDuplex_->setText(av.GetText(kTxtDuplex));
  chbLog_->setText(av.GetText(kTxtNewLogEvery));
  lblStd_->setText(av.GetText(kTxtLogHours));
  chbMitDatum_->setText(av.GetText(kTxtLogNameDate));
  lblLogVerz_->setText(av.GetText(kTxtDataDirField));
  btnLogVerz_->setText(av.GetText(kTxtDirChooserButton));
  FillSelection(cobxDatAdr_, av, kTxtDataAddressList);
  FillSelection(cobxAbruf_, av, kTxtCallList);
  FillSelection(cobxIDX_, av, kTxtIndexFileList);
  LabelButtons();
}

void TfmAlg::Show() {
  const T_AllgVar& av = st_.av;
  const T_AllgPar& ap = edit_.ap;
  edCa_->setText(StructText(av, ap.adrca));
  edIoa_->setText(StructText(av, ap.adrioa));
  SelectIndex(cobxDatAdr_, ap.datadr);
  edTimeout_->setValue(ap.timeout);
  SelectIndex(cobxAbruf_, ap.abruf);
  SelectIndex(cobxIDX_, ap.idx);
  edMaxLog_->setValue(ap.MaxLog);
  edMw100_->setValue(ap.mw100);
  chbSZt_->setChecked(ap.szt);
  chbGen_->setChecked(ap.gen);
  chbDuplex_->setChecked(ap.duplex);
  chbLog_->setChecked(edit_.newLogEvery);
  edLogZykl_->setValue(edit_.logHours);
  chbMitDatum_->setChecked(edit_.logNameDate);
  chbMitDatum_->setEnabled(edit_.newLogEvery);
  edLogVerz_->setText(edit_.dataDir);
}

void TfmAlg::ChooseDirectory() {
  const QString title = st_.av.GetText(kTxtDirChooserTitle);
  const QString start = edLogVerz_->text();
  // A chooseDirectory function, when one is set, replaces the platform's directory dialog.
  const QString dir = chooseDirectory ? chooseDirectory(title, start)
                                      : QFileDialog::getExistingDirectory(this, title, start, QFileDialog::ShowDirsOnly);
  // A cancelled choice leaves the field as it was.
  if (dir.isEmpty()) return;
  // The directory always ends in a slash: "/data/log" becomes "/data/log/".
  edLogVerz_->setText(dir.endsWith(u'/') ? dir : dir + u'/');
  MarkRefused(edLogVerz_, false);
}

void TfmAlg::Refuse(QLineEdit* field, const QString& why) {
  MarkRefused(field, true);
  field->setFocus(Qt::OtherFocusReason);
  ShowStatus(why);
}

void TfmAlg::accept() {
  const T_AllgVar& av = st_.av;
  T_AdrStruktur ca, ioa;
  // The CA structure is checked against kCaBits and the IOA structure against kOaBits, in that
  // order. The first that fails is refused and nothing is written.
  if (!StructParse(edCa_->text(), av.texts.khex, kCaBits, ca)) {
    Refuse(edCa_, av.GetText(kTxtCaStructure) + QStringLiteral(": ") + av.GetText(kTxtRefuseStructure));
    return;
  }
  if (!StructParse(edIoa_->text(), av.texts.khex, kOaBits, ioa)) {
    Refuse(edIoa_, av.GetText(kTxtIoaStructure) + QStringLiteral(": ") + av.GetText(kTxtRefuseStructure));
    return;
  }
  QString dir = edLogVerz_->text();
  // The value dir holds after this check, not the field's text, is what gets stored.
  switch (PrepareDataDir(st_, dir)) {
    case DataDirCheck::Ok:
      break;
    case DataDirCheck::Declined:
      Refuse(edLogVerz_, av.GetText(kTxtDataDirField));
      return;
    case DataDirCheck::CannotCreate:
      // The message ends with the field's text so the refused path is shown.
      Refuse(edLogVerz_, av.GetText(kTxtDirCannotCreate) + edLogVerz_->text());
      return;
  }

  // Writing starts only once every check has passed, so a refused accept leaves edit_ untouched.
  T_AllgPar& ap = edit_.ap;
  ap.adrca = ca;
  ap.adrioa = ioa;
  // A list with no selection keeps the stored index it had before.
  ap.datadr = SelectionOf(cobxDatAdr_, ap.datadr);
  ap.timeout = edTimeout_->value();
  ap.abruf = SelectionOf(cobxAbruf_, ap.abruf);
  ap.idx = SelectionOf(cobxIDX_, ap.idx);
  ap.MaxLog = edMaxLog_->value();
  ap.mw100 = edMw100_->value();
  ap.szt = chbSZt_->isChecked();
  ap.gen = chbGen_->isChecked();
  ap.duplex = chbDuplex_->isChecked();
  // The current focus position is stored and restored by the constructor at the next opening.
  ap.ilo = focusPosition();
  edit_.newLogEvery = chbLog_->isChecked();
  edit_.logHours = edLogZykl_->value();
  edit_.logNameDate = chbMitDatum_->isChecked();
  edit_.dataDir = dir;
  QDialog::accept();
}

bool TfmAlg::eventFilter(QObject* o, QEvent* e) {
  if (o == edLogVerz_ && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Return and keypad Enter both open the chooser, and the event is consumed so the dialog does
    // not close.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      ChooseDirectory();
      return true;
    }
  }
  // All other events go to the dialog frame's own filter.
  return DialogFrame::eventFilter(o, e);
}

}  // namespace telebench
