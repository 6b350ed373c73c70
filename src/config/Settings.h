#pragma once
// Settings persistence: the data directory, the parameter file, the file-name
// memory file, the remembered data directory and window placement records.
//
// Every save goes through a temporary file that replaces the old one only when
// complete; every load works on a copy and changes nothing unless it succeeds.
#include <QByteArray>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/ParamRec.h"
#include "core/AllgVar.h"

namespace telebench {

struct Station;
class MessageDisplay;


// Limits kept in the memory file and their accepted ranges.
constexpr int32_t kAbbMaxDefault = 100000, kAbbMaxMin = 5000, kAbbMaxMax = 200000;
constexpr int32_t kVbMaxDefault = 100000, kVbMaxMin = 5000, kVbMaxMax = 500000;
constexpr int32_t kDRmStgDefault = 1;

// "" for instance 1, "2" for instance 2.
QString InstanceSuffix(const T_AllgVar& av);
// DataDir + text n + suffix + text n+1.
QString BuildFileName(const T_AllgVar& av, int n);
// DataDir + text n.
QString BuildDataFileName(const T_AllgVar& av, int n);
// DataDir + "zTarvik_Dateinamen" + suffix + ".txt".
QString MemoryFileName(const T_AllgVar& av);
// Name of the remembered data directory: "DataDirectory" + suffix.
QString RegistryValueName(const T_AllgVar& av);

// --- Parameter file ---
// Checks a file's bytes and upgrades older layouts; `record` is replaced only
// when the bytes form a valid parameter file.
bool ParamRecFromBytes(const QByteArray& bytes, T_ParamRec& record);
// Reads and checks the file; `record` is replaced only when it is valid.
bool LoadParamFile(const QString& name, T_ParamRec& record);
// Loads a valid parameter file into av.paramRec and takes over its colour
// tables. A language number without a text file keeps the language chosen so far.
bool LoadStationParams(T_AllgVar& av, const QString& name);
// The same; a file that is there but refused is kept under another name
// (KeepDamaged) and the refusal is told, naming both.
bool LoadStationParams(T_AllgVar& av, const QString& name, MessageDisplay* display);
// Renames a refused file to NAME.damaged (or .damaged2, ...), copying it when
// it cannot be renamed; returns the name it is kept under, empty on failure.
QString KeepDamaged(const QString& name);
// The record as it is written: legacy fields cleared, live colour tables in.
T_ParamRec ParamRecForSave(const T_AllgVar& av);
// Writes the parameter file BuildFileName(1131) and the memory file; errors
// are reported. True when the parameter file was written.
bool SaveParamFile(Station& st);

// --- File-name memory file ---
// The 14 lines as written.
QByteArray MemoryFileBytes(const T_AllgVar& av);
// Reads the memory file's contents into av (names of missing object text and
// log files are forgotten). Never fails: bad fields take their defaults.
void MemoryFileFromBytes(T_AllgVar& av, const QByteArray& bytes);
// Reads MemoryFileName(); without one, limits take their defaults and the
// recent files are migrated from the parameter record. False only when the
// file exists but cannot be read; then nothing changes.
bool LoadMemoryFile(T_AllgVar& av);
bool SaveMemoryFile(Station& st);

// --- Recent files ---
// The recent-file menu, top entry first: existing files only, at most 8.
QStringList RecentFilesMenu(const FileSettings& files);
// Takes mru/anzmru from the menu, top entry first.
void SetRecentFiles(FileSettings& files, const QStringList& menu);
// Puts a file on top of the list (once), dropping the oldest beyond 8.
void AddRecentFile(FileSettings& files, const QString& name);

// --- Remembered data directory ---
QString ReadRegistryDataDir(const T_AllgVar& av);
bool WriteRegistryDataDir(const T_AllgVar& av, const QString& dir);

// True when a probe file can be created in `dir`, take 4096 bytes and be
// deleted again. The probe is always removed.
bool DirectoryWritable(const QString& dir);

// The start-up directory choice. `localeLanguage` is the user's locale.
void ChooseDataDir(T_AllgVar& av, QLocale::Language localeLanguage = QLocale::system().language(),
                   MessageDisplay* display = nullptr);

// --- The moments of loading and saving ---
// Start, after the German text table and the instance are known: directory
// choice, memory file, and option 10 which never survives a restart.
void SettingsAtStart(T_AllgVar& av, MessageDisplay* display = nullptr);
// After DataDir changed: parameter file (when valid) and memory file from it.
// The caller switches the text table when paramRec.language differs.
void ReloadSettings(T_AllgVar& av, MessageDisplay* display = nullptr);
// The message for a data directory that cannot be written.
QString DirNotWritableText(const T_AllgVar& av, const QString& dir);
// Makes a writable `dir` the data directory, remembers it and reloads the
// settings from it; an unwritable one is refused with a message and the old
// DataDir stays.
bool ChangeDataDir(Station& st, const QString& dir);
// Shut-down: recent files as the menu shows them, parameter file, memory
// file, remembered directory. The caller has stored the window placements and
// open-window flags in av.paramRec.
void SettingsAtShutdown(Station& st);

// --- Window placement records ---
enum class WindowShow { Normal, Maximised, Minimised };
// Records a window's state; `normalGeometry` is its normal (restored) frame.
void StorePlacement(T_Placement& p, WindowShow show, const QRect& normalGeometry);

struct PlacementAction {
  enum Kind { Leave, Centre, SetGeometry } kind = Leave;
  QRect geometry;          // for SetGeometry
  bool maximise = false;   // after placing
};
// What a window does with a stored placement on a screen of the given size.
PlacementAction RestorePlacement(const T_Placement& p, const QSize& screen);

}  // namespace telebench
