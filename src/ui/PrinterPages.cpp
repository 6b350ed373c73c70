/*
 * Draws text lines onto the printer's pages through one QPainter held for the whole job. Begin
 * must come first: it opens the painter, measures the fixed font at the printer's resolution and
 * fills in the page geometry. DrawLine and NewPage follow, and End or Abort closes the job.
 */
#include "ui/PrinterPages.h"

#include <QFontMetrics>
#include <QPrinter>

#include "ui/DialogFrame.h"

namespace telebench {

PrinterPages::PrinterPages(QPrinter& printer) : printer_(printer), font_(DialogFrame::FixedFont(10)) {}

PrinterPages::~PrinterPages() {
  if (painter_.isActive()) painter_.end();
}

bool PrinterPages::Busy() const { return printer_.printerState() == QPrinter::Active; }

bool PrinterPages::Begin(PageGeometry& g) {
  printer_.setFullPage(true);
  if (!painter_.begin(&printer_)) return false;
  painter_.setFont(font_);
  const QFontMetrics fm(font_, &printer_);
  ascent_ = fm.ascent();
  pages_ = 1;
  const int dpiX = printer_.logicalDpiX(), dpiY = printer_.logicalDpiY();
  g.lineHeight = fm.boundingRect(QStringLiteral("X")).height();
  // The line height is the larger of the box of the letter X and the font's height.
  g.lineHeight = std::max(g.lineHeight, fm.height());
  g.left = dpiX / 3;
  g.top = dpiY / 2;
  g.pageEnd = printer_.height() - dpiY / 2;
  return true;
}

void PrinterPages::NewPage() {
  printer_.newPage();
  ++pages_;
}

void PrinterPages::DrawLine(int x, int y, const QString& text) {
  // DrawLine gets the line's top, so the ascent moves it to the baseline drawText expects.
  if (!text.isEmpty()) painter_.drawText(x, y + ascent_, text);
}

void PrinterPages::Abort() {
  printer_.abort();
  if (painter_.isActive()) painter_.end();
}

bool PrinterPages::End() { return !painter_.isActive() || painter_.end(); }

}  // namespace telebench
