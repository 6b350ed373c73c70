#pragma once
// The process image as text: the cells of the window's grid (row 0 the
// column titles, texts 1660 + column), its caption, what Copy puts on the
// clipboard, and the output filter a click on a row header sets.
#include <QString>

#include "decode/OutputContext.h"
#include "log/ProcessImage.h"

namespace telebench {

struct Station;

// Columns of the grid: text 1659, 17 when it is not a number (at most 17).
int ObjColumnCount(const T_AllgVar& av);

class ImageTexts {
 public:
  ImageTexts(Station& st, const ProcessImage& image);

  // Cell text; row 0 is the header, row r entry r - 1 (empty beyond the table).
  QString ObjRowText(int column, int row);
  // Instance suffix and text 1642 with the number of entries, start, end and duration.
  QString Caption();
  // The whole grid and the caption, tab-separated, as Copy writes it.
  QString Copy();
  // Value, quality and time tag of an entry as the Kompakt view writes them.
  QString ValueText(const T_Obj& e);

 private:
  Station& st_;
  const ProcessImage& image_;
  T_TeleAusgabe ctx_;
};

// The output filter of a row-header click: the entry's type (or its former
// type as well), common-address and object-address components. Clicking the
// row clicked last (`lastRow`) empties the filter and forgets the row. Row 0
// does nothing (false).
bool ObjRowFilter(T_AllgVar& av, const ProcessImage& image, int row, int& lastRow);

}  // namespace telebench
