#pragma once
// The general parameters command: what the dialog edits (copies of the
// general parameter record, of the log naming in the parameter record and of
// the data directory), the checks of its OK, and what follows from a change,
// in order: the immediate settings, the question while online, the log
// capacity, the ends, the log naming and the data directory.
#include <QString>
#include <cstdint>

#include "core/AllgPar.h"

namespace telebench {

class StationRuntime;
struct Station;
struct T_AllgVar;

struct GeneralEdit {
  T_AllgPar ap;
  bool newLogEvery = false;  // flag 40
  int logHours = 24;         // flag 41, 1..24
  bool logNameDate = false;  // flag 37
  QString dataDir;           // with a trailing "/"
};

constexpr int kLogHoursMin = 1, kLogHoursMax = 24;
constexpr int kTimeoutMin = 3, kTimeoutMax = 255;
constexpr int kMw100Min = 100, kMw100Max = 32767;
constexpr int kDataDirFieldMax = 150;

// The edit as the dialog starts it.
GeneralEdit GeneralEditOf(const Station& st);

// The data directory field on OK: an existing directory is taken; a missing
// one is created with its parents after question 1722. The result gets a
// trailing "/".
enum class DataDirCheck { Ok, Declined, CannotCreate };
DataDirCheck PrepareDataDir(Station& st, QString& dir);

// The same directory, however spelled.
bool SameDirectory(const QString& a, const QString& b);

enum class GeneralResult {
  Immediate,   // only the settings that apply at once changed
  Declined,    // online, and question 1204 was not answered with Yes
  Applied,     // taken over (the log capacity may have been kept after No)
  DirRefused,  // taken over, but the new data directory cannot be written
};

// Applies an accepted edit.
GeneralResult ApplyGeneralParameters(StationRuntime& rt, const GeneralEdit& e);

}  // namespace telebench
