/*
 * Finds the data directory at start, loads and saves the binary parameter record and the text file
 * of remembered names and limits, and turns stored window placements into actions. Start-up runs
 * ChooseDataDir, which may load the parameter file, and then LoadMemoryFile; a directory change
 * runs the same two loads through ReloadSettings. At shut-down the recent files are pruned,
 * SaveParamFile writes the memory file before committing the parameter file, and the data
 * directory is then remembered in the per-user settings store. The settings read and changed here
 * live in the T_AllgVar passed in directly or through Station.
 */
#include "config/Settings.h"

#include "core/DateiSichern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "config/Farbpalette.h"
#include "config/TextTable.h"
#include "core/Interfaces.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"

namespace telebench {

namespace {

const char* const kOrganisation = "Velmor";
const char* const kApplication = "Quarnel";
// Value name under which the data directory is remembered; instances other than 1 append their
// number (RegistryValueName).
const char* const kRegistryValue = "DataDirectory";
const char* const kProbeName = "012345-asdfghxyz-67890.x1y2z3";
// Label appended as a fourth field to the limits line; on reading only fields 0..2 of that line
// are used.
const char* const kLimitsTail = "  DeltaRM, AbbildMax, VerbgMax";
// The memory file holds 14 short lines; nothing beyond this is ever needed.
constexpr qint64 kMemoryReadMax = 1 << 20;

// Per-user native settings store under the organisation and application names; each call opens a
// fresh QSettings.
QSettings RegistryKey() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(kOrganisation),
                   QString::fromLatin1(kApplication));
}

QString WithSlash(const QString& dir) { return dir.endsWith(u'/') ? dir : dir + u'/'; }

// Same directory: by canonical path when both exist, else by clean spelling.
bool SameDir(const QString& a, const QString& b) {
  // Two empty names count as the same directory; one empty and one not never do.
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  const QString ca = QFileInfo(a).canonicalFilePath();
  const QString cb = QFileInfo(b).canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, so the spelling comparison decides
  // only when a side is missing; "/a/b/" and "/a//b" both clean to "/a/b".
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// UTF-8 (byte-order mark honoured); a file that is not valid UTF-8 is Windows-1252.
QString DecodeText(const QByteArray& raw) {
  // With a byte-order mark the rest is taken as UTF-8 without any further validity check.
  if (raw.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(raw.mid(3));
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString s = utf8.decode(raw);
  // The stateless decoder reports any invalid or unfinished sequence, so a single bad byte makes
  // the whole file be read as Windows-1252.
  if (!utf8.hasError()) return s;
  return FromCp1252(raw.constData(), int(raw.size()));
}

// Lines end at CR LF, LF or CR; a final line break opens no further line.
QStringList SplitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    lines.append(text.mid(start, i - start));
    // CR directly followed by LF is one break, so "a\r\nb" gives two lines, with no empty line
    // between them.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Text after the last break forms the final line; "a\n" gives only ["a"], and an empty text
  // gives no lines.
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

bool ReadInt(const QString& s, int32_t& out) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  // On a text that is not a whole number, out keeps its previous value.
  if (ok) out = v;
  return ok;
}

// A name with a line break cannot be a line of the memory file.
QString AsLine(const QString& s) {
  // Such a name is written as an empty line, so the memory file keeps its fixed count of lines.
  return s.contains(u'\n') || s.contains(u'\r') ? QString() : s;
}

void ReportSaveError(Station& st, const QString& name, const QString& error) {
  // Without a display the error is shown nowhere; only the false return reaches the caller.
  if (!st.display) return;
  const QString lead = st.av.GetText(kTxtCannotSave);
  st.display->ShowMsg((lead.isEmpty() ? QString() : lead + u' ') + name + u'\n' + error, MsgKind::Error);
}


// Writes and replaces the file; the old file stays when anything fails.
bool SaveWhole(Station& st, const QString& name, const QByteArray& bytes) {
  QString error;
  if (DateiSichern(name, bytes, &error)) return true;
  ReportSaveError(st, name, error);
  return false;
}

void MigrateLegacyMru(T_AllgVar& av) {
  // The record's count is clamped to 0..kMruMax: a count of 200 reads eight names, a negative one
  // none, and slots past the count are cleared.
  const int n = std::clamp(int(av.files.paramRec.legacyMruCount), 0, kMruMax);
  for (int i = 0; i < kMruMax; ++i) av.files.mru[size_t(i)] = i < n ? av.files.paramRec.legacyMru[i].str() : QString();
  av.files.anzmru = n;
}

QString DefaultLogName(const T_AllgVar& av, const QString& dir) {
  // Example: instance 2 gives DataDir + log base text + "2" + log extension text.
  return dir + av.GetText(kTxtLogBase) + InstanceSuffix(av) + av.GetText(kTxtLogExt);
}

// Copies an old file into the new data directory; an existing file there is
// never overwritten, so nothing is copied onto itself either.
void CopyIfPresent(const QString& from, const QString& to) {
  if (!QFileInfo::exists(from) || QFileInfo::exists(to)) return;
  QFile::copy(from, to);
}

}  // namespace

QString InstanceSuffix(const T_AllgVar& av) {
  return av.files.instanz == 1 ? QString() : QString::number(av.files.instanz);
}

QString BuildFileName(const T_AllgVar& av, int n) {
  return av.files.DataDir + av.GetText(n) + InstanceSuffix(av) + av.GetText(n + 1);
}

QString BuildDataFileName(const T_AllgVar& av, int n) { return av.files.DataDir + av.GetText(n); }

QString MemoryFileName(const T_AllgVar& av) {
  return av.files.DataDir + QStringLiteral("zTarvik_Dateinamen") + InstanceSuffix(av) + QStringLiteral(".txt");
}

QString RegistryValueName(const T_AllgVar& av) {
  return QString::fromLatin1(kRegistryValue) + InstanceSuffix(av);
}

// --- Parameter file ---

bool ParamRecFromBytes(const QByteArray& bytes, T_ParamRec& record) {
  // The byte count must match the record exactly before memcpy, so a short or padded file is
  // refused before any field is read.
  if (bytes.size() != qsizetype(sizeof(T_ParamRec))) return false;
  T_ParamRec r;
  std::memcpy(&r, bytes.constData(), sizeof r);
  if (r.magic != kParamMagic || r.format != kParamFormat || r.size != sizeof(T_ParamRec)) return false;

  const T_FarbGroesse def = FarbGroesseDefault();
  // From layout 1 only the quality flags and roles 5..7 are replaced by defaults and the rest is
  // kept; any layout other than 1 and kParamLayout loses the whole colour block to the defaults.
  switch (r.colours.layoutVersion) {
    case 1:
      r.colours.QualityColourFlags = def.QualityColourFlags;
      for (int i = 5; i < 8; ++i) r.colours.roles[i] = def.roles[i];
      break;
    case kParamLayout:
      break;
    default:
      r.colours = def;
      break;
  }
  // Log hours must be 1..24; 0 or 30, say, becomes 24 and also sets the kFlagNewLogEvery flag to
  // 0.
  if (r.flag(kFlagLogHours) == 0 || r.flag(kFlagLogHours) > 24) {
    r.flag(kFlagLogHours) = 24;
    r.flag(kFlagNewLogEvery) = 0;
  }
  record = r;
  return true;
}

bool LoadParamFile(const QString& name, T_ParamRec& record) {
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return false;
  if (f.size() != qint64(sizeof(T_ParamRec))) return false;
  // Asking for one byte more than the record means a file that grew after the size check arrives
  // too long and fails ParamRecFromBytes.
  const QByteArray bytes = f.read(qint64(sizeof(T_ParamRec)) + 1);
  if (f.error() != QFileDevice::NoError) return false;
  return ParamRecFromBytes(bytes, record);
}

bool LoadStationParams(T_AllgVar& av, const QString& name) {
  T_ParamRec r;
  if (!LoadParamFile(name, r)) return false;
  // Only languages with a text file: another number keeps the one chosen so far.
  if (r.language < 0 || r.language >= kSprachen) r.language = av.files.paramRec.language;
  // The language chosen so far may itself be out of range; then language 0 is used.
  if (r.language < 0 || r.language >= kSprachen) r.language = 0;
  av.files.paramRec = r;
  // The view holds the live pft and pfu; ParamRecForSave copies them back into the record.
  av.view.pft = r.pft;
  av.view.pfu = r.pfu;
  FarbenAnwenden(av);
  return true;
}

QString KeepDamaged(const QString& name) {
  QString kept = name + QStringLiteral(".damaged");
  // Tries .damaged, then .damaged2 up to .damaged999; when all exist, rename and copy both fail
  // because Qt refuses an existing target, and an empty name is returned.
  for (int i = 2; QFileInfo::exists(kept) && i < 1000; ++i) kept = name + QStringLiteral(".damaged%1").arg(i);
  // When only the copy succeeds, the refused file also stays under its own name.
  if (QFile::rename(name, kept) || QFile::copy(name, kept)) return kept;
  return {};
}

bool LoadStationParams(T_AllgVar& av, const QString& name, MessageDisplay* display) {
  if (LoadStationParams(av, name)) return true;
  // Missing is the normal case of a new directory; a file that is there but
  // refused is put aside, so that saving the defaults does not destroy it.
  if (!QFileInfo(name).isFile()) return false;
  const QString kept = KeepDamaged(name);
  // The message names the file and where it is kept; when nothing could be kept, the original name
  // fills both places.
  if (display)
    display->ShowMsg(FormatText(av.GetText(kTxtParamFileDamaged), {name, kept.isEmpty() ? name : kept}),
                     MsgKind::Warning);
  return false;
}

T_ParamRec ParamRecForSave(const T_AllgVar& av) {
  T_ParamRec r = av.files.paramRec;
  r.magic = kParamMagic;
  r.size = sizeof(T_ParamRec);
  r.format = kParamFormat;
  r.colours.layoutVersion = kParamLayout;
  // Legacy count, data path and names are zeroed, so a saved record carries the recent files only
  // through the memory file.
  r.legacyMruCount = 0;
  std::memset(&r.legacyDataPath, 0, sizeof r.legacyDataPath);
  std::memset(&r.legacyMru, 0, sizeof r.legacyMru);
  r.pft = av.view.pft;
  r.pfu = av.view.pfu;
  return r;
}

bool SaveParamFile(Station& st) {
  T_AllgVar& av = st.av;
  const QString name = BuildFileName(av, kTxtParamFile);
  // A parameter file that cannot even be created writes neither file.
  QSaveFile f(name);
  if (!SicherungOeffnen(f)) {
    ReportSaveError(st, name, f.errorString());
    return false;
  }
  // The memory file is written only once the parameter file could be opened, and before it is
  // committed; a failure of the memory file is reported but does not stop the parameter file.
  SaveMemoryFile(st);
  const T_ParamRec r = ParamRecForSave(av);
  // A short write or failed commit discards the temporary file and keeps the old parameter file;
  // the error text is read first.
  if (!SchreibeGanz(f, reinterpret_cast<const char*>(&r), sizeof r) || !f.commit()) {
    const QString error = f.errorString();
    f.cancelWriting();
    ReportSaveError(st, name, error);
    return false;
  }
  // Only after a successful commit does the in-memory record take the saved form, with its legacy
  // fields cleared.
  av.files.paramRec = r;
  return true;
}

// --- File-name memory file ---

QByteArray MemoryFileBytes(const T_AllgVar& av) {
  const int n = std::clamp(av.files.anzmru, 0, kMruMax);
  QStringList lines;
  // Line order is fixed: dtDruk, dtSeTeLi, limits, dtOaTxt, dtlog, count, then the names;
  // MemoryFileFromBytes reads by these positions.
  lines << AsLine(av.files.dtDruk) << AsLine(av.files.dtSeTeLi)
        << QString::number(av.files.dRmStg) + av.texts.tz + QString::number(av.files.AbbMax) + av.texts.tz + QString::number(av.files.VbMax) +
               av.texts.tz + QString::fromLatin1(kLimitsTail)
        << AsLine(av.addresses.dtOaTxt) << AsLine(av.log.dtlog) << QString::number(n);
  // All eight name lines are written, empty beyond the count, so the file always holds exactly 14
  // lines.
  for (int i = 0; i < kMruMax; ++i) lines << (i < n ? AsLine(av.files.mru[size_t(i)]) : QString());
  QByteArray out;
  // Each line is UTF-8 without a byte-order mark and ends in CR LF.
  for (const QString& l : lines) out += l.toUtf8() + "\r\n";
  return out;
}

void MemoryFileFromBytes(T_AllgVar& av, const QByteArray& bytes) {
  const QStringList lines = SplitLines(DecodeText(bytes));
  const qsizetype n = lines.size();
  bool error = false;
  // With fewer than 7 lines the file names and limits stay as they were.
  if (n > 6) {
    av.files.dtDruk = lines[0];
    av.files.dtSeTeLi = lines[1];
    // Object-text and log names are kept only while their files still exist; otherwise they are
    // cleared.
    av.addresses.dtOaTxt = QFileInfo::exists(lines[3]) ? lines[3] : QString();
    av.log.dtlog = QFileInfo::exists(lines[4]) ? lines[4] : QString();
    const QStringList f = lines[2].split(av.texts.tz);
    int32_t v = 0;
    // dRmStg takes any number; AbbMax and VbMax fall back to their defaults when missing, not
    // numeric or out of range, so an AbbMax of 3000 becomes 100000.
    av.files.dRmStg = f.size() > 0 && ReadInt(f[0], v) ? v : kDRmStgDefault;
    av.files.AbbMax = f.size() > 1 && ReadInt(f[1], v) && v >= kAbbMaxMin && v <= kAbbMaxMax ? v : kAbbMaxDefault;
    av.files.VbMax = f.size() > 2 && ReadInt(f[2], v) && v >= kVbMaxMin && v <= kVbMaxMax ? v : kVbMaxDefault;
  }
  // The names are read only when all 14 lines are there; shorter files keep the current list.
  if (n > 13) {
    int32_t count = 0;
    if (!ReadInt(lines[5], count) || count < 0) count = 0;
    // The list holds 8 names; a count naming lines that are not there is the
    // error case, with the names read so far kept.
    const qsizetype following = n - 6;
    if (count > following) error = true;
    // Example: 14 lines and count 5 take five names; count 12 takes eight and, exceeding the 8
    // lines that follow, marks the error.
    const int take = int(std::min<qsizetype>({qsizetype(count), qsizetype(kMruMax), following}));
    for (int i = 0; i < kMruMax; ++i) av.files.mru[size_t(i)] = i < take ? lines[6 + i] : QString();
    av.files.anzmru = take;
  }
  // On that error dtDruk falls back to the data directory.
  if (error) av.files.dtDruk = av.files.DataDir;
}

bool LoadMemoryFile(T_AllgVar& av) {
  const QString name = MemoryFileName(av);
  if (!QFileInfo::exists(name)) {
    av.files.AbbMax = kAbbMaxDefault;
    av.files.VbMax = kVbMaxDefault;
    av.files.dRmStg = kDRmStgDefault;
    av.files.dtDruk = av.files.DataDir;
    MigrateLegacyMru(av);
    return true;
  }
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // At most kMemoryReadMax bytes are read; anything beyond them is ignored.
  const QByteArray bytes = f.read(kMemoryReadMax);
  if (f.error() != QFileDevice::NoError) return false;
  MemoryFileFromBytes(av, bytes);
  return true;
}

bool SaveMemoryFile(Station& st) {
  const QString name = MemoryFileName(st.av);
  return SaveWhole(st, name, MemoryFileBytes(st.av));
}

// --- Recent files ---

QStringList RecentFilesMenu(const FileSettings& files) {
  QStringList menu;
  const int n = std::clamp(files.anzmru, 0, kMruMax);
  for (int i = 0; i < n; ++i) {
    const QString& name = files.mru[size_t(i)];
    // Empty, repeated and vanished names are skipped, so the menu can be shorter than anzmru.
    if (!name.isEmpty() && !menu.contains(name) && QFileInfo::exists(name)) menu.append(name);
  }
  return menu;
}

void SetRecentFiles(FileSettings& files, const QStringList& menu) {
  // Menu entries beyond eight are dropped and slots past the end are cleared.
  const int n = int(std::min<qsizetype>(menu.size(), kMruMax));
  for (int i = 0; i < kMruMax; ++i) files.mru[size_t(i)] = i < n ? menu[i] : QString();
  files.anzmru = n;
}

void AddRecentFile(FileSettings& files, const QString& name) {
  // The new name comes first and its older copies and empty slots are skipped; with a full list of
  // eight, SetRecentFiles then drops the oldest.
  QStringList list{name};
  const int n = std::clamp(files.anzmru, 0, kMruMax);
  for (int i = 0; i < n; ++i) {
    const QString& m = files.mru[size_t(i)];
    if (!m.isEmpty() && m != name) list.append(m);
  }
  SetRecentFiles(files, list);
}

// --- Remembered data directory ---

QString ReadRegistryDataDir(const T_AllgVar& av) {
  // Reading only: QSettings writes nothing back when nothing was set.
  const QSettings s = RegistryKey();
  QString dir = s.value(RegistryValueName(av)).toString();
  // An instance other than 1 without a value of its own falls back to instance 1's value.
  if (dir.isEmpty() && av.files.instanz != 1) dir = s.value(QString::fromLatin1(kRegistryValue)).toString();
  return dir;
}

bool WriteRegistryDataDir(const T_AllgVar& av, const QString& dir) {
  QSettings s = RegistryKey();
  const QString plain = s.value(QString::fromLatin1(kRegistryValue)).toString();
  // Instance 1 writes only when the directory differs from its stored value; instance 2 choosing
  // instance 1's directory removes its own value, so it reads instance 1's value later.
  if (!SameDir(dir, plain))
    s.setValue(RegistryValueName(av), dir);
  else if (av.files.instanz != 1)
    s.remove(RegistryValueName(av));  // the second instance follows the first one's directory
  s.sync();
  // The status reflects the sync, so a store that could not be written gives false.
  return s.status() == QSettings::NoError;
}

bool DirectoryWritable(const QString& dir) {
  // An empty name, or a path that is no directory, fails without touching the disk.
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return false;
  const QString probe = QDir(dir).filePath(QString::fromLatin1(kProbeName));
  // A probe left behind by a crash is removed first; a new one is created
  // exclusively so that a link of that name is never followed.
  QFile::remove(probe);
  QFile f(probe);
  bool ok = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
  if (ok) {
    ok = f.write(QByteArray(4096, '\0')) == 4096 && f.flush();
    f.close();
    // Closing flushes and may fail; error() after close catches that.
    ok = ok && f.error() == QFileDevice::NoError;
  }
  QFile::remove(probe);
  return ok;
}

void ChooseDataDir(T_AllgVar& av, QLocale::Language localeLanguage, MessageDisplay* display) {
  // Any locale other than German sets language 1 before a parameter file may replace it.
  if (localeLanguage != QLocale::German) av.files.paramRec.language = 1;
  av.addresses.dtOaTxt = av.files.ProgDir + av.GetText(kTxtObjectTextFile);

  const QString reg = ReadRegistryDataDir(av);
  // A remembered directory is used only when it is absolute and passes the write probe; a missing
  // or refused parameter file there still keeps that directory.
  if (reg.startsWith(u'/') && DirectoryWritable(reg)) {
    av.files.DataDir = WithSlash(reg);
    LoadStationParams(av, BuildFileName(av, kTxtParamFile), display);
    return;
  }

  // Otherwise the program directory is tried; a valid parameter file there keeps it as the data
  // directory.
  av.files.DataDir = av.files.ProgDir;
  if (LoadStationParams(av, BuildFileName(av, kTxtParamFile), display)) {
    // Older versions kept the data path in the record; follow it when it
    // names a directory that exists and may be written.
    const QString legacy = av.files.paramRec.legacyDataPath.str();
    if (legacy.startsWith(u'/')) {
      // The legacy path's directory part is taken, so "/d/x/f" leads to "/d/x/".
      const QString dir = QFileInfo(legacy).path();
      if (DirectoryWritable(dir)) av.files.DataDir = WithSlash(dir);
    }
    return;
  }

  // Both old names are built while DataDir is still the program directory, so existing files there
  // can be copied across.
  const QString oldLog = DefaultLogName(av, av.files.ProgDir);
  const QString oldDef = BuildFileName(av, kTxtSendDefFile);
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Without a writable standard location DataDir stays the program directory.
  if (base.isEmpty()) return;
  av.files.DataDir = WithSlash(base) + QStringLiteral("Velmor/Quarnel/");
  if (!QDir().mkpath(av.files.DataDir)) return;
  av.log.dtlog = DefaultLogName(av, av.files.DataDir);
  av.files.dtSeTeLi = BuildFileName(av, kTxtSendDefFile);
  CopyIfPresent(oldLog, av.log.dtlog);
  CopyIfPresent(oldDef, av.files.dtSeTeLi);
}

// --- The moments of loading and saving ---

void SettingsAtStart(T_AllgVar& av, MessageDisplay* display) {
  ChooseDataDir(av, QLocale::system().language(), display);
  LoadMemoryFile(av);
  av.files.paramRec.options[10] = 0;
}

void ReloadSettings(T_AllgVar& av, MessageDisplay* display) {
  LoadStationParams(av, BuildFileName(av, kTxtParamFile), display);
  LoadMemoryFile(av);
}

QString DirNotWritableText(const T_AllgVar& av, const QString& dir) {
  return av.GetText(kTxtDirNotWritable1) + dir + av.GetText(kTxtDirNotWritable2) + u'\n' +
         av.GetText(kTxtDirNotWritable3);
}

bool ChangeDataDir(Station& st, const QString& dir) {
  T_AllgVar& av = st.av;
  if (!DirectoryWritable(dir)) {
    if (st.display) st.display->ShowMsg(DirNotWritableText(av, dir), MsgKind::Error);
    return false;
  }
  // The stored directory is absolute and ends in a slash, so file names are built by plain
  // concatenation.
  av.files.DataDir = WithSlash(QFileInfo(dir).absoluteFilePath());
  WriteRegistryDataDir(av, av.files.DataDir);
  ReloadSettings(av, st.display);
  return true;
}

void SettingsAtShutdown(Station& st) {
  // The recent files are kept as the menu shows them: existing files only.
  SetRecentFiles(st.av.files, RecentFilesMenu(st.av.files));
  // SaveParamFile also writes the memory file, so the pruned list is the one saved.
  SaveParamFile(st);
  // The directory is remembered even when saving the parameter file failed.
  WriteRegistryDataDir(st.av, st.av.files.DataDir);
}

// --- Window placement records ---

void StorePlacement(T_Placement& p, WindowShow show, const QRect& normalGeometry) {
  // State 1 marks a stored placement and 3 a maximised one; a minimised window counts as normal
  // and keeps its old geometry.
  p.state = 1;
  if (show == WindowShow::Normal) {
    p.top = normalGeometry.top();
    p.left = normalGeometry.left();
    p.height = normalGeometry.height();
    p.width = normalGeometry.width();
  } else if (show == WindowShow::Maximised) {
    p.state = 3;
  }
}

PlacementAction RestorePlacement(const T_Placement& p, const QSize& screen) {
  PlacementAction a;
  // With state 0 nothing was ever stored, and the action stays Leave.
  if (p.state == 0) return a;
  // 64-bit: stored values come from a file and may be anything.
  const int64_t top = p.top, left = p.left, width = p.width, height = p.height;
  // A size that no window can have is as good as none.
  constexpr int64_t kGroesstMass = 1 << 15;
  const bool unmoeglich = width < 1 || height < 1 || width > kGroesstMass || height > kGroesstMass;
  // At least 50 pixels must stay on screen towards the bottom and right, top may be at most 10
  // above the edge, and up to a third of the width may lie left of the screen: with width 900,
  // left -300 passes and left -301 is off.
  const bool off = unmoeglich || top < -10 || top + 50 > screen.height() || 3 * left < -width ||
                   left + 50 > screen.width();
  if (off) {
    a.kind = PlacementAction::Centre;
  } else {
    a.kind = PlacementAction::SetGeometry;
    a.geometry = QRect(p.left, p.top, p.width, p.height);
  }
  // Maximising is kept even when the stored geometry is replaced by centring.
  a.maximise = p.state == 3;
  return a;
}

}  // namespace telebench
