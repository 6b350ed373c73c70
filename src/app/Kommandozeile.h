#pragma once
// Reading of the command line: files by extension, the online and offline
// words, the test flags, a data directory, and the station's options.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/Endpunkt.h"
#include "core/AllgVar.h"
#include "core/Interfaces.h"

namespace telebench {

// A message for the operator about a refused argument, with the kind of box.
struct KommandoMeldung {
  QString text;
  MsgKind art = MsgKind::Warning;
};

struct KommandoZeile {
  // Options, checked before anything else
  bool headless = false;
  bool version = false;
  bool hilfe = false;
  std::optional<Endpunkt> es1, es2;
  QString dumpDatei;      // a log, or a capture file (pcap, pcapng)
  int dumpView = 3;
  int capturePort = 0;    // --port: the IEC 104 port of capture files; 0 = 2404
  QString pcapLog, pcapOut;  // --pcap LOGFILE OUT.pcapng
  // Send telegram sets and send lists (1..12) loaded from text files for this run.
  std::vector<std::pair<int, QString>> sendSets, sendLists;
  // A response-table text file loaded for this run.
  QString responses;
  QString imageDatei;   // --image: print the process image of this log
  QString statsDatei;   // --stats: print the connection statistics of this log
  QString filterDatei;  // --filter: the output filter of --dump, --image and --stats
  QString fehler;  // a malformed option: the station does not start (exit code 2)

  // Specified arguments
  QString logDatei;     // live log file name, completed with the data directory
  bool logFest = false; // given with a leading "-": fixes the live log name
  QString defDatei;     // send-definition file (exists)
  QString objDatei;     // object-text file (exists)
  QString captureDatei; // capture file (exists), opened as a log
  int online = -1;      // -1 not given, 0 offline, 1 online
  bool t1 = false, t2 = false, test = false;
  QString datenVerzeichnis;  // a valid data directory, with trailing "/"
  QList<KommandoMeldung> meldungen;  // messages for the operator (refused arguments)
};

// `schreibbar` is the data-directory probe; `datenVerzeichnis` the directory
// chosen so far (names without a directory are taken there).
KommandoZeile Kommandozeile(const QStringList& args, const T_AllgVar& av,
                            const std::function<bool(const QString&)>& schreibbar);

// The --help text.
QString KommandozeilenHilfe();

}  // namespace telebench
