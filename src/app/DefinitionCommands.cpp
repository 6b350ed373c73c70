/*
 * Loads and saves the send-definition file for a StationRuntime. Loading first leaves online mode
 * after a question and offers to save unsaved changes that belong to another file. It then loads
 * the file and puts it at the head of the recent files. Saving makes the new name the current
 * file.
 */
#include "app/DefinitionCommands.h"

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/TextIds.h"
#include "link/Verbindung.h"
#include "log/LogCommands.h"
#include "send/DefinitionFile.h"

namespace telebench {

QString CurrentDefinitionFile(const StationRuntime& rt) {
  const T_AllgVar& av = rt.station().av;
  return av.files.dtSeTeLi.isEmpty() ? BuildFileName(av, kTxtSendDefFile) : av.files.dtSeTeLi;
}

bool IsDefinitionFile(const StationRuntime& rt, const QString& path) {
  const QString ext = rt.station().av.GetText(kTxtSendDefExt);
  return !ext.isEmpty() && path.endsWith(ext, Qt::CaseInsensitive);
}

bool LoadDefinitionsCommand(StationRuntime& rt, const QString& file) {
  Station& st = rt.station();
  T_AllgVar& av = st.av;
  DefinitionFile& defs = rt.definitionFile();
  if (av.online) {
    // Without a display there is no one to ask, so loading while online is refused.
    if (!st.display || !st.display->AskYesNo(av.GetText(kTxtOpenLogWhileOnline))) return false;
    OnlineSetzen(st, false);
  }
  const QString current = CurrentDefinitionFile(rt);
  // No question is asked when the file being loaded is the current one, or when nothing has
  // changed.
  if (defs.changed() && !SameFile(file, current)) {
    const auto a = st.display ? st.display->AskYesNoCancel(av.GetText(kTxtSaveDefinitionsFirst))
                              : MessageDisplay::Answer::No;
    if (a == MessageDisplay::Answer::Cancel) return false;
    if (a == MessageDisplay::Answer::Yes && !defs.Save(current)) return false;
  }
  if (!defs.Load(file)) return false;
  AddRecentFile(av.files, file);
  return true;
}

bool SaveDefinitionsCommand(StationRuntime& rt, const QString& file) {
  T_AllgVar& av = rt.station().av;
  if (!rt.definitionFile().Save(file)) return false;
  av.files.dtSeTeLi = file;
  AddRecentFile(av.files, file);
  return true;
}

}  // namespace telebench
