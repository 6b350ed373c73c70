#pragma once
// The command-response table editor: the simulation switch, the wait time
// of the answers, and the 1000 rows of the object table tbRm with their
// pop-up menu (Cut, Copy, Paste, Load, Save). It works on the live table,
// which keeps answering while it is open; Cancel puts back the whole block
// as it was when the editor opened.
#include <QAbstractTableModel>
#include <memory>

#include "send/ResponseTable.h"
#include "ui/DialogFrame.h"

class QComboBox;
class QMenu;
class QSpinBox;
class QTableView;

namespace telebench {

class StationRuntime;

constexpr int kHelpResponseTable = 5300;
constexpr int kResponseColumns = 9;

// Columns of tbRm.
enum ResponseColumn : int {
  rcRow = 0,
  rcCa = 1,         // sfBCA
  rcOa = 2,         // sfBOA
  rcQualifier = 3,  // sfBKen
  rcCon = 4,
  rcRet = 5,
  rcTerm = 6,
  rcRetOa = 7,      // sfROA
  rcRetType = 8,    // sfRTyp
};

// The rows of the table as a grid: addresses in the address structure,
// the answer switches as check boxes. Cells that do not read are refused.
class ResponseTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  ResponseTableModel(const T_AllgVar& av, T_ResponseBlock& block, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

  // The block changed under the model (clipboard, load, Cancel).
  void Reload();
  // Captions follow the language.
  void Relabel();

 private:
  const T_AllgVar& av_;
  T_ResponseBlock& block_;
};

class TfmRm : public DialogFrame {
  Q_OBJECT

 public:
  TfmRm(Station& st, ResponseTable& table, QWidget* parent = nullptr);
  ~TfmRm() override;

  QTableView* table() const { return tbRm_; }
  ResponseTableModel& model() const { return *model_; }
  QComboBox* simulationBox() const { return cbSim_; }
  QSpinBox* waitField() const { return sfWZeit_; }

  // The pop-up commands on the selected rows (1-based first..last).
  void Cut();
  void Copy();
  void Paste();
  // Load and save of the table text file, after their file dialogs.
  bool LoadFile(const QString& path);
  bool SaveFile(const QString& path);
  // Opens the pick list for the current cell of an address or type column.
  void Pick();

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Build();
  void Relabel();
  void Selection(int& first, int& last) const;
  void PopupMenu(const QPoint& at);

  ResponseTable& table_;
  std::unique_ptr<T_ResponseBlock> copy_;  // the whole block as it was on opening
  std::unique_ptr<ResponseTableModel> model_;
  QComboBox* cbSim_ = nullptr;
  QSpinBox* sfWZeit_ = nullptr;
  QTableView* tbRm_ = nullptr;
  QMenu* menu_ = nullptr;
  bool sized_ = false;
};

// OpenResponseTableEditor: the editor on the station's live table; OK keeps
// the edits and marks the send definitions changed, Cancel restores the
// table. The window's width is remembered in the parameter record.
bool OpenResponseTableEditor(StationRuntime& runtime, QWidget* parent);

}  // namespace telebench
