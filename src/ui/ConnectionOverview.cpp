/*
 * Keeps the 3×9 connection-overview grid as strings and notifies the view only of cells that
 * really change. Relabel takes titles and widths from language texts, then refreshes both rows.
 * EndChanged rewrites one end's state columns, and RefreshCounters polls the telegram log and
 * writes only counters that moved, tracked in shown_. ConnectionOverview owns the model, fixes the
 * view's look, and sizes each column from the model's text width, its captions and font metrics.
 */
#include "ui/ConnectionOverview.h"

#include <QFont>
#include <QHeaderView>
#include <QLocale>

#include "core/Station.h"
#include "core/TextIds.h"
#include "link/OverviewTexts.h"
#include "core/ComVar.h"

namespace telebench {

// ---- model

ConnectionOverviewModel::ConnectionOverviewModel(const Station& st, QObject* parent)
    : QAbstractTableModel(parent), st_(st) {
  // -1 means never shown, so the first RefreshCounters writes every counter, including zeros.
  for (auto& row : shown_) row.fill(-1);
  Relabel();
}

// A flat table: any child index has no rows or columns.
int ConnectionOverviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kRows; }

int ConnectionOverviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant ConnectionOverviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int r = index.row(), c = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return cell(r, c);
    case Qt::TextAlignmentRole: {
      // Counters are right-aligned like the fixed-width numbers they stand for.
      const bool number = r > 0 && c >= 1 && c <= 4;
      return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    case Qt::FontRole:
      // The title row and the row-title column are bold.
      if (r == 0 || c == 0) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    default:
      return {};
  }
}

void ConnectionOverviewModel::Set(int row, int column, const QString& text) {
  QString& cell = cells_[size_t(row)][size_t(column)];
  // Unchanged text emits nothing, which keeps the frequent counter and state refreshes from
  // repainting cells needlessly.
  if (cell == text) return;
  cell = text;
  const QModelIndex i = index(row, column);
  emit dataChanged(i, i, {Qt::DisplayRole});
}

// Any end other than es2 maps to row 1.
int ConnectionOverviewModel::RowOf(const T_ComVar& end) const { return &end == &st_.es2 ? 2 : 1; }

void ConnectionOverviewModel::Relabel() {
  const QStringList header = OverviewHeader(st_);
  for (int c = 0; c < kColumns; ++c) {
    // Column 6 follows ES1's function, but its width is always that of text 1288.
    widths_[size_t(c)] = ReadColumnTitle(st_.av.GetText(kTxtOverviewColumnFirst + c)).width;
    // header.value returns an empty string for a missing title, so a short header leaves the
    // caption blank instead of failing.
    Set(0, c, ReadColumnTitle(header.value(c)).caption);
  }
  Set(1, 0, st_.av.GetText(kTxtRowEs1));
  Set(2, 0, st_.av.GetText(kTxtRowEs2));
  // Link state and function texts are language texts as well.
  RefreshAll();
}

void ConnectionOverviewModel::EndChanged(const T_ComVar& end) {
  const QStringList z = OverviewRow(st_, end);
  const int row = RowOf(end);
  // Only columns 5 to 8 belong to the end; the counter columns are written by RefreshCounters.
  for (int c = 5; c < kColumns; ++c) Set(row, c, z.value(c));
  // The column 6 title is rewritten on every end change because it depends on ES1's function.
  Set(0, 6, ReadColumnTitle(OverviewHeader(st_).value(6)).caption);
  // The ES2 row shows ES1's second monitored address and server port.
  if (&end == &st_.es1) {
    const QStringList z2 = OverviewRow(st_, st_.es2);
    // When ES1 changes, ES2's columns 6 and 7 are rewritten too, since they show ES1 data.
    for (int c = 6; c < 8; ++c) Set(2, c, z2.value(c));
  }
}

void ConnectionOverviewModel::RefreshAll() {
  // Resetting shown_ forces RefreshCounters to rewrite all eight counter cells, for example in the
  // new language's number format.
  for (auto& row : shown_) row.fill(-1);
  EndChanged(st_.es1);
  EndChanged(st_.es2);
  RefreshCounters();
}

int ConnectionOverviewModel::RefreshCounters() {
  const TelegramLog* log = st_.log;
  int written = 0;
  const T_ComVar* ends[2] = {&st_.es1, &st_.es2};
  for (int r = 0; r < 2; ++r) {
    const T_ComVar& e = *ends[r];
    // Columns 1 and 2 count ES1/ES2's em.enr code and columns 3 and 4 its se.snr code. Odd k
    // passes true to Count, so each code is counted twice with different flags.
    const uint8_t codes[4] = {e.em.enr, e.em.enr, e.se.snr, e.se.snr};
    for (int k = 0; k < 4; ++k) {
      // With no log, each counter shows 0.
      const int64_t n = log ? log->Count(codes[k], k % 2 == 1) : 0;
      if (n == shown_[size_t(r)][size_t(k)]) continue;
      shown_[size_t(r)][size_t(k)] = n;
      // Numbers are written with the system locale's digit grouping.
      Set(r + 1, k + 1, QLocale::system().toString(qlonglong(n)));
      ++written;
    }
  }
  return written;
}

// ---- view

ConnectionOverview::ConnectionOverview(const Station& st, QWidget* parent)
    : QTableView(parent), st_(st), model_(st) {
  setObjectName(QStringLiteral("tbSt"));
  setModel(&model_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrap(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Each row is the font height plus 4 pixels, fixed so the grid keeps its three-row height.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ApplyWidths();
}

void ConnectionOverview::ApplyWidths() {
  // The width a title text asks for, or more where the caption or what the
  // column shows would not fit in this font.
  QFont fett = font();
  fett.setBold(true);
  const QFontMetrics fm(font()), fmFett(fett);
  const T_AllgVar& av = st_.av;
  for (int c = 0; c < ConnectionOverviewModel::kColumns; ++c) {
    // A column is at least the width its title text gives, and at least as wide as its bold
    // caption plus padding.
    int w = std::max(model_.columnWidth(c), fmFett.horizontalAdvance(model_.cell(0, c)) + kRand);
    if (c == 0) w = std::max({w, fmFett.horizontalAdvance(model_.cell(1, 0)) + kRand,
                              fmFett.horizontalAdvance(model_.cell(2, 0)) + kRand});
    // The counter columns are made wide enough for an eight-digit number in locale format.
    if (c >= 1 && c <= 4) w = std::max(w, fm.horizontalAdvance(QLocale::system().toString(99999999)) + kRand);
    if (c == 5)
      for (int z = 0; z <= lnkMonitor; ++z) w = std::max(w, fm.horizontalAdvance(av.GetText(kTxtLinkState + z)) + kRand);
    // Column 6 is widened to fit the widest dotted IPv4 address.
    if (c == 6) w = std::max(w, fm.horizontalAdvance(QStringLiteral("255.255.255.255")) + kRand);
    widths_[size_t(c)] = w;
    setColumnWidth(c, w);
  }
  // sizeHint is built from widths_, so the layout has to be told it changed.
  updateGeometry();
}

void ConnectionOverview::Relabel() {
  model_.Relabel();
  ApplyWidths();
}

int ConnectionOverview::totalWidth() const {
  int w = 4;
  for (int c = 0; c < ConnectionOverviewModel::kColumns; ++c) w += widths_[size_t(c)];
  return w;
}

QSize ConnectionOverview::sizeHint() const {
  // The 4 pixels beyond the column widths hold the frame.
  return {totalWidth(), ConnectionOverviewModel::kRows * verticalHeader()->defaultSectionSize() + 2 * frameWidth()};
}

}  // namespace telebench
