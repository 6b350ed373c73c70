/*
 * Edits one send set of a Sender in a non-modal dialog. The constructor takes a working copy of
 * the set. Build lays out every row once, and Show fills the rows and makes visible only those
 * that the set's type uses. Collect reads the visible fields back into the copy and marks fields
 * that do not read. Type and trigger changes, picks, file loads and language changes all collect
 * before they redraw, so edits survive. Store checks the copy, hands it to the sender and re-reads
 * the sender's version. ValueField is the value spin box, which writes and reads text by the set's
 * type.
 */
#include "ui/TfmSeTe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "config/Beschriftung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "decode/TypeIds.h"
#include "send/SendValue.h"
#include "send/Sender.h"
#include "send/SetFile.h"
#include "ui/TfmTyp.h"

namespace telebench {

namespace {

// Used to split a day-count time into whole days and seconds of the day, and to join them back.
constexpr int kSecondsPerDay = 86400;
// The date edit's first day stands for "no date": today is sent.
const QDate kNoDate(1899, 12, 30);
// After Send, the time the sender needs to advance a counting set before
// the editor shows it again.
constexpr int kCountUpDelayMs = 150;

// The item of a type in the type box: " t=name".
QString TypeItem(const T_AllgVar& av, int t) {
  // The three-character form of the type text is the default; a non-empty pick-type name text
  // replaces it for types 128 and above.
  QString name = TypText(av.texts, t, 3);
  if (t >= 128 && !av.GetText(kTxtPickTypeName + t).isEmpty()) name = av.GetText(kTxtPickTypeName + t);
  // For example, type 5 gives " 5=" followed by its name, and the item's data holds 5 so findData
  // can locate it.
  return QStringLiteral(" %1=").arg(t) + name;
}

// Builds one single-bit mask per check-list item, in item order, at the bit that QualifierItemBit
// gives for that kind and item.
std::vector<uint32_t> QualifierMasks(int kind, int items) {
  std::vector<uint32_t> m;
  for (int k = 0; k < items; ++k) m.push_back(1u << QualifierItemBit(kind, k));
  return m;
}

// Accelerated stepping makes a held arrow speed up, which helps over the wide ranges these fields
// use.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  s->setAccelerated(true);
  return s;
}

// A row of several controls under one label.
QWidget* Strip(QWidget* parent, const char* name, std::initializer_list<QWidget*> parts) {
  // Zero margins keep the strip aligned with plain widgets in the grid, and the trailing stretch
  // keeps the controls packed to the left.
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  for (QWidget* p : parts) h->addWidget(p);
  h->addStretch(1);
  return w;
}

}  // namespace

// ---------------------------------------------------------------- value field

ValueField::ValueField(const T_AllgVar& av, QWidget* parent) : QAbstractSpinBox(parent), av_(av) {
  setObjectName(QStringLiteral("sfData"));
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // An edit that does not read falls back to the last shown text when focus leaves.
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setKeyboardTracking(true);
}

// Re-renders the stored value under the new type, so the same 32-bit value is shown in the new
// type's notation.
void ValueField::SetType(int typ) {
  typ_ = typ;
  SetValue(value_);
}

// value_ is the last good value; the text is always rebuilt from it, never the other way round.
void ValueField::SetValue(int32_t v) {
  value_ = v;
  lineEdit()->setText(ValueText(av_, typ_, v));
}

bool ValueField::Read(int32_t& v) const { return ParseValue(av_, typ_, text(), v); }

// Returns Intermediate rather than Invalid for unreadable text, so no keystroke is ever blocked;
// Collect catches the bad text instead.
QValidator::State ValueField::validate(QString& input, int&) const {
  int32_t v = 0;
  // Anything may be typed; what does not read is refused when the set is stored.
  return ParseValue(av_, typ_, input, v) ? QValidator::Acceptable : QValidator::Intermediate;
}

// Steps from the typed text if it reads, otherwise from the last good value.
void ValueField::stepBy(int steps) {
  int32_t v = value_;
  if (!Read(v)) v = value_;
  if (ValueKindOf(av_, typ_).kind == vkFloat) {
    // A float value is stepped by whole units in float terms, not by its raw bit pattern.
    SetValue(FloatAsValue(ValueAsFloat(v) + float(steps)));
    return;
  }
  const ValueKind k = ValueKindOf(av_, typ_);
  // The sum is formed in 64 bits so it cannot overflow: with v at INT32_MAX and one step up, n is
  // 2^31 and the second clamp brings it back to INT32_MAX.
  int64_t n = int64_t(v) + steps;
  // A ranged kind is held within its own limits first, so stepping past the top stops at k.max.
  if (k.ranged()) n = std::clamp<int64_t>(n, k.min, k.max);
  SetValue(int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)));
}

// ---------------------------------------------------------------- editor

TfmSeTe::TfmSeTe(Station& st, Sender& sender, int set, QWidget* parent)
    : DialogFrame(st, 0, parent), sender_(sender), set_(set) {
  setObjectName(QStringLiteral("TfmSeTe"));
  setModal(false);
  // All editing works on this copy; the sender's set changes only in Store.
  copy_ = sender_.set(set_);
  copy_.h.state = rsIdle;  // the copy never carries a start request
  // Build must come first, because Relabel and Show write into the widgets and the labels_ map
  // that it creates.
  Build();
  Relabel();
  Show();
  // Restores the focus position saved with the set by Store.
  SetFocusPosition(copy_.h.focus);
  AtMainWindowRight(64);
  connect(this, &QDialog::finished, this, [this] {
    // closed is an optional callback; it is only called when set.
    if (closed) closed();
  });
}

TfmSeTe::~TfmSeTe() = default;

// Finds a child by object name; the result is null when no child has that name.
QWidget* TfmSeTe::field(const char* name) const { return findChild<QWidget*>(QString::fromLatin1(name)); }

void TfmSeTe::Build() {
  const T_AllgVar& av = st_.av;
  auto* v = new QVBoxLayout(this);
  grid_ = new QGridLayout;
  // Only the field column stretches, so labels keep their natural width.
  grid_->setColumnStretch(1, 1);
  v->addLayout(grid_);
  int row = 0;
  // Puts a label in column 0 and the widget in column 1, records the label in labels_ so that Show
  // and Relabel can reach it, and registers the widget with its hint number. Labels start empty;
  // Relabel and Show give them their text.
  auto add = [&](QWidget* w, int hint) {
    auto* l = new QLabel(this);
    l->setBuddy(w);
    grid_->addWidget(l, row, 0);
    grid_->addWidget(w, row, 1);
    labels_[w] = l;
    ++row;
    Register(w, hint);
  };

  sfBez_ = new QLineEdit(this);
  sfBez_->setObjectName(QStringLiteral("sfBez"));
  sfBez_->setMaxLength(kNameMax);
  add(sfBez_, HinweisNr(kTxtLabelSetName));
  cbTrig_ = new QComboBox(this);
  cbTrig_->setObjectName(QStringLiteral("cbAusl"));
  add(cbTrig_, 0);
  sfTrigPar_ = Spin(this, "sfAuslPar", kTriggerParRange.lo, kTriggerParRange.hi);
  add(sfTrigPar_, HinweisNr(kTxtLabelTriggerPar));
  sfAnzT_ = Spin(this, "sfAnzT", kCountRange.lo, kCountRange.hi);
  add(sfAnzT_, HinweisNr(kTxtLabelTelegrams));
  sfWZt_ = Spin(this, "sfWZt", kWaitRange.lo, kWaitRange.hi);
  add(sfWZt_, HinweisNr(kTxtLabelWait));
  sfSend_ = Spin(this, "sfSend", kEndDigitRange.lo, kEndDigitRange.hi);
  add(sfSend_, HinweisNr(kTxtLabelSendEnd));

  cbTyp_ = new QComboBox(this);
  cbTyp_->setObjectName(QStringLiteral("cbTyp"));
  cbTyp_->setMaxVisibleItems(20);
  // Pick positions that map to type 0 are skipped, so the box lists only real types, in pick
  // order.
  for (int p = 1; p <= av.texts.maxpicktyp; ++p)
    if (const int t = PickType(av.texts, p)) cbTyp_->addItem(TypeItem(av, t), t);
  add(cbTyp_, HinweisNr(kTxtLabelSendType));

  cbUrs_ = new QComboBox(this);
  cbUrs_->setObjectName(QStringLiteral("cbUrs"));
  // The two-column list shown beside the cause edits bits 0x80 and 0x40 of cotExt.
  chlbTestNeg_ = new CheckList(this, 2);
  chlbTestNeg_->setObjectName(QStringLiteral("chlbTestNeg"));
  add(Strip(this, "rowCause", {cbUrs_, chlbTestNeg_}), HinweisNr(kTxtLabelSendCause));
  sfHerk_ = Spin(this, "sfHerk", kOriginatorRange.lo, kOriginatorRange.hi);
  add(sfHerk_, HinweisNr(kTxtLabelSendOriginator));
  sfCA_ = new QLineEdit(this);
  sfCA_->setObjectName(QStringLiteral("sfCA"));
  add(sfCA_, HinweisNr(kTxtLabelSendCa));
  sfOA_ = new QLineEdit(this);
  sfOA_->setObjectName(QStringLiteral("sfOA"));
  add(sfOA_, HinweisNr(kTxtLabelSendOa));

  chbTrans_ = new QCheckBox(this);
  chbTrans_->setObjectName(QStringLiteral("chbTrans"));
  sfData_ = new ValueField(av, this);
  // Widens the field to fit 24 digits, so long values and float text fit without scrolling.
  sfData_->setMinimumWidth(sfData_->fontMetrics().horizontalAdvance(QString(24, u'0')));
  add(Strip(this, "rowValue", {chbTrans_, sfData_}), 0);

  // One qualifier row; the controls of the type's kind are shown in it.
  const struct {
    int kind, text, columns;
  } lists[] = {{qkQuality4, kTxtQualityBits4, 4}, {qkQuality5, kTxtQualityBits5, 5},
               {qkCounter, kTxtCounterBits, 3},   {qkProtection, kTxtProtectionBits, 5},
               {qkCommand, kTxtSelectExecute, 1}, {qkParameter, kTxtParamBits, 2}};
  // One check list is created for each qualifier kind, and all of them share this row; Show makes
  // at most one visible.
  auto* q = new QWidget(this);
  q->setObjectName(QStringLiteral("rowQualifier"));
  auto* qh = new QHBoxLayout(q);
  qh->setContentsMargins(0, 0, 0, 0);
  for (const auto& l : lists) {
    auto* c = new CheckList(q, l.columns);
    c->setObjectName(QStringLiteral("chlbQual%1").arg(l.kind));
    c->SetItems(CheckListEintraege(av, l.text));
    qh->addWidget(c);
    qualLists_[l.kind] = c;
  }
  // Two keys now map to one widget, so the hide loop in Show meets it twice and the set-point kind
  // edits the same bit as the command kind.
  qualLists_[qkSetpoint] = qualLists_[qkCommand];  // the same S/E item
  sfQualNr_ = Spin(q, "sfQualNr", 0, 255);
  cbQual101_ = new QComboBox(q);
  cbQual101_->setObjectName(QStringLiteral("cbQual101"));
  cbFile_ = new QComboBox(q);
  cbFile_->setObjectName(QStringLiteral("cbFile"));
  qh->addWidget(sfQualNr_);
  qh->addWidget(cbQual101_);
  qh->addWidget(cbFile_);
  qh->addStretch(1);
  qualRow_ = q;
  add(q, 0);
  sfElapsed_ = Spin(this, "sfElapsed", kElapsedRange.lo, kElapsedRange.hi);
  add(sfElapsed_, HinweisNr(kTxtLabelElapsed));

  // Builds a time row and a date row for one time tag; the suffix keeps the object names of tag 1
  // and tag 2 distinct.
  auto timeRows = [&](TimeRow& t, const char* suffix) {
    t.time = new QTimeEdit(this);
    t.time->setObjectName(QStringLiteral("edZeit") + QLatin1String(suffix));
    t.time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    t.ms = Spin(this, "", kMillisRange.lo, kMillisRange.hi);
    t.ms->setObjectName(QStringLiteral("sfMs") + QLatin1String(suffix));
    t.flagsTime = new CheckList(this, 2);
    t.flagsTime->SetItems(CheckListEintraege(av, kTxtTimeFlags1));
    t.timeRow = Strip(this, "", {t.time, t.ms, t.flagsTime});
    t.timeRow->setObjectName(QStringLiteral("rowTime") + QLatin1String(suffix));
    add(t.timeRow, 0);
    t.date = new QDateEdit(this);
    t.date->setObjectName(QStringLiteral("edDatum") + QLatin1String(suffix));
    // The minimum date is the no-date day, and the special text makes that day show as blank.
    t.date->setMinimumDate(kNoDate);
    t.date->setSpecialValueText(QStringLiteral(" "));
    t.date->setCalendarPopup(true);
    t.flagsDate = new CheckList(this, 2);
    t.flagsDate->SetItems(CheckListEintraege(av, kTxtTimeFlags2));
    t.dateRow = Strip(this, "", {t.date, t.flagsDate});
    t.dateRow->setObjectName(QStringLiteral("rowDate") + QLatin1String(suffix));
    add(t.dateRow, 0);
  };
  timeRows(tag1_, "1");
  timeRows(tag2_, "2");

  lbDir_ = new QListWidget(this);
  lbDir_->setObjectName(QStringLiteral("lbDir"));
  lbDir_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbDir_->setFont(FixedFont());
  add(lbDir_, 0);
  edRaw_ = new QPlainTextEdit(this);
  edRaw_->setObjectName(QStringLiteral("edRaw"));
  edRaw_->setFont(FixedFont());
  edRaw_->setTabChangesFocus(true);
  add(edRaw_, HinweisNr(kTxtLabelRawBytes));
  cbData_ = new QComboBox(this);
  cbData_->setObjectName(QStringLiteral("cbData"));
  add(cbData_, HinweisNr(kTxtLabelDataFile));

  v->addWidget(StatusLine());
  QHBoxLayout* buttons = ButtonRow();
  btnSend_ = new QPushButton(this);
  btnSend_->setObjectName(QStringLiteral("btnSend"));
  // Send sits just before Cancel in the shared button row.
  buttons->insertWidget(buttons->indexOf(btnCancel_), btnSend_);
  connect(btnSend_, &QPushButton::clicked, this, &TfmSeTe::SendCommand);
  v->addLayout(buttons);

  connect(cbTyp_, &QComboBox::currentIndexChanged, this, &TfmSeTe::TypeChosen);
  connect(cbTrig_, &QComboBox::currentIndexChanged, this, &TfmSeTe::TriggerChosen);
  // The value is checked both when editing ends and on each typed change, so the mark follows the
  // text live.
  connect(sfData_, &QAbstractSpinBox::editingFinished, this, [this] {
    int32_t v = 0;
    Mark(sfData_, !sfData_->Read(v));
  });
  connect(sfData_->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [this] {
    int32_t v = 0;
    Mark(sfData_, !sfData_->Read(v));
  });
  for (QLineEdit* a : {sfCA_, sfOA_})
    connect(a, &QLineEdit::textEdited, this, [this, a] {
      uint32_t x = 0;
      // The same handler serves both address fields; the field decides whether it is read as a
      // common or an object address.
      Mark(a, !AdrParse(st_.av, a == sfCA_ ? AdrKind::Common : AdrKind::Object, a->text().trimmed(), x));
    });
  // F12 picks in the type, cause and address fields.
  for (QWidget* w : {static_cast<QWidget*>(cbTyp_), static_cast<QWidget*>(cbUrs_), static_cast<QWidget*>(sfCA_),
                     static_cast<QWidget*>(sfOA_)})
    w->installEventFilter(this);
}

void TfmSeTe::Relabel() {
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(kTxtSetCaption) + QString::number(set_) + av.GetText(kTxtDefinitionCaption));
  const auto label = [&](QWidget* w, int text) {
    // A widget with no label in labels_ yields null here and is skipped.
    if (QLabel* l = labels_[w]) l->setText(av.GetText(text));
  };
  label(sfBez_, kTxtLabelSetName);
  label(cbTrig_, kTxtTrigger);
  label(sfAnzT_, kTxtLabelTelegrams);
  label(sfWZt_, kTxtLabelWait);
  label(sfSend_, kTxtLabelSendEnd);
  label(cbTyp_, kTxtLabelSendType);
  // The cause label belongs to the strip that holds both cause controls, which is found by its
  // object name.
  label(findChild<QWidget*>(QStringLiteral("rowCause")), kTxtLabelSendCause);
  label(sfHerk_, kTxtLabelSendOriginator);
  label(sfCA_, kTxtLabelSendCa);
  label(sfOA_, kTxtLabelSendOa);
  label(sfElapsed_, kTxtLabelElapsed);
  label(lbDir_, kTxtLabelDirectory);
  label(edRaw_, kTxtLabelRawBytes);
  label(cbData_, kTxtLabelDataFile);
  chlbTestNeg_->SetItems(CheckListEintraege(av, kTxtTestNeg));
  // The trigger-parameter label is not set here: TriggerChosen chooses its text by trigger kind.
  // The value, qualifier and time labels depend on the type, so Show sets them.
  chbTrans_->setText(av.GetText(kTxtTransient));
  {
    // Blocking signals keeps the clear and refill from calling TriggerChosen with a passing index
    // of -1; the saved index is restored afterwards.
    const QSignalBlocker b(cbTrig_);
    const int i = cbTrig_->currentIndex();
    cbTrig_->clear();
    cbTrig_->addItems(AuswahlEintraege(av, kTxtTrigger));
    cbTrig_->setCurrentIndex(i);
  }
  // The chosen item is lost here; Show sets it again from the copy.
  cbQual101_->clear();
  cbQual101_->addItems(AuswahlEintraege(av, kTxtCounterQualifier));
  LabelButtons();
  btnSend_->setText(av.GetText(kTxtButtonSend));
}

void TfmSeTe::LanguageChanged() {
  // Reads the fields first, so edits made before the language change are redrawn rather than lost.
  Collect(false);
  Relabel();
  Show();
}

void TfmSeTe::FillCauses() {
  const T_AllgVar& av = st_.av;
  const QSignalBlocker b(cbUrs_);
  cbUrs_->clear();
  const int typ = copy_.h.typ;
  // The admissible causes of the type are held as one text, one character per cause, with the
  // character code as the cause number. Only codes 1 to 63 become items.
  for (QChar ch : av.GetText(kTxtAdmissibleCauses + PickPos(av.texts, typ))) {
    const int c = ch.unicode();
    if (c >= 1 && c <= 63) cbUrs_->addItem(QStringLiteral(" %1=").arg(c) + UrsText(av.texts, c, 3), c);
  }
  // Only the low six bits hold the cause; the bits above are edited through the test/negative
  // list.
  const int cause = copy_.h.cot & 0x3F;
  int at = cbUrs_->findData(cause);
  if (at < 0) {
    // A cause the type does not admit is shown as it is; storing refuses it.
    cbUrs_->insertItem(0, QStringLiteral(" %1=").arg(cause) + UrsText(av.texts, cause, 3), cause);
    at = 0;
  }
  cbUrs_->setCurrentIndex(at);
}

void TfmSeTe::FillFiles() {
  // Both boxes list files from the data directory, sorted by name, and both show the set's one
  // file name.
  const QDir dir(st_.av.files.DataDir);
  const QString file = copy_.file.str();
  const auto fill = [&](QComboBox* cb, const QStringList& names) {
    const QSignalBlocker b(cb);
    cb->clear();
    cb->addItems(names);
    int at = cb->findText(file);
    // A stored name that is not in the directory is put at the top so it still shows. With an
    // empty name and no match, the index stays at -1 and nothing is selected.
    if (at < 0 && !file.isEmpty()) {
      cb->insertItem(0, file);
      at = 0;
    }
    cb->setCurrentIndex(at);
  };
  if (fields_.qualifier == qkFile) fill(cbFile_, dir.entryList(QDir::Files, QDir::Name));
  if (fields_.dataFile) fill(cbData_, dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name));
}

void TfmSeTe::Show() {
  const T_AllgVar& av = st_.av;
  // While showing_ is true, TriggerChosen and TypeChosen ignore the changes made here by code.
  showing_ = true;
  const T_SendSet& s = copy_;
  const T_SendHeader& h = s.h;
  // fields_ decides, from the type, which rows Collect reads and which rows this method shows.
  fields_ = SetFieldsOf(av, h.typ);

  sfBez_->setText(h.name.str());
  cbTrig_->setCurrentIndex(std::clamp(h.trigger, kTriggerRange.lo, kTriggerRange.hi));
  // Called directly because setCurrentIndex signals only on a change, and the parameter range and
  // value must follow this set in every case.
  TriggerChosen();
  sfAnzT_->setValue(h.count);
  sfWZt_->setValue(h.wait);
  sfSend_->setValue(EndDigit(h));
  int at = cbTyp_->findData(int(h.typ));
  // A type that is not in the pick list is appended, so the set still shows its own type.
  if (at < 0) {
    cbTyp_->addItem(TypeItem(av, h.typ), int(h.typ));
    at = cbTyp_->count() - 1;
  }
  cbTyp_->setCurrentIndex(at);
  FillCauses();
  chlbTestNeg_->setBits(h.cotExt, {0x80, 0x40});
  sfHerk_->setValue(h.ori);
  sfCA_->setText(AdrFormat(av, AdrKind::Common, h.ca).trimmed());
  sfOA_->setText(AdrFormat(av, AdrKind::Object, h.oa).trimmed());
  Mark(sfCA_, false);
  Mark(sfOA_, false);
  chbTrans_->setChecked(h.transient & 0x80);
  sfData_->SetType(h.typ);
  sfData_->SetValue(h.value);
  Mark(sfData_, false);

  const int kind = fields_.qualifier;
  // All qualifier lists are hidden, and then only the one for the type's kind is shown and filled
  // from h.qual.
  for (const auto& [k, list] : qualLists_) list->setVisible(false);
  if (auto it = qualLists_.find(kind); it != qualLists_.end()) {
    it->second->setVisible(true);
    it->second->setBits(h.qual, QualifierMasks(kind, it->second->count()));
  }
  sfQualNr_->setVisible(fields_.hasQualifierNumber);
  if (fields_.hasQualifierNumber) {
    sfQualNr_->setRange(fields_.qualifierNumber.lo, fields_.qualifierNumber.hi);
    sfQualNr_->setValue(h.numQual);
    ChangeHint(qualRow_, fields_.qualifierHint);
  } else {
    ChangeHint(qualRow_, 0);
  }
  cbQual101_->setVisible(kind == qkCounterCall);
  // The stored index is capped at the last item, so an index out of range selects the last counter
  // qualifier.
  if (kind == qkCounterCall) cbQual101_->setCurrentIndex(std::min<int>(h.qualIndex, cbQual101_->count() - 1));
  cbFile_->setVisible(kind == qkFile);
  // The elapsed field and the qualifier number share h.numQual; the elapsed field is clamped to
  // its own range.
  sfElapsed_->setValue(std::clamp<int>(h.numQual, kElapsedRange.lo, kElapsedRange.hi));

  // A time is days since the no-date day plus a fraction of a day. For dt = 2.5, days is 2, secs
  // is 43200, and the edits show 12:00:00 on the second day after kNoDate. A zero, negative or
  // non-finite dt shows as blank at midnight.
  const auto timeShow = [](TimeRow& t, double dt, uint16_t ms, uint8_t flags) {
    const double days = std::isfinite(dt) && dt > 0 ? std::floor(dt) : 0;
    // The 1e-6 keeps float error from turning a whole second into the one before it. The
    // millisecond fraction that Collect adds is below one second, so the floor drops it.
    const int secs = std::isfinite(dt) && dt > 0 ? int(std::floor((dt - days) * kSecondsPerDay + 1e-6)) : 0;
    t.date->setDate(kNoDate.addDays(int64_t(days)));
    t.time->setTime(QTime(0, 0).addSecs(std::min(secs, kSecondsPerDay - 1)));
    t.ms->setValue(ms);
    t.flagsTime->setBits(flags, {tfIV, tfSB});
    t.flagsDate->setBits(flags, {tfSU, tfWeekday});
  };
  timeShow(tag1_, h.time1, h.ms1, h.flags1);
  timeShow(tag2_, h.time2, h.ms2, h.flags2);

  lbDir_->clear();
  if (fields_.directory && sender_.directory) lbDir_->addItems(sender_.directory->LastReceived());
  // The saved row is selected only when the list is long enough to have it.
  if (h.dirIndex < lbDir_->count()) lbDir_->setCurrentRow(h.dirIndex);
  // The byte count is clamped to 0..kRawMax before the buffer is read.
  edRaw_->setPlainText(RawHexText(QByteArray(reinterpret_cast<const char*>(s.raw), std::clamp(s.rawCount, 0, kRawMax))));
  FillFiles();

  // Which rows the type shows, top to bottom.
  const bool asdu = fields_.asdu;
  const auto show = [this](QWidget* w, bool on) {
    w->setVisible(on);
    if (QLabel* l = labels_[w]) l->setVisible(on);
  };
  // The cause, originator and address rows appear only for types that carry these fields.
  for (QWidget* w : {findChild<QWidget*>(QStringLiteral("rowCause")), static_cast<QWidget*>(sfHerk_),
                     static_cast<QWidget*>(sfCA_), static_cast<QWidget*>(sfOA_)})
    show(w, asdu);
  QWidget* valueRow = findChild<QWidget*>(QStringLiteral("rowValue"));
  show(valueRow, fields_.value);
  chbTrans_->setVisible(fields_.transient);
  if (fields_.value) labels_[valueRow]->setText(av.GetText(kTxtValueLabelPrefix) + av.GetText(fields_.valueLabel));
  show(qualRow_, kind != qkNone);
  if (kind != qkNone) labels_[qualRow_]->setText(av.GetText(fields_.qualifierLabel));
  show(sfElapsed_, fields_.elapsed);
  show(tag1_.timeRow, fields_.timeRow);
  show(tag1_.dateRow, fields_.dateRow);
  show(tag2_.timeRow, fields_.twoTimeTags);
  show(tag2_.dateRow, fields_.twoTimeTags);
  // The time-tag texts are consecutive: offsets 0 to 3 from kTxtTimeTag1Time label tag 1 time and
  // date, then tag 2 time and date.
  labels_[tag1_.timeRow]->setText(av.GetText(fields_.twoTimeTags ? kTxtTimeTag1Time : kTxtLabelTime));
  labels_[tag1_.dateRow]->setText(av.GetText(fields_.twoTimeTags ? kTxtTimeTag1Time + 1 : kTxtLabelDate));
  labels_[tag2_.timeRow]->setText(av.GetText(kTxtTimeTag1Time + 2));
  labels_[tag2_.dateRow]->setText(av.GetText(kTxtTimeTag1Time + 3));
  ChangeHint(tag1_.timeRow, fields_.twoTimeTags ? 0 : HinweisNr(kTxtLabelTime));
  ChangeHint(tag1_.dateRow, fields_.twoTimeTags ? 0 : HinweisNr(kTxtLabelDate));
  show(lbDir_, fields_.directory);
  show(edRaw_, fields_.rawHex);
  show(cbData_, fields_.dataFile);
  // Shrinks the dialog to the rows that are now visible.
  adjustSize();
  showing_ = false;
}

// Writes each visible field into copy_ and leaves hidden fields as they were. Fields that do not
// read keep their last good value and are marked; the first of them gets focus when focus is true.
// Returns true only if every field read.
bool TfmSeTe::Collect(bool focus) {
  const T_AllgVar& av = st_.av;
  T_SendSet& s = copy_;
  T_SendHeader& h = s.h;
  h.name.set(sfBez_->text().left(kNameMax));
  // With no trigger selected, the stored trigger is kept.
  h.trigger = cbTrig_->currentIndex() < 0 ? h.trigger : cbTrig_->currentIndex();
  // The one spin box holds either the trigger parameter or the trigger minute, and the trigger
  // decides which one it is written to.
  if (h.trigger <= trDataTransfer)
    h.trigPar = uint16_t(sfTrigPar_->value());
  else
    h.trigMinute = uint16_t(sfTrigPar_->value());
  h.count = sfAnzT_->value();
  h.wait = sfWZt_->value();
  h.endCode = EndCodeOfDigit(sfSend_->value());
  // The type is taken from the box here; TypeChosen depends on this and then restores the old
  // type.
  if (cbTyp_->currentIndex() >= 0) h.typ = uint8_t(cbTyp_->currentData().toInt());

  QWidget* bad = nullptr;
  const auto fail = [&](QWidget* w) {
    Mark(w, true);
    if (!bad) bad = w;
  };
  if (fields_.asdu) {
    if (cbUrs_->currentIndex() >= 0) h.cot = uint8_t(cbUrs_->currentData().toInt());
    h.cotExt = uint8_t(chlbTestNeg_->Bits({0x80, 0x40}));
    h.ori = uint8_t(sfHerk_->value());
    uint32_t a = 0;
    if (AdrParse(av, AdrKind::Common, sfCA_->text().trimmed(), a))
      h.ca = a;
    else
      fail(sfCA_);
    if (AdrParse(av, AdrKind::Object, sfOA_->text().trimmed(), a))
      h.oa = a;
    else
      fail(sfOA_);
  }
  if (fields_.value) {
    int32_t v = 0;
    if (sfData_->Read(v))
      h.value = v;
    else
      fail(sfData_);
    if (fields_.transient) h.transient = chbTrans_->isChecked() ? 0x80 : 0;
  }
  const int kind = fields_.qualifier;
  if (auto it = qualLists_.find(kind); it != qualLists_.end()) {
    // The check list sets its own bits of the qualifier octet.
    const std::vector<uint32_t> masks = QualifierMasks(kind, it->second->count());
    uint32_t mine = 0;
    for (uint32_t b : masks) mine |= b;
    // Only the bits that this list owns are replaced. If the list owns bits 0 and 1, qual is 0xF1
    // and the list returns bit 1, the result is (0xF1 & ~0x03) | 0x02 = 0xF2.
    h.qual = uint8_t((h.qual & ~mine) | it->second->Bits(masks));
  }
  if (fields_.hasQualifierNumber) h.numQual = sfQualNr_->value();
  if (kind == qkCounterCall && cbQual101_->currentIndex() >= 0) h.qualIndex = uint8_t(cbQual101_->currentIndex());
  if (kind == qkFile) {
    s.file.set(cbFile_->currentText());
    // With no selection, the index is stored as 0 rather than -1.
    s.fileIndex = std::max(0, cbFile_->currentIndex());
  }
  // This runs after the qualifier number, so if a type shows both, the elapsed value is the one
  // kept in numQual.
  if (fields_.elapsed) h.numQual = sfElapsed_->value();

  const auto timeRead = [](const TimeRow& t, double& dt, uint16_t& ms, uint8_t& flags, uint8_t bits) {
    const int secs = t.time->time().msecsSinceStartOfDay() / 1000;
    ms = uint16_t(t.ms->value());
    // Days count from the no-date day, so a blank date gives 0 whole days.
    dt = double(kNoDate.daysTo(t.date->date())) + double(secs) / kSecondsPerDay;
    // The milliseconds join a time that is not midnight as a fraction of a day.
    if (secs != 0) dt += double(ms) / (1000.0 * kSecondsPerDay);
    // Only the given bits are cleared before the lists' bits are ORed in. When the date row is
    // hidden, its list still holds the bits that Show set from these same flags.
    flags = uint8_t((flags & ~bits) | t.flagsTime->Bits({tfIV, tfSB}) | t.flagsDate->Bits({tfSU, tfWeekday}));
  };
  if (fields_.timeRow)
    timeRead(tag1_, h.time1, h.ms1, h.flags1,
             fields_.dateRow ? uint8_t(tfIV | tfSB | tfSU | tfWeekday) : uint8_t(tfIV | tfSB));
  if (fields_.twoTimeTags) timeRead(tag2_, h.time2, h.ms2, h.flags2, uint8_t(tfIV | tfSB | tfSU | tfWeekday));
  if (fields_.directory && lbDir_->currentRow() >= 0) h.dirIndex = uint8_t(lbDir_->currentRow());
  if (fields_.rawHex) {
    const QByteArray raw = ParseRawHex(edRaw_->toPlainText());
    // The buffer is zeroed first, so no bytes from the last content remain past the new count.
    std::memset(s.raw, 0, sizeof s.raw);
    std::memcpy(s.raw, raw.constData(), size_t(raw.size()));
    s.rawCount = int32_t(raw.size());
  }
  // A data-file type also writes s.file, after the file-qualifier branch.
  if (fields_.dataFile) s.file.set(cbData_->currentText());

  if (bad && focus) bad->setFocus(Qt::OtherFocusReason);
  return bad == nullptr;
}

void TfmSeTe::Mark(QWidget* w, bool bad) { MarkField(w, bad); }

void TfmSeTe::TriggerChosen() {
  const T_AllgVar& av = st_.av;
  // With no selection, the first trigger kind is assumed.
  const int trig = std::max(0, cbTrig_->currentIndex());
  const bool minute = trig >= trMinute;
  const int text = minute ? kTxtLabelTriggerMinute : kTxtLabelTriggerPar;
  if (!showing_) {
    // The parameter of the trigger kind that was shown stays in the copy.
    if (sfTrigPar_->maximum() == kTriggerMinuteRange.hi)
      copy_.h.trigMinute = uint16_t(sfTrigPar_->value());
    else
      copy_.h.trigPar = uint16_t(sfTrigPar_->value());
  }
  const Range r = minute ? kTriggerMinuteRange : kTriggerParRange;
  sfTrigPar_->setRange(r.lo, r.hi);
  // Each trigger kind shows its own stored value, so switching back and forth loses neither one.
  sfTrigPar_->setValue(minute ? copy_.h.trigMinute : copy_.h.trigPar);
  if (QLabel* l = labels_[sfTrigPar_]) l->setText(av.GetText(text));
  ChangeHint(sfTrigPar_, HinweisNr(text));
}

void TfmSeTe::TypeChosen(int index) {
  // Programmatic index changes during Show, and a cleared box, are ignored.
  if (showing_ || index < 0) return;
  const int old = copy_.h.typ;
  const int typ = cbTyp_->itemData(index).toInt();
  // What the fields of the old type hold goes into the copy first; a field
  // that does not read keeps its last good value.
  Collect(false);
  // Collect has already written the new type from the box; the old type is restored so that
  // ChangeSetType converts from it.
  copy_.h.typ = uint8_t(old);
  if ((typ == 131 || typ == 132) && old < 128) {
    // The raw field starts from what the old type would send.
    const QByteArray raw = ParseRawHex(sender_.RawPrefill(copy_, typ));
    std::memset(copy_.raw, 0, sizeof copy_.raw);
    std::memcpy(copy_.raw, raw.constData(), size_t(raw.size()));
    copy_.rawCount = int32_t(raw.size());
  }
  // ChangeSetType moves the copy to the new type, and Show then rebuilds the rows for it.
  ChangeSetType(st_.av, copy_, typ);
  Show();
}

// Maps the field that FirstBadField names to its widget; None and any unmapped field give null,
// which Store reads as no fault.
QWidget* TfmSeTe::FieldOf(SetField f) const {
  switch (f) {
    case SetField::Name: return sfBez_;
    case SetField::Trigger: return cbTrig_;
    case SetField::TriggerPar: return sfTrigPar_;
    case SetField::Count: return sfAnzT_;
    case SetField::Wait: return sfWZt_;
    case SetField::End: return sfSend_;
    case SetField::Cause: return cbUrs_;
    case SetField::Originator: return sfHerk_;
    case SetField::Value: return sfData_;
    case SetField::QualifierNumber: return sfQualNr_;
    case SetField::Elapsed: return sfElapsed_;
    case SetField::Millis: return tag1_.ms;
    case SetField::None: break;
  }
  return nullptr;
}

// Reads the fields without moving focus and returns the copy even when some fields did not read;
// those fields keep their last good values.
const T_SendSet& TfmSeTe::copy() {
  Collect(false);
  return copy_;
}

bool TfmSeTe::Store() {
  // There are two checks: first that the fields read, then that the values pass FirstBadField.
  // Nothing reaches the sender unless both pass.
  if (!Collect(true)) return false;
  if (QWidget* w = FieldOf(FirstBadField(st_.av, copy_))) {
    Mark(w, true);
    w->setFocus(Qt::OtherFocusReason);
    return false;
  }
  // The focus position is saved with the set, and the constructor restores it on the next open.
  copy_.h.focus = focusPosition();
  copy_.h.state = rsIdle;
  sender_.StoreSendTelegram(set_, copy_);
  // The sender may have taken the data file's lines: count and address follow them.
  copy_ = sender_.set(set_);
  copy_.h.state = rsIdle;
  return true;
}

void TfmSeTe::SendCommand() {
  if (!Store()) return;
  // SetStarten is only reached after a successful store, so the set that starts is the one on
  // screen.
  sender_.SetStarten(set_);
  const int typ = copy_.h.typ;
  // Only the M_IT_NA_1 and M_IT_TB_1 types are re-shown after the delay, and only while the option
  // checked here is set.
  if ((typ == M_IT_NA_1 || typ == M_IT_TB_1) && st_.av.files.paramRec.options[9]) {
    // The sender advances the counter when it builds the telegram: show the set again after that.
    QTimer::singleShot(kCountUpDelayMs, this, [this] {
      copy_ = sender_.set(set_);
      copy_.h.state = rsIdle;
      Show();
    });
  }
}

void TfmSeTe::accept() {
  // The dialog stays open while the set does not store.
  if (!Store()) return;
  DialogFrame::accept();
}

// ---------------------------------------------------------------- files

QString TfmSeTe::FileDialog(bool save, const QString& title, const QString& start, const QString& filter,
                            const QString& suffix) {
  // chooseFile, when set, replaces the real file dialog.
  return chooseFile ? chooseFile(save, title, start, filter, suffix)
                    : RunFileDialog(this, save, title, start, filter, suffix);
}

bool TfmSeTe::LoadFile(const QString& path) {
  Collect(false);
  // The load works on a scratch copy, so a failed load leaves copy_ and the fields unchanged.
  T_SendSet s = copy_;
  if (LoadSendTelegramText(st_.av, path, s) != SetLoadResult::Ok) return false;
  copy_ = s;
  copy_.h.state = rsIdle;
  Show();
  return true;
}

bool TfmSeTe::SaveFile(const QString& path) {
  // Reads the fields first, so the file holds what is on screen.
  Collect(false);
  QString error;
  if (SaveSendTelegramText(st_.av, path, copy_, &error)) return true;
  // The error is only shown when the station has a display; the result is false either way.
  if (st_.display) st_.display->ShowMsg(st_.av.GetText(kTxtCannotSave) + u'\n' + error, MsgKind::Error);
  return false;
}

void TfmSeTe::LoadMenu() {
  const T_AllgVar& av = st_.av;
  // The start path is the data directory plus the set-file name and the set number.
  const QString path = FileDialog(false, av.GetText(kTxtSetLoadTitle),
                                  av.files.DataDir + av.GetText(kTxtSetFileName) + QString::number(set_),
                                  av.GetText(kTxtSetFileFilter), av.GetText(kTxtSetFileExt));
  if (!path.isEmpty()) LoadFile(path);
}

void TfmSeTe::SaveMenu() {
  const T_AllgVar& av = st_.av;
  const QString path = FileDialog(true, av.GetText(kTxtSetSaveTitle),
                                  av.files.DataDir + av.GetText(kTxtSetFileName) + QString::number(set_),
                                  av.GetText(kTxtSetFileFilter), av.GetText(kTxtSetFileExt));
  if (!path.isEmpty()) SaveFile(path);
}

void TfmSeTe::contextMenuEvent(QContextMenuEvent* e) {
  // Both item texts come from one menu text; a missing item gets an empty title from value().
  const QStringList items = CheckListEintraege(st_.av, kTxtSetEditorMenu);
  QMenu m(this);
  m.addAction(items.value(0), this, &TfmSeTe::LoadMenu);
  m.addAction(items.value(1), this, &TfmSeTe::SaveMenu);
  m.exec(e->globalPos());
}

// ---------------------------------------------------------------- pick list

bool TfmSeTe::eventFilter(QObject* o, QEvent* e) {
  // F12 is consumed in the watched fields and opens the picker; every other event passes on.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12) {
    Pick(static_cast<QWidget*>(o));
    return true;
  }
  return DialogFrame::eventFilter(o, e);
}

void TfmSeTe::Pick(QWidget* field) {
  const T_AllgVar& av = st_.av;
  // Reads the fields first, so the picker starts from the type, cause and addresses now on screen.
  Collect(false);
  T_PickRec rec;
  rec.typ = copy_.h.typ;
  rec.urs = copy_.h.cot & 0x3F;
  rec.ca = int32_t(copy_.h.ca);
  rec.oa = copy_.h.oa;
  TfmTyp::Art art;
  int station = -1;
  if (field == cbTyp_) {
    art = TfmTyp::Art::Typ;
  } else if (field == cbUrs_) {
    art = TfmTyp::Art::Ursache;
  } else if (field == sfCA_) {
    art = TfmTyp::Art::Station;
  } else if (field == sfOA_) {
    art = TfmTyp::Art::Objekt;
    station = rec.ca;  // an object list keeps to the set's station
  } else {
    return;
  }
  TfmTyp d(st_, art, rec, station, -1, this);
  const QWidget* main = parentWidget() ? parentWidget()->window() : this;
  // The picker is placed at the field's left edge, with the main window's top and height.
  d.Platzieren(field->mapToGlobal(QPoint(0, 0)).x(), main->geometry().top(), main->height());
  // runPick, when set, replaces the modal exec.
  const int result = runPick ? runPick(d) : d.exec();
  // Nothing changes unless the picker was accepted and an entry was picked.
  if (result != QDialog::Accepted || !d.gepickt()) return;
  const T_PickRec& r = d.record();
  if (art == TfmTyp::Art::Typ) {
    const int at = cbTyp_->findData(int(r.typ));
    // A picked type changes the box index, which runs TypeChosen; a type not in the box is
    // ignored.
    if (at >= 0) cbTyp_->setCurrentIndex(at);
  } else if (art == TfmTyp::Art::Ursache) {
    const int at = cbUrs_->findData(int(r.urs));
    if (at >= 0) cbUrs_->setCurrentIndex(at);
  } else if (art == TfmTyp::Art::Station) {
    sfCA_->setText(AdrFormat(av, AdrKind::Common, uint32_t(r.ca)).trimmed());
    Mark(sfCA_, false);
  } else {
    sfOA_->setText(AdrFormat(av, AdrKind::Object, r.oa).trimmed());
    Mark(sfOA_, false);
  }
  // Focus returns to the field that opened the picker.
  field->setFocus(Qt::OtherFocusReason);
}

}  // namespace telebench
