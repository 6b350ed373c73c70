#pragma once
// What the station's settings dialogs share: the status line that shows the
// hint of the control holding the focus, the remembered focus position (the
// `ilo` of the edited records), placement at the main window's right edge,
// the OK/Cancel/Help row and the Help button.
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace telebench {

struct Station;

// A file dialog: empty result when cancelled. Windows keep one as a member
// that tests replace.
using FileChooser = std::function<QString(bool save, const QString& title, const QString& start,
                                          const QString& filter, const QString& suffix)>;
// The station's open or save dialog, modal on parent.
QString RunFileDialog(QWidget* parent, bool save, const QString& title, const QString& start, const QString& filter,
                      const QString& suffix);
// An entry field in the error colour (and its "fehler" property set), or back to normal.
void MarkField(QWidget* w, bool bad);

// A check list: one check box per item of a comma text, in rows of
// `columns` items.
class CheckList : public QFrame {
  Q_OBJECT

 public:
  CheckList(QWidget* parent, int columns);
  // Captions of the items; the count is fixed by the first call.
  void SetItems(const QStringList& captions);
  int count() const { return int(boxes_.size()); }
  bool isOn(int k) const;
  void setOn(int k, bool on);
  QCheckBox* box(int k) const;
  // Bit k of the result is item k; masks give each item's bits instead.
  uint32_t Bits(const std::vector<uint32_t>& masks) const;
  void setBits(uint32_t bits, const std::vector<uint32_t>& masks);

 private:
  int columns_;
  std::vector<QCheckBox*> boxes_;
};

class DialogFrame : public QDialog {
  Q_OBJECT

 public:
  DialogFrame(Station& st, int helpContext, QWidget* parent);
  ~DialogFrame() override;

  // 1-based position of the last control (not a button) that had the focus; 0 none.
  int focusPosition() const { return focus_; }
  QString statusText() const;
  // Opens the help file at this dialog's context; a missing file is reported.
  void ShowHelp();

  // "Courier New", else "Liberation Mono", else the system's fixed font.
  static QFont FixedFont(int points = 0);
  // A refused entry field is shown marked until it is edited again; the
  // property "refused" tells tests.
  static void MarkRefused(QWidget* w, bool refused);

 protected:
  // Puts a control into the dialog's list of controls: when it or a child of
  // it takes the focus, the status line shows text `hinweis` (0 clears it)
  // and the control's position is remembered. Returns the position.
  int Register(QWidget* w, int hinweis);
  void ChangeHint(QWidget* w, int hinweis);
  // Gives the focus back to the control at `position` when it can take it.
  void GiveFocus(int position);
  QWidget* Control(int position) const;
  void SetFocusPosition(int position) { focus_ = position; }
  void ShowStatus(const QString& text);

  // The status line and the OK/Cancel/Help row; OK calls accept().
  QLabel* StatusLine();
  QHBoxLayout* ButtonRow();
  void LabelButtons();

  // The next show puts the dialog at the main window's right edge, `abstand`
  // pixels below its top, kept on the screen.
  void AtMainWindowRight(int abstand) { rightOffset_ = abstand; }
  void showEvent(QShowEvent* e) override;

  Station& st_;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnHelp_ = nullptr;

 private:
  void FocusChanged(QWidget* jetzt);

  struct Eintrag {
    QPointer<QWidget> w;
    int hinweis;
  };
  std::vector<Eintrag> controls_;
  // Cut in the destructor: the children, destroyed after this class's
  // members, still move the application's focus.
  QMetaObject::Connection focusWatch_;
  QLabel* status_ = nullptr;
  int focus_ = 0;
  int helpContext_;
  int rightOffset_ = -1;
};

}  // namespace telebench
