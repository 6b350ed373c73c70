/*
 * Lays out the end-parameter dialog as label and field pairs on a four-column grid and fills it
 * from a copy of the record. The function choice relabels and refills the address controls. Show
 * turns the copy into an EndEdit and spreads it over the controls. Read gathers the controls back
 * into an EndEdit, and accept passes that to TakeEndEdit. A refusal marks and focuses the refused
 * field; otherwise accept stores the record together with the focus position. Editing a field's
 * text clears its refused mark, and F4 or a right click in the address field opens the IPv4 pick
 * list.
 */
#include "ui/TfmPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/HelpContexts.h"
#include "config/Beschriftung.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "link/Verbindung.h"
#include "ui/TfmTyp.h"

namespace telebench {

namespace {

// An entry field whose right click or F4 opens a pick list.
class PickField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // Without a callback a right click still opens no menu, because the event is accepted either
  // way, and F4 goes to the ordinary key handling.
  std::function<void()> pick;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    e->accept();
    if (pick) pick();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (pick && e->key() == Qt::Key_F4) {
      e->accept();
      pick();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

// A plain line edit with an object name and a limit on typed characters, for example 5 for the
// port and the timers.
QLineEdit* Field(QWidget* parent, const char* name, int maxLength = 12) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(maxLength);
  return e;
}

// Label keeps only this many leading entries of the language file's function list for each end.
constexpr int kEs1Functions = 4, kEs2Functions = 3;  // the monitor is ES1's only

}  // namespace

// Any end number other than 2 is treated as 1.
TfmPort::TfmPort(Station& st, int endNumber, const T_BetriebsPar& bp, const QStringList& adapters, QWidget* parent)
    : DialogFrame(st, kHelpEndParameters, parent), endNumber_(endNumber == 2 ? 2 : 1), copy_(bp), adapters_(adapters) {
  setObjectName(QStringLiteral("TfmPort"));
  AtMainWindowRight(64);

  auto* g = new QGridLayout;
  int row = 0;
  // Puts a label in `column` and its field one column to the right, making the field the label's
  // buddy; accept later finds a refused field's caption through that link. `row` is captured by
  // reference, so each call uses the current row.
  auto line = [&](QLabel*& lbl, QWidget* w, int column = 0) {
    lbl = new QLabel(this);
    lbl->setBuddy(w);
    g->addWidget(lbl, row, column);
    g->addWidget(w, row, column + 1);
  };
  cbFkt_ = new QComboBox(this);
  cbFkt_->setObjectName(QStringLiteral("cbFkt"));
  line(lblFkt_, cbFkt_);
  ++row;
  cbEIp_ = new QComboBox(this);
  cbEIp_->setObjectName(QStringLiteral("cbEIp"));
  line(lblEIp_, cbEIp_);
  ++row;
  auto* ip = new PickField(this);
  ip->setObjectName(QStringLiteral("edIP"));
  ip->setMaxLength(kAddressFieldMax);
  ip->pick = [this] { PickAddress(); };
  edIP_ = ip;
  line(lblIP_, edIP_);
  ++row;
  edPort_ = Field(this, "edPort", 5);
  line(lblPort_, edPort_);
  cbFrTyp_ = new QComboBox(this);
  cbFrTyp_->setObjectName(QStringLiteral("cbFrTyp"));
  line(lblFrTyp_, cbFrTyp_, 2);
  ++row;
  // The timers go two to a row: t0 and t2 take columns 0–1, t1 and t3 take columns 2–3, and the
  // row advances after each odd index.
  static const char* const kTimers[] = {"edT0", "edT1", "edT2", "edT3"};
  for (int i = 0; i < 4; ++i) {
    edT_[size_t(i)] = Field(this, kTimers[i], 5);
    line(lblT_[size_t(i)], edT_[size_t(i)], (i % 2) * 2);
    if (i % 2) ++row;
  }
  edK_ = Field(this, "edK", 4);
  line(lblK_, edK_);
  edW_ = Field(this, "edW", 4);
  line(lblW_, edW_, 2);
  ++row;
  edLg_ = Field(this, "edLg", 3);
  line(lblLg_, edLg_);
  ++row;
  chbBefCon_ = new QCheckBox(this);
  chbBefCon_->setObjectName(QStringLiteral("chbBefCon"));
  // Both check boxes span all four columns without a label, and row++ moves below each one.
  g->addWidget(chbBefCon_, row++, 0, 1, 4);
  chbBefTest_ = new QCheckBox(this);
  chbBefTest_->setObjectName(QStringLiteral("chbBefTest"));
  g->addWidget(chbBefTest_, row++, 0, 1, 4);
  edBefTol_ = Field(this, "edBefTol", 8);
  line(lblBefTol_, edBefTol_);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);

  auto* v = new QVBoxLayout(this);
  v->addLayout(g);
  v->addWidget(StatusLine());
  v->addLayout(ButtonRow());

  // The controls in the order the focus position counts them.
  Register(cbFkt_, 0);
  Register(cbEIp_, HinweisNr(kTxtLocalAddress));
  Register(edIP_, HinweisNr(kTxtRemoteAddress));
  Register(edPort_, HinweisNr(kTxtPort));
  Register(cbFrTyp_, 0);
  // The timer texts lie three ids apart, the same stride Label uses for their captions.
  for (int i = 0; i < 4; ++i) Register(edT_[size_t(i)], HinweisNr(kTxtTimerFirst + 3 * i));
  Register(edK_, HinweisNr(kTxtWindowK));
  Register(edW_, HinweisNr(kTxtWindowW));
  Register(edLg_, 0);
  Register(chbBefCon_, 0);
  Register(chbBefTest_, 0);
  Register(edBefTol_, HinweisNr(kTxtCommandTolerance));

  // Typing in any text field clears the refused mark that accept may have set on it.
  for (QLineEdit* e : {edIP_, edPort_, edT_[0], edT_[1], edT_[2], edT_[3], edK_, edW_, edLg_, edBefTol_})
    connect(e, &QLineEdit::textEdited, this, [e] { MarkRefused(e, false); });

  // Label fills the combo lists before Show selects entries in them. FunctionChanged is connected
  // only afterwards, so this filling and selecting does not fire it; Show calls it directly
  // instead.
  Label();
  Show();
  connect(cbFkt_, &QComboBox::currentIndexChanged, this, [this] { FunctionChanged(); });
  // The record's ilo restores the focus position, and accept writes it back.
  SetFocusPosition(copy_.ilo);
}

// Maps the field named in a TakeEndEdit refusal to its control; None gives null.
QWidget* TfmPort::field(EndField f) const {
  switch (f) {
    case EndField::Address: return edIP_;
    case EndField::Port: return edPort_;
    case EndField::T0: return edT_[0];
    case EndField::T1: return edT_[1];
    case EndField::T2: return edT_[2];
    case EndField::T3: return edT_[3];
    case EndField::K: return edK_;
    case EndField::W: return edW_;
    case EndField::Length: return edLg_;
    case EndField::Tolerance: return edBefTol_;
    case EndField::None: break;
  }
  return nullptr;
}

// With no entry selected (index -1, as right after clear) the function counts as off. Otherwise
// the combo index is the function number, so the list order must match the fkt values.
int TfmPort::function() const { return cbFkt_->currentIndex() < 0 ? fktAus : cbFkt_->currentIndex(); }

void TfmPort::Label() {
  const T_AllgVar& av = st_.av;
  // The titles for ES1 and ES2 are consecutive text ids.
  setWindowTitle(av.GetText(kTxtPortTitle + endNumber_ - 1));
  lblFkt_->setText(av.GetText(kTxtFunctionList));
  const QStringList functions = AuswahlEintraege(av, kTxtFunctionList);
  cbFkt_->clear();
  // Clearing the list drops its selection; Show sets it again.
  cbFkt_->addItems(functions.mid(0, endNumber_ == 1 ? kEs1Functions : kEs2Functions));
  lblFrTyp_->setText(av.GetText(kTxtFrameTypeList));
  cbFrTyp_->clear();
  cbFrTyp_->addItems(AuswahlEintraege(av, kTxtFrameTypeList));
  for (int i = 0; i < 4; ++i) lblT_[size_t(i)]->setText(av.GetText(kTxtTimerFirst + 3 * i));
  lblK_->setText(av.GetText(kTxtWindowK));
  lblW_->setText(av.GetText(kTxtWindowW));
  lblLg_->setText(av.GetText(kTxtApduLength));
  chbBefCon_->setText(av.GetText(kTxtAutoConfirm));
  chbBefTest_->setText(av.GetText(kTxtTimeTagTest));
  lblBefTol_->setText(av.GetText(kTxtCommandTolerance));
  LabelButtons();
}

void TfmPort::Show() {
  const EndEdit e = EndEditOf(copy_);
  // A stored index out of range falls back to the first entry; for example fkt 5 with three
  // entries selects 0.
  cbFkt_->setCurrentIndex(e.fkt >= 0 && e.fkt < cbFkt_->count() ? e.fkt : 0);
  // This must run before anr is applied, because it refills cbEIp_ with adapters or local
  // addresses, and an index set earlier would be lost.
  FunctionChanged();
  cbEIp_->setCurrentIndex(e.anr >= 0 && e.anr < cbEIp_->count() ? e.anr : 0);
  edIP_->setText(e.address);
  edPort_->setText(e.port);
  cbFrTyp_->setCurrentIndex(e.frtyp >= 0 && e.frtyp < cbFrTyp_->count() ? e.frtyp : 0);
  for (int i = 0; i < 4; ++i) edT_[size_t(i)]->setText(e.timers[size_t(i)]);
  edK_->setText(e.k);
  edW_->setText(e.w);
  edLg_->setText(e.length);
  edBefTol_->setText(e.tolerance);
  chbBefCon_->setChecked(e.bcon);
  chbBefTest_->setChecked(e.btest);
}

void TfmPort::FunctionChanged() {
  // The address controls name what they hold for the chosen function.
  const T_AllgVar& av = st_.av;
  const bool monitor = function() == fktMonitor;
  lblEIp_->setText(av.GetText(monitor ? kTxtAdapter : kTxtLocalAddress));
  lblIP_->setText(av.GetText(monitor ? kTxtMonitorAddresses : kTxtRemoteAddress));
  lblPort_->setText(av.GetText(monitor ? kTxtMonitorPort : kTxtPort));
  ChangeHint(cbEIp_, monitor ? 0 : HinweisNr(kTxtLocalAddress));
  ChangeHint(edIP_, HinweisNr(monitor ? kTxtMonitorAddresses : kTxtRemoteAddress));
  ChangeHint(edPort_, HinweisNr(monitor ? kTxtMonitorPort : kTxtPort));
  // The old index is kept across the refill if it still fits; for example index 2 with a single
  // adapter falls back to 0.
  const int was = cbEIp_->currentIndex();
  cbEIp_->clear();
  if (monitor)
    cbEIp_->addItems(adapters_.isEmpty() ? QStringList{av.GetText(kTxtNoAdapter)} : adapters_);
  else
    cbEIp_->addItems(av.ips);
  cbEIp_->setCurrentIndex(was >= 0 && was < cbEIp_->count() ? was : 0);
  // The frame type is editable only while monitoring.
  cbFrTyp_->setEnabled(monitor);
}

EndEdit TfmPort::Read() const {
  EndEdit e;
  e.fkt = function();
  // std::max turns an empty selection (-1) into 0.
  e.anr = std::max(cbEIp_->currentIndex(), 0);
  e.frtyp = std::max(cbFrTyp_->currentIndex(), 0);
  e.address = edIP_->text();
  e.port = edPort_->text();
  for (int i = 0; i < 4; ++i) e.timers[size_t(i)] = edT_[size_t(i)]->text();
  e.k = edK_->text();
  e.w = edW_->text();
  e.length = edLg_->text();
  e.tolerance = edBefTol_->text();
  e.bcon = chbBefCon_->isChecked();
  e.btest = chbBefTest_->isChecked();
  return e;
}

// The pick list starts at the current address when that parses as dotted IPv4; otherwise rec keeps
// its default ip.
void TfmPort::PickAddress() {
  T_PickRec rec;
  uint32_t ip = 0;
  if (ParseDotted(edIP_->text().trimmed(), ip)) rec.ip = ip;
  // 352 pixels left of the dialog, as high as the main window allows.
  const QWidget* main = parentWidget() ? parentWidget()->window() : this;
  TfmTyp d(st_, TfmTyp::Art::Ip, rec, -1, -1, this);
  d.Platzieren(frameGeometry().left() - kPickBreite, main->geometry().top(), main->height());
  // Cancel, or closing without a pick, leaves the field unchanged.
  if (d.exec() != QDialog::Accepted || !d.gepickt()) return;
  edIP_->setText(IpText(d.record().ip));
  // setText does not emit textEdited, so the refused mark is cleared here.
  MarkRefused(edIP_, false);
}

void TfmPort::accept() {
  const T_AllgVar& av = st_.av;
  if (function() == fktMonitor && adapters_.isEmpty()) {
    // Nothing to capture on: the function goes back to off and the dialog stays.
    if (st_.display)
      st_.display->ShowMsg(av.GetText(kTxtMonitorNeedsAdapter) + av.GetText(kTxtNoAdapter), MsgKind::Warning);
    // Selecting off fires FunctionChanged, which relabels the address controls for the non-monitor
    // case.
    cbFkt_->setCurrentIndex(fktAus);
    return;
  }
  // Validation works on a scratch record, so a refusal leaves copy_ untouched.
  T_BetriebsPar bp = copy_;
  const EndRefusal r = TakeEndEdit(Read(), bp);
  // The field is marked and focused, and the status line shows its label's text, found through the
  // buddy link, then the refusal text and detail.
  if (r) {
    QWidget* f = field(r.field);
    MarkRefused(f, true);
    f->setFocus(Qt::OtherFocusReason);
    QString name;
    for (QLabel* l : findChildren<QLabel*>())
      if (l->buddy() == f) name = l->text();
    ShowStatus(name + QStringLiteral(": ") + av.GetText(r.text) + r.detail);
    return;
  }
  // Stored in the record so that the next dialog restores the focus through SetFocusPosition.
  bp.ilo = focusPosition();
  copy_ = bp;
  QDialog::accept();
}

}  // namespace telebench
