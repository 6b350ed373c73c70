#pragma once
// Named filter sets: one T_FilterEx per file in the data directory, named
// name + "." + text 799. Older files hold only the first 348 bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/AllgVar.h"
#include "core/Filter.h"

namespace telebench {

enum class FilterLoadResult {
  Ok,
  Unreadable,   // missing, a directory, or reading failed
  WrongSize,    // neither 768 nor 348 bytes
  WrongMarker,  // the length marker at offset 2 does not match the size
};

// A filter file's bytes into `target`; only on Ok is `target` changed: it
// takes the whole record except its own `anzvb`. The caller runs FilterPrepare.
FilterLoadResult FilterFromBytes(const QByteArray& bytes, T_FilterEx& target);
FilterLoadResult FilterFileLoad(const QString& path, T_FilterEx& target);

// The 768 bytes of a filter file (length marker set to 768).
QByteArray FilterBytes(const T_FilterEx& f);
// Writes a temporary file and renames it over the old one; on failure the
// old file stays and `error` (if given) says why.
bool FilterFileSave(const QString& path, const T_FilterEx& f, QString* error = nullptr);

// The file of a named set in DataDir; empty when the name cannot be a plain
// file name there (empty, ".", "..", or holding "/") or text 799 is missing.
QString FilterFilePath(const T_AllgVar& av, const QString& name);
// The dialog's list: an empty entry, then the base names of every filter
// file in DataDir, sorted ignoring case.
QStringList FilterNames(const T_AllgVar& av);
// The set name of `path` when it is a filter file lying directly in DataDir, else empty.
// With `existing` false the file need not exist yet (a name to save under).
QString FilterNameOf(const T_AllgVar& av, const QString& path, bool existing = true);
// Deletes the named set's file; false when there was none to delete.
bool FilterFileDelete(const T_AllgVar& av, const QString& name);

}  // namespace telebench
