#pragma once
// The station's own file directory for file transfer: a main directory and
// up to four sub-directories of at most five entries each, built from the
// data directory, sent as F_DR_TA_1 by a send set of type 126, and, in
// directory mode, the map from a selected object address to a file.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "send/Sender.h"

namespace telebench {

constexpr int kDirectoryEntriesMax = 5;
constexpr int kSubDirectoriesMax = 4;
constexpr uint32_t kFileLengthMax = 0xFFFFFF;  // largest file: LOF has three octets

// Bits of the status of file (SOF).
constexpr uint8_t kSofLastFile = 0x20;  // LFD: last file of the directory
constexpr uint8_t kSofDirectory = 0x40; // FOR: the name defines a sub-directory
constexpr uint8_t kSofActive = 0x80;    // FA: file transfer active

// One directory as it is sent.
struct T_Verzeichnis {
  uint8_t typ = 0;   // type it was last sent with (126), 0 never sent
  uint8_t anz = 0;   // entries
  uint8_t urs = 0;   // cause it was last sent with
  uint16_t ca = 0;   // common and first object address it was last sent with:
  int32_t oa = 0;    // entry k has the object address oa + k
  std::array<DirectoryEntry, kDirectoryEntriesMax> entries{};  // NOF, LOF, SOF, CP56Time2a
  std::array<QString, kDirectoryEntriesMax> names;             // the entries' names
};

struct T_Verzeichnisse {
  T_Verzeichnis hv;                                  // main directory
  std::array<T_Verzeichnis, kSubDirectoriesMax> uv;  // sub-directories (directory mode)
  int subdirs = 0;                                   // sub-directories found
  // Directory k: 0 the main directory, 1..4 sub-directory k.
  T_Verzeichnis& at(int k) { return k <= 0 || k > kSubDirectoriesMax ? hv : uv[size_t(k - 1)]; }
  const T_Verzeichnis& at(int k) const { return k <= 0 || k > kSubDirectoriesMax ? hv : uv[size_t(k - 1)]; }
};

// A local date-time as CP56Time2a (no flags).
void Cp56(uint8_t* p, const QDateTime& t);
// The name of file NOF in the data directory.
inline QString NofName(uint16_t nof) { return QString::number(nof); }
// A name that serves as NOF: a decimal number 1..65535 without extension.
bool NofOfName(const QString& name, uint16_t& nof);

// Rebuilds the directory from the data directory `dataDir` (with trailing
// "/"). In directory mode its sub-directories named by a number (optionally
// with a one-digit extension) come first, as entries with FOR, and fill
// their own directories; then files named by a number 1..65535 of at most
// 16,777,215 octets fill the rest, five entries in all.
void BuildVerzeichnisse(const QString& dataDir, bool directoryMode, T_Verzeichnisse& v);

// Directory mode: the file the object address and NOF of a selection name,
// as a path relative to the data directory; empty when none. The directory
// and entry found are returned too.
QString DirectoryFileName(const T_Verzeichnisse& v, int32_t oa, uint16_t nof, int& dir, int& entry);

// Removes entry k of directory d; the entries after it move up.
void RemoveEntry(T_Verzeichnis& d, int k);

}  // namespace telebench
