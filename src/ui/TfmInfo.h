#pragma once
// The information box (menu miVersion): the product, the copyright notice and
// the version of the build. Any key closes it.
#include <QDialog>

class QListWidget;

namespace telebench {

struct Station;

class TfmInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TfmInfo(Station& st, QWidget* parent = nullptr);
  QListWidget* lines() const { return lbInfo_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QListWidget* lbInfo_;
};

}  // namespace telebench
