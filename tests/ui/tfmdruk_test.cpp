// The print and export dialog on an off-screen display: destinations and
// their extensions, the live log refused, an output run from the dialog with
// progress and Cancel while the station goes on logging, the clipboard, and
// printing into a PDF file through the platform's printer without any
// printer installed, and a capture file read back as the same APDUs.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "StationWindow.h"
#include "app/CaptureImport.h"
#include "link/CaptureDecoder.h"
#include "log/LogReader.h"
#include "support/Aufzeichner.h"
#include "core/TextIds.h"
#include "log/FilterDecision.h"
#include "log/LogOutput.h"
#include "support/QtPrint.h"
#include "ui/PrinterPages.h"
#include "ui/TfmDruk.h"

namespace telebench {

namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the events until the dialog's output is over (at most 20 s).
bool Finish(TfmDruk& d) {
  QElapsedTimer t;
  t.start();
  while ((d.running() || !d.output()) && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();
  return d.output() && !d.output()->running();
}

}  // namespace

TEST(TfmDruk, DestinationsChangeTheExtensionAndThePrinterNeedsNoFileUnlessItIsPdf) {
  StationWindow u;
  u.av().files.dtDruk = u.data + "report.txt";
  TfmDruk d(*u.run, false);
  EXPECT_EQ(d.windowTitle(), u.av().GetText(kTxtPrintTitle));
  EXPECT_EQ(d.fileField()->text(), "report.txt");
  d.kindButton(2)->click();
  EXPECT_EQ(d.fileField()->text(), "report.lg4");
  EXPECT_EQ(d.TargetPath(), u.data + "report.lg4");
  u.av().files.paramRec.logView = viewExport;
  d.kindButton(3)->click();
  EXPECT_EQ(d.fileField()->text(), "report.csv");
  d.kindButton(1)->click();
  EXPECT_TRUE(d.printers()->isEnabled());
  // The last printer entry writes a PDF file, which needs no printer installed.
  EXPECT_EQ(d.printers()->itemText(d.printers()->count() - 1), u.av().GetText(kTxtPdfPrinter));
  d.printers()->setCurrentIndex(d.printers()->count() - 1);
  EXPECT_TRUE(d.fileField()->isEnabled());
  EXPECT_EQ(d.TargetPath(), u.data + "report.pdf");
  if (d.printers()->count() > 1) {
    d.printers()->setCurrentIndex(0);
    EXPECT_FALSE(d.fileField()->isEnabled());
    EXPECT_EQ(d.TargetPath(), "");
  }
  d.kindButton(0)->click();
  EXPECT_FALSE(d.printers()->isEnabled());
  EXPECT_TRUE(d.fileField()->isEnabled());
}

TEST(TfmDruk, TheLiveLogIsRefusedAndStaysAsItWas) {
  StationWindow u;
  for (int i = 0; i < 5; ++i) u.Receive(uint32_t(i));
  u.run->log().LogFlush();
  const QByteArray before = Read(u.Live());
  for (const QString& name : {QStringLiteral("Telebench.lg4"), QStringLiteral("./Telebench"), u.Live()}) {
    TfmDruk d(*u.run, false);
    d.kindButton(2)->click();
    d.fileField()->setText(name);
    u.display.meldungen.clear();
    d.accept();
    EXPECT_EQ(u.display.meldungen, QStringList{u.av().GetText(kTxtOutputIsLiveLog)}) << name.toStdString();
    EXPECT_EQ(d.output(), nullptr);
    EXPECT_NE(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Read(u.Live()), before);
}

TEST(TfmDruk, TheOutputRunsInSlicesWithProgressAndCancelWhileTheLogGrows) {
  StationWindow u;
  for (int i = 0; i < 4000; ++i) u.Receive(uint32_t(i % 50));
  const int32_t before = u.run->log().ring().nrneu;
  TfmDruk d(*u.run, false);
  d.kindButton(0)->click();
  d.fileField()->setText(QStringLiteral("part.txt"));
  d.open();
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
  ASSERT_TRUE(d.running());
  EXPECT_TRUE(d.progressBar()->isVisible());
  EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("btnOk"))->isVisible());
  EXPECT_EQ(d.statusText(), u.av().GetText(kTxtOutputRunning));
  // Two slices, telegrams arriving in between, then Cancel.
  QCoreApplication::processEvents();
  u.Receive(100);
  QCoreApplication::processEvents();
  u.Receive(101);
  EXPECT_GT(d.progressBar()->value(), 0);
  QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("btnAbbr")), Qt::LeftButton);
  ASSERT_TRUE(Finish(d));
  EXPECT_EQ(d.output()->outcome(), LogOutput::Outcome::Cancelled);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(u.av().files.dtDruk, u.data + "part.txt");
  const QStringList lines = QString::fromUtf8(Read(u.data + "part.txt")).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines[lines.size() - 2], u.av().GetText(kTxtOutputCancelled));
  EXPECT_LT(d.output()->telegrams(), 4000);
  EXPECT_GE(d.output()->telegrams(), 2000);
  // Nothing the station received meanwhile was lost.
  EXPECT_EQ(u.run->log().ring().nrneu, before + 2);
}

TEST(TfmDruk, CompleteOutputsToTheClipboardAndIntoANewLogWithTheFilterOn) {
  StationWindow u;
  for (int i = 0; i < 30; ++i) u.Receive(uint32_t(i % 3), uint16_t(1 + i % 2));
  // Only station 2.
  T_FilterEx& f = u.av().log.afi;
  f = FilterReset(u.av());
  f.vg[5].ae = 1;  // criterion 11: the common address
  f.vg[5].w1 = 2;
  FilterPrepare(f, u.av());
  f.ein = true;

  {
    TfmDruk d(*u.run, false);
    d.kindButton(3)->click();
    d.accept();
    ASSERT_TRUE(Finish(d));
    EXPECT_EQ(d.output()->outcome(), LogOutput::Outcome::Complete);
    EXPECT_EQ(d.output()->telegrams(), 15);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), d.output()->clipboard());
    EXPECT_TRUE(d.output()->clipboard().contains(u.av().GetText(kTxtEndOfOutput)));
    EXPECT_EQ(u.av().files.paramRec.printOutput, 3);
  }
  {
    TfmDruk d(*u.run, false);
    EXPECT_TRUE(d.kindButton(3)->isChecked());  // the destination is remembered
    d.kindButton(2)->click();
    d.chooseFile = [&](const QString& title, const QString& start, const QString&) {
      EXPECT_EQ(title, u.av().GetText(kTxtOutputSaveTitle));
      EXPECT_TRUE(start.endsWith(QStringLiteral(".lg4")));
      return u.data + "station2.lg4";
    };
    // A click on the file field chooses the file and starts at once.
    d.show();
    QTest::mouseClick(d.fileField(), Qt::LeftButton);
    ASSERT_TRUE(Finish(d));
    EXPECT_EQ(d.output()->outcome(), LogOutput::Outcome::Complete);
  }
  LogFile export_;
  T_DateiKopf h;
  ASSERT_EQ(export_.Open(u.data + "station2.lg4", false, h), LogFile::Found::Log);
  EXPECT_EQ(export_.ring.nralt, 1);
  EXPECT_EQ(export_.ring.nrneu, 15);
}

TEST(TfmDruk, ACaptureFileHoldsTheApdusTheOutputFilterPasses) {
  StationWindow u;
  for (int i = 0; i < 30; ++i) u.Receive(uint32_t(i % 3), uint16_t(1 + i % 2), uint8_t(i));
  T_FilterEx& f = u.av().log.afi;
  f = FilterReset(u.av());
  f.vg[5].ae = 1;  // criterion 11: the common address, station 2 only
  f.vg[5].w1 = 2;
  FilterPrepare(f, u.av());
  f.ein = true;

  TfmDruk d(*u.run, false);
  EXPECT_EQ(d.kindButton(4)->text(), u.av().GetText(kTxtOutputToCapture));
  d.kindButton(4)->click();
  EXPECT_TRUE(d.fileField()->text().endsWith(QStringLiteral(".pcapng")));
  d.chooseFile = [&](const QString&, const QString& start, const QString& filter) {
    EXPECT_TRUE(start.endsWith(QStringLiteral(".pcapng")));
    EXPECT_TRUE(filter.contains(QStringLiteral("*.pcapng")));
    return u.data + "station2.pcapng";
  };
  d.ChooseFile();
  ASSERT_TRUE(Finish(d));
  EXPECT_EQ(d.output()->outcome(), LogOutput::Outcome::Complete);
  EXPECT_EQ(d.output()->telegrams(), 15);
  EXPECT_EQ(u.av().files.paramRec.printOutput, 4);

  // The APDUs of the live log that pass the filter, in order...
  QStringList expected;
  {
    const std::unique_ptr<LogReader> r = u.run->log().NewReader();
    r->LogReaderOpen(false);
    r->ToOldest();
    do {
      const T_Telegramm& te = r->Current();
      if (te.lga != 0 && te.ta <= taU && u.run->log().filter()->OutputFilterTest(te))
        expected << QByteArray(reinterpret_cast<const char*>(te.b), te.lg - te.idm).toHex();
    } while (r->LogStepForward());
    r->LogReaderClose();
  }
  ASSERT_EQ(expected.size(), 15);
  // ...are what the capture reader finds in the file.
  Station st;
  st.av.texts.UrsMengen.assign(200, ~uint64_t(0));
  AufzeichnungsLog back;
  CaptureOptions opt;
  opt.port = u.run->captureFiles().port();
  const CaptureFileResult r = ReadCaptureFile(u.data + "station2.pcapng", st, back, opt);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  QStringList got;
  for (const T_Telegramm& te : back.records)
    if (te.ta <= taU) got << QByteArray(reinterpret_cast<const char*>(te.b), te.lg - te.idm).toHex();
  EXPECT_EQ(got, expected);

  // The live log is refused as the target here too: a capture name is a link to it.
  ASSERT_TRUE(QFile::link(u.Live(), u.data + "link.pcapng"));
  TfmDruk live(*u.run, false);
  live.kindButton(4)->click();
  live.fileField()->setText(QStringLiteral("link.pcapng"));
  u.display.meldungen.clear();
  live.accept();
  EXPECT_EQ(live.output(), nullptr);
  EXPECT_EQ(u.display.meldungen, QStringList{u.av().GetText(kTxtOutputIsLiveLog)});
}

TEST(TfmDruk, PrintingToAPdfFileNeedsNoPrinter) {
  StationWindow u;
  for (int i = 0; i < 40; ++i) u.Receive(uint32_t(i));
  // Through the engine with the platform's printer...
  const QString direct = u.data + "direct.pdf";
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(direct);
    PrinterPages pages(printer);
    LogOutput::Source s;
    s.file = &u.run->log().file();
    s.filter = u.run->log().filter();
    s.objects = &u.run->filters();
    s.name = u.av().log.dtlog;
    LogOutput o(u.st(), s);
    ASSERT_TRUE(o.Start(OutputKind::Printer, QString(), &pages));
    o.Run();
    EXPECT_EQ(o.outcome(), LogOutput::Outcome::Complete);
    EXPECT_GE(pages.pages(), 3);  // 40 telegrams of 7 lines on A4 or Letter
  }
  const QByteArray pdf = Read(direct);
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_GE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);
  // ...and from the dialog, with the PDF entry.
  TfmDruk d(*u.run, false);
  d.kindButton(1)->click();
  d.printers()->setCurrentIndex(d.printers()->count() - 1);
  d.fileField()->setText(QStringLiteral("printed"));
  d.accept();
  ASSERT_TRUE(Finish(d));
  EXPECT_EQ(d.output()->outcome(), LogOutput::Outcome::Complete);
  EXPECT_TRUE(Read(u.data + "printed.pdf").startsWith("%PDF"));
  EXPECT_EQ(u.av().files.paramRec.printerIndex, d.printers()->count() - 1);
}

}  // namespace telebench
