#pragma once
// Print and export of the log: the destination (text or CSV file, printer or
// PDF file, new log file, clipboard, capture file), the file name and the printer are
// chosen here; OK runs the output (log/LogOutput.h) in slices from a
// zero-timer, with a progress bar and Cancel, while the station keeps
// receiving. The dialog closes with OK when the output is over.
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/HelpContexts.h"
#include "log/LogOutput.h"
#include "ui/DialogFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QRadioButton;

namespace telebench {

class PrinterPages;
class StationRuntime;


class TfmDruk : public DialogFrame {
 public:
  // `onlineDisplay`: the mode line of printed pages names the online display.
  TfmDruk(StationRuntime& runtime, bool onlineDisplay, QWidget* parent = nullptr);
  ~TfmDruk() override;

  OutputKind kind() const { return kind_; }
  // Choosing a destination (rgrAusgClick).
  void SetKind(OutputKind kind);
  // The save dialog of the file field; a chosen file starts the output.
  void ChooseFile();
  // The file the output goes to (empty for a printer that is not the PDF entry).
  QString TargetPath() const;
  // OK: refused with text 1315 when the target is the live log; else the output runs.
  void accept() override;
  // Cancel: while an output runs it stops at the next checkpoint; else the dialog closes.
  void reject() override;

  bool running() const { return output_ && output_->running(); }
  const LogOutput* output() const { return output_.get(); }
  QLineEdit* fileField() const { return edFile_; }
  QProgressBar* progressBar() const { return progress_; }
  QComboBox* printers() const { return cbPrinter_; }
  QRadioButton* kindButton(int i) const { return i >= 0 && i < int(rgrAusg_.size()) ? rgrAusg_[size_t(i)] : nullptr; }
  bool pdfChosen() const;

  // The save dialog, replaceable for tests. Empty result: cancelled.
  std::function<QString(const QString& title, const QString& start, const QString& filter)> chooseFile;
  // After the output: the main window redraws its view.
  std::function<void()> onFinished;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void StartOutput(const QString& path);
  void StepOutput();
  void Finished();
  void Controls(bool running);

  StationRuntime& runtime_;
  bool onlineDisplay_;
  OutputKind kind_ = OutputKind::Text;
  std::vector<QRadioButton*> rgrAusg_;
  QLineEdit* edFile_ = nullptr;
  QLabel* lblDir_ = nullptr;
  QLabel* lblName_ = nullptr;
  QLabel* lblPrinter_ = nullptr;
  QComboBox* cbPrinter_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QString directory_;  // of the remembered path, with "/"
  QTimer slices_;
  std::unique_ptr<LogOutput> output_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<PrinterPages> pages_;
};

}  // namespace telebench
