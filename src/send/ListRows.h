#pragma once
// List rows as text (one line per row, shared by the clipboard and the list
// file), the clipboard operations of the list editor, and the active-row
// counts.
#include <QString>
#include <QStringList>

#include "core/AllgVar.h"
#include "send/SendRecords.h"

namespace telebench {

// What a line is to a list.
enum class LineKind {
  Row,       // a row (4, 8 or up to 8 fields, or an export line of the log)
  Header,    // a definition header line (16 fields): not a row
  Rejected,  // anything else, or a field out of range
};

// The fields of a line at the separator tz; the count n is the number of
// separators, plus one when the line does not end with one.
QStringList LineFields(const QString& line, QChar tz, int& n);

// Reads one line (cut at its first CR or LF) into row and side.
LineKind ReadListRow(const T_AllgVar& av, const QString& line, T_ListRow& row, T_RowSide& side);
// The row line: active, common address, object address, type, cause,
// originator, value, quality; each followed by tz.
QString WriteListRow(const T_AllgVar& av, const T_ListRow& row, const T_RowSide& side);

// Recomputes the highest active row (offset 156) and the number of active
// rows up to it (152).
void UpdateCounts(T_SendList& l);
// The last row that differs from the default row, at least 1.
int LastUsedRow(const T_SendList& l);

// Clipboard of the list editor; rows are 1-based and first <= last.
// Copy: the row lines of first..last, each ended by CR LF.
QString CopyRows(const T_AllgVar& av, const T_SendList& l, const RowSides& sides, int first, int last);
// Cut: copies, then moves the rows after the selection up over it, side
// entries with their rows; the freed rows at the end become default rows.
QString CutRows(const T_AllgVar& av, T_SendList& l, RowSides& sides, int first, int last);
// Paste: every line that reads as a row is inserted at row `at`, the rows
// from there move down with their side entries, rows pushed beyond 3000
// are lost. Returns the number of rows inserted.
int PasteRows(const T_AllgVar& av, T_SendList& l, RowSides& sides, int at, const QString& text);
// Whether the text holds at least one line that reads as a row.
bool HasRowLine(const T_AllgVar& av, const QString& text);

}  // namespace telebench
