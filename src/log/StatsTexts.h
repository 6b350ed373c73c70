#pragma once
// The connection statistics as text: the cells of the window's grid (row 0
// the column titles, texts 1616 + column as "width,caption"), the summary
// and caption, what Copy puts on the clipboard, the internal messages of
// VbSave, and the output filter a click on a row header sets.
#include <QString>
#include <QStringList>

#include "core/AllgVar.h"
#include "decode/LocaleTexts.h"
#include "log/ConnectionStats.h"

namespace telebench {

struct Station;

// Columns of the grid: text 1615, 11 when it is not a number (at most 11).
int VbColumnCount(const T_AllgVar& av);
// Width of column c in digit widths, as its title text gives it.
int VbColumnWidth(const T_AllgVar& av, int column);

class StatsTexts {
 public:
  explicit StatsTexts(const Station& st) : st_(st) {}

  // Cell text of the display copy; row 0 is the header, row r display row r - 1.
  QString VbCellText(const VbDisplay& d, int column, int row);
  // Text 1581 with the entries, address pairs, start, end and duration.
  QString Summary(const ConnectionStats& stats);
  // The instance suffix and the summary.
  QString Caption(const ConnectionStats& stats);
  // The grid and the summary, tab-separated, as Copy writes them.
  QString Copy(const VbDisplay& d, const ConnectionStats& stats);

 private:
  const Station& st_;
  LocaleTexts texts_;
};

// The texts VbSave writes as internal messages: the summary, the heading
// (text 1582) and one line per row (text 1583); with `compact`, rows whose
// count text is empty are left out. Nothing for an empty table.
QStringList VbSaveTexts(const Station& st, ConnectionStats& stats, bool sumsOnly, bool compact);

// VbSave: the texts above as messages of level 60 through ES1.
void VbSave(Station& st, ConnectionStats& stats, bool sumsOnly, bool compact);

// The output filter of a row-header click: the row's client address and port.
void VbRowFilter(T_AllgVar& av, const T_VbEl& row);

}  // namespace telebench
