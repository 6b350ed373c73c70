#pragma once
// --dump: a log file printed decoded in one of the five views, as the text
// export of the print command writes it. The file is only ever read.
#include <QString>
#include <cstdio>

#include "core/Station.h"

namespace telebench {


// Writes every record of the log `datei` that passes the output filter in
// view 3..7 to `aus` (UTF-8, lines ended by CR LF): page header, date lines,
// line groups with a blank line after each (none in Export), closing line.
// Returns 0; a file that is missing or is not a log gets a message on
// `fehler` and 2. The station's settings take those of the log's header.
int DumpLog(const QString& datei, int view, Station& st, FILE* aus, FILE* fehler = stderr);

// Lets the views skip objects that fail the output filter (the filter test
// lives in the log layer, the views below it).
void ObjektFilterAnschliessen(T_AllgVar& av);

}  // namespace telebench
