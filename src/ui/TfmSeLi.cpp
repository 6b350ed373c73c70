/*
 * Implements the send list editor. SendListModel holds a private copy of one list and its row side
 * entries and shows them as a nine-column grid. Every typed cell passes through Accepts before
 * setData writes it, and setData checks it again. TfmSeLi resets the list's run, copies the
 * sender's list into the model and fills the header fields in ShowHeader. Collect reads the fields
 * back into the copy, and Store hands the copy to the sender. Clipboard, load, save and the F12
 * pick list all end in the model, which recounts the rows and refreshes the counts line through
 * its changed callback.
 */
#include "ui/TfmSeLi.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QValidator>
#include <QVBoxLayout>

#include "config/Beschriftung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "send/ListFile.h"
#include "send/ListRows.h"
#include "send/SendValue.h"
#include "send/Sender.h"
#include "send/SetLayout.h"
#include "ui/TfmTyp.h"

namespace telebench {

namespace {

// Trims, then parses a decimal integer; true only when it parses and lies in lo..hi. out is
// written even on failure, e.g. " 42 " with 1..113 gives 42 and true, "200" gives 200 and false.
bool Number(const QString& text, int lo, int hi, int& out) {
  bool ok = false;
  out = text.trimmed().toInt(&ok);
  return ok && out >= lo && out <= hi;
}

// The cell editor: a line whose text the model must accept before it is taken.
class CellValidator : public QValidator {
 public:
  CellValidator(const SendListModel& m, QPersistentModelIndex i, QObject* parent)
      : QValidator(parent), model_(m), index_(std::move(i)) {}
  // Rejected text is Intermediate, not Invalid, so typing is never blocked mid-entry; the refusal
  // happens when setData runs Accepts again on commit.
  State validate(QString& input, int&) const override {
    return model_.Accepts(index_, input) ? Acceptable : Intermediate;
  }

 private:
  const SendListModel& model_;
  QPersistentModelIndex index_;
};

class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(const SendListModel& m, QObject* parent) : QStyledItemDelegate(parent), model_(m) {}
  // A frameless line edit whose validator is parented to the editor, so both go away when the view
  // destroys the editor.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    e->setValidator(new CellValidator(model_, index, e));
    return e;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
  }
  // The text goes back as EditRole; when the model refuses it, setData returns false and the cell
  // keeps its old value.
  void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override {
    m->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
  }

 private:
  const SendListModel& model_;
};

// Accelerated spin boxes step faster while an arrow is held down.
QSpinBox* Spin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  s->setAccelerated(true);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- model

SendListModel::SendListModel(const Station& st, QObject* parent)
    : QAbstractTableModel(parent), st_(st), list_(std::make_unique<T_SendList>()), sides_(std::make_unique<RowSides>()) {
  // Until SetList replaces it, the copy holds what DefaultList builds for 1 and empty side
  // entries, so data never reads an unset list.
  DefaultList(st.av, 1, *list_);
  *sides_ = RowSides{};
}

// A full reset rather than dataChanged because every row may differ; the counts are recomputed
// before endResetModel so the views reread consistent totals.
void SendListModel::SetList(const T_SendList& l, const RowSides& s) {
  beginResetModel();
  *list_ = l;
  *sides_ = s;
  UpdateCounts(*list_);
  endResetModel();
}

// With option 8 set, each row takes its common address and originator from its side entry;
// otherwise every row shows the header's.
bool SendListModel::OwnAddress() const { return st_.av.files.paramRec.options[8] != 0; }

int SendListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRows; }
int SendListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// Only cActive answers CheckStateRole; the value column is left-aligned, all others right-aligned.
// In edit role the value text is trimmed so the editor opens without the padding that ValueText
// gives for display.
QVariant SendListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= kRows) return {};
  const T_ListRow& r = list_->rows[index.row()];
  const T_RowSide& s = (*sides_)[size_t(index.row())];
  const T_AllgVar& av = st_.av;
  if (role == Qt::CheckStateRole && index.column() == cActive) return r.active ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::TextAlignmentRole)
    return index.column() == cValue ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case cNumber: return index.row() + 1;
    case cActive: return {};
    case cCa: return AdrFormat(av, AdrKind::Common, OwnAddress() ? s.ca : uint16_t(list_->h.ca)).trimmed();
    case cOa: return AdrFormat(av, AdrKind::Object, r.oa).trimmed();
    case cType: return int(r.typ);
    case cCause: return int(r.cot);
    case cOriginator: return int(OwnAddress() ? s.ori : list_->h.ori);
    case cValue: {
      const QString t = ValueText(av, r.typ, r.value);
      return role == Qt::EditRole ? t.trimmed() : t;
    }
    case cQualifier: return int(r.qual);
    default: return {};
  }
}

// Captions come from the list-columns text; value(section) gives an empty caption when the text
// has fewer entries than columns.
QVariant SendListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
  return CheckListEintraege(st_.av, kTxtListColumns).value(section);
}

// The row number and the active check box are not text-editable; every column from cCa on is.
Qt::ItemFlags SendListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == cActive) f |= Qt::ItemIsUserCheckable;
  if (index.column() >= cCa) f |= Qt::ItemIsEditable;
  return f;
}

// Type must be 1..113 and allowed for rows; cause 1..255 and allowed for the row's current type;
// originator 0..255. Row number and active cells never take text.
bool SendListModel::Accepts(const QModelIndex& index, const QString& text) const {
  if (!index.isValid()) return false;
  const T_AllgVar& av = st_.av;
  const T_ListRow& r = list_->rows[index.row()];
  uint32_t a = 0;
  int n = 0;
  int32_t v = 0;
  uint8_t q = 0;
  switch (index.column()) {
    case cCa: return AdrParse(av, AdrKind::Common, text.trimmed(), a);
    case cOa: return AdrParse(av, AdrKind::Object, text.trimmed(), a);
    case cType: return Number(text, 1, 113, n) && RowTypeAccepted(n);
    case cCause: return Number(text, 1, 255, n) && RowCauseAccepted(av, r.typ, n);
    case cOriginator: return Number(text, 0, 255, n);
    case cValue: return ParseValue(av, r.typ, text, v);
    case cQualifier: return ParseQualifier(av, text, q);
    default: return false;
  }
}

// Active toggles through CheckStateRole; text edits are checked by Accepts first, so the parse
// calls below cannot fail and their results are ignored. E.g. "300" in cCause fails Number's
// 1..255 and nothing changes.
bool SendListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const int row = index.row();
  T_ListRow& r = list_->rows[row];
  T_RowSide& s = (*sides_)[size_t(row)];
  if (role == Qt::CheckStateRole && index.column() == cActive) {
    r.active = value.toInt() == Qt::Checked ? 1 : 0;
    RowsChanged(row, row);
    return true;
  }
  if (role != Qt::EditRole) return false;
  const QString text = value.toString();
  if (!Accepts(index, text)) return false;
  const T_AllgVar& av = st_.av;
  uint32_t a = 0;
  int n = 0;
  switch (index.column()) {
    case cCa:
      // With option 8 off, HeaderChanged repaints the whole column and the early return skips
      // RowsChanged, since no row changed.
      AdrParse(av, AdrKind::Common, text.trimmed(), a);
      if (OwnAddress()) {
        s.ca = uint16_t(a);
      } else {
        // Without option 8 every row shows the list's own address.
        list_->h.ca = a;
        HeaderChanged();
        return true;
      }
      break;
    case cOa:
      AdrParse(av, AdrKind::Object, text.trimmed(), a);
      r.oa = a;
      break;
    case cType:
      Number(text, 1, 113, n);
      // The new type goes through ChangeRowType with the whole row instead of a plain assignment.
      ChangeRowType(av, r, n);
      break;
    case cCause:
      Number(text, 1, 255, n);
      r.cot = uint8_t(n);
      break;
    case cOriginator:
      Number(text, 0, 255, n);
      if (OwnAddress()) {
        s.ori = uint8_t(n);
      } else {
        list_->h.ori = uint8_t(n);
        HeaderChanged();
        return true;
      }
      break;
    case cValue:
      // The value reads according to the row's current type, so after a type change the same text
      // may read differently or be refused.
      ParseValue(av, r.typ, text, r.value);
      break;
    case cQualifier:
      ParseQualifier(av, text, r.qual);
      break;
    default:
      return false;
  }
  RowsChanged(row, row);
  return true;
}

// The header's address and originator appear in every row when option 8 is off, so both whole
// columns, rows 0 to kRows-1, are repainted.
void SendListModel::HeaderChanged() {
  emit dataChanged(index(0, cCa), index(kRows - 1, cCa));
  emit dataChanged(index(0, cOriginator), index(kRows - 1, cOriginator));
  if (changed) changed();
}

// UpdateCounts runs before the signal and the callback, so the counts line that changed shows
// already reflects the edit.
void SendListModel::RowsChanged(int first, int last) {
  UpdateCounts(*list_);
  emit dataChanged(index(first, 0), index(last, kColumns - 1));
  if (changed) changed();
}

QString SendListModel::Copy(int first, int last) const { return CopyRows(st_.av, *list_, *sides_, first, last); }

// Repaints from the first cut row to the end, since rows after the cut may change as well; e.g.
// Cut(5,7) repaints rows 4 to kRows-1, and first 0 is clamped to 1.
QString SendListModel::Cut(int first, int last) {
  const QString text = CutRows(st_.av, *list_, *sides_, first, last);
  RowsChanged(std::clamp(first, 1, kRows) - 1, kRows - 1);
  return text;
}

// Nothing is repainted or counted when no row was pasted.
int SendListModel::Paste(int at, const QString& text) {
  const int n = PasteRows(st_.av, *list_, *sides_, at, text);
  if (n > 0) RowsChanged(std::clamp(at, 1, kRows) - 1, kRows - 1);
  return n;
}

// ---------------------------------------------------------------- view

QModelIndex SendListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // Right or Tab from the last column jumps to the next row's active column, skipping the row
  // number; on the last row the default move applies.
  const QModelIndex cur = currentIndex();
  if ((action == MoveRight || action == MoveNext) && cur.isValid() &&
      cur.column() == model()->columnCount() - 1 && cur.row() + 1 < model()->rowCount())
    return model()->index(cur.row() + 1, SendListModel::cActive);
  return QTableView::moveCursor(action, modifiers);
}

void SendListView::keyPressEvent(QKeyEvent* e) {
  // F12 is consumed only when a pick handler is set and a cell is current; otherwise it goes to
  // the table as usual.
  if (e->key() == Qt::Key_F12 && pick && currentIndex().isValid()) {
    e->accept();
    pick(currentIndex());
    return;
  }
  QTableView::keyPressEvent(e);
}

// ---------------------------------------------------------------- editor

TfmSeLi::TfmSeLi(Station& st, Sender& sender, int list, QWidget* parent)
    : DialogFrame(st, 0, parent), sender_(sender), list_(list), model_(std::make_unique<SendListModel>(st)) {
  // Modeless, so the main window stays usable. The run is reset before the copy is taken, and the
  // copy's state is set idle. The current cell clamps activeRow to 1..kRows and activeCol to 1..8,
  // so the row number column never starts current.
  setObjectName(QStringLiteral("TfmSeLi"));
  setModal(false);
  // Opening the editor stops a running list.
  sender_.ResetListRun(list_);
  model_->SetList(sender_.list(list_), sender_.sides(list_));
  model_->list().h.state = rsIdle;
  Build();
  Relabel();
  ShowHeader();
  ShowCounts();
  const T_SendList& l = model_->list();
  const QModelIndex at = model_->index(std::clamp(l.activeRow, 1, kRows) - 1,
                                       std::clamp(l.activeCol, 1, SendListModel::kColumns - 1));
  tbObj_->setCurrentIndex(at);
  tbObj_->scrollTo(at, QAbstractItemView::PositionAtCenter);
  // A remembered width below 300 is ignored and the built size stays.
  if (const int w = st.av.files.paramRec.sendListWidth; w >= 300) resize(w, height());
  AtMainWindowRight(64);
  // finished fires for OK and Cancel alike, so the width is saved and closed is called either way.
  connect(this, &QDialog::finished, this, [this] {
    st_.av.files.paramRec.sendListWidth = width();
    if (closed) closed();
  });
}

TfmSeLi::~TfmSeLi() = default;

void TfmSeLi::Build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  v->addLayout(g);
  int row = 0, col = 0;
  // Places label and field pairs two per grid row, in columns 0/1 then 2/3. The text id goes into
  // labels_ for Relabel; id 0 leaves the label to TriggerChosen.
  auto add = [&](QWidget* w, int text, int hint) {
    auto* l = new QLabel(this);
    l->setBuddy(w);
    g->addWidget(l, row, col);
    g->addWidget(w, row, col + 1);
    labels_.push_back({l, text});
    Register(w, hint);
    if (col == 0) {
      col = 2;
    } else {
      col = 0;
      ++row;
    }
    return l;
  };
  sfBez_ = new QLineEdit(this);
  sfBez_->setObjectName(QStringLiteral("sfBez"));
  sfBez_->setMaxLength(kNameMax);
  add(sfBez_, kTxtLabelSetName, HinweisNr(kTxtLabelSetName));
  sfSend_ = Spin(this, "sfSend", kEndDigitRange.lo, kEndDigitRange.hi);
  add(sfSend_, kTxtLabelSendEnd, HinweisNr(kTxtLabelSendEnd));
  cbTrig_ = new QComboBox(this);
  cbTrig_->setObjectName(QStringLiteral("cbAusl"));
  add(cbTrig_, kTxtTrigger, 0);
  sfTrigPar_ = Spin(this, "sfAuslPar", kTriggerParRange.lo, kTriggerParRange.hi);
  lblTrigPar_ = add(sfTrigPar_, 0, HinweisNr(kTxtLabelTriggerPar));
  sfAnzT_ = Spin(this, "sfAnzT", kCountRange.lo, kCountRange.hi);
  add(sfAnzT_, kTxtLabelPasses, HinweisNr(kTxtLabelPasses));
  sfAnzO_ = Spin(this, "sfAnzO", kObjectsPerPassRange.lo, kObjectsPerPassRange.hi);
  add(sfAnzO_, kTxtLabelObjectsPerPass, HinweisNr(kTxtLabelObjectsPerPass));
  sfWZt_ = Spin(this, "sfWZt", kWaitRange.lo, kWaitRange.hi);
  add(sfWZt_, kTxtLabelWait, HinweisNr(kTxtLabelWait));
  sfHerk_ = Spin(this, "sfHerk", kOriginatorRange.lo, kOriginatorRange.hi);
  add(sfHerk_, kTxtLabelSendOriginator, HinweisNr(kTxtLabelSendOriginator));
  sfCA_ = new QLineEdit(this);
  sfCA_->setObjectName(QStringLiteral("sfCA"));
  add(sfCA_, kTxtLabelSendCa, HinweisNr(kTxtLabelSendCa));
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);

  lblAnz_ = new QLabel(this);
  lblAnz_->setObjectName(QStringLiteral("lblAnz"));
  v->addWidget(lblAnz_);

  tbObj_ = new SendListView(this);
  tbObj_->setObjectName(QStringLiteral("tbObj"));
  tbObj_->setModel(model_.get());
  tbObj_->setItemDelegate(new CellDelegate(*model_, tbObj_));
  tbObj_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tbObj_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  tbObj_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  tbObj_->verticalHeader()->hide();
  // Every row is as high as the font: the view never measures 3000 rows.
  tbObj_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed row height of font height plus 4 pixels.
  tbObj_->verticalHeader()->setDefaultSectionSize(tbObj_->fontMetrics().height() + 4);
  tbObj_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  tbObj_->horizontalHeader()->setStretchLastSection(true);
  tbObj_->setWordWrap(false);
  tbObj_->pick = [this](const QModelIndex& i) { Pick(i); };
  const int digit = tbObj_->fontMetrics().horizontalAdvance(u'0');
  const int widths[SendListModel::kColumns] = {6, 3, 8, 10, 5, 5, 5, 22, 6};
  // Widths are in digit widths plus 12 pixels, e.g. the value column is 22 digits wide.
  for (int c = 0; c < SendListModel::kColumns; ++c) tbObj_->setColumnWidth(c, widths[c] * digit + 12);
  tbObj_->setMinimumHeight(20 * tbObj_->verticalHeader()->defaultSectionSize());
  Register(tbObj_, kTxtHintListTable);
  v->addWidget(tbObj_, 1);

  v->addWidget(StatusLine());
  QHBoxLayout* buttons = ButtonRow();
  btnSend_ = new QPushButton(this);
  btnSend_->setObjectName(QStringLiteral("btnSend"));
  // Send sits just before Cancel in the standard button row.
  buttons->insertWidget(buttons->indexOf(btnCancel_), btnSend_);
  connect(btnSend_, &QPushButton::clicked, this, &TfmSeLi::SendCommand);
  v->addLayout(buttons);
  btnOk_->setDefault(false);  // Enter belongs to the table's cells
  btnOk_->setAutoDefault(false);

  model_->changed = [this] { ShowCounts(); };
  connect(cbTrig_, &QComboBox::currentIndexChanged, this, &TfmSeLi::TriggerChosen);
  // Every keystroke marks the address field; only text that reads as a common address reaches the
  // header and the table's column.
  connect(sfCA_, &QLineEdit::textEdited, this, [this] {
    uint32_t a = 0;
    const bool ok = AdrParse(st_.av, AdrKind::Common, sfCA_->text().trimmed(), a);
    Mark(sfCA_, !ok);
    if (ok) {
      model_->list().h.ca = a;
      model_->HeaderChanged();
    }
  });
  // Ignored while ShowHeader fills the fields, so showing a header does not write it back.
  connect(sfHerk_, &QSpinBox::valueChanged, this, [this](int v) {
    if (showing_) return;
    model_->list().h.ori = uint8_t(v);
    model_->HeaderChanged();
  });
  // Wide enough for all columns plus 40 pixels.
  resize(std::max(width(), tbObj_->horizontalHeader()->length() + 40), 560);
}

void TfmSeLi::Relabel() {
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(kTxtListName) + QString::number(list_) + av.GetText(kTxtDefinitionCaption));
  for (const auto& [l, text] : labels_)
    if (text) l->setText(av.GetText(text));
  {
    // The blocker keeps TriggerChosen from running while the combo is emptied and refilled; the
    // old index is put back.
    const QSignalBlocker b(cbTrig_);
    const int i = cbTrig_->currentIndex();
    cbTrig_->clear();
    cbTrig_->addItems(AuswahlEintraege(av, kTxtTrigger));
    cbTrig_->setCurrentIndex(i);
  }
  LabelButtons();
  btnSend_->setText(av.GetText(kTxtButtonSend));
}

void TfmSeLi::ShowHeader() {
  // showing_ stops the field handlers and TriggerChosen from writing back while the header is
  // shown. Both trigger values are set before TriggerChosen so it can show the one that matches.
  showing_ = true;
  const T_SendHeader& h = model_->list().h;
  sfBez_->setText(h.name.str());
  trigPar_ = h.trigPar;
  trigMinute_ = h.trigMinute;
  cbTrig_->setCurrentIndex(std::clamp(h.trigger, kTriggerRange.lo, kTriggerRange.hi));
  TriggerChosen();
  sfAnzT_->setValue(h.count);
  sfAnzO_->setValue(std::clamp(h.linePos, kObjectsPerPassRange.lo, kObjectsPerPassRange.hi));
  sfWZt_->setValue(h.wait);
  sfSend_->setValue(EndDigit(h));
  sfHerk_->setValue(h.ori);
  sfCA_->setText(AdrFormat(st_.av, AdrKind::Common, h.ca).trimmed());
  Mark(sfCA_, false);
  showing_ = false;
}

// One spin box serves two values. Before the range changes, its current value is saved into the
// value its range belongs to, told by the maximum. E.g. going from a parameter trigger to a minute
// trigger stores the spin value in trigPar_, sets the minute range and shows trigMinute_.
void TfmSeLi::TriggerChosen() {
  const int trig = std::max(0, cbTrig_->currentIndex());
  const bool minute = trig >= trMinute;
  if (!showing_) {
    if (sfTrigPar_->maximum() == kTriggerMinuteRange.hi)
      trigMinute_ = uint16_t(sfTrigPar_->value());
    else
      trigPar_ = uint16_t(sfTrigPar_->value());
  }
  const Range r = minute ? kTriggerMinuteRange : kTriggerParRange;
  sfTrigPar_->setRange(r.lo, r.hi);
  sfTrigPar_->setValue(minute ? trigMinute_ : trigPar_);
  const int text = minute ? kTxtLabelTriggerMinute : kTxtLabelTriggerPar;
  lblTrigPar_->setText(st_.av.GetText(text));
  ChangeHint(sfTrigPar_, HinweisNr(text));
}

QString TfmSeLi::countsText() const { return lblAnz_->text(); }

void TfmSeLi::ShowCounts() {
  const T_SendList& l = model_->list();
  lblAnz_->setText(FormatText(st_.av.GetText(kTxtListCounts),
                              {QString::number(l.activeCount), QString::number(l.highestActive)}));
}

// Reports only passes of this editor's list; the sent count comes from the sender's stored list,
// not the copy.
void TfmSeLi::PassEnded(int i) {
  if (i != list_) return;
  ShowStatus(FormatText(st_.av.GetText(kTxtListPassSent), {QString::number(sender_.list(i).h.sent)}));
}

void TfmSeLi::Mark(QWidget* w, bool bad) { MarkField(w, bad); }

// All other fields are written into the copy before the address check, so a refused address leaves
// the copy updated except for ca.
bool TfmSeLi::Collect(bool focus) {
  T_SendHeader& h = model_->list().h;
  h.name.set(sfBez_->text().left(kNameMax));
  h.trigger = std::max(0, cbTrig_->currentIndex());
  if (h.trigger >= trMinute)
    trigMinute_ = uint16_t(sfTrigPar_->value());
  else
    trigPar_ = uint16_t(sfTrigPar_->value());
  h.trigPar = trigPar_;
  h.trigMinute = trigMinute_;
  h.count = sfAnzT_->value();
  h.linePos = sfAnzO_->value();
  h.wait = sfWZt_->value();
  h.endCode = EndCodeOfDigit(sfSend_->value());
  h.ori = uint8_t(sfHerk_->value());
  uint32_t a = 0;
  if (!AdrParse(st_.av, AdrKind::Common, sfCA_->text().trimmed(), a)) {
    Mark(sfCA_, true);
    if (focus) sfCA_->setFocus(Qt::OtherFocusReason);
    return false;
  }
  h.ca = a;
  return true;
}

// activeRow is kept 1-based and activeCol as the column index, which the constructor clamps back.
// The copy goes to the sender idle, then is recounted.
bool TfmSeLi::Store() {
  if (!Collect(true)) return false;
  T_SendList& l = model_->list();
  const QModelIndex cur = tbObj_->currentIndex();
  if (cur.isValid()) {
    l.activeRow = cur.row() + 1;
    l.activeCol = cur.column();
  }
  l.h.focus = focusPosition();
  l.h.state = rsIdle;
  sender_.StoreSendList(list_, l, model_->sides());
  UpdateCounts(l);
  ShowCounts();
  return true;
}

// The list starts only after the copy was stored without a refused field.
void TfmSeLi::SendCommand() {
  if (!Store()) return;
  sender_.ListeStarten(list_);
}

// A refused field keeps the dialog open.
void TfmSeLi::accept() {
  if (!Store()) return;
  DialogFrame::accept();
}

// ---------------------------------------------------------------- rows and clipboard

bool TfmSeLi::Selection(int& first, int& last) const {
  const QModelIndexList rows = tbObj_->selectionModel() ? tbObj_->selectionModel()->selectedRows() : QModelIndexList();
  if (rows.isEmpty()) return false;
  first = kRows;
  last = 1;
  for (const QModelIndex& i : rows) {
    first = std::min(first, i.row() + 1);
    last = std::max(last, i.row() + 1);
  }
  return true;
}

// Row 1 when no cell is current.
int TfmSeLi::ActiveRow() const {
  const QModelIndex cur = tbObj_->currentIndex();
  return cur.isValid() ? cur.row() + 1 : 1;
}

void TfmSeLi::CopyRows() {
  int first = 0, last = 0;
  if (!Selection(first, last)) return;
  QGuiApplication::clipboard()->setText(model_->Copy(first, last));
}

void TfmSeLi::CutRows() {
  int first = 0, last = 0;
  if (!Selection(first, last)) return;
  // The selection is cleared because its rows no longer hold what was selected.
  QGuiApplication::clipboard()->setText(model_->Cut(first, last));
  tbObj_->clearSelection();
}

// Pastes at the current row; the menu enables Paste only when the clipboard holds a row line.
void TfmSeLi::PasteRows() { model_->Paste(ActiveRow(), QGuiApplication::clipboard()->text()); }

void TfmSeLi::contextMenuEvent(QContextMenuEvent* e) {
  const QStringList items = CheckListEintraege(st_.av, kTxtListEditorMenu);
  int first = 0, last = 0;
  const bool selected = Selection(first, last);
  QMenu m(this);
  m.addAction(items.value(0), this, &TfmSeLi::CutRows)->setEnabled(selected);
  m.addAction(items.value(1), this, &TfmSeLi::CopyRows)->setEnabled(selected);
  m.addAction(items.value(2), this, &TfmSeLi::PasteRows)
      ->setEnabled(HasRowLine(st_.av, QGuiApplication::clipboard()->text()));
  m.addSeparator();
  const T_AllgVar& av = st_.av;
  // av is captured by reference, which holds because the actions run inside m.exec while this
  // function is still running.
  m.addAction(items.value(3), this, [this, &av] {
    const QString path = FileDialog(false, av.GetText(kTxtListLoadTitle), av.files.DataDir,
                                    av.GetText(kTxtListFileFilter), QString());
    if (!path.isEmpty()) LoadFile(path);
  });
  m.addAction(items.value(4), this, [this, &av] {
    // The suggested file name is the list name, or the list file caption plus the list number when
    // the name is empty.
    const QString name = sfBez_->text().trimmed().isEmpty() ? av.GetText(kTxtListFileName) + QString::number(list_)
                                                             : sfBez_->text().trimmed();
    const QString path = FileDialog(true, av.GetText(kTxtListSaveTitle), av.files.DataDir + name,
                                    av.GetText(kTxtListFileFilter), QStringLiteral("txt"));
    if (!path.isEmpty()) SaveFile(path);
  });
  m.exec(e->globalPos());
}

QString TfmSeLi::FileDialog(bool save, const QString& title, const QString& start, const QString& filter,
                            const QString& suffix) {
  // A set chooseFile hook replaces the real file dialog.
  return chooseFile ? chooseFile(save, title, start, filter, suffix)
                    : RunFileDialog(this, save, title, start, filter, suffix);
}

// The file is loaded into the sender's stored lists, then this list is copied again, so unstored
// edits in the editor are replaced.
bool TfmSeLi::LoadFile(const QString& path) {
  if (!sender_.LoadList(list_, path).ok) return false;
  model_->SetList(sender_.list(list_), sender_.sides(list_));
  ShowHeader();
  ShowCounts();
  return true;
}

// The header is collected first; what is saved is the editor's copy, not the stored list. A
// failure is shown only when the station has a display.
bool TfmSeLi::SaveFile(const QString& path) {
  if (!Collect(true)) return false;
  QString error;
  if (sender_.SaveList(list_, path, &error, &model_->list(), &model_->sides())) return true;
  if (st_.display) st_.display->ShowMsg(st_.av.GetText(kTxtCannotSave) + u'\n' + error, MsgKind::Error);
  return false;
}

// ---------------------------------------------------------------- pick list

void TfmSeLi::Pick(const QModelIndex& index) {
  // Only columns cCa to cCause have a pick list. The cause keeps its low six bits, and the common
  // address comes from the side entry or the header, as in data.
  const int c = index.column();
  if (c < SendListModel::cCa || c > SendListModel::cCause) return;
  const T_ListRow& r = model_->list().rows[index.row()];
  const bool own = st_.av.files.paramRec.options[8] != 0;
  T_PickRec rec;
  rec.typ = r.typ;
  rec.urs = r.cot & 0x3F;
  rec.ca = own ? model_->sides()[size_t(index.row())].ca : int32_t(model_->list().h.ca);
  rec.oa = r.oa;
  const TfmTyp::Art art = c == SendListModel::cCa    ? TfmTyp::Art::Station
                          : c == SendListModel::cOa  ? TfmTyp::Art::Objekt
                          : c == SendListModel::cType ? TfmTyp::Art::Typ
                                                      : TfmTyp::Art::Ursache;
  // The object pick gets the row's common address; the other kinds get -1.
  TfmTyp d(st_, art, rec, art == TfmTyp::Art::Objekt ? rec.ca : -1, -1, this);
  const QWidget* main = parentWidget() ? parentWidget()->window() : this;
  const QRect cell = tbObj_->visualRect(index);
  // Placed at the cell's left edge and over the main window's height.
  d.Platzieren(tbObj_->viewport()->mapToGlobal(cell.topLeft()).x(), main->geometry().top(), main->height());
  // The runPick hook replaces exec when set.
  const int result = runPick ? runPick(d) : d.exec();
  if (result != QDialog::Accepted || !d.gepickt()) return;
  const T_PickRec& p = d.record();
  const T_AllgVar& av = st_.av;
  QString text;
  switch (art) {
    case TfmTyp::Art::Station: text = AdrFormat(av, AdrKind::Common, uint32_t(p.ca)); break;
    case TfmTyp::Art::Objekt: text = AdrFormat(av, AdrKind::Object, p.oa); break;
    case TfmTyp::Art::Typ: text = QString::number(p.typ); break;
    default: text = QString::number(p.urs); break;
  }
  // The choice goes through setData, so it passes the same Accepts check as typed text and is
  // dropped silently when refused.
  model_->setData(index, text.trimmed(), Qt::EditRole);
}

}  // namespace telebench
