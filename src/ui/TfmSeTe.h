#pragma once
// The send telegram set editor: one of the twelve sets at a time, modeless.
// It edits a copy of the set; OK stores it and closes, Send stores it and
// starts it, Cancel forgets the copy. Which fields it shows follows the type
// (send/SetLayout.h); F12 in the type, cause and address fields opens the
// pick list. The pop-up menu loads and saves the single-set text file.
#include <QAbstractSpinBox>
#include <functional>
#include <map>

#include "send/SendRecords.h"
#include "send/SetLayout.h"
#include "ui/DialogFrame.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace telebench {

class Sender;
class TfmTyp;

// The value of a set or a list row as the value grammar shows and reads it,
// with an up-down control that steps the value by one.
class ValueField : public QAbstractSpinBox {
  Q_OBJECT

 public:
  ValueField(const T_AllgVar& av, QWidget* parent = nullptr);
  // The type whose grammar applies; the value is shown anew.
  void SetType(int typ);
  void SetValue(int32_t v);
  // The value typed; false when the text is not a value of the type.
  bool Read(int32_t& v) const;
  int32_t value() const { return value_; }

  QValidator::State validate(QString& input, int& pos) const override;
  void stepBy(int steps) override;
  void fixup(QString&) const override {}

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  const T_AllgVar& av_;
  int typ_ = 0;
  int32_t value_ = 0;
};

class TfmSeTe : public DialogFrame {
  Q_OBJECT

 public:
  TfmSeTe(Station& st, Sender& sender, int set, QWidget* parent = nullptr);
  ~TfmSeTe() override;

  int setNumber() const { return set_; }
  // The editor's copy with what the fields hold (fields that do not read
  // keep their last good value).
  const T_SendSet& copy();
  // Checks every field; the first that fails is marked and gets the focus
  // and false is returned. Otherwise the copy is stored into the sender.
  bool Store();
  // The Send button: store, then start the set.
  void SendCommand();
  // The pop-up's Load and Save (after their file dialogs); a load fills the
  // fields, nothing is stored before OK or Send.
  bool LoadFile(const QString& path);
  bool SaveFile(const QString& path);
  // F12 in a type, cause or address field: the pick list, whose choice
  // replaces the field.
  void Pick(QWidget* field);
  // The fields a type shows, as the editor lays them out now.
  const SetFields& fields() const { return fields_; }
  // The fields by their names (sfBez, cbTyp, sfData, ...).
  QWidget* field(const char* name) const;

  // Captions from the current texts; the fields keep what they hold.
  void LanguageChanged();

  void accept() override;

  // File dialogs and the pick list's modal run, replaceable for tests.
  FileChooser chooseFile;
  std::function<int(TfmTyp&)> runPick;
  // Called when the editor closes (OK or Cancel).
  std::function<void()> closed;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Build();
  void Relabel();
  // Fields from the copy; which rows are visible follows its type.
  void Show();
  // The copy from the fields; false when a text field does not read (it is
  // then marked and, with `focus`, gets the focus).
  bool Collect(bool focus);
  void TypeChosen(int index);
  void TriggerChosen();
  void FillCauses();
  void FillFiles();
  void Mark(QWidget* w, bool bad);
  QWidget* FieldOf(SetField f) const;
  void LoadMenu();
  void SaveMenu();
  QString FileDialog(bool save, const QString& title, const QString& start, const QString& filter,
                     const QString& suffix);

  Sender& sender_;
  const int set_;
  T_SendSet copy_{};
  SetFields fields_;
  bool showing_ = false;  // fields are being filled: no change handlers

  QGridLayout* grid_ = nullptr;
  std::map<QWidget*, QLabel*> labels_;  // the label of each field row
  QLineEdit* sfBez_ = nullptr;
  QComboBox* cbTrig_ = nullptr;
  QSpinBox* sfTrigPar_ = nullptr;
  QSpinBox* sfAnzT_ = nullptr;
  QSpinBox* sfWZt_ = nullptr;
  QSpinBox* sfSend_ = nullptr;
  QComboBox* cbTyp_ = nullptr;
  QComboBox* cbUrs_ = nullptr;
  CheckList* chlbTestNeg_ = nullptr;
  QSpinBox* sfHerk_ = nullptr;
  QLineEdit* sfCA_ = nullptr;
  QLineEdit* sfOA_ = nullptr;
  QCheckBox* chbTrans_ = nullptr;
  ValueField* sfData_ = nullptr;
  std::map<int, CheckList*> qualLists_;  // by qualifier kind
  QWidget* qualRow_ = nullptr;
  QSpinBox* sfQualNr_ = nullptr;
  QComboBox* cbQual101_ = nullptr;
  QComboBox* cbFile_ = nullptr;
  QSpinBox* sfElapsed_ = nullptr;
  struct TimeRow {
    QWidget* timeRow = nullptr;
    QWidget* dateRow = nullptr;
    QTimeEdit* time = nullptr;
    QSpinBox* ms = nullptr;
    CheckList* flagsTime = nullptr;  // IV, SB
    QDateEdit* date = nullptr;
    CheckList* flagsDate = nullptr;  // SU, WT
  };
  TimeRow tag1_, tag2_;
  QListWidget* lbDir_ = nullptr;
  QPlainTextEdit* edRaw_ = nullptr;
  QComboBox* cbData_ = nullptr;
  QPushButton* btnSend_ = nullptr;
};

}  // namespace telebench
