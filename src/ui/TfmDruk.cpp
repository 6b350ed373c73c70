/*
 * Lets the user pick an output kind, a printer or file and a file name, then runs the log output
 * to that target while the dialog stays open. The constructor builds one radio button per output
 * kind and a printer list that ends with a PDF entry, then restores the last kind and printer from
 * the parameter record. OK, or a file chosen through the field's save dialog, checks the target
 * against the live log and creates a LogOutput, plus a QPrinter and PrinterPages for printer
 * output. A zero-interval timer calls StepOutput until the output reports no more work. Finished
 * then copies clipboard text, reports a cancelled binary output, remembers kind and printer, and
 * closes the dialog.
 */
#include "ui/TfmDruk.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/CaptureImport.h"
#include "app/StationRuntime.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "log/FilterDecision.h"
#include "log/LogStore.h"
#include "ui/PrinterPages.h"

namespace telebench {

namespace {
// Keeps the trailing slash so the name can be cut off after it: "/data/out.txt" gives "/data/",
// while a bare "out.txt" gives an empty string and the constructor falls back to the data
// directory.
QString DirectoryOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}
}  // namespace

TfmDruk::TfmDruk(StationRuntime& runtime, bool onlineDisplay, QWidget* parent)
    : DialogFrame(runtime.station(), kHelpPrint, parent), runtime_(runtime), onlineDisplay_(onlineDisplay) {
  setObjectName(QStringLiteral("TfmDruk"));
  const T_AllgVar& av = st_.av;
  setWindowTitle(av.GetText(kTxtPrintTitle));
  AtMainWindowRight(64);

  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(av.GetText(kTxtOutputKindCaption), this);
  box->setObjectName(QStringLiteral("rgrAusg"));
  auto* kinds = new QVBoxLayout(box);
  QStringList items = av.GetText(kTxtOutputKinds).split(u',');
  items.append(av.GetText(kTxtOutputToCapture));
  // Button i is cast to OutputKind, so the comma list plus the appended capture text must follow
  // the enum order; items past kOutputKindCount get no button.
  for (int i = 0; i < items.size() && i < kOutputKindCount; ++i) {
    auto* r = new QRadioButton(items[i].trimmed(), box);
    r->setObjectName(QStringLiteral("rgrAusg%1").arg(i));
    kinds->addWidget(r);
    rgrAusg_.push_back(r);
    connect(r, &QRadioButton::clicked, this, [this, i] { SetKind(OutputKind(i)); });
  }
  Register(box, 0);
  v->addWidget(box);

  auto* printerRow = new QHBoxLayout;
  lblPrinter_ = new QLabel(av.GetText(kTxtPrinterLabel), this);
  cbPrinter_ = new QComboBox(this);
  cbPrinter_->setObjectName(QStringLiteral("cbPrinter"));
  cbPrinter_->addItems(QPrinterInfo::availablePrinterNames());
  cbPrinter_->addItem(av.GetText(kTxtPdfPrinter));  // printing to a file needs no printer
  printerRow->addWidget(lblPrinter_);
  printerRow->addWidget(cbPrinter_, 1);
  v->addLayout(printerRow);
  Register(cbPrinter_, kTxtPrinterLabel);
  // Re-running SetKind enables the file field only for the PDF entry and switches the name's
  // extension to match.
  connect(cbPrinter_, &QComboBox::currentIndexChanged, this, [this] { SetKind(kind_); });

  // The remembered path's directory and the proposed file name in it.
  const QDate today = QDate::currentDate();
  const QString proposed = DefaultOutputName(av, av.files.dtDruk, kind_, today);
  directory_ = DirectoryOf(proposed);
  if (directory_.isEmpty()) directory_ = av.files.DataDir;
  lblDir_ = new QLabel(av.GetText(kTxtOutputDirectory) + directory_, this);
  lblDir_->setObjectName(QStringLiteral("lblDir"));
  v->addWidget(lblDir_);
  auto* nameRow = new QHBoxLayout;
  lblName_ = new QLabel(av.GetText(kTxtOutputNameLabel), this);
  edFile_ = new QLineEdit(proposed.mid(directory_.size()), this);
  edFile_->setObjectName(QStringLiteral("edFile"));
  // The filter turns a click or Enter in the field into the save dialog.
  edFile_->installEventFilter(this);
  nameRow->addWidget(lblName_);
  nameRow->addWidget(edFile_, 1);
  v->addLayout(nameRow);
  Register(edFile_, kTxtOutputHintFirst + 2);

  auto* hint = new QLabel(av.GetText(kTxtOutputHintFirst) + u'\n' + av.GetText(kTxtOutputHintFirst + 1) + u'\n' +
                              av.GetText(kTxtOutputHintFirst + 2),
                          this);
  hint->setWordWrap(true);
  v->addWidget(hint);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setRange(0, 100);
  progress_->hide();
  v->addWidget(progress_);
  v->addWidget(StatusLine());
  v->addLayout(ButtonRow());
  LabelButtons();

  // With interval 0 the timer fires whenever the event loop is idle, so each Step runs between
  // other events and the window stays responsive.
  slices_.setInterval(0);
  connect(&slices_, &QTimer::timeout, this, [this] { StepOutput(); });

  // The remembered destination and printer.
  const T_ParamRec& p = av.files.paramRec;
  const int printer = p.printerIndex;
  // A stored index that is negative or beyond the printers now installed selects the last entry,
  // which is the PDF entry.
  cbPrinter_->setCurrentIndex(printer >= 0 && printer < cbPrinter_->count() ? printer : cbPrinter_->count() - 1);
  const int k = p.printOutput >= 0 && p.printOutput < int(rgrAusg_.size()) ? p.printOutput : 0;
  // Called after the printer is set, so pdfChosen() already decides whether the file field is
  // enabled.
  SetKind(OutputKind(k));
  if (kind_ == OutputKind::Printer)
    cbPrinter_->setFocus();
  else
    edFile_->setFocus();
}

TfmDruk::~TfmDruk() {
  // The timer stops first so no step reaches the output while it is being destroyed.
  slices_.stop();
  output_.reset();  // a running output ends as cancelled, before its printer goes
}

// The PDF entry is always added last in the constructor, so the last index means PDF.
bool TfmDruk::pdfChosen() const { return cbPrinter_->currentIndex() == cbPrinter_->count() - 1; }

void TfmDruk::SetKind(OutputKind kind) {
  kind_ = kind;
  const int i = int(kind);
  // Keeps the radio buttons in step when the kind is set from code, as in the constructor or on a
  // printer change.
  if (i < int(rgrAusg_.size()) && !rgrAusg_[size_t(i)]->isChecked()) rgrAusg_[size_t(i)]->setChecked(true);
  const bool printer = kind == OutputKind::Printer;
  lblPrinter_->setEnabled(printer);
  cbPrinter_->setEnabled(printer);
  // A printer needs no file, unless it writes a PDF file.
  const bool file = !printer || pdfChosen();
  lblDir_->setEnabled(file);
  lblName_->setEnabled(file);
  edFile_->setEnabled(file);
  const QString ext = printer ? QStringLiteral(".pdf") : OutputExtension(st_.av, kind);
  // An empty field stays empty; otherwise only its extension is replaced.
  if (!edFile_->text().trimmed().isEmpty()) edFile_->setText(WithExtension(edFile_->text().trimmed(), ext));
}

QString TfmDruk::TargetPath() const {
  const bool printer = kind_ == OutputKind::Printer;
  // A real printer writes no file, so accept() skips the live-log check for it.
  if (printer && !pdfChosen()) return {};
  // The stored dtDruk path is used when there is one; otherwise the directory shown in the dialog.
  const QString remembered = st_.av.files.dtDruk.isEmpty() ? directory_ : st_.av.files.dtDruk;
  const QString path = OutputPath(st_.av, edFile_->text(), remembered, kind_, QDate::currentDate());
  return printer ? WithExtension(path, QStringLiteral(".pdf")) : path;
}

void TfmDruk::ChooseFile() {
  // No save dialog is opened while an output is running.
  if (running()) return;
  const T_AllgVar& av = st_.av;
  const QString start = TargetPath();
  const QString filter = av.GetText(kind_ == OutputKind::Capture ? kTxtCaptureFileDialog : kTxtOutputFileDialog);
  QString chosen;
  if (chooseFile) {
    chosen = chooseFile(av.GetText(kTxtOutputSaveTitle), start, filter);
  } else {
    QFileDialog d(this, av.GetText(kTxtOutputSaveTitle), start, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.selectFile(start);
    if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) chosen = d.selectedFiles().constFirst();
  }
  // An empty result means the dialog was cancelled, and the field keeps its text.
  if (chosen.isEmpty()) return;
  edFile_->setText(chosen);
  // A chosen file starts the output at once, as OK would.
  accept();
}

bool TfmDruk::eventFilter(QObject* o, QEvent* e) {
  if (o == edFile_ && edFile_->isEnabled() && !running()) {
    if (e->type() == QEvent::MouseButtonPress) {
      // Queued, so the save dialog opens after the press has been handled rather than inside the
      // filter; returning true keeps the press from reaching the field.
      QMetaObject::invokeMethod(this, [this] { ChooseFile(); }, Qt::QueuedConnection);
      return true;
    }
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ChooseFile();
        return true;
      }
    }
  }
  return DialogFrame::eventFilter(o, e);
}

void TfmDruk::accept() {
  if (output_) return;  // an output runs or has run
  T_AllgVar& av = st_.av;
  const QString path = TargetPath();
  if (!path.isEmpty()) {
    // The path is remembered even when it is refused next, so the refused name is offered again.
    av.files.dtDruk = path;
    if (IsLiveLog(av, path)) {
      // The dialog stays open after the refusal so another name can be chosen.
      if (st_.display) st_.display->ShowMsg(av.GetText(kTxtOutputIsLiveLog), MsgKind::Error);
      return;
    }
  }
  StartOutput(path);
}

void TfmDruk::Controls(bool run) {
  // OK and Help are hidden during the run, while Cancel stays visible so the output can be
  // stopped.
  btnOk_->setVisible(!run);
  btnHelp_->setVisible(!run);
  progress_->setVisible(run);
  for (QRadioButton* r : rgrAusg_) r->setEnabled(!run);
  if (run) {
    edFile_->setEnabled(false);
    cbPrinter_->setEnabled(false);
  } else {
    // Re-enables the file and printer controls according to the current kind.
    SetKind(kind_);
  }
}

void TfmDruk::StartOutput(const QString& path) {
  LogStore& log = runtime_.log();
  ShowStatus(st_.av.GetText(kTxtOutputRunning));
  Controls(true);
  progress_->setValue(0);
  LogOutput::Source source;
  source.file = &log.file();
  source.filter = log.filter();
  source.objects = &runtime_.filters();
  source.name = st_.av.log.dtlog;
  source.onlineDisplay = onlineDisplay_;
  source.untilStartCount = true;
  source.capturePort = runtime_.captureFiles().port();
  // The source points at the runtime's live log file and filter objects, which keep receiving
  // while the output reads them.
  output_ = std::make_unique<LogOutput>(st_, source);
  if (kind_ == OutputKind::Printer) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (pdfChosen()) {
      printer_->setOutputFormat(QPrinter::PdfFormat);
      printer_->setOutputFileName(path);
    } else {
      printer_->setPrinterName(cbPrinter_->currentText());
    }
    pages_ = std::make_unique<PrinterPages>(*printer_);
  }
  // A null page target is passed for kinds other than Printer; if Start fails, everything is
  // released, the controls are restored and the dialog stays open.
  if (!output_->Start(kind_, path, pages_.get())) {
    output_.reset();
    pages_.reset();
    printer_.reset();
    ShowStatus(QString());
    Controls(false);
    return;
  }
  slices_.start();
}

void TfmDruk::StepOutput() {
  if (!output_) return;
  // Step reports whether work remains; progress is shown on a 0 to 100 scale.
  const bool more = output_->Step();
  progress_->setValue(output_->progress());
  if (!more) Finished();
}

void TfmDruk::Finished() {
  // Stopped first, so no further step reaches the finished output.
  slices_.stop();
  const T_AllgVar& av = st_.av;
  if (kind_ == OutputKind::Clipboard)
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(output_->clipboard());
  // A log or capture file has no line to say it was cut short.
  const bool binary = kind_ == OutputKind::Log || kind_ == OutputKind::Capture;
  // Only a cancelled log or capture output gets a message, naming its file.
  if (output_->outcome() == LogOutput::Outcome::Cancelled && binary && st_.display)
    st_.display->ShowMsg(av.GetText(kTxtOutputCancelled) + u'\n' + output_->path(), MsgKind::Info);
  T_ParamRec& p = st_.av.files.paramRec;
  // These two values are read back by the constructor the next time the dialog opens.
  p.printOutput = int32_t(kind_);
  p.printerIndex = cbPrinter_->currentIndex();
  ShowStatus(QString());
  if (onFinished) onFinished();
  // QDialog::accept is called directly, because the dialog's own accept() returns at once while
  // output_ is set.
  QDialog::accept();
}

void TfmDruk::reject() {
  if (running()) {
    // Cancel only asks the output to stop; the dialog stays open until the next step ends it
    // through Finished.
    output_->Cancel();
    return;
  }
  if (output_) return;  // finishing
  QDialog::reject();
}

}  // namespace telebench
