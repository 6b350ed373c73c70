#pragma once
// --dump: a log file printed decoded in one of the five views, as the text
// export of the print command writes it. The file is only ever read.
#include <QString>
#include <cstdio>

#include "core/Station.h"

namespace telebench {

// Writes every record of the log at `path` that passes the output filter in
// view 3..7 to `out` (UTF-8, lines ended by CR LF): page header, date lines,
// line groups with a blank line after each (none in Export), closing line.
// Returns 0; a file that is missing or is not a log gets a message on
// `errors` and 2. The station's settings take those of the log's header.
// `shownName` is the name the page header shows (the path when empty).
int DumpLog(const QString& path, int view, Station& st, FILE* out, FILE* errors = stderr,
            const QString& shownName = QString());

}  // namespace telebench
