#pragma once
// The life of the station process: initialisation before any window, the
// command line, the 54 ms main tick and the orderly shut-down. The desktop
// window and the headless run both drive the station through this object.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/CaptureImport.h"
#include "app/Instanz.h"
#include "app/Kommandozeile.h"
#include "app/StationReceive.h"
#include "app/StationSources.h"
#include "app/Uhr.h"
#include "core/Station.h"
#include "core/LinkServices.h"
#include "link/EndParameters.h"
#include "link/LinkReceiveServices.h"
#include "link/Monitor.h"
#include "send/FileTransfer.h"
#include "send/ControlFiles.h"
#include "send/DefinitionFile.h"
#include "send/Responder.h"
#include "send/ResponseTable.h"
#include "send/Sender.h"

namespace telebench {

class ConnectionStats;
class ImageStatsFeed;
class LogStore;
class ProcessImage;
class QtNetz;
class StationFilters;

class StationRuntime : public QObject, private ConnectionServices {
 public:
  static constexpr int kTickMs = int(kTickNominalMs);
  static constexpr int kExitTexte = 99;
  static constexpr int kExitZweiLaufen = 3;  // two stations run already

  explicit StationRuntime(MessageDisplay& anzeige, MsUhr uhr = MsUhr());
  ~StationRuntime() override;

  // Before any window: program directory, German text table (exit code 99 on
  // failure), instance (kExitZweiLaufen when two run), data directory and
  // settings, stored language.
  // Returns an exit code to end with at once, or -1 to go on.
  int UnitStart(const QString& programmVerzeichnis, const QString& instanzOrt = QString());
  // The first steps of UnitStart alone (program directory, German table, the
  // locale's language), for work that runs beside other instances (--dump).
  int LoadTexts(const QString& programmVerzeichnis);
  // Finds the capture adapter a monitor endpoint names (--es1 monitor:ADAPTER)
  // in the adapter list. Returns what is wrong, empty when all is well.
  QString ResolveEndpoints(KommandoZeile& k);
  // Wires the ends, reads the command line, opens the log, starts the tick
  // (with `timer` false the caller ticks by hand, as tests do).
  void Start(const KommandoZeile& k, bool timer = true);
  // One main tick.
  void Takt();
  // Orderly shut-down: offline, tick stopped, log finalised, settings saved.
  // Safe to call more than once.
  void Beenden();
  // Makes a writable `dir` the data directory and reloads everything from
  // it: settings (and their language), log, object texts; the window is
  // told. False, with the message shown, when `dir` cannot be written.
  bool MoveDataDir(const QString& dir);

  Station& station() { return st_; }
  const Station& station() const { return st_; }
  LogStore& log() { return *log_; }
  // The filters of the station: the log's filters and the views' object test.
  const StationFilters& filters() const { return *filter_; }
  // The send telegram sets and lists and their sender.
  Sender& sender() { return sender_; }
  // The send-definition file and the control files.
  DefinitionFile& definitionFile() { return defFile_; }
  ControlFiles& controlFiles() { return control_; }
  // The command-response table and its engine; file transfer.
  ResponseTable& responses() { return responses_; }
  Responder& responder() { return responder_; }
  FileTransferService& fileTransfer() { return fileTransfer_; }
  QtNetz* network() { return netz_.get(); }
  // The monitor function's capture; its Adapters() are what a monitor end can choose.
  Monitor& monitor() { return monitor_; }
  // Capture files opened as logs, and the port they are read with.
  CaptureFiles& captureFiles() { return captureFiles_; }
  // The process image and the connection statistics, fed by the log.
  ProcessImage& image() { return *image_; }
  ConnectionStats& stats() { return *stats_; }
  ImageStatsFeed& tables() { return *tables_; }
  // Edited connection parameters on their way into the ends.
  EndParameterApply& endParameters() { return endApply_; }
  const Instanz& instanz() const { return instanz_; }
  bool ended() const { return beendet_; }
  uint32_t startStepTick() const { return startTick_; }

  // What the window reacts to; empty in a headless run.
  std::function<void(bool)> onShowOnline;        // status "Online"/"Offline"
  std::function<void(T_ComVar&)> onEndChanged;    // overview row of an end
  std::function<void()> onOnlineDisplay;         // switch to the online display
  std::function<void()> onRedraw;               // redraw the log view
  std::function<void()> onTick;               // per tick: counters and live view
  std::function<void()> onTablesTick;         // every 32 ticks: the process image and statistics windows
  std::function<void()> onOpenTables;         // start-up step: the remembered table windows
  std::function<void()> onSettingsReloaded;   // another data directory: relabel and redraw everything

 private:
  // ConnectionServices
  void UhrAusrichten() override;
  void RenewLogName() override;
  void ZeroCounters() override;
  void ShowOnline(bool online) override;
  void EndChanged(T_ComVar& end) override;
  void BuildTransferDirectory() override;
  void DateiSchliessen() override;

  bool SpracheLaden(int sprache);
  void KommandozeileAnwenden(const KommandoZeile& k);
  void SendDefinitionsFromCommandLine(const KommandoZeile& k);
  void MinuteStep();
  void StartSchritt();
  void ChooseObjectTexts(const QString& given);

  Station st_;
  MessageDisplay& anzeige_;
  MsUhr uhr_;
  TickMessung messung_;
  Instanz instanz_;
  LinkReceiveServices linkReceive_;
  FileTransferService fileTransfer_;
  EndParameterApply endApply_;
  Sender sender_;
  ResponseTable responses_;
  Responder responder_;
  DefinitionFile defFile_;
  ControlFiles control_;
  StationSources sources_;
  StationReceive receive_;
  Monitor monitor_;
  CaptureFiles captureFiles_;
  std::unique_ptr<StationFilters> filter_;
  std::unique_ptr<ProcessImage> image_;
  std::unique_ptr<ConnectionStats> stats_;
  std::unique_ptr<ImageStatsFeed> tables_;
  std::unique_ptr<LogStore> log_;
  std::unique_ptr<QtNetz> netz_;
  QTimer timer_;
  uint32_t startTick_ = 0;
  bool startErledigt_ = false;
  bool gestartet_ = false;
  bool beendet_ = false;
  int letzteMinute_ = -1;
};

}  // namespace telebench
