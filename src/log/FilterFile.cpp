/*
 * Reads, writes, lists, names and deletes filter records stored as files in the data directory,
 * using the extension from a text resource. Loading accepts only the current or older record
 * length, requires the id field to equal that length, turns the flag bytes into 0 or 1 and keeps
 * the target's anzvb. Saving stamps the current length into id and writes through DateiSichern.
 * Filters are named by base name: FilterFilePath maps a name to a path, FilterNames lists them and
 * FilterNameOf maps a path back.
 */
#include "log/FilterFile.h"

#include "core/DateiSichern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstddef>
#include <cstring>

#include "core/TextIds.h"
#include "log/FilterDecision.h"

namespace telebench {

namespace {

QString Extension(const T_AllgVar& av) { return av.GetText(kTxtFilterExtension).trimmed(); }

bool IsFilterName(const QFileInfo& fi, const QString& ext) {
  // An empty extension never matches, and a name made only of the extension has no base name and
  // is rejected.
  return !ext.isEmpty() && fi.suffix().compare(ext, Qt::CaseInsensitive) == 0 && !fi.completeBaseName().isEmpty();
}

bool IsFilterFile(const QFileInfo& fi, const QString& ext) { return fi.isFile() && IsFilterName(fi, ext); }

bool SameDirectory(const QString& a, const QString& b) {
  const QString ca = QFileInfo(a).canonicalFilePath();
  const QString cb = QFileInfo(b).canonicalFilePath();
  // Canonical paths are empty for missing entries; then the cleaned spellings are compared
  // instead.
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return QDir::cleanPath(a) == QDir::cleanPath(b);
}

}  // namespace

FilterLoadResult FilterFromBytes(const QByteArray& bytes, T_FilterEx& target) {
  const qsizetype n = bytes.size();
  if (n != kFilterLaenge && n != kFilterLaengeAlt) return FilterLoadResult::WrongSize;
  // The buffer is zeroed and full-sized, so a record of the older, shorter length gets zero
  // trailing fields.
  unsigned char raw[sizeof(T_FilterEx)] = {};
  std::memcpy(raw, bytes.constData(), size_t(n));
  uint16_t marker;
  std::memcpy(&marker, raw + offsetof(T_FilterEx, id), sizeof marker);
  // The id field must equal the file's own length, so an older record must carry the older length.
  if (marker != n) return FilterLoadResult::WrongMarker;
  // The flags are read as bool: anything but 0 counts as set.
  for (size_t o = offsetof(T_FilterEx, ein); o <= offsetof(T_FilterEx, vgdata); ++o) raw[o] = raw[o] != 0;
  T_FilterEx rec;
  std::memcpy(&rec, raw, sizeof rec);
  // anzvb is not taken from the file; the target's count is kept.
  rec.anzvb = target.anzvb;
  target = rec;
  return FilterLoadResult::Ok;
}

FilterLoadResult FilterFileLoad(const QString& path, T_FilterEx& target) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return FilterLoadResult::Unreadable;
  const qint64 size = f.size();
  if (size != kFilterLaenge && size != kFilterLaengeAlt) return FilterLoadResult::WrongSize;
  // One byte more than allowed tells a file that grew since its size was taken.
  const QByteArray bytes = f.read(kFilterLaenge + 1);
  // A short read or a grown file (more than size bytes) is treated as unreadable.
  if (bytes.size() != size) return FilterLoadResult::Unreadable;
  return FilterFromBytes(bytes, target);
}

QByteArray FilterBytes(const T_FilterEx& f) {
  T_FilterEx rec = f;
  // Every save uses the current length as marker, so a loaded older record is written back in the
  // current layout.
  rec.id = kFilterLaenge;
  return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec);
}

namespace {


}  // namespace

bool FilterFileSave(const QString& path, const T_FilterEx& f, QString* error) {
  return DateiSichern(path, FilterBytes(f), error);
}

QString FilterFilePath(const T_AllgVar& av, const QString& name) {
  const QString ext = Extension(av);
  // Rejects an empty name, names made only of dots and names with a slash or NUL, so the path
  // stays a single entry under DataDir.
  if (ext.isEmpty() || name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
      name.contains(QChar(0)))
    return QString();
  // DataDir is joined without a separator, so it must already end with one.
  return av.files.DataDir + name + u'.' + ext;
}

QStringList FilterNames(const T_AllgVar& av) {
  QStringList names;
  const QString ext = Extension(av);
  if (!ext.isEmpty() && !av.files.DataDir.isEmpty()) {
    const QFileInfoList files = QDir(av.files.DataDir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : files)
      if (IsFilterFile(fi, ext)) names.append(fi.completeBaseName());
    names.sort(Qt::CaseInsensitive);
  }
  // The list always starts with an empty entry, even when no directory or extension is set.
  names.prepend(QString());
  return names;
}

QString FilterNameOf(const T_AllgVar& av, const QString& path, bool existing) {
  const QFileInfo fi(path);
  // With existing set, the file must be present; otherwise only the name form is checked.
  const bool named = existing ? IsFilterFile(fi, Extension(av)) : IsFilterName(fi, Extension(av));
  if (path.isEmpty() || av.files.DataDir.isEmpty() || !named || !SameDirectory(fi.absolutePath(), av.files.DataDir))
    return QString();
  return fi.completeBaseName();
}

bool FilterFileDelete(const T_AllgVar& av, const QString& name) {
  const QString path = FilterFilePath(av, name);
  // Only an existing regular file under a valid name is removed.
  return !path.isEmpty() && QFileInfo(path).isFile() && QFile::remove(path);
}

}  // namespace telebench
