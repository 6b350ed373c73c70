#pragma once
// Which file the live log lives in and when it moves to another one, and the
// logic of the log commands of the main window (the window shows the dialogs
// and switches the display; these do the rest).
#include <QString>
#include <cstdint>

#include "core/AllgVar.h"

namespace telebench {

class LogStore;

// The live log's name: data directory, base name (text 1199), instance
// suffix, a date/hour stamp when a new file starts every N hours, extension
// (text 1200); or the name fixed on the command line. `nowMs` is local time.
QString LogFileName(const T_AllgVar& av, int64_t nowMs);
// A log file's name: the log extension (text 1200), or ".log" of earlier
// builds, compared without regard to case.
bool IsLogName(const T_AllgVar& av, const QString& path);
// True when the hourly new-file option is on with a valid hour count.
bool LogHourly(const T_AllgVar& av);
// "dir/name_n.ext" for "dir/name.ext".
QString NumberedName(const QString& name, int n);
// The same file: canonical paths or one inode (a hard link) when both
// exist, else the absolute paths.
bool SameFile(const QString& a, const QString& b);

// Start: dtlog (or LogFileName when none is set) opened without date check.
void LogStart(LogStore& log);
// The hourly check, run by the main tick on every second tick while online.
// True when a new log file was begun (the window then shows the online display).
bool LogHourCheck(LogStore& log);
// Going online. True when the log moved to another file (online display).
bool LogOnlineStart(LogStore& log);
// Deletes the log's contents after confirmation (text 1205); true when done.
bool LogDelete(LogStore& log);
// Opens another log (after the file dialog); while online only after
// confirmation (text 1204). A capture file (pcap, pcapng) is decoded into a
// log file of its own first (LogStore::SetCaptureImport), which is opened.
// True when opened: the window refreshes and switches to the log display.
bool LogOpenCommand(LogStore& log, const QString& path);
// A recent-files entry (a log or a capture file). Missing: the file is gone
// (warning 882 shown; the caller removes the entry). NotALog: not a log
// entry, left to the caller.
enum class RecentOpenResult { Opened, Refused, Missing, NotALog };
RecentOpenResult LogOpenRecent(LogStore& log, const QString& path);
// Save under a name: the live log is finalised, copied to `target` and logging
// goes on in the live log. False (with a message) when the copy failed.
bool LogSaveAs(LogStore& log, const QString& target);

}  // namespace telebench
