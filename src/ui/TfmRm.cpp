/*
 * Edits the response table, a fixed grid of kResponseRows rows whose model reads and writes the
 * live T_ResponseBlock, with a simulation switch and a wait time above it. Cell edits, cut, paste
 * and file loads change the block at once. A copy of the block taken at construction is written
 * back by reject, so Cancel undoes all of them, while accept stores the switch, wait time, focus
 * and current cell. A key filter on the view sends F4 to the pick list and clipboard keys to the
 * row operations, and moves from the return-type column on to the next row.
 */
#include "ui/TfmRm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/StationRuntime.h"
#include "config/Beschriftung.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "ui/TfmTyp.h"

namespace telebench {

namespace {

// The width Build sets; OpenResponseTableEditor does not apply a stored width equal to it.
constexpr int kDesignedWidth = 640;
// OpenResponseTableEditor ignores stored widths outside kStoredWidthMin..kStoredWidthMax.
constexpr int kStoredWidthMin = 450;
constexpr int kStoredWidthMax = 1600;
constexpr int kAddressColumnMin = 100;  // column 2 never shrinks below this
// Initial width of each model column, one entry per column.
constexpr int kWidths[kResponseColumns] = {44, 110, 110, 64, 40, 40, 40, 110, 120};

// Switch columns show a check box toggled through CheckStateRole; editable columns take typed text
// through setData.
bool Checkable(int c) { return c == rcCon || c == rcRet || c == rcTerm; }
bool Editable(int c) { return c == rcCa || c == rcOa || c == rcQualifier || c == rcRetOa || c == rcRetType; }

// Any column other than rcCon or rcRet selects term, so callers check Checkable first; the
// reference lets setData write through.
uint8_t& Switch(T_ResponseRow& r, int c) { return c == rcCon ? r.con : c == rcRet ? r.ret : r.term; }
uint8_t SwitchValue(const T_ResponseRow& r, int c) { return c == rcCon ? r.con : c == rcRet ? r.ret : r.term; }

}  // namespace

// ----------------------------------------------------------------- model

ResponseTableModel::ResponseTableModel(const T_AllgVar& av, T_ResponseBlock& block, QObject* parent)
    : QAbstractTableModel(parent), av_(av), block_(block) {}

// The table is flat: a valid parent has no child rows.
int ResponseTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kResponseRows; }

int ResponseTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kResponseColumns;
}

QVariant ResponseTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // rowCount keeps index.row() below kResponseRows, and it indexes block_.rows directly.
  const T_ResponseRow& r = block_.rows[index.row()];
  const int c = index.column();
  // Answered before the role filter below, so switch columns show only a check box and no text.
  if (role == Qt::CheckStateRole && Checkable(c)) return SwitchValue(r, c) ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (c) {
    case rcRow:
      return index.row() + 1;
    case rcCa:
      // Addresses are masked to 16 bits (common) or 24 bits (object) before formatting; for
      // example a ca of 0x12345 is formatted as 0x2345.
      return AdrFormat(av_, AdrKind::Common, r.ca & 0xFFFF).trimmed();
    case rcOa:
      return AdrFormat(av_, AdrKind::Object, r.oa & 0xFFFFFF).trimmed();
    case rcQualifier:
      return int(r.qualifier);
    case rcRetOa:
      return AdrFormat(av_, AdrKind::Object, r.retOa & 0xFFFFFF).trimmed();
    case rcRetType:
      // The editor gets the bare number. The display form adds two spaces and TypText's text, so
      // type 13 shows "13", two spaces, then its text.
      if (role == Qt::EditRole) return int(r.retType);
      return QString::number(r.retType) + QStringLiteral("  ") + TypText(av_.texts, r.retType, 4);
    default:
      return {};
  }
}

bool ResponseTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  T_ResponseRow& r = block_.rows[index.row()];
  const int c = index.column();
  if (role == Qt::CheckStateRole && Checkable(c)) {
    // Any value other than Checked stores 0.
    Switch(r, c) = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index);
    return true;
  }
  if (role != Qt::EditRole || !Editable(c)) return false;
  // The text is trimmed, and a parse failure returns false, so the cell keeps its old value.
  const QString text = value.toString().trimmed();
  uint32_t a = 0;
  bool ok = false;
  switch (c) {
    case rcCa:
      if (!AdrParseFewer(av_, AdrKind::Common, text, a)) return false;
      r.ca = a;
      break;
    case rcOa:
    case rcRetOa:
      // Both object columns use the object-address parser and differ only in the field written.
      if (!AdrParseFewer(av_, AdrKind::Object, text, a)) return false;
      (c == rcOa ? r.oa : r.retOa) = a;
      break;
    case rcQualifier: {
      const int q = text.toInt(&ok);
      // Held to the int8_t range; for example 200 is refused, not wrapped.
      if (!ok || q < -128 || q > 127) return false;
      r.qualifier = int8_t(q);
      break;
    }
    case rcRetType: {
      // Only the first space-separated word is read, so text in the display form, number then type
      // text, still parses.
      const int t = text.section(u' ', 0, 0).toInt(&ok);
      if (!ok || !EditorReturnType(t)) return false;
      r.retType = uint8_t(t);
      break;
    }
    default:
      return false;
  }
  // Only the edited cell is signalled; changes across the block go through Reload.
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags ResponseTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Editable(index.column())) f |= Qt::ItemIsEditable;
  if (Checkable(index.column())) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant ResponseTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole || o != Qt::Horizontal || section < 0 || section >= kResponseColumns) return {};
  return av_.GetText(kTxtResponseColumnFirst + section);
}

// The data lives in the block, so an empty reset just makes views reread it after cut, paste, load
// or cancel.
void ResponseTableModel::Reload() {
  beginResetModel();
  endResetModel();
}

// headerData reads the texts on each call, so signalling the change is enough.
void ResponseTableModel::Relabel() { emit headerDataChanged(Qt::Horizontal, 0, kResponseColumns - 1); }

// ---------------------------------------------------------------- window

TfmRm::TfmRm(Station& st, ResponseTable& table, QWidget* parent)
    : DialogFrame(st, kHelpResponseTable, parent),
      table_(table),
      copy_(std::make_unique<T_ResponseBlock>(table.block())),
      model_(std::make_unique<ResponseTableModel>(st.av, table.block())) {
  setObjectName(QStringLiteral("TfmRm"));
  Build();
  Relabel();
  const T_ResponseBlock& b = table_.block();
  // Any simulation value other than 1 shows the first entry.
  cbSim_->setCurrentIndex(b.simulation == 1 ? 1 : 0);
  sfWZeit_->setValue(b.wait);
  // The stored cell is clamped into the grid and into the span rcCa..rcRetType; a column outside
  // it moves to the nearer end.
  const int row = std::clamp(b.activeRow, 0, kResponseRows - 1);
  const int col = std::clamp(b.activeCol, int(rcCa), int(rcRetType));
  tbRm_->setCurrentIndex(model_->index(row, col));
  GiveFocus(b.focus);
}

TfmRm::~TfmRm() = default;

void TfmRm::Build() {
  auto* v = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  cbSim_ = new QComboBox(this);
  cbSim_->setObjectName(QStringLiteral("cbSim"));
  sfWZeit_ = new QSpinBox(this);
  sfWZeit_->setObjectName(QStringLiteral("sfWZeit"));
  sfWZeit_->setRange(0, 65535);
  auto* lblSim = new QLabel(this);
  lblSim->setObjectName(QStringLiteral("lblSim"));
  lblSim->setBuddy(cbSim_);
  auto* lblWait = new QLabel(this);
  lblWait->setObjectName(QStringLiteral("lblWZeit"));
  lblWait->setBuddy(sfWZeit_);
  top->addWidget(lblSim, 0, 0);
  top->addWidget(cbSim_, 0, 1);
  top->addWidget(lblWait, 0, 2);
  top->addWidget(sfWZeit_, 0, 3);
  top->setColumnStretch(4, 1);
  v->addLayout(top);

  tbRm_ = new QTableView(this);
  tbRm_->setObjectName(QStringLiteral("tbRm"));
  tbRm_->setModel(model_.get());
  tbRm_->verticalHeader()->hide();
  tbRm_->verticalHeader()->setDefaultSectionSize(tbRm_->fontMetrics().height() + 6);
  tbRm_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Editing starts on a typed key, F2 or a click on an already selected cell, not on a double
  // click, which opens the pick list.
  tbRm_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  tbRm_->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int c = 0; c < kResponseColumns; ++c) tbRm_->setColumnWidth(c, kWidths[c]);
  // The view's key presses pass through eventFilter before the view sees them.
  tbRm_->installEventFilter(this);
  connect(tbRm_, &QWidget::customContextMenuRequested, this, &TfmRm::PopupMenu);
  connect(tbRm_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    // The qualifier and switch columns have no pick list.
    if (i.column() == rcCa || i.column() == rcOa || i.column() == rcRetOa || i.column() == rcRetType) Pick();
  });
  v->addWidget(tbRm_, 1);
  v->addWidget(StatusLine());
  v->addLayout(ButtonRow());

  Register(cbSim_, kTxtResponseSimulation);
  Register(sfWZeit_, HinweisNr(kTxtResponseWait));
  Register(tbRm_, kTxtHintResponseTable);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("pmRm"));
  // OpenResponseTableEditor may resize to a stored width afterwards.
  resize(kDesignedWidth, 480);
}

void TfmRm::Relabel() {
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(kTxtResponseEditor));
  // The labels are found by the object names given in Build.
  findChild<QLabel*>(QStringLiteral("lblSim"))->setText(av.GetText(kTxtResponseSimulation));
  findChild<QLabel*>(QStringLiteral("lblWZeit"))->setText(av.GetText(kTxtResponseWait));
  // The simulation choice survives the refill of its list.
  const int alt = cbSim_->currentIndex();
  cbSim_->clear();
  cbSim_->addItems(AuswahlEintraege(av, kTxtResponseSimulation));
  cbSim_->setCurrentIndex(alt >= 0 && alt < cbSim_->count() ? alt : 0);
  model_->Relabel();
  LabelButtons();
}

// Gives the 1-based first and last rows spanned by the selected cells, gaps included; cells in
// rows 2 and 5 give 2..5. With nothing selected, both are the current row, or 1 when there is no
// current cell.
void TfmRm::Selection(int& first, int& last) const {
  first = kResponseRows;
  last = 0;
  for (const QModelIndex& i : tbRm_->selectionModel()->selectedIndexes()) {
    first = std::min(first, i.row() + 1);
    last = std::max(last, i.row() + 1);
  }
  if (last == 0) first = last = tbRm_->currentIndex().isValid() ? tbRm_->currentIndex().row() + 1 : 1;
}

void TfmRm::Copy() {
  int first = 0, last = 0;
  Selection(first, last);
  QApplication::clipboard()->setText(CopyResponseRows(st_.av, table_.block(), first, last));
}

void TfmRm::Cut() {
  int first = 0, last = 0;
  Selection(first, last);
  // The cut changes the block itself, so the model is reset.
  QApplication::clipboard()->setText(CutResponseRows(st_.av, table_.block(), first, last));
  model_->Reload();
  // first - 1 turns the 1-based row back into a model row, and the column is at least 1.
  tbRm_->setCurrentIndex(model_->index(first - 1, std::max(1, tbRm_->currentIndex().column())));
}

void TfmRm::Paste() {
  const QModelIndex cur = tbRm_->currentIndex();
  // The pasted rows start at the current row (1-based), or at row 1 with no current cell.
  const int at = cur.isValid() ? cur.row() + 1 : 1;
  PasteResponseRows(st_.av, table_.block(), at, QApplication::clipboard()->text());
  model_->Reload();
  tbRm_->setCurrentIndex(model_->index(at - 1, cur.isValid() ? cur.column() : 1));
}

bool TfmRm::LoadFile(const QString& path) {
  // The switch and wait time of the file come into the fields as well.
  if (!table_.LoadResponseFile(st_.av, path)) return false;
  // On failure nothing is reloaded; the popup action ignores the result.
  model_->Reload();
  cbSim_->setCurrentIndex(table_.block().simulation == 1 ? 1 : 0);
  sfWZeit_->setValue(table_.block().wait);
  return true;
}

bool TfmRm::SaveFile(const QString& path) {
  T_ResponseBlock& b = table_.block();
  // The fields are written into the block first so the file carries the current switch and wait
  // time, even if Cancel later restores the block.
  b.simulation = uint8_t(cbSim_->currentIndex() == 1 ? 1 : 0);
  b.wait = uint16_t(sfWZeit_->value());
  QString error;
  if (table_.SaveResponseFile(st_.av, path, &error)) return true;
  if (st_.display) st_.display->ShowMsg(st_.av.GetText(kTxtCannotSave) + u'\n' + error, MsgKind::Error);
  return false;
}

void TfmRm::PopupMenu(const QPoint& at) {
  const T_AllgVar& av = st_.av;
  // Rebuilt on each request, so the captions follow the current language.
  menu_->clear();
  // The Cut, Copy and Paste captions are three consecutive text ids.
  menu_->addAction(av.GetText(kTxtClipboardFirst), this, &TfmRm::Cut);
  menu_->addAction(av.GetText(kTxtClipboardFirst + 1), this, &TfmRm::Copy);
  menu_->addAction(av.GetText(kTxtClipboardFirst + 2), this, &TfmRm::Paste);
  menu_->addSeparator();
  menu_->addAction(av.GetText(kTxtResponseLoad), this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, st_.av.GetText(kTxtResponseLoadTitle),
                                                      st_.av.files.DataDir + st_.av.GetText(kTxtResponseFileName),
                                                      st_.av.GetText(kTxtResponseFileFilter));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty()) LoadFile(path);
  });
  menu_->addAction(av.GetText(kTxtResponseSave), this, [this] {
    QString path = QFileDialog::getSaveFileName(this, st_.av.GetText(kTxtResponseSaveTitle),
                                                st_.av.files.DataDir + st_.av.GetText(kTxtResponseFileName),
                                                st_.av.GetText(kTxtResponseFileFilter));
    if (path.isEmpty()) return;
    // The default name's suffix is added when the user typed none; with a default suffix abc,
    // "answers" becomes "answers.abc".
    const QString ext = QFileInfo(st_.av.GetText(kTxtResponseFileName)).suffix();
    if (QFileInfo(path).suffix().isEmpty() && !ext.isEmpty()) path += u'.' + ext;
    SaveFile(path);
  });
  // The request position is in viewport coordinates and is mapped to the screen.
  menu_->popup(tbRm_->viewport()->mapToGlobal(at));
}

void TfmRm::Pick() {
  const QModelIndex i = tbRm_->currentIndex();
  if (!i.isValid()) return;
  // The pick record always starts with the row's common address and return type, whatever the
  // column.
  const T_ResponseRow& r = table_.block().rows[i.row()];
  T_PickRec rec;
  rec.ca = int32_t(r.ca);
  rec.typ = r.retType;
  TfmTyp::Art art;
  int station = -1;
  int anzahl = -1;
  switch (i.column()) {
    case rcCa:
      art = TfmTyp::Art::Station;
      break;
    case rcOa:
    case rcRetOa:
      art = TfmTyp::Art::Objekt;
      // Object picks also get the row's common address as `station`.
      rec.oa = i.column() == rcOa ? r.oa : r.retOa;
      station = int(r.ca);
      break;
    case rcRetType:
      art = TfmTyp::Art::Typ;
      anzahl = 0;  // the 15 return types
      break;
    default:
      return;
  }
  TfmTyp d(st_, art, rec, station, anzahl, this);
  const QWidget* main = parentWidget() ? parentWidget()->window() : this;
  const QRect cell = tbRm_->visualRect(i);
  // The list opens at the cell's left edge, at the main window's top and height.
  d.Platzieren(tbRm_->viewport()->mapToGlobal(cell.topLeft()).x(), main->geometry().top(), main->height());
  if (d.exec() != QDialog::Accepted || !d.gepickt()) return;
  const T_PickRec& p = d.record();
  QVariant v;
  if (art == TfmTyp::Art::Station)
    v = AdrFormat(st_.av, AdrKind::Common, uint32_t(p.ca) & 0xFFFF);
  else if (art == TfmTyp::Art::Objekt)
    v = AdrFormat(st_.av, AdrKind::Object, p.oa & 0xFFFFFF);
  else
    v = QString::number(p.typ);
  // The pick goes in as text in the cell's own format through setData, so it is checked like typed
  // input and signals the change.
  model_->setData(i, v);
}

bool TfmRm::eventFilter(QObject* o, QEvent* e) {
  // Only key presses on the table are handled here; everything else goes to DialogFrame.
  if (o == tbRm_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const QModelIndex i = tbRm_->currentIndex();
    if (k->key() == Qt::Key_F4) {
      Pick();
      return true;
    }
    if (k->matches(QKeySequence::Cut)) {
      Cut();
      return true;
    }
    if (k->matches(QKeySequence::Copy)) {
      Copy();
      return true;
    }
    if (k->matches(QKeySequence::Paste)) {
      Paste();
      return true;
    }
    // From the return type on to the next row's first column.
    const bool onward = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Right || k->key() == Qt::Key_Return ||
                        k->key() == Qt::Key_Enter;
    // On the last row the key is left to the view; elsewhere Tab on a row's return type jumps to
    // the next row's rcCa.
    if (onward && i.isValid() && i.column() == rcRetType && i.row() + 1 < kResponseRows) {
      tbRm_->setCurrentIndex(model_->index(i.row() + 1, rcCa));
      return true;
    }
  }
  return DialogFrame::eventFilter(o, e);
}

void TfmRm::resizeEvent(QResizeEvent* e) {
  DialogFrame::resizeEvent(e);
  // The first resize has no valid old size and is skipped.
  if (!e->oldSize().isValid()) return;
  const int delta = e->size().width() - e->oldSize().width();
  // A change under 3 pixels would give a third of zero.
  if (std::abs(delta) < 3) return;
  // The address columns share the change in thirds while column 2 stays readable.
  const int third = delta / 3;
  // Widening by 90 adds 30 to each column, and any remainder of delta is dropped. A shrink that
  // would push rcOa under kAddressColumnMin leaves all three columns as they are.
  if (tbRm_->columnWidth(rcOa) + third < kAddressColumnMin) return;
  for (const int c : {int(rcCa), int(rcOa), int(rcRetOa)}) tbRm_->setColumnWidth(c, tbRm_->columnWidth(c) + third);
}

void TfmRm::accept() {
  T_ResponseBlock& b = table_.block();
  // The dialog's own controls go into the live block; table edits are already there.
  b.simulation = uint8_t(cbSim_->currentIndex() == 1 ? 1 : 0);
  b.wait = uint16_t(sfWZeit_->value());
  b.focus = focusPosition();
  const QModelIndex i = tbRm_->currentIndex();
  // With no current cell 0,0 is stored, and the constructor clamps it back into the editable
  // columns.
  b.activeRow = i.isValid() ? i.row() : 0;
  b.activeCol = i.isValid() ? i.column() : 0;
  DialogFrame::accept();
}

void TfmRm::reject() {
  // The snapshot from construction undoes every edit, cut, paste and load, and the view is reset
  // to match.
  table_.block() = *copy_;
  model_->Reload();
  DialogFrame::reject();
}

bool OpenResponseTableEditor(StationRuntime& runtime, QWidget* parent) {
  T_ParamRec& pr = runtime.station().av.files.paramRec;
  TfmRm d(runtime.station(), runtime.responses(), parent);
  // A stored width outside the range, such as 300, keeps the designed width.
  if (pr.responseWidth >= kStoredWidthMin && pr.responseWidth <= kStoredWidthMax &&
      pr.responseWidth != kDesignedWidth)
    d.resize(pr.responseWidth, d.height());
  const bool ok = d.exec() == QDialog::Accepted;
  // The width is stored after Cancel as well.
  pr.responseWidth = d.width();
  // Only OK marks the sender as changed.
  if (ok) runtime.sender().setChanged(true);
  return ok;
}

}  // namespace telebench
