#pragma once
// The process image window: one row per information object with its latest
// value, quality, cause and time tag and its counters per cause class (17
// columns; the first is the row header). Refreshed by the tick every 32
// ticks while it is shown and the image changed; Copy, Clear, Exit, Help,
// automatic column widths; a click on a row header shows only that
// object's telegrams in the log view, a second click on it shows all again.
#include <QAbstractTableModel>
#include <QFont>

#include "app/HelpContexts.h"
#include "log/ImageTexts.h"
#include "ui/TableWindow.h"

class QCheckBox;
class QCloseEvent;

namespace telebench {

class ProcessImage;


// The grid's cells from the table: model column c is column c + 1 of the
// texts (their column 0 is the row header).
class ProcessImageModel : public QAbstractTableModel {
 public:
  ProcessImageModel(Station& st, const ProcessImage& image, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Rows and columns from the table (at least one row); every cell redrawn.
  void Refresh();
  ImageTexts& texts() const { return texts_; }

 private:
  const Station& st_;
  const ProcessImage& image_;
  mutable ImageTexts texts_;
  int rows_ = 1;
  int columns_ = 17;
};

class TfmObj : public TableWindow {
 public:
  // Sets the option and rebuilds an empty table from the log.
  TfmObj(StationRuntime& runtime, QWidget* parent = nullptr);

  // Caption, rows, widths, repaint (ObjRefresh); the change counter is reset.
  void Refresh();
  // Every 32 ticks: a refresh when the window is shown and the table changed.
  void TickRefresh();
  void Relabel() override;
  void Copy();
  void Clear();
  // A click on the header of grid row `row` (1-based).
  void RowHeaderClicked(int row);
  // The window goes: check box, placement and widths stored, the table
  // cleared and the option switched off (kept on with `remember`).
  void CloseTable(bool remember);

  ProcessImageModel& model() { return model_; }
  QCheckBox* autoWidths() const { return chkAuto_; }
  QString copyText() const { return model_.texts().Copy(); }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void DefaultWidths();
  void WidenToContents();

  ProcessImageModel model_;
  QCheckBox* chkAuto_ = nullptr;
  int lastRow_ = -1;
  bool closed_ = false;
};

}  // namespace telebench
