#pragma once
// What the command line prints of a log file and then ends: --dump (the log
// decoded in one view, as the text export writes it), --image (its process
// image) and --stats (its connection statistics), each as the window's Copy
// puts it on the clipboard. --filter names a filter file applied as the
// output filter. The log file is only ever read.
#include <QString>
#include <cstdio>

#include "core/Station.h"

namespace telebench {

// Writes every record of the log at `path` that passes the output filter in
// view 3..7 to `out` (UTF-8, lines ended by CR LF): page header, date lines,
// line groups with a blank line after each (none in Export), closing line.
// Returns 0; a file that is missing or is not a log, or a filter file that
// cannot be used, gets a message on `errors` and 2. The station's settings
// take those of the log's header. `shownName` is the name the page header
// shows (the path when empty).
int DumpLog(const QString& path, int view, Station& st, FILE* out, FILE* errors = stderr,
            const QString& filterFile = QString(), const QString& shownName = QString());

// The process image or the connection statistics of the log at `path`, built
// from the telegrams the output filter (with `filterFile`: that filter;
// else all) lets through, tab-separated with the header row and closed by
// the summary. Exit codes as DumpLog.
int DumpImage(const QString& path, Station& st, FILE* out, FILE* errors = stderr,
              const QString& filterFile = QString());
int DumpStats(const QString& path, Station& st, FILE* out, FILE* errors = stderr,
              const QString& filterFile = QString());

}  // namespace telebench
