#pragma once
// What the process image and statistics windows share: a non-modal window
// with a grid whose first column is its row header (a click on it sets the
// output filter), a row of buttons and check boxes below, a stored
// placement, and a refresh that runs only while the window is shown and
// not minimised.
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QTableView;

namespace telebench {

class StationRuntime;
struct Station;
struct T_Placement;

class TableWindow : public QWidget {
 public:
  TableWindow(StationRuntime& runtime, T_Placement& placement, int helpContext, QWidget* parent);

  QTableView* grid() const { return grid_; }
  // Shown and not minimised: only then does the tick refresh it.
  bool Showing() const { return isVisible() && !isMinimized(); }
  // The window puts itself where it was last time (or lets the platform choose).
  void RestorePlacement();
  void StorePlacement();
  void Help();
  // Captions and hints from the current texts (after a language change).
  virtual void Relabel();

  // The main window's part of a row-header click: filter indicators, the
  // telegram area redrawn, the main window brought to the front.
  std::function<void()> onFilterChanged;

 protected:
  Station& st();
  // A button captioned by text n with the hint n + 1.
  QPushButton* AddButton(const char* name, int text);
  QHBoxLayout* buttons() const { return buttons_; }
  // A widget captioned by text `text` (buttons and check boxes) with the hint `hint`.
  void Captions(QWidget* w, int text, int hint);
  void CopyText(const QString& s);

  StationRuntime& runtime_;

 private:
  struct Captioned {
    QWidget* widget;
    int text;  // caption (buttons and check boxes; 0: none)
    int hint;
  };
  std::vector<Captioned> captioned_;
  T_Placement& placement_;
  int helpContext_;
  QTableView* grid_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
};

}  // namespace telebench
