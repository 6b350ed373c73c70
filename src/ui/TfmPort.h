#pragma once
// Connection parameters of ES1 or ES2 (menus miEmSe1, miEmSe2): function,
// local address or network adapter, remote or monitored address and port,
// monitor frame type, timers t0..t3, k, w, APDU length and the command
// switches. Edits a copy; OK checks every field (link/EndParameters.h) and
// leaves the accepted record in copy().
#include <QStringList>
#include <array>

#include "core/BetriebsPar.h"
#include "link/EndParameters.h"
#include "ui/DialogFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace telebench {

class TfmPort : public DialogFrame {
  Q_OBJECT

 public:
  // `endNumber` 1 or 2; `adapters` the network adapters a monitor can use.
  TfmPort(Station& st, int endNumber, const T_BetriebsPar& bp, const QStringList& adapters = {},
          QWidget* parent = nullptr);

  const T_BetriebsPar& copy() const { return copy_; }
  void accept() override;
  // The pick list of IPv4 addresses for the address field.
  void PickAddress();
  // The field of a record field, for tests.
  QWidget* field(EndField f) const;

 private:
  void Label();
  void Show();
  void FunctionChanged();
  int function() const;
  EndEdit Read() const;

  int endNumber_;
  T_BetriebsPar copy_;
  QStringList adapters_;
  QLabel* lblFkt_;
  QComboBox* cbFkt_;
  QLabel* lblEIp_;
  QComboBox* cbEIp_;
  QLabel* lblIP_;
  QLineEdit* edIP_;
  QLabel* lblPort_;
  QLineEdit* edPort_;
  QLabel* lblFrTyp_;
  QComboBox* cbFrTyp_;
  std::array<QLabel*, 4> lblT_{};
  std::array<QLineEdit*, 4> edT_{};
  QLabel* lblK_;
  QLineEdit* edK_;
  QLabel* lblW_;
  QLineEdit* edW_;
  QLabel* lblLg_;
  QLineEdit* edLg_;
  QCheckBox* chbBefCon_;
  QCheckBox* chbBefTest_;
  QLabel* lblBefTol_;
  QLineEdit* edBefTol_;
};

}  // namespace telebench
