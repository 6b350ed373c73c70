#pragma once
// The send list editor: the definition header of one of the twelve lists and
// its object table `tbObj` of 3000 rows, modeless. It edits a copy of the
// list and its row side entries; OK stores them and closes, Send stores and
// starts the list, Cancel forgets the copy. The pop-up menu cuts, copies and
// pastes rows through the clipboard and loads and saves the list text file.
#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <memory>

#include "send/SendRecords.h"
#include "ui/DialogFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace telebench {

class Sender;
class TfmTyp;

// The rows of a list as a grid: 0 row number, 1 active, 2 common address,
// 3 object address, 4 type, 5 cause, 6 originator, 7 value, 8 qualifier.
class SendListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 9;
  enum Column { cNumber, cActive, cCa, cOa, cType, cCause, cOriginator, cValue, cQualifier };

  SendListModel(const Station& st, QObject* parent = nullptr);

  // Takes a copy of a list and its side entries.
  void SetList(const T_SendList& l, const RowSides& s);
  T_SendList& list() { return *list_; }
  const T_SendList& list() const { return *list_; }
  RowSides& sides() { return *sides_; }
  const RowSides& sides() const { return *sides_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A typed cell: refused (false, nothing changes) when it does not read.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Whether a cell would take this text.
  bool Accepts(const QModelIndex& index, const QString& text) const;

  // The header's common address or originator changed: the columns that
  // show them for every row follow.
  void HeaderChanged();
  // Rows 1-based, first <= last.
  QString Copy(int first, int last) const;
  QString Cut(int first, int last);
  int Paste(int at, const QString& text);

  // After every change of the rows (the counts are recomputed first).
  std::function<void()> changed;

 private:
  bool OwnAddress() const;
  void RowsChanged(int first, int last);

  const Station& st_;
  std::unique_ptr<T_SendList> list_;
  std::unique_ptr<RowSides> sides_;
};

// The object table: moving right from the last column goes on in the next row.
class SendListView : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;
  // Called for F12 on a cell.
  std::function<void(const QModelIndex&)> pick;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TfmSeLi : public DialogFrame {
  Q_OBJECT

 public:
  TfmSeLi(Station& st, Sender& sender, int list, QWidget* parent = nullptr);
  ~TfmSeLi() override;

  int listNumber() const { return list_; }
  SendListModel& model() { return *model_; }
  SendListView& table() { return *tbObj_; }
  // The header fields into the copy; false when one does not read (it is
  // marked and gets the focus).
  bool Collect(bool focus);
  // Checks and stores the copy; false when a field was refused.
  bool Store();
  // The Send button: store, then start the list.
  void SendCommand();
  // The pop-up's commands on the selected rows and the clipboard.
  void CutRows();
  void CopyRows();
  void PasteRows();
  // Load: the file goes into the stored lists (it may run on into the next
  // ones) and the editor shows what list i became. Save writes the
  // editor's copy.
  bool LoadFile(const QString& path);
  bool SaveFile(const QString& path);
  // F12 on a cell of columns 2 to 5: the pick list; its choice replaces the cell.
  void Pick(const QModelIndex& index);
  // The sender ended a pass of list i.
  void PassEnded(int i);
  // The counts line as shown.
  QString countsText() const;

  // Captions from the current texts (at creation and after a language change).
  void Relabel();

  void accept() override;

  FileChooser chooseFile;
  std::function<int(TfmTyp&)> runPick;
  std::function<void()> closed;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Build();
  void ShowHeader();
  void ShowCounts();
  void TriggerChosen();
  // Selected rows, 1-based; false when none is selected.
  bool Selection(int& first, int& last) const;
  int ActiveRow() const;
  QString FileDialog(bool save, const QString& title, const QString& start, const QString& filter,
                     const QString& suffix);
  void Mark(QWidget* w, bool bad);

  Sender& sender_;
  const int list_;
  std::unique_ptr<SendListModel> model_;
  bool showing_ = false;

  QLineEdit* sfBez_ = nullptr;
  QComboBox* cbTrig_ = nullptr;
  QSpinBox* sfTrigPar_ = nullptr;
  QLabel* lblTrigPar_ = nullptr;
  QSpinBox* sfAnzT_ = nullptr;
  QSpinBox* sfAnzO_ = nullptr;
  QSpinBox* sfWZt_ = nullptr;
  QSpinBox* sfSend_ = nullptr;
  QSpinBox* sfHerk_ = nullptr;
  QLineEdit* sfCA_ = nullptr;
  std::vector<std::pair<QLabel*, int>> labels_;
  QLabel* lblAnz_ = nullptr;
  SendListView* tbObj_ = nullptr;
  QPushButton* btnSend_ = nullptr;
  uint16_t trigPar_ = 0, trigMinute_ = 0;
};

}  // namespace telebench
