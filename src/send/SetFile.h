#pragma once
// The single-set text file: a definition header line, an extension line and
// a raw-byte line, every field followed by the separator tz. The header
// line is also the first line of a list file.
#include <QString>

#include "core/AllgVar.h"
#include "send/SendRecords.h"

namespace telebench {

// The header line: name, trigger, n, number, end, offset 24, wait, 0, 0,
// type, cause, originator, common address, object address, value, quality.
QString HeaderLine(const T_AllgVar& av, const T_SendHeader& h);
// Reads a header line into h. Only a line that reads completely changes h;
// false (h unchanged) for fewer than 12 separators or a field out of range.
bool ReadHeaderLine(const T_AllgVar& av, const QString& line, T_SendHeader& h);

// The three lines of a set, each ended by CR LF.
QString SetFileText(const T_AllgVar& av, const T_SendSet& s);

enum class SetLoadResult {
  Ok,
  Unreadable,  // the file could not be read
  TooShort,    // fewer than two lines
  BadHeader,   // the header line does not read
};

// Reads the text of a single-set file into s; on anything but Ok s is
// unchanged. The extension and raw-byte lines are read up to their first
// field out of range.
SetLoadResult ReadSetText(const T_AllgVar& av, const QString& text, T_SendSet& s);

// LoadSendTelegramText and SaveSendTelegramText: the file itself. A save
// replaces the old file only when it is complete; on failure *error says why.
SetLoadResult LoadSendTelegramText(const T_AllgVar& av, const QString& path, T_SendSet& s);
bool SaveSendTelegramText(const T_AllgVar& av, const QString& path, const T_SendSet& s, QString* error = nullptr);

// The lines of a text file's contents, without line ends; a last empty line
// after a final line end is dropped.
QStringList TextLines(const QString& text);

}  // namespace telebench
