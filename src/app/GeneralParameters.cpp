/*
 * Turns an accepted general-parameters edit into changes to the station, its parameter record, its
 * log and its data directory. GeneralEditOf fills the edit from the station, PrepareDataDir checks
 * and completes the directory field, and ApplyGeneralParameters then takes the edit over. The
 * settings that apply at once are copied first. Every other change needs the station offline, and
 * after that the log capacity, the ends, the log naming and the data directory follow in that
 * order. Each question goes through Ask, so without a display each one counts as No.
 */
#include "app/GeneralParameters.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "app/DefinitionCommands.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "link/Verbindung.h"
#include "log/LogCommands.h"
#include "log/LogStore.h"

namespace telebench {

namespace {

QString WithSlash(const QString& dir) { return dir.endsWith(u'/') ? dir : dir + u'/'; }

// With no display every question counts as not answered Yes.
bool Ask(Station& st, int text) { return st.display && st.display->AskYesNo(st.av.GetText(text)); }

// Flag 41 outside 1..24 turns the hourly log files off.
void NormaliseLogHours(T_ParamRec& rec) {
  // A value of 0 or above 24 (for example 30) becomes 24, and the new-log-every switch is cleared
  // with it.
  if (rec.flag(kFlagLogHours) == 0 || rec.flag(kFlagLogHours) > kLogHoursMax) {
    rec.flag(kFlagLogHours) = kLogHoursMax;
    rec.flag(kFlagNewLogEvery) = 0;
  }
}

// Reports whether the dialog's naming switches differ from the flags now stored in the record.
bool NamingDiffers(const T_ParamRec& rec, const GeneralEdit& e) {
  return bool(rec.flag(kFlagNewLogEvery)) != e.newLogEvery || rec.flag(kFlagLogHours) != e.logHours ||
         bool(rec.flag(kFlagLogNameDate)) != e.logNameDate;
}

// The log begins afresh in its file with the capacity now in force.
void Reformat(LogStore& log) {
  log.LogNew();
  log.recent().Clear();
  log.ClearViews(false);
  log.ClearCounters();
}

}  // namespace

GeneralEdit GeneralEditOf(const Station& st) {
  const T_AllgVar& av = st.av;
  GeneralEdit e;
  e.ap = av.ap;
  e.newLogEvery = av.files.paramRec.flag(kFlagNewLogEvery) != 0;
  e.logHours = av.files.paramRec.flag(kFlagLogHours);
  e.logNameDate = av.files.paramRec.flag(kFlagLogNameDate) != 0;
  e.dataDir = av.files.DataDir;
  return e;
}

bool SameDirectory(const QString& a, const QString& b) {
  // Two empty paths are equal; one empty path is never equal to a non-empty one.
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  const QFileInfo fa(a), fb(b);
  // When both paths exist, symbolic links are resolved. Otherwise the cleaned absolute paths are
  // compared, so "/d/x/" and "/d/./x" match.
  if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
  return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

DataDirCheck PrepareDataDir(Station& st, QString& dir) {
  QString d = dir.trimmed();
  // A blank field is refused as not creatable rather than being taken as the working directory.
  if (d.isEmpty()) return DataDirCheck::CannotCreate;
  d = QDir::cleanPath(QFileInfo(d).absoluteFilePath());
  if (!QFileInfo(d).isDir()) {
    if (QFileInfo::exists(d)) return DataDirCheck::CannotCreate;  // a file of that name
    if (!Ask(st, kTxtCreateDirQuestion)) return DataDirCheck::Declined;
    if (!QDir().mkpath(d)) return DataDirCheck::CannotCreate;
  }
  // `dir` is rewritten only on success, as a cleaned absolute path with a trailing slash.
  dir = WithSlash(d);
  return DataDirCheck::Ok;
}

GeneralResult ApplyGeneralParameters(StationRuntime& rt, const GeneralEdit& e) {
  Station& st = rt.station();
  T_AllgVar& av = st.av;
  T_ParamRec& rec = av.files.paramRec;
  LogStore& log = rt.log();

  // 1. The file-transfer settings, the three switches and the focus apply at once.
  av.ap.ilo = e.ap.ilo;
  av.ap.datadr = e.ap.datadr;
  av.ap.timeout = e.ap.timeout;
  av.ap.abruf = e.ap.abruf;
  av.ap.idx = e.ap.idx;
  av.ap.szt = e.ap.szt;
  av.ap.duplex = e.ap.duplex;
  av.ap.gen = e.ap.gen;
  RebuildAddressFormats(av);

  // 2. Anything else needs the station offline.
  const bool dirChanged = !SameDirectory(e.dataDir, av.files.DataDir);
  // Compared after step 1 has copied those fields, so only the other fields of the record can
  // differ here.
  const bool apChanged = std::memcmp(&e.ap, &av.ap, sizeof(T_AllgPar)) != 0;
  const bool namingChanged = NamingDiffers(rec, e);
  if (!dirChanged && !apChanged && !namingChanged) return GeneralResult::Immediate;
  // On a refusal the settings copied in step 1 stay applied.
  if (av.online && !Ask(st, kTxtOpenLogWhileOnline)) return GeneralResult::Declined;
  if (av.online) OnlineSetzen(st, false);

  // Kept before `av.ap = e.ap` overwrites it, so that answering No can restore it.
  const int32_t oldMaxLog = av.ap.MaxLog;
  av.ap = e.ap;
  // The record length is always reset, whatever the edit carried.
  av.ap.lg = kAllgParLaenge;
  rec.flag(kFlagNewLogEvery) = e.newLogEvery ? 1 : 0;
  // Clamped only to the byte range of a flag; 0 and values above 24 are mapped by
  // NormaliseLogHours further down.
  rec.flag(kFlagLogHours) = uint8_t(std::clamp(e.logHours, 0, 255));
  rec.flag(kFlagLogNameDate) = e.logNameDate ? 1 : 0;

  if (av.ap.MaxLog != oldMaxLog) {
    // Answering No keeps only the old capacity; every other field of the edit stays taken over.
    if (Ask(st, kTxtCapacityQuestion))
      Reformat(log);
    else
      av.ap.MaxLog = oldMaxLog;
  }

  EndeVorbereiten(st.es1);
  EndeVorbereiten(st.es2);
  // Runs after the flags are written, so that an out-of-range hour count from the edit is
  // normalised.
  NormaliseLogHours(rec);
  RebuildAddressFormats(av);

  // namingChanged was computed before the flags were overwritten, so it still reflects the edit.
  if (namingChanged) {
    log.LogClose();
    log.recent().Clear();
    // The new log file name depends on the current time as well as on the naming flags.
    av.log.dtlog = LogFileName(av, log.NowMs());
    SaveParamFile(st);
    // Hourly files named by the day alone come round again: an old one is begun afresh.
    log.LogOpen(av.log.dtlog, LogHourly(av) && !rec.flag(kFlagLogNameDate));
  }

  if (dirChanged) {
    // At this point the parameters and the log naming are already applied; only the move of the
    // directory is refused.
    if (!DirectoryWritable(e.dataDir)) {
      if (st.display) st.display->ShowMsg(DirNotWritableText(av, e.dataDir), MsgKind::Error);
      return GeneralResult::DirRefused;
    }
    log.LogClose();
    log.recent().Clear();
    DefinitionFile& defs = rt.definitionFile();
    if (defs.changed() && Ask(st, kTxtSaveDefinitionsFirst)) defs.Save(CurrentDefinitionFile(rt));
    // Saving before MoveDataDir keeps the parameters with the directory being left.
    SaveParamFile(st);  // into the old directory
    if (!rt.MoveDataDir(e.dataDir)) return GeneralResult::DirRefused;
  }
  return GeneralResult::Applied;
}

}  // namespace telebench
