#pragma once
// Find in the log: the text to look for, whether case matters, and the
// direction. The search itself is the log view's (LogView::FindStart).
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telebench {

struct T_AllgVar;

class FindDialog : public QDialog {
 public:
  FindDialog(const T_AllgVar& av, const QString& text, bool matchCase, QWidget* parent = nullptr);

  QString text() const;
  bool matchCase() const;
  // Which button closed it: forward (Find next) or backward.
  bool forward() const { return forward_; }

 private:
  QLabel* lblText_;
  QLineEdit* edText_;
  QCheckBox* cbCase_;
  QPushButton* btnNext_;
  QPushButton* btnPrev_;
  QPushButton* btnCancel_;
  bool forward_ = true;
};

}  // namespace telebench
