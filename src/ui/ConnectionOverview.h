#pragma once
// The connection overview `tbSt`: 3 rows by 9 columns. Row 0 holds the column
// titles, rows 1 and 2 the ends ES1 and ES2. Shown only in the online display.
//
// The grids of the station are table models with views: the model holds the
// cells and tells the view which changed; the view only draws. The process
// image, statistics, list and response-table grids follow this pattern.
#include <QAbstractTableModel>
#include <QTableView>
#include <array>
#include <cstdint>

namespace telebench {

struct Station;
struct T_ComVar;

class ConnectionOverviewModel : public QAbstractTableModel {
 public:
  static constexpr int kRows = 3;
  static constexpr int kColumns = 9;

  explicit ConnectionOverviewModel(const Station& st, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Titles and column widths from texts 1282..1290 ("width,caption"), row
  // titles 1280/1281, then every row; at creation and after a language change.
  void Relabel();
  // Columns 5..8 of the end's row (and the column 6 title, which follows ES1's function).
  void EndChanged(const T_ComVar& end);
  // Both rows completely.
  void RefreshAll();
  // The counter columns 1..4; only cells whose counter changed since they were
  // last shown are written. Returns the number of cells written.
  int RefreshCounters();

  const QString& cell(int row, int column) const { return cells_[size_t(row)][size_t(column)]; }
  int columnWidth(int column) const { return widths_[size_t(column)]; }

 private:
  void Set(int row, int column, const QString& text);
  int RowOf(const T_ComVar& end) const;

  const Station& st_;
  std::array<std::array<QString, kColumns>, kRows> cells_{};
  std::array<int, kColumns> widths_{};
  // Counters as last shown: [row - 1][column - 1]; -1 = never shown.
  std::array<std::array<int64_t, 4>, 2> shown_{};
};

class ConnectionOverview : public QTableView {
 public:
  explicit ConnectionOverview(const Station& st, QWidget* parent = nullptr);

  ConnectionOverviewModel& overviewModel() { return model_; }
  // After a language change: titles, widths and size.
  void Relabel();
  // The cell as shown.
  QString cell(int row, int column) const { return model_.cell(row, column); }
  // Sum of the column widths plus 4 for the frame. A column is as wide as
  // its title text says, or wider where its caption or contents need it.
  int totalWidth() const;
  int columnWidth(int column) const { return widths_[size_t(column)]; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  void ApplyWidths();

  static constexpr int kRand = 12;  // padding beside a cell's text
  const Station& st_;
  ConnectionOverviewModel model_;
  std::array<int, ConnectionOverviewModel::kColumns> widths_{};
};

}  // namespace telebench
