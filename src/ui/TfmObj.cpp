/*
 * The process image window: a table model whose cells and headers come from texts_ (ObjRowText
 * takes a column and a row, with 0 meaning the header), wrapped in a TableWindow with an
 * auto-width check box and copy, clear, exit and help buttons. The constructor registers the open
 * image with the runtime's tables, sets font and row height, then applies the stored column widths
 * unless auto-width is ticked. Refresh resizes the model, re-signals its data and headers, widens
 * columns when auto is ticked and records the tick with the image. CloseTable saves the auto flag,
 * the placement and the widths once, then tells the tables.
 */
#include "ui/TfmObj.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "app/StationRuntime.h"
#include "config/Farbpalette.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "log/ImageStatsFeed.h"
#include "log/LogStore.h"
#include "log/ProcessImage.h"

namespace telebench {

namespace {
// Entry 0 is the row header's width; entries 1..16 are grid columns 0..15.
constexpr int kDefaultWidths[17] = {40, 60, 60, 84, 70, 50, 50, 30, 30, 30, 30, 30, 30, 30, 30, 30, 36};
// Value of imageColsMark that says imageCols holds stored widths.
constexpr uint8_t kWidthsStored = 'Z';
constexpr int kMinRowHeight = 20;
}  // namespace

// ---- model

ProcessImageModel::ProcessImageModel(Station& st, const ProcessImage& image, QObject* parent)
    : QAbstractTableModel(parent), st_(st), image_(image), texts_(st, image) {
  // ObjColumnCount includes the row header, so columnCount reports one fewer model column.
  columns_ = ObjColumnCount(st.av);
}

int ProcessImageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ProcessImageModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_ - 1; }

QVariant ProcessImageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Model column 0 is text column 1, because text column 0 is the row header.
  const int c = index.column() + 1;
  switch (role) {
    case Qt::DisplayRole:
      return texts_.ObjRowText(c, index.row() + 1);
    case Qt::TextAlignmentRole:
      // Text columns 1 to 5 are left aligned and the rest are centred.
      return QVariant::fromValue(Qt::Alignment((c <= 5 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant ProcessImageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return texts_.ObjRowText(section + 1, 0);
  return texts_.ObjRowText(0, section + 1);
}

void ProcessImageModel::Refresh() {
  // At least one row is kept even for an empty image, so the index(rows_ - 1, ...) below stays
  // valid.
  const int rows = std::max(image_.anz(), 1);
  const int columns = ObjColumnCount(st_.av);
  // A change in column count resets the whole model; otherwise rows are only added or removed at
  // the end.
  if (columns != columns_) {
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    endResetModel();
  } else if (rows > rows_) {
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
  } else if (rows < rows_) {
    beginRemoveRows(QModelIndex(), rows, rows_ - 1);
    rows_ = rows;
    endRemoveRows();
  }
  // columns_ - 2 is the last model column; with 17 columns the model has 16, indexed up to 15.
  emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 2), {Qt::DisplayRole});
  emit headerDataChanged(Qt::Vertical, 0, 0);
  emit headerDataChanged(Qt::Horizontal, 0, columns_ - 2);
}

// ---- window

TfmObj::TfmObj(StationRuntime& runtime, QWidget* parent)
    : TableWindow(runtime, runtime.station().av.files.paramRec.imagePlacement, kHelpImage, parent),
      model_(runtime.station(), runtime.image(), this) {
  setObjectName(QStringLiteral("TfmObj"));
  const T_AllgVar& av = st().av;
  runtime_.tables().ImageOpen(runtime_.log());

  QTableView* g = grid();
  g->setModel(&model_);
  Captions(g, 0, kTxtImageGridHint);
  QFont f = g->font();
  f.setPointSize(LogSchriftGroesse(av.files.paramRec.colours.LogFontSize));
  g->setFont(f);
  g->verticalHeader()->setFont(f);
  // The row height is the font height plus 4, and never less than 20 pixels.
  g->verticalHeader()->setDefaultSectionSize(std::max(kMinRowHeight, QFontMetrics(f).height() + 4));
  // The header section is 0-based, while RowHeaderClicked takes 1-based rows.
  connect(g->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { RowHeaderClicked(s + 1); });

  chkAuto_ = new QCheckBox(this);
  chkAuto_->setObjectName(QStringLiteral("chkAuto"));
  Captions(chkAuto_, kTxtImageAuto, kTxtImageAutoHint);
  chkAuto_->setChecked(av.files.paramRec.flag(kFlagImageAuto) != 0);
  buttons()->addWidget(chkAuto_);
  buttons()->addStretch(1);
  connect(AddButton("btnCopy", kTxtImageButtonFirst), &QPushButton::clicked, this, [this] { Copy(); });
  connect(AddButton("btnClear", kTxtImageButtonFirst + 2), &QPushButton::clicked, this, [this] { Clear(); });
  connect(AddButton("btnExit", kTxtImageButtonFirst + 4), &QPushButton::clicked, this, [this] { close(); });
  connect(AddButton("btnHelp", kTxtImageButtonFirst + 6), &QPushButton::clicked, this, [this] { Help(); });
  // Ticking the check box refreshes at once.
  connect(chkAuto_, &QCheckBox::toggled, this, [this] { Refresh(); });

  DefaultWidths();
  const T_ParamRec& p = av.files.paramRec;
  // Stored widths are halved, so they are doubled here, and a zero keeps the default: a stored 42
  // becomes 84 pixels.
  if (!chkAuto_->isChecked() && p.imageColsMark == kWidthsStored) {
    for (int c = 0; c < 17; ++c) {
      const int w = p.imageCols[c] * 2;
      if (w <= 0) continue;
      if (c == 0)
        g->verticalHeader()->setFixedWidth(w);
      else
        g->setColumnWidth(c - 1, w);
    }
  }
  // This is the default size, which RestorePlacement may then replace.
  resize(900, 480);
  RestorePlacement();
  Refresh();
}

void TfmObj::DefaultWidths() {
  QTableView* g = grid();
  g->verticalHeader()->setFixedWidth(kDefaultWidths[0]);
  for (int c = 1; c < 17; ++c) g->setColumnWidth(c - 1, kDefaultWidths[c]);
}

// Each column as wide as its widest text on the rows shown, plus the font
// size, and never narrower than its default.
void TfmObj::WidenToContents() {
  QTableView* g = grid();
  const QFontMetrics fm(g->font());
  const int extra = g->font().pointSize();
  // Only the rows in view are measured; rowAt gives -1 below the last row, so last falls back to
  // the final model row.
  const int first = std::max(0, g->rowAt(0));
  int last = g->rowAt(g->viewport()->height() - 1);
  if (last < 0) last = model_.rowCount() - 1;
  int header = kDefaultWidths[0];
  for (int r = first; r <= last; ++r)
    header = std::max(header, fm.horizontalAdvance(model_.texts().ObjRowText(0, r + 1)) + extra);
  g->verticalHeader()->setFixedWidth(header);
  for (int c = 0; c < model_.columnCount(); ++c) {
    int w = std::max(kDefaultWidths[c + 1], fm.horizontalAdvance(model_.texts().ObjRowText(c + 1, 0)) + extra);
    for (int r = first; r <= last; ++r)
      w = std::max(w, fm.horizontalAdvance(model_.texts().ObjRowText(c + 1, r + 1)) + extra);
    g->setColumnWidth(c, w);
  }
}

void TfmObj::Refresh() {
  ProcessImage& image = runtime_.image();
  setWindowTitle(model_.texts().Caption());
  model_.Refresh();
  if (chkAuto_->isChecked()) {
    DefaultWidths();
    WidenToContents();
  }
  grid()->viewport()->update();
  // Records the station tick of this refresh with the image.
  image.Refreshed(st().av.Tick);
}

void TfmObj::Relabel() {
  TableWindow::Relabel();
  Refresh();
}

void TfmObj::TickRefresh() {
  if (Showing() && runtime_.image().Changed()) Refresh();
}

void TfmObj::Copy() { CopyText(copyText()); }

void TfmObj::Clear() {
  runtime_.image().ObjClear();
  // Forgets the last clicked row that ObjRowFilter compares against.
  lastRow_ = -1;
  Refresh();
}

void TfmObj::RowHeaderClicked(int row) {
  // When ObjRowFilter returns false, the selection is left alone and onFilterChanged is not
  // called.
  if (!ObjRowFilter(st().av, runtime_.image(), row, lastRow_)) return;
  grid()->selectRow(row - 1);
  if (onFilterChanged) onFilterChanged();
}

void TfmObj::CloseTable(bool remember) {
  // closed_ makes saving run only once, whether the close comes from the tables or from the
  // window.
  if (closed_) return;
  closed_ = true;
  T_ParamRec& p = st().av.files.paramRec;
  p.flag(kFlagImageAuto) = chkAuto_->isChecked() ? 1 : 0;
  StorePlacement();
  p.imageColsMark = kWidthsStored;
  for (int c = 0; c < 17; ++c) {
    const int w = c == 0 ? grid()->verticalHeader()->width() : grid()->columnWidth(c - 1);
    // Each width is halved and clamped to one byte: 600 pixels is stored as 255 and later read
    // back as 510.
    p.imageCols[c] = uint8_t(std::clamp(w / 2, 0, 255));
  }
  runtime_.tables().ImageClose(remember);
}

void TfmObj::closeEvent(QCloseEvent* e) {
  // Closing the window itself always passes false for remember.
  CloseTable(false);
  e->accept();
}

}  // namespace telebench
