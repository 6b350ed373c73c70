#pragma once
// The sender: owns the twelve send telegram sets, the twelve send lists with
// their side entries and the data lines of data-file sets, decides when a
// definition is due, and builds its telegrams for the send pump of an end.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Station.h"
#include "core/LinkServices.h"
#include "send/ListFile.h"
#include "send/SendRecords.h"
#include "send/SetFile.h"

namespace telebench {

class FileTransferService;

// What became of an operator's start.
enum class StartResult {
  Started,   // the start request is set
  Queued,    // a U frame set waits for the next opportunity of its end
  Refused,   // a message said why
  Declined,  // the operator answered No to sending outside data transfer
};

// One entry of a directory sent by a set of type 126: NOF, LOF, SOF and
// the CP56Time2a of the file.
using DirectoryEntry = std::array<uint8_t, 13>;

// The station's file directory, owned by file transfer.
class DirectorySource {
 public:
  virtual ~DirectorySource() = default;
  // The entries to send for set `set` on `end` and the cause to send them
  // with; false when there is no directory to send.
  virtual bool Entries(const T_ComVar& end, const T_SendSet& set, std::vector<DirectoryEntry>& out,
                       uint8_t& cause) = 0;
  // The entries of the last directory received, one line each, as the set
  // editor lists them for a set of type 126.
  virtual QStringList LastReceived() const { return {}; }
};

class Sender : public SendSources {
 public:
  // Local wall-clock time in milliseconds since 1970-01-01 00:00 local time.
  using Clock = std::function<int64_t()>;
  static int64_t SystemClock();

  explicit Sender(Station& st, Clock clock = SystemClock);
  ~Sender() override;
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // --- The definitions (numbers 1..12) ---
  T_SendSet& set(int i) { return defs_->sets[size_t(i - 1)]; }
  const T_SendSet& set(int i) const { return defs_->sets[size_t(i - 1)]; }
  T_SendList& list(int i) { return defs_->lists[size_t(i - 1)]; }
  const T_SendList& list(int i) const { return defs_->lists[size_t(i - 1)]; }
  RowSides& sides(int i) { return defs_->sides[size_t(i - 1)]; }
  const RowSides& sides(int i) const { return defs_->sides[size_t(i - 1)]; }
  const SendDefinitions& definitions() const { return *defs_; }

  // All definitions at their defaults (no send-definition file).
  void ResetDefinitions();
  // Takes loaded definitions (send-definition file); run states are reset,
  // counts and data lines rebuilt.
  void ReplaceDefinitions(std::unique_ptr<SendDefinitions> d);
  // The definitions were changed since they were last saved or loaded.
  bool changed() const { return changed_; }
  void setChanged(bool c) { changed_ = c; }

  // --- Editors ---
  // StoreSendTelegram: takes the editor's copy of set i; a real change marks
  // the definitions changed and, for kind 133, reads the data lines again.
  void StoreSendTelegram(int i, const T_SendSet& s);
  // StoreSendList: takes the editor's copy of list i and its side entries
  // and recomputes the counts.
  void StoreSendList(int i, const T_SendList& l, const RowSides& s);
  // Resets the run state of list i (the list editor opens on it).
  void ResetListRun(int i);
  // The raw field after switching set `s` to kind 131 or 132: what the
  // sender would build for s's own type (for 131 without the APCI).
  QString RawPrefill(const T_SendSet& s, int newType) const;

  // --- Files ---
  SetLoadResult LoadSet(int i, const QString& path);
  bool SaveSet(int i, const QString& path, QString* error = nullptr) const;
  // Loads list i; with `ask` the operator is asked before continuing into
  // the next list, otherwise it continues. Logs text 1681.
  ListLoadOutcome LoadList(int i, const QString& path, bool ask = true);
  // Saves list i, or an edited copy of it with its side entries; the
  // operator is asked whether full lists take the following ones along.
  bool SaveList(int i, const QString& path, QString* error = nullptr, const T_SendList* edited = nullptr,
                const RowSides* editedSides = nullptr);
  // Reads the data file of set i (kind 133) from the data directory.
  void ReadDataLines(int i);
  // The external send record of the single-telegram control file: a
  // thirteenth set, sent once after the twelve sets when its start request
  // is set. False (nothing taken) while it still waits to be sent.
  bool StartExternal(const T_SendSet& s);
  bool ExternalPending() const { return external_.h.state != rsIdle; }
  const T_SendSet& externalSet() const { return external_; }
  const std::vector<QByteArray>& dataLines(int i) const { return lines_[size_t(i - 1)]; }

  // --- Operator and clock ---
  StartResult SetStarten(int i);
  StartResult ListeStarten(int i);
  // Every set and list idle, the minute check off.
  void SendenStop();
  // Some set or list is not idle.
  bool Running() const;
  // On each new minute m (0..59).
  void MinutenTrigger(int minute);
  bool MinuteCheckActive() const { return minuteCheck_; }

  // --- Sending ---
  // Whether a set's or list's header is due now on `end`; advances the run state.
  bool SetFaellig(T_SendHeader& h, T_ComVar& end);
  // The next telegram of set i or list i into end.se.te, if due.
  bool SetSenden(T_ComVar& end, int i);
  bool ListeSenden(T_ComVar& end, int i);
  bool ExternalSenden(T_ComVar& end);
  // Sets 1..12, then lists 1..12: the first to produce a telegram wins.
  bool SetsUndListen(T_ComVar& end);
  // Builds set i into te; 0, or the event code of the failure.
  uint8_t BuildSet(T_ComVar& end, int i, T_Telegramm& te);

  // --- SendSources ---
  bool BuildSendSet(T_ComVar& end, int nr) override;
  bool DueDefinition(T_ComVar& end) override { return SetsUndListen(end); }
  // Link-event triggers for what `end` last received: a received type
  // (every end's definitions unless EmGleichSe), the start of data transfer
  // (the definitions of `end` only).
  void TriggerPruefen(T_ComVar& end) override;
  void PrepareEnd(T_ComVar& end) override;

  // An open list editor is told when a pass of list i ended.
  std::function<void(int)> passEnded;
  // File transfer notes the number of a set the operator started.
  std::function<void(int)> operatorStarted;
  // The directory of sets of type 126; none: they cannot be built.
  DirectorySource* directory = nullptr;
  // The file transfer a set of type 120 hands its file to; none: such a
  // set cannot be built.
  FileTransferService* fileTransfer = nullptr;

 private:
  // A set's step is over: built (failed 0) it counts as sent and stops after
  // its count; refused, the set stops and the failure is reported.
  bool StepBuilt(T_ComVar& end, T_SendHeader& h, uint8_t failed);
  T_ComVar& EndOf(const T_SendHeader& h) const { return SendCodeOf(h) == 4 ? st_.es2 : st_.es1; }
  // The refusals of an operator's start; false after showing the message.
  bool MayStart(const T_ComVar& end);
  // Builds set s into te; a preview leaves the ends and file transfer alone.
  uint8_t Build(T_ComVar& end, T_SendSet& s, std::vector<QByteArray>& lines, T_Telegramm& te, bool preview) const;
  uint8_t BuildFileReady(T_ComVar& end, const T_SendSet& s, T_Telegramm& te, bool preview) const;
  uint8_t BuildDirectory(T_ComVar& end, const T_SendSet& s, T_Telegramm& te) const;
  void BuildDataLine(const T_ComVar& end, T_SendSet& s, std::vector<QByteArray>& lines, T_Telegramm& te) const;
  void TriggerList(int i, uint16_t ca);
  void ReadDataLinesOf(T_SendSet& s, std::vector<QByteArray>& lines) const;
  void UpdateMinuteCheck();
  void ForEachHeader(const std::function<void(T_SendHeader&)>& f);

  Station& st_;
  Clock clock_;
  std::unique_ptr<SendDefinitions> defs_;
  std::array<std::vector<QByteArray>, kSets> lines_;
  T_SendSet external_{};
  std::vector<QByteArray> externalLines_;
  bool changed_ = false;
  bool minuteCheck_ = false;
};

}  // namespace telebench
