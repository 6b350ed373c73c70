#pragma once
// The link test window (menus miLinkT1, miLinkT2): one check box per
// link-test switch of the end it was made for. Non-modal and on top of the
// main window; closing it clears every switch of that end and destroys it.
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace telebench {

struct Station;
struct T_ComVar;

class TfmLnk : public QWidget {
  Q_OBJECT

 public:
  // `endNumber` 1 or 2; the window stays attached to that end.
  TfmLnk(Station& st, int endNumber, QWidget* parent);

  int endNumber() const { return endNumber_; }
  QListWidget* list() const { return chlbLnk_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  T_ComVar& end();
  void Fill();

  Station& st_;
  int endNumber_;
  bool placed_ = false;
  QListWidget* chlbLnk_;
  QPushButton* btnExit_;
  QLabel* lblHinweis_;
  QLabel* stbrLnk_;
};

}  // namespace telebench
