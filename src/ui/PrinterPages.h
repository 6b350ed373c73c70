#pragma once
// The pages of a printed output on the platform's printer (or a PDF file
// written through it): the page geometry follows the printer's resolution,
// a left margin of a third of an inch, top and bottom margins of half an
// inch, in the fixed font at 10 points.
#include <QFont>
#include <QPainter>

#include "log/LogOutput.h"

class QPrinter;

namespace telebench {

class PrinterPages : public PageDevice {
 public:
  explicit PrinterPages(QPrinter& printer);
  ~PrinterPages() override;

  bool Busy() const override;
  bool Begin(PageGeometry& g) override;
  void NewPage() override;
  void DrawLine(int x, int y, const QString& text) override;
  void Abort() override;
  bool End() override;

  int pages() const { return pages_; }

 private:
  QPrinter& printer_;
  QPainter painter_;
  QFont font_;
  int ascent_ = 0;
  int pages_ = 0;
};

}  // namespace telebench
