#include "app/StationRuntime.h"

#include <QDateTime>
#include <QFileInfo>

#include "config/Settings.h"
#include "config/TextTable.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/ShortTypeNames.h"
#include "decode/ObjectTexts.h"
#include "decode/TypeIds.h"
#include "link/Apci.h"
#include "link/QtSockets.h"
#include "link/Verbindung.h"
#include "log/ConnectionStats.h"
#include "log/FilterDecision.h"
#include "log/ImageStatsFeed.h"
#include "log/LogCommands.h"
#include "log/LogStore.h"
#include "log/ProcessImage.h"

namespace telebench {

StationRuntime::StationRuntime(MessageDisplay& anzeige, MsUhr uhr)
    : anzeige_(anzeige),
      uhr_(std::move(uhr)),
      fileTransfer_(st_),
      endApply_(st_),
      sender_(st_, [this] { return uhr_.Jetzt(); }),
      responder_(st_, responses_, [this] { return uhr_.Jetzt(); }),
      defFile_(st_, sender_, responses_),
      control_(st_, sender_),
      sources_(fileTransfer_, sender_, responder_),
      receive_(linkReceive_, fileTransfer_, responder_),
      monitor_(st_),
      captureFiles_(st_),
      filter_(std::make_unique<StationFilters>(st_.av)),
      image_(std::make_unique<ProcessImage>(st_)),
      stats_(std::make_unique<ConnectionStats>(st_)),
      tables_(std::make_unique<ImageStatsFeed>(st_, *image_, *stats_)) {
  st_.display = &anzeige_;
  // The control files load the response table into the station's table.
  control_.loadResponses = [this](const QString& path) { return responses_.LoadResponseFile(st_.av, path); };
  st_.receive = &receive_;
  st_.sources = &sources_;
  st_.connection = this;
  st_.capture = &monitor_;
  sender_.fileTransfer = &fileTransfer_;
  sender_.directory = &fileTransfer_;
  // A peer's directory call starts the first directory set of its end and address.
  fileTransfer_.startDirectorySet = [this](T_ComVar& end, uint16_t ca) -> const T_SendSet* {
    for (int i = 1; i <= kSets; ++i) {
      T_SendSet& s = sender_.set(i);
      if (s.h.typ == F_DR_TA_1 && uint16_t(s.h.ca) == ca && SendCodeOf(s.h) == end.se.snr) {
        s.h.state = rsSendNow;
        return &s;
      }
    }
    return nullptr;
  };
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { Takt(); });
}

StationRuntime::~StationRuntime() {
  Beenden();
  // The sockets go before the station they are wired to.
  netz_.reset();
  log_.reset();
}

int StationRuntime::LoadTexts(const QString& programmVerzeichnis) {
  T_AllgVar& av = st_.av;
  av.files.ProgDir = programmVerzeichnis;
  av.msjetick = kTickNominalMs;  // until the first measurement
  if (!LoadTextTable(av, 0, &anzeige_)) return kExitTexte;
  av.texts.Sprache = 0;
  LoadShortTypNames(av);
  return -1;
}

int StationRuntime::UnitStart(const QString& programmVerzeichnis, const QString& instanzOrt) {
  T_AllgVar& av = st_.av;
  if (const int ende = LoadTexts(programmVerzeichnis); ende >= 0) return ende;

  if (instanz_.Pruefen(instanzOrt) == 0) return kExitZweiLaufen;
  av.files.instanz = instanz_.nummer();

  SettingsAtStart(av, &anzeige_);
  if (av.files.paramRec.language != av.texts.Sprache && !SpracheLaden(av.files.paramRec.language)) av.files.paramRec.language = 0;

  // Both ends with their defaults (the log header brings the stored ones).
  ComVarInitEs1(st_.es1);
  ComVarInitEs2(st_.es2, st_.es1);
  return -1;
}

bool StationRuntime::SpracheLaden(int sprache) {
  if (!LoadTextTable(st_.av, sprache, &anzeige_)) return false;
  st_.av.texts.Sprache = sprache;
  LoadShortTypNames(st_.av);
  return true;
}

void StationRuntime::Start(const KommandoZeile& k, bool timer) {
  T_AllgVar& av = st_.av;
  uhr_.Ausrichten();

  log_ = std::make_unique<LogStore>(st_, [this] { return uhr_.Jetzt(); });
  log_->SetFilter(filter_.get());
  log_->SetCaptureImport(&captureFiles_);
  log_->SetConsumer(tables_.get());
  filter_->SetLog(log_.get());
  // Every open brings the settings of the log's header: filters and address
  // structures are prepared from them.
  log_->SetAfterOpen([this] {
    T_AllgVar& a = st_.av;
    FilterPrepare(a.log.afi, a);
    FilterPrepare(a.log.lfi, a);
    RebuildAddressFormats(a);
    Es2OffWhileMonitoring(st_);
  });
  st_.log = log_.get();

  // The sockets are wired after the ends have their defaults.
  netz_ = std::make_unique<QtNetz>(st_);

  KommandozeileAnwenden(k);
  // The send definitions: the current file, else the default one, else the
  // defaults (named in the language in force); then the log, whose header wins.
  defFile_.LoadAtStart();
  LogStart(*log_);
  // A file named on the command line is read once more, so that its header's
  // settings prevail over the log's (not when the log name is fixed).
  if (!k.defDatei.isEmpty() && !k.logFest && SameFile(av.files.dtSeTeLi, k.defDatei)) defFile_.Load(k.defDatei);

  // Endpoints of this run override what the log header brought.
  if (k.es1) {
    Endpunkt e1 = *k.es1;
    if (e1.fkt == fktMonitor && e1.anr < 0) {
      KommandoZeile resolved;
      resolved.es1 = e1;
      if (const QString why = ResolveEndpoints(resolved); !why.isEmpty()) anzeige_.ShowMsg(why, MsgKind::Warning);
      e1 = *resolved.es1;
    }
    EndpunktAnwenden(e1, st_.es1.bp);
  }
  if (k.es2) EndpunktAnwenden(*k.es2, st_.es2.bp, false);
  Es2OffWhileMonitoring(st_);
  RebuildAddressFormats(av);
  LokaleAdressen(av);
  // Sets and lists named on the command line replace what was loaded.
  SendDefinitionsFromCommandLine(k);
  // The file-transfer directory of the data directory.
  fileTransfer_.BuildDirectory();

  startTick_ = av.Tick + 6;
  startErledigt_ = false;
  gestartet_ = true;
  if (timer) timer_.start();
}

QString StationRuntime::ResolveEndpoints(KommandoZeile& k) {
  if (!k.es1 || k.es1->fkt != fktMonitor) return {};
  const std::vector<CaptureAdapter>& list = monitor_.Adapters(true);
  k.es1->anr = AdapterIndex(list, k.es1->adapter);
  if (k.es1->anr >= 0) return {};
  const QStringList names = AdapterTexts(list);
  return QStringLiteral("--es1: no capture adapter \"%1\"; there are: %2")
      .arg(k.es1->adapter, names.isEmpty() ? st_.av.GetText(kTxtNoAdapter) : names.join(QStringLiteral(", ")));
}

void StationRuntime::KommandozeileAnwenden(const KommandoZeile& k) {
  T_AllgVar& av = st_.av;
  for (const KommandoMeldung& m : k.meldungen) anzeige_.ShowMsg(m.text, m.art);
  captureFiles_.SetPort(k.capturePort);

  if (!k.datenVerzeichnis.isEmpty()) {
    // The live log moves with the data directory: to the one its memory file
    // names, else to the default name there.
    // So do the send definitions: the new directory's memory file names its
    // own file, else its default file is loaded.
    const QString bisher = av.log.dtlog, def = av.files.dtSeTeLi;
    av.log.dtlog.clear();
    av.files.dtSeTeLi.clear();
    if (ChangeDataDir(st_, k.datenVerzeichnis)) {
      av.files.paramRec.options[10] = 0;  // never survives a start, whichever file it came from
      if (av.files.paramRec.language != av.texts.Sprache && !SpracheLaden(av.files.paramRec.language))
        av.files.paramRec.language = av.texts.Sprache;  // the table in force is the language kept
    } else {
      av.log.dtlog = bisher;
      av.files.dtSeTeLi = def;
    }
  }
  if (av.log.dtlog.isEmpty()) av.log.dtlog = LogFileName(av, uhr_.Jetzt());
  if (!k.logDatei.isEmpty()) {
    av.log.dtlog = k.logDatei;
    if (k.logFest) av.log.dtStartLog = k.logDatei;
  }
  // A capture file is opened as the log decoded from it.
  if (!k.captureDatei.isEmpty()) {
    if (const QString decoded = captureFiles_.DecodeCapture(k.captureDatei); !decoded.isEmpty())
      av.log.dtlog = decoded;
  }
  // The send definitions load the file named here (or the remembered one).
  if (!k.defDatei.isEmpty()) av.files.dtSeTeLi = k.defDatei;
  if (k.online >= 0) av.files.paramRec.flag(kFlagOnline) = uint8_t(k.online);
  av.t1 = av.t1 || k.t1;
  av.t2 = av.t2 || k.t2;
  av.test = av.test || k.test;

  ChooseObjectTexts(k.objDatei);
}

void StationRuntime::ChooseObjectTexts(const QString& given) {
  // Object texts: the file given, else the default name in the data
  // directory, else beside the program.
  T_AllgVar& av = st_.av;
  if (!given.isEmpty()) {
    av.addresses.dtOaTxt = given;
  } else {
    const QString name = av.GetText(kTxtObjectTextFile);
    av.addresses.dtOaTxt = QFileInfo::exists(av.files.DataDir + name) ? av.files.DataDir + name : av.files.ProgDir + name;
  }
}

bool StationRuntime::MoveDataDir(const QString& dir) {
  T_AllgVar& av = st_.av;
  // What the old directory's files named stays behind with them: the new
  // directory's memory file names its own, else the defaults there apply.
  const QString log = av.log.dtlog, def = av.files.dtSeTeLi, obj = av.addresses.dtOaTxt;
  av.log.dtlog.clear();
  av.files.dtSeTeLi.clear();
  av.addresses.dtOaTxt.clear();
  if (!ChangeDataDir(st_, dir)) {
    av.log.dtlog = log;
    av.files.dtSeTeLi = def;
    av.addresses.dtOaTxt = obj;
    return false;
  }
  if (av.files.paramRec.language != av.texts.Sprache && !SpracheLaden(av.files.paramRec.language))
    av.files.paramRec.language = av.texts.Sprache;
  av.log.dtStartLog.clear();
  defFile_.LoadAtStart();
  if (av.log.dtlog.isEmpty()) av.log.dtlog = LogFileName(av, uhr_.Jetzt());
  log_->recent().Clear();
  LogStart(*log_);
  log_->LogRebuildViews();
  const QString memo = av.addresses.dtOaTxt;
  ChooseObjectTexts(memo);
  if (QFileInfo::exists(av.addresses.dtOaTxt))
    LoadObjectTexts(st_, av.addresses.dtOaTxt);
  else
    ForgetObjectTexts(av);
  RebuildAddressFormats(av);
  if (onSettingsReloaded) onSettingsReloaded();
  return true;
}

void StationRuntime::StartSchritt() {
  T_AllgVar& av = st_.av;
  if (onOpenTables) onOpenTables();
  OnlineSetzen(st_, av.files.paramRec.flag(kFlagOnline) != 0);
  if (QFileInfo::exists(av.addresses.dtOaTxt)) LoadObjectTexts(st_, av.addresses.dtOaTxt);
  if (onRedraw) onRedraw();
}

void StationRuntime::Takt() {
  if (!gestartet_ || beendet_) return;
  T_AllgVar& av = st_.av;
  const uint32_t T = av.Tick;

  // 1. Minute triggers of the send definitions and the hourly change of the
  //    log file.
  if (T % 2 == 0 && av.online) MinuteStep();

  // 2. The control files, every 16th tick while their option is on.
  control_.Tick();

  // 3. The process image and statistics: what they asked to log meanwhile,
  //    then their windows.
  tables_->LogPending();
  if (T % 32 == 0 && onTablesTick) onTablesTick();

  // 4. Clock re-anchoring and tick measurement.
  if (T % 256 == 0) {
    if (av.online) uhr_.Nachfuehren();
    av.msjetick = messung_.Messen(T, uhr_.TagesMs(), av.msjetick);
  }

  // 5. Both ends: edited parameters whose wait is over, indicators,
  //    incomplete frames, timers and the send pump.
  endApply_.Tick();
  MainTickEnd(st_.es1);
  MainTickEnd(st_.es2);

  // 6. Pending log records reach the disk; the window shows counters and
  //    the live telegrams.
  log_->LogTick(uhr_.Jetzt());
  if (T % 32 == 0 && av.online) log_->ReportWriteError();
  if (onTick) onTick();

  // 7. The deferred start-up step.
  if (!startErledigt_ && T == startTick_) {
    startErledigt_ = true;
    StartSchritt();
  }
  av.Tick = T + 1;
}

void StationRuntime::MinuteStep() {
  // The minute is followed while online, so that a trigger set later fires
  // at the next change of minute, not at once.
  const int minute = int((uhr_.Jetzt() / 60000) % 60);
  if (minute != letzteMinute_) {
    letzteMinute_ = minute;
    sender_.MinutenTrigger(minute);
  }
  if (LogHourly(st_.av) && LogHourCheck(*log_) && onOnlineDisplay) onOnlineDisplay();
}

void StationRuntime::SendDefinitionsFromCommandLine(const KommandoZeile& k) {
  // The files were checked when the command line was read; a list file
  // longer than one list runs on into the next ones without asking.
  for (const auto& [n, path] : k.sendSets) sender_.LoadSet(n, path);
  for (const auto& [n, path] : k.sendLists) sender_.LoadList(n, path, false);
  if (!k.responses.isEmpty()) responses_.LoadResponseFile(st_.av, k.responses);
}

void StationRuntime::Beenden() {
  if (!gestartet_ || beendet_) return;
  beendet_ = true;
  T_AllgVar& av = st_.av;
  // The stored online state is the one the operator left the station in.
  const uint8_t online = av.files.paramRec.flag(kFlagOnline);
  OnlineSetzen(st_, false);
  av.files.paramRec.flag(kFlagOnline) = online;
  endApply_.Flush();  // the log header keeps what was edited last
  timer_.stop();
  log_->LogClose();
  SettingsAtShutdown(st_);
}

void StationRuntime::UhrAusrichten() { uhr_.Ausrichten(); }

void StationRuntime::RenewLogName() {
  if (LogOnlineStart(*log_) && onOnlineDisplay) onOnlineDisplay();
}

void StationRuntime::ZeroCounters() { log_->ClearCounters(); }

void StationRuntime::ShowOnline(bool online) {
  if (onShowOnline) onShowOnline(online);
}

void StationRuntime::EndChanged(T_ComVar& end) {
  if (onEndChanged) onEndChanged(end);
}

void StationRuntime::BuildTransferDirectory() { fileTransfer_.BuildDirectory(); }

void StationRuntime::DateiSchliessen() { fileTransfer_.DateiSchliessen(); }

}  // namespace telebench
