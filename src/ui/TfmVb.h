#pragma once
// The connection statistics window: one row per connection instance (or per
// address pair in the sums-only view) with its counts and times; the first
// column is the row header. Refreshed by the tick while it is shown, the
// statistics changed and enough ticks have passed for their size; Copy,
// Clear, Exit, Help, Save into the log; a click on a row header shows only
// the telegrams of that connection in the log view.
#include <QAbstractTableModel>

#include "app/HelpContexts.h"
#include "log/ConnectionStats.h"
#include "log/StatsTexts.h"
#include "ui/TableWindow.h"

class QCheckBox;
class QCloseEvent;

namespace telebench {


// The grid's cells from the display copy: model column c is column c + 1 of
// the texts (their column 0 is the row header).
class StatsModel : public QAbstractTableModel {
 public:
  explicit StatsModel(const Station& st, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // A new display copy; every cell redrawn (an empty table shows one empty row).
  void SetDisplay(VbDisplay d);
  const VbDisplay& display() const { return display_; }
  StatsTexts& texts() const { return texts_; }

 private:
  const Station& st_;
  mutable StatsTexts texts_;
  VbDisplay display_;
  int rows_ = 1;
  int columns_ = 11;
};

class TfmVb : public TableWindow {
 public:
  // Sets the option and rebuilds an empty table from the log.
  TfmVb(StationRuntime& runtime, QWidget* parent = nullptr);

  // The sorted display copy, the caption and a repaint (VbRefresh).
  void Refresh();
  // Every 32 ticks: a refresh when it is due (ConnectionStats::RefreshDue).
  void TickRefresh();
  void Relabel() override;
  void Copy();
  void Clear();
  void Save();
  void RowHeaderClicked(int row);
  // The window goes: check box and placement stored, the table cleared and
  // the option switched off (kept on with `remember`).
  void CloseTable(bool remember);

  StatsModel& model() { return model_; }
  QCheckBox* sumsOnly() const { return chkNurSummen_; }
  QString copyText() const;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  int SetWidths();

  StatsModel model_;
  QCheckBox* chkNurSummen_ = nullptr;
  bool closed_ = false;
};

}  // namespace telebench
