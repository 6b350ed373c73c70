#pragma once
// The main window's commands on the send-definition file: load (file menu,
// recent files) and save. The window shows the file dialogs; these do the rest.
#include <QString>

namespace telebench {

class StationRuntime;

// Loads `file`: while online only after question 1204 (the station then
// goes offline); changed definitions of another file are first saved after
// a Yes/No/Cancel question (Cancel, or a failed save, ends it). On success
// the file heads the recent files. True when loaded.
bool LoadDefinitionsCommand(StationRuntime& rt, const QString& file);
// Saves under `file`; on success it becomes the current send-definition
// file and heads the recent files.
bool SaveDefinitionsCommand(StationRuntime& rt, const QString& file);
// The current send-definition file, or the default name when none is known.
QString CurrentDefinitionFile(const StationRuntime& rt);
// Whether a recent-files entry is a send-definition file (extension text 1223).
bool IsDefinitionFile(const StationRuntime& rt, const QString& path);

}  // namespace telebench
