/*
 * Shows the connection statistics in a table view over StatsModel, which serves each cell from a
 * VbDisplay copy taken from the runtime's ConnectionStats. Refresh takes a new copy, sums only or
 * not by the check box, sets the caption and notes the tick; TickRefresh repeats it while the
 * window is showing and the statistics say a refresh is due. The check box starts from the
 * parameter flag and is written back in CloseTable, which also stores the placement and closes the
 * table in the runtime, once only.
 */
#include "ui/TfmVb.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "app/StationRuntime.h"
#include "config/Farbpalette.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "log/ImageStatsFeed.h"
#include "log/LogStore.h"

namespace telebench {

// ---- model

StatsModel::StatsModel(const Station& st, QObject* parent) : QAbstractTableModel(parent), st_(st), texts_(st) {
  // columns_ counts the texts' columns including column 0, the row headers.
  columns_ = VbColumnCount(st.av);
}

int StatsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// The grid has one column fewer than the texts, because text column 0 is the vertical header.
int StatsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_ - 1; }

QVariant StatsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Texts are addressed one-based both ways: grid cell (0,0) is text column 1, row 1, and text row
  // 0 holds the headings.
  const int c = index.column() + 1;
  switch (role) {
    case Qt::DisplayRole:
      return texts_.VbCellText(display_, c, index.row() + 1);
    case Qt::TextAlignmentRole:
      // The first grid column is centred, the others left-aligned.
      return QVariant::fromValue(Qt::Alignment((c <= 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant StatsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole && orientation == Qt::Vertical)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return texts_.VbCellText(display_, section + 1, 0);
  // Row headings are text column 0 of the row.
  return texts_.VbCellText(display_, 0, section + 1);
}

void StatsModel::SetDisplay(VbDisplay d) {
  // An empty display still counts one row, so the table shows one empty row.
  const int rows = std::max(int(d.rows.size()), 1);
  const int columns = VbColumnCount(st_.av);
  // Only a change of shape needs a model reset; with the same shape the change signals below are
  // enough.
  if (columns != columns_ || rows != rows_) {
    beginResetModel();
    display_ = std::move(d);
    rows_ = rows;
    columns_ = columns;
    endResetModel();
    return;
  }
  display_ = std::move(d);
  // columns_ - 2 is the last grid column, since the grid has columns_ - 1 columns.
  emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 2), {Qt::DisplayRole});
  // Row headings come from the display as well, so they are refreshed too.
  emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

// ---- window

TfmVb::TfmVb(StationRuntime& runtime, QWidget* parent)
    : TableWindow(runtime, runtime.station().av.files.paramRec.statsPlacement, kHelpStatistics, parent),
      model_(runtime.station(), this) {
  setObjectName(QStringLiteral("TfmVb"));
  const T_AllgVar& av = st().av;
  chkNurSummen_ = new QCheckBox(this);
  chkNurSummen_->setObjectName(QStringLiteral("chkNurSummen"));
  Captions(chkNurSummen_, kTxtStatsSumsOnly, kTxtStatsSumsOnly + 1);
  chkNurSummen_->setChecked(av.files.paramRec.flag(kFlagStatsSumsOnly) != 0);
  // The statistics get the sums-only setting before the table is rebuilt from the log.
  runtime_.stats().SetSumsOnly(chkNurSummen_->isChecked());
  runtime_.tables().StatsOpen(runtime_.log());

  QTableView* g = grid();
  g->setModel(&model_);
  Captions(g, 0, kTxtStatsGridHint);
  QFont f = font();
  f.setPointSize(LogSchriftGroesse(av.files.paramRec.colours.LogFontSize));
  g->setFont(f);
  g->verticalHeader()->setFont(f);
  g->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
  // Sections are zero-based; RowHeaderClicked takes the one-based display row.
  connect(g->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { RowHeaderClicked(s + 1); });

  buttons()->addWidget(chkNurSummen_);
  buttons()->addStretch(1);
  connect(AddButton("btnCopy", kTxtStatsButtonFirst), &QPushButton::clicked, this, [this] { Copy(); });
  connect(AddButton("btnClear", kTxtStatsButtonFirst + 2), &QPushButton::clicked, this, [this] { Clear(); });
  connect(AddButton("btnExit", kTxtStatsButtonFirst + 4), &QPushButton::clicked, this, [this] { close(); });
  connect(AddButton("btnHelp", kTxtStatsButtonFirst + 6), &QPushButton::clicked, this, [this] { Help(); });
  connect(AddButton("btnSave", kTxtStatsButtonFirst + 8), &QPushButton::clicked, this, [this] { Save(); });
  // Ticking the check box refreshes at once.
  connect(chkNurSummen_, &QCheckBox::toggled, this, [this](bool on) {
    runtime_.stats().SetSumsOnly(on);
    Refresh();
  });

  // The width covers the columns and frame from SetWidths, the vertical scroll bar and 16 pixels
  // more.
  resize(SetWidths() + g->verticalScrollBar()->sizeHint().width() + 16, 360);
  Refresh();
  RestorePlacement();
}

// Column widths in digit widths of the main window's font: (width + 1) x the
// width of "1". Returns the grid's width: the columns and 4 for the frame.
int TfmVb::SetWidths() {
  const T_AllgVar& av = st().av;
  // Example: a column width of 5 with a "1" 7 pixels wide gives 42 pixels; the digit is at least 1
  // pixel.
  const int digit = std::max(1, QFontMetrics(font()).horizontalAdvance(u'1'));
  QTableView* g = grid();
  int total = 4;
  for (int c = 0; c < VbColumnCount(av); ++c) {
    const int w = (VbColumnWidth(av, c) + 1) * digit;
    total += w;
    // Text column 0 sizes the vertical header, the rest the grid columns one position lower.
    if (c == 0)
      g->verticalHeader()->setFixedWidth(w);
    else
      g->setColumnWidth(c - 1, w);
  }
  return total;
}

void TfmVb::Refresh() {
  ConnectionStats& stats = runtime_.stats();
  model_.SetDisplay(stats.Display(chkNurSummen_->isChecked()));
  setWindowTitle(model_.texts().Caption(stats));
  grid()->viewport()->update();
  // Passing the refresh tick lets RefreshDue count from this refresh.
  stats.Refreshed(st().av.Tick);
}

void TfmVb::Relabel() {
  TableWindow::Relabel();
  SetWidths();
  Refresh();
}

void TfmVb::TickRefresh() {
  // A window that is not showing is never refreshed by the tick.
  if (Showing() && runtime_.stats().RefreshDue(st().av.Tick)) Refresh();
}

QString TfmVb::copyText() const { return model_.texts().Copy(model_.display(), runtime_.stats()); }

void TfmVb::Copy() { CopyText(copyText()); }

void TfmVb::Clear() {
  runtime_.stats().VbClear();
  Refresh();
}

void TfmVb::Save() { VbSave(st(), runtime_.stats(), chkNurSummen_->isChecked(), false); }

void TfmVb::RowHeaderClicked(int row) {
  const VbDisplay& d = model_.display();
  // Row 1 of an empty table is the placeholder row with no display row behind it, so the click is
  // ignored.
  if (row < 1 || size_t(row) > d.rows.size()) return;
  grid()->selectRow(row - 1);
  VbRowFilter(st().av, d.rows[size_t(row - 1)]);
  if (onFilterChanged) onFilterChanged();
}

void TfmVb::CloseTable(bool remember) {
  // A second call, such as closeEvent after an explicit CloseTable, does nothing.
  if (closed_) return;
  closed_ = true;
  // The check box state goes back into the parameter flag it was read from at opening.
  st().av.files.paramRec.flag(kFlagStatsSumsOnly) = chkNurSummen_->isChecked() ? 1 : 0;
  StorePlacement();
  runtime_.tables().StatsClose(remember);
}

void TfmVb::closeEvent(QCloseEvent* e) {
  // A plain window close never keeps the option on.
  CloseTable(false);
  e->accept();
}

}  // namespace telebench
