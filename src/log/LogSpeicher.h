#pragma once
// One log file being written: its ring header, the block held in memory and
// the writer's file handle. The live log has one; an export into a new log
// file uses a second, temporary one.
#include <QString>
#include <cstdint>
#include <memory>

#include "log/LogFormat.h"

namespace telebench {

class LogSpeicher {
 public:
  LogSpeicher();
  ~LogSpeicher();  // closes without writing anything
  LogSpeicher(const LogSpeicher&) = delete;
  LogSpeicher& operator=(const LogSpeicher&) = delete;

  // What the acceptance test found at a path.
  enum class Befund { Log, KeinLog, Fehlt };

  // A new empty log for `bloecke` blocks: header (state 2128) and ring header
  // are written, an existing file is truncated. False (and `fehler`) when the
  // file cannot be created.
  bool Neu(const QString& pfad, T_DateiKopf kopf, int32_t bloecke);
  // Opens an existing log and loads its block being written. Blocks its ring
  // header does not know of (a file never finalised, or appended to after
  // finalising) are recovered from their block heads. `schreiben` false opens
  // read-only and never writes. `kopf` receives the file header.
  Befund Oeffnen(const QString& pfad, bool schreiben, T_DateiKopf& kopf);
  // Acceptance test only; the file is not kept open.
  static Befund Pruefen(const QString& pfad);
  // Writes the pending block and a finalised header, then closes.
  bool Finalisieren(T_DateiKopf kopf);
  // Closes without writing.
  void Schliessen();
  // Writes the pending block and the ring header in place, and syncs, so a
  // crash loses nothing appended before.
  bool Sichern();

  // Appends one stamped and numbered record (te.nr, te.dt set; lga and lgv
  // are filled in). True when the writer moved onto the oldest block. The
  // first record after opening a finalised file marks it as being written.
  bool Anhaengen(T_Telegramm& te);

  bool offen() const { return fd_ >= 0; }
  bool nurLesen() const { return nurLesen_; }
  bool fertig() const { return fertig_; }       // the file on disk is finalised
  bool blockLesefehler() const { return blockLesefehler_; }  // last open could not read the pending block
  bool wiederhergestellt() const { return wiederhergestellt_; }  // last open recovered an unfinished log
  const QString& datei() const { return datei_; }
  const T_LogBlock& block() const { return *wb_; }
  int32_t bloeckeBelegt() const;

  T_LogRing ring{};
  bool fehler = false;  // a write failed since it was cleared

 private:
  bool OffenMarkieren();
  void BlockSchliessen();
  bool BlockSchreiben(const T_LogBlock& b, int32_t index);
  void Wiederherstellen(BlockKette& kette);
  void KetteUebernehmen(const BlockKette& kette);
  bool KopfLesen(int32_t index, T_LogBlockKopf& k) const;

  int fd_ = -1;
  QString datei_;
  std::unique_ptr<T_LogBlock> wb_;  // the block being written
  uint32_t letzt_ = kBlockKopfLaenge;  // offset of its last record
  bool leer_ = true;                   // it holds no record yet
  bool nurLesen_ = false;
  bool fertig_ = false;
  bool blockLesefehler_ = false;
  bool wiederhergestellt_ = false;
};

// Whole reads and writes at a file offset; false on error or short transfer
// (a read reports the bytes it got in `gelesen`).
bool DateiSchreiben(int fd, const void* p, size_t n, int64_t ofs);
bool DateiLesen(int fd, void* p, size_t n, int64_t ofs, size_t* gelesen = nullptr);

}  // namespace telebench
