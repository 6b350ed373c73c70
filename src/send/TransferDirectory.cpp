/*
 * Builds the station's file directories from the data directory and maps a selected object address
 * back to a file. BuildVerzeichnisse resets the whole T_Verzeichnisse and, in directory mode,
 * lists numbered sub-directories as FOR entries of the main directory. It then fills each
 * sub-directory and the main directory with numbered files through FillFiles and PutEntry, which
 * encode each entry as NOF, LOF, SOF and a CP56 time. DirectoryFileName reads the typ, oa and
 * entries those directories were last sent with.
 */
#include "send/TransferDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace telebench {

namespace {

struct Found {
  uint16_t nof;
  QFileInfo info;
};

// Entries of a directory, ascending by number.
std::vector<Found> NumberedFiles(const QString& dir) {
  std::vector<Found> out;
  const QFileInfoList list = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
  for (const QFileInfo& fi : list) {
    uint16_t nof = 0;
    // Names that are not a NOF are skipped, and so are files longer than the three LOF octets can
    // express.
    if (!NofOfName(fi.fileName(), nof) || fi.size() > qint64(kFileLengthMax)) continue;
    out.push_back({nof, fi});
  }
  // The sort puts the lowest numbers first, so they take the five slots.
  std::sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return a.nof < b.nof; });
  return out;
}

// The entry layout is: octets 0-1 NOF and 2-4 LOF, both little-endian, octet 5 SOF, and from octet
// 6 the CP56 time. For example, NOF 300 is stored as 0x2C, 0x01. When the directory is full, the
// entry is dropped without notice.
void PutEntry(T_Verzeichnis& d, uint16_t nof, uint32_t lof, uint8_t sof, const QDateTime& t, const QString& name) {
  if (d.anz >= kDirectoryEntriesMax) return;
  DirectoryEntry& e = d.entries[d.anz];
  e[0] = uint8_t(nof);
  e[1] = uint8_t(nof >> 8);
  e[2] = uint8_t(lof);
  e[3] = uint8_t(lof >> 8);
  e[4] = uint8_t(lof >> 16);
  e[5] = sof;
  Cp56(e.data() + 6, t);
  d.names[d.anz] = name;
  ++d.anz;
}

void FillFiles(T_Verzeichnis& d, const QString& dir) {
  for (const Found& f : NumberedFiles(dir)) {
    // The limit counts entries already present, so in the main directory the sub-directory entries
    // leave less room for files.
    if (d.anz >= kDirectoryEntriesMax) break;
    PutEntry(d, f.nof, uint32_t(f.info.size()), 0, f.info.lastModified(), f.info.fileName());
  }
}

uint16_t EntryNof(const DirectoryEntry& e) { return uint16_t(e[0] | e[1] << 8); }

}  // namespace

void Cp56(uint8_t* p, const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  // Seconds and milliseconds share one 16-bit field. For example, 12.345 s gives 12345, stored as
  // 0x39, 0x30.
  const int ms = h.second() * 1000 + h.msec();
  p[0] = uint8_t(ms);
  p[1] = uint8_t(ms >> 8);
  p[2] = uint8_t(h.minute());
  p[3] = uint8_t(h.hour());
  p[4] = uint8_t(d.day());
  p[5] = uint8_t(d.month());
  // Only the last two digits of the year are stored; day of week and flag bits stay zero.
  p[6] = uint8_t(d.year() % 100);
}

bool NofOfName(const QString& name, uint16_t& nof) {
  // Rejects empty names, names longer than five characters and any non-digit, so extensions and
  // signs fail. "65536" passes those checks but fails the range check.
  if (name.isEmpty() || name.size() > 5) return false;
  for (const QChar c : name)
    if (c < u'0' || c > u'9') return false;
  const uint v = name.toUInt();
  if (v < 1 || v > 65535) return false;
  nof = uint16_t(v);
  return true;
}

void BuildVerzeichnisse(const QString& dataDir, bool directoryMode, T_Verzeichnisse& v) {
  // The reset clears entries and the sent typ/oa of the previous build.
  v = T_Verzeichnisse{};
  if (directoryMode) {
    // Accepts names such as "12" or "12.3"; only the number before the dot becomes the NOF.
    static const QRegularExpression named(QStringLiteral("^([0-9]{1,5})(\\.[0-9])?$"));
    QFileInfoList subs = QDir(dataDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : subs) {
      if (v.subdirs >= kSubDirectoriesMax) break;
      const QRegularExpressionMatch m = named.match(fi.fileName());
      const uint n = m.hasMatch() ? m.captured(1).toUInt() : 0;
      if (n < 1 || n > 65535) continue;
      PutEntry(v.hv, uint16_t(n), 0, kSofDirectory, fi.lastModified(), fi.fileName());
      ++v.subdirs;
    }
    // Sub-directory k's name is hv.names[k-1] only because the sub-directories entered hv first
    // and in order, before any file. The FillFiles for hv therefore has to come after this line.
    for (int k = 1; k <= v.subdirs; ++k) FillFiles(v.at(k), dataDir + v.hv.names[size_t(k - 1)]);
  }
  FillFiles(v.hv, dataDir);
}

QString DirectoryFileName(const T_Verzeichnisse& v, int32_t oa, uint16_t nof, int& dir, int& entry) {
  // First an entry whose address and name both fit, then one whose address
  // fits; only directories the peer has been sent are looked at.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k <= v.subdirs; ++k) {
      const T_Verzeichnis& d = v.at(k);
      if (d.typ == 0) continue;
      // The entry index is the object address minus the directory's first address. FOR entries are
      // skipped because they name directories, not files.
      const int64_t i = int64_t(oa) - d.oa;
      if (i < 0 || i >= d.anz) continue;
      const DirectoryEntry& e = d.entries[size_t(i)];
      if (e[5] & kSofDirectory) continue;
      if (pass == 0 && EntryNof(e) != nof) continue;
      dir = k;
      entry = int(i);
      return k == 0 ? d.names[size_t(i)] : v.hv.names[size_t(k - 1)] + u'/' + d.names[size_t(i)];
    }
  }
  return {};
}

void RemoveEntry(T_Verzeichnis& d, int k) {
  // An out-of-range k is ignored. The freed last slot is cleared so a later PutEntry starts from
  // an empty entry.
  if (k < 0 || k >= d.anz) return;
  for (int i = k; i + 1 < d.anz; ++i) {
    d.entries[size_t(i)] = d.entries[size_t(i + 1)];
    d.names[size_t(i)] = d.names[size_t(i + 1)];
  }
  --d.anz;
  d.entries[d.anz] = DirectoryEntry{};
  d.names[d.anz].clear();
}

}  // namespace telebench
