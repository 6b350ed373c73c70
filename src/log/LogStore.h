#pragma once
// The live telegram log: every telegram and internal message passes through
// LogAppend into a disk-resident ring of 32 KiB blocks. A second cursor (the
// reader) walks the same file for the log view, printing and export, and can
// follow the writer while telegrams keep arriving.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "core/Interfaces.h"
#include "core/LogServices.h"
#include "core/Time.h"
#include "log/LogFormat.h"
#include "log/LogSpeicher.h"

namespace telebench {

struct Station;

// The log's own clock: local wall-clock time in ms since 1970-01-01 00:00 local time.
int64_t LocalTimeMs();


// The hand-off to the live view: the newest telegrams not yet drawn.
class LetzteTelegramme {
 public:
  static constexpr int kPlaetze = 50;
  static constexpr int kSprung = 16;  // a full ring drops this many of the oldest

  void Ablegen(const T_Telegramm& te);
  // Takes the oldest telegram not yet shown; false when there is none.
  bool Holen(T_Telegramm& te);
  void Loeschen();
  int kopf() const { return kopf_; }        // next slot to write
  int schwanz() const { return schwanz_; }  // oldest slot not yet shown
  const T_Telegramm& platz(int i) const { return plaetze_[size_t(((i % kPlaetze) + kPlaetze) % kPlaetze)]; }

 private:
  std::array<T_Telegramm, kPlaetze> plaetze_{};
  int kopf_ = 0;
  int schwanz_ = 0;
};

class LogStore : public TelegramLog {
 public:
  // Pending records and the ring header reach the disk at least this often.
  static constexpr int64_t kSicherungMs = 1000;
  static constexpr int64_t kGrosserSprung = 5000;  // larger moves skip the output filter

  explicit LogStore(Station& st, LogClock uhr = LocalTimeMs);
  ~LogStore() override;  // finalises and closes

  Station& station() { return st_; }
  int64_t JetztMs() const { return uhr_(); }

  // --- Wiring ---
  void SetFilter(TelegramFilter* f) { filter_ = f; }
  void SetAbnehmer(LogConsumer* a) { abnehmer_ = a; }
  // Runs after every open: normalise the loaded settings, prepare the filters.
  void SetNachOeffnen(std::function<void()> f) { nachOeffnen_ = std::move(f); }
  // The log display (rather than the online display) is shown.
  void SetLogAnzeige(bool an) { logAnzeige_ = an; }

  // --- Store ---
  // Opens an existing log at `pfad` or starts a new one; sets dtlog. A file
  // that exists but is not a log is left untouched: text 1201 is shown and
  // the log goes on under LogFileName. With `datumPruefen`, a log whose
  // oldest telegram is more than a day away from today is started afresh.
  void LogOpen(const QString& pfad, bool datumPruefen);
  // Opens a log for reading only (nothing is ever written or created). False
  // when the file is not an accepted log.
  bool LogOpenNurLesen(const QString& pfad);
  // Starts the live log afresh at dtlog, truncating it.
  void LogNew();
  // Starts the live log afresh at `pfad` (truncating a log there). A file
  // there that is not a log is kept: text 1201, and the first free numbered
  // variant of the name is used instead.
  void LogNewUnter(const QString& pfad);
  // Writes the pending block and a finalised header, then closes the file.
  void LogFinalize();
  // Closes the reader and finalises and closes the live log.
  void LogClose();
  bool LogOffen() const { return sp_.offen(); }

  // --- Appending ---
  // Stamps, numbers, filters, stores and distributes one telegram. False when
  // it was not stored: dropped by the log filter, or the log cannot take it
  // (then it still reaches the views).
  bool Anhaengen(T_Telegramm& te);
  void LogAppend(T_Telegramm& te) override { Anhaengen(te); }
  int32_t Count(uint8_t ek, bool fehlerhaft) const override;
  void ZaehlerLoeschen();
  // Called by the main tick: saves pending records that have waited long enough.
  void LogTakt(int64_t jetztMs);
  // Saves the pending block and ring header now.
  void LogSichern();
  // Reports a failed write once (text 1202 + dtlog) and clears the flag; true when reported.
  bool LogFehlerMelden();

  // --- Reader ---
  void LogReaderOpen(bool amEnde);
  void LogReaderClose();
  bool LogStepBack();
  bool LogStepForward();
  bool LogPrevShown();
  bool LogNextShown();
  void LogMoveBy(int64_t anzahl);
  // Puts the cursor on the record `index` places after the oldest (clamped).
  bool LogGeheZu(int64_t index);
  // The record under the cursor; an empty record (lga 0) when there is none.
  const T_Telegramm& LogSatz() const;
  // Place of the cursor's record counted from the oldest, and the number of
  // telegrams in the log (refreshed whenever the reader loads a block).
  int64_t LogPosition() const;
  int64_t LogGesamt() const { return gesamt_; }
  // Moves the cursor to the first record of the oldest block.
  void LogAnfang();
  // Times the writer moved onto the block the log view showed; read and cleared by the view.
  int32_t UeberholtHolen();

  // --- Views ---
  // Replays the whole log into the process image and statistics (offline only).
  void LogRebuildViews();
  LetzteTelegramme& letzte() { return letzte_; }
  // Clears the process image and the statistics (only those whose window is
  // open with `nurAktive`).
  void AnsichtenLoeschen(bool nurAktive);
  // Shows text n as an error, with `pfad` put in place of "%s" or behind it.
  void Melden(int text, const QString& pfad);
  bool Zeigen(const T_Telegramm& te) const;  // the output filter test

  const T_LogRing& ring() const { return sp_.ring; }
  const LogSpeicher& speicher() const { return sp_; }

  int letzteMinute = -1;  // minute seen at the last hourly check of the file name

 private:
  void LeserLaden(int32_t k);
  void LeserFehler(int32_t k);
  void Geoeffnet(const T_DateiKopf& kopf, bool laden);
  void NeuBeginnen(const QString& pfad);
  void Ersatzlog(const QString& abgelehnt);
  void GesamtNeu();

  Station& st_;
  LogClock uhr_;
  TelegramFilter* filter_ = nullptr;
  LogConsumer* abnehmer_ = nullptr;
  std::function<void()> nachOeffnen_;
  bool logAnzeige_ = false;

  LogSpeicher sp_;
  std::array<std::array<int32_t, 2>, 4> zaehler_{};
  LetzteTelegramme letzte_;
  int64_t ungesichertSeit_ = -1;  // clock of the oldest append not yet on disk
  bool verlustGemeldet_ = false;  // a telegram the log could not take was reported

  // Reader
  int rfd_ = -1;
  std::unique_ptr<uint8_t[]> rb_;  // block plus room for a whole record behind it
  BlockKette rk_;
  int32_t rblk_ = 0;      // current block
  int32_t rend_ = 0;      // end block: the writer's block as last seen
  int rpos_ = 0;          // index of the cursor in rk_.pos
  int64_t gesamt_ = 0;
  std::set<int32_t> gemeldet_;  // blocks whose read error was already shown
  T_Telegramm leer_{};
};

// Store operations on a log of its own, for the export into a new log file.
// Creates or truncates the file; false when it cannot be written.
bool LogNew(Station& st, LogSpeicher& sp, const QString& pfad);
// Appends with renumbering 1, 2, 3, ... and no filter or counting.
void LogExportAppend(LogSpeicher& sp, T_Telegramm te);
bool LogFinalize(Station& st, LogSpeicher& sp);

}  // namespace telebench
