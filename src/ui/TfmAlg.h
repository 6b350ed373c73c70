#pragma once
// General parameters (menu miAllg): the address structures, the file-transfer
// settings, the log capacity, the 100 % value of normalised measurands, the
// time-tag and duplex switches, the log naming and the data directory. Edits
// a copy (app/GeneralParameters.h); the main window applies it after OK.
#include <functional>

#include "app/GeneralParameters.h"
#include "ui/DialogFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace telebench {

class TfmAlg : public DialogFrame {
  Q_OBJECT

 public:
  explicit TfmAlg(Station& st, QWidget* parent = nullptr);

  // The edit as OK left it.
  const GeneralEdit& edit() const { return edit_; }
  void accept() override;

  // The directory chooser, replaceable for tests. Empty: cancelled.
  std::function<QString(const QString& title, const QString& start)> chooseDirectory;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Label();
  void Show();
  void ChooseDirectory();
  // Marks a refused field, gives it the focus and says why.
  void Refuse(QLineEdit* field, const QString& why);

  GeneralEdit edit_;
  QLabel* lblCa_;
  QLineEdit* edCa_;
  QLabel* lblIoa_;
  QLineEdit* edIoa_;
  QLabel* lblDatAdr_;
  QComboBox* cobxDatAdr_;
  QLabel* lblTimeout_;
  QSpinBox* edTimeout_;
  QLabel* lblAbruf_;
  QComboBox* cobxAbruf_;
  QLabel* lblIdx_;
  QComboBox* cobxIDX_;
  QLabel* lblMaxLog_;
  QSpinBox* edMaxLog_;
  QLabel* lblMw100_;
  QSpinBox* edMw100_;
  QCheckBox* chbSZt_;
  QCheckBox* chbGen_;
  QCheckBox* chbDuplex_;
  QCheckBox* chbLog_;
  QSpinBox* edLogZykl_;
  QLabel* lblStd_;
  QCheckBox* chbMitDatum_;
  QLabel* lblLogVerz_;
  QLineEdit* edLogVerz_;
  QPushButton* btnLogVerz_;
};

}  // namespace telebench
