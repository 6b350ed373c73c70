/*
 * Parses the station's argument list into a KommandoZeile. Options beginning with "--" are checked
 * first, and a malformed one sets `fehler` and returns at once with whatever has been filled so
 * far. Every other argument is classified by kind: log name, send-definition or object-text
 * extension, capture file, the online and offline words, a test flag, and finally a data
 * directory. A refused ordinary argument only adds a message to `meldungen`, and parsing goes on.
 * File names without a directory are completed with the data directory, which a valid first
 * argument can replace.
 */
#include "app/Kommandozeile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "config/Settings.h"
#include "config/TextTable.h"
#include "core/LogServices.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "log/LogCommands.h"
#include "send/SendRecords.h"
#include "send/ResponseTable.h"
#include "send/SetFile.h"

namespace telebench {

namespace {
// The extension must be non-empty and shorter than the argument, so an argument that is only
// ".sdf" is not matched; case is ignored.
bool HatEndung(const QString& arg, const QString& endung) {
  return !endung.isEmpty() && arg.size() > endung.size() && arg.endsWith(endung, Qt::CaseInsensitive);
}

// A name without a directory is taken in the data directory.
QString ImDatenverzeichnis(const QString& name, const QString& dir) {
  // Any slash, even in a relative path, keeps the name as given.
  if (name.contains(u'/')) return name;
  return dir + name;
}

bool GleichOhneFall(const QString& a, const QString& b) {
  // An empty text-table word never matches, so a missing text cannot match an empty argument.
  return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

QString KommandozeilenHilfe() {
  return QStringLiteral(
      "Usage: telebench [options] [DATADIR] [FILE.lg4] [FILE.sdf] [FILE.otx] [FILE.pcap|FILE.pcapng] [online|offline]\n"
      "                 [-t1] [-t2] [-test]\n"
      "\n"
      "Arguments:\n"
      "  DATADIR               absolute path of a writable data directory; must come first\n"
      "  FILE with the log extension          live log file (a leading \"-\" fixes its name; .log is taken too)\n"
      "  FILE with the send-definition ext.   send-definition file\n"
      "  FILE with the object-text extension  object-text file\n"
      "  FILE.pcap, FILE.pcapng                capture file, decoded into a log in DATADIR and opened\n"
      "  online, offline       start the connection ends online or offline\n"
      "  -t1, -t2, -test       test flags\n"
      "\n"
      "Options:\n"
      "  --headless            run without a window; message boxes go to standard error\n"
      "  --es1 ENDPOINT        set ES1 for this run: off, client:HOST[:PORT], server[:PORT][:ACCEPTED-IPV4]\n"
      "                        or monitor:ADAPTER[:PORT][:ADDR[&ADDR2]] (capture on an adapter; ES2 is off)\n"
      "  --es2 ENDPOINT        the same for ES2 (no monitor)\n"
      "  --dump FILE           print a log file, or a capture file (.pcap, .pcapng), decoded to standard\n"
      "                        output and exit\n"
      "  --view N              view for --dump: 3 Logisch (default), 4 Kompakt, 5 LogNeu, 6 ByteSer, 7 Export\n"
      "  --set N=FILE          load a single-set text file into send telegram set N (1 to 12) for this run\n"
      "  --list N=FILE         load a list text file into send list N (1 to 12) for this run; more than\n"
      "                        3000 rows run on into the following lists\n"
      "  --responses FILE      load a response-table text file into the command-response table for this run\n"
      "  --image LOGFILE       print the process image of a log file (tab-separated) and exit\n"
      "  --stats LOGFILE       print the connection statistics of a log file (tab-separated) and exit\n"
      "  --filter FILE         a filter file applied as the output filter to --dump, --image and --stats\n"
      "  --port P              the IEC 104 port in capture files (default 2404)\n"
      "  --pcap LOGFILE OUT.pcapng  write the telegrams of a log as a capture file and exit\n"
      "  --version             print the version and exit\n"
      "  --help                print this help and exit\n"
      "\n"
      "Exit codes: 0 normal end (also on SIGINT and SIGTERM); 2 an argument, file or number that cannot\n"
      "be used; 3 (--headless) two stations run already, a third does not start; 99 no German text file.\n");
}

KommandoZeile Kommandozeile(const QStringList& args, const T_AllgVar& av,
                            const std::function<bool(const QString&)>& schreibbar) {
  KommandoZeile k;
  // Starts as the current data directory and is replaced once a valid directory argument is seen;
  // names read after it are completed with the new one.
  QString dir = av.files.DataDir;
  // Only ordinary arguments count, so "--headless /data" still leaves /data in the first position.
  int position = 0;  // position among the specified arguments (options do not count)

  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Consumes the next argument as the option's value by advancing i. At the end of the list it
    // sets `fehler` and returns false.
    auto wert = [&](QString* out) {
      if (i + 1 >= args.size()) {
        k.fehler = QStringLiteral("option %1 needs a value").arg(a);
        return false;
      }
      *out = args[++i];
      return true;
    };
    QString v;
    if (a == QStringLiteral("--headless")) { k.headless = true; continue; }
    if (a == QStringLiteral("--version")) { k.version = true; continue; }
    if (a == QStringLiteral("--help")) { k.hilfe = true; continue; }
    if (a == QStringLiteral("--es1") || a == QStringLiteral("--es2")) {
      if (!wert(&v)) return k;
      QString warum;
      auto e = EndpunktParse(v, &warum);
      if (!e) { k.fehler = a + QStringLiteral(": ") + warum; return k; }
      if (a == QStringLiteral("--es2") && e->fkt == fktMonitor) {
        k.fehler = QStringLiteral("--es2: the monitor function is only for ES1");
        return k;
      }
      (a == QStringLiteral("--es1") ? k.es1 : k.es2) = *e;
      if (k.es1 && k.es1->fkt == fktMonitor && k.es2 && k.es2->fkt != fktAus) {
        k.fehler = QStringLiteral("--es2: ES2 is switched off while ES1 monitors");
        return k;
      }
      continue;
    }
    if (a == QStringLiteral("--port")) {
      if (!wert(&v)) return k;
      bool ok = false;
      // Non-numeric text gives ok false, and 0 or 70000 fall outside the range, so each of these
      // is refused.
      k.capturePort = v.toInt(&ok);
      if (!ok || k.capturePort < 1 || k.capturePort > 65535) {
        k.fehler = QStringLiteral("--port takes a TCP port, 1 to 65535");
        return k;
      }
      continue;
    }
    if (a == QStringLiteral("--pcap")) {
      // Both values are taken in turn; if either is missing, this message replaces the one set by
      // `wert`.
      if (!wert(&k.pcapLog) || !wert(&k.pcapOut)) {
        k.fehler = QStringLiteral("--pcap needs a log file and an output file");
        return k;
      }
      continue;
    }
    if (a == QStringLiteral("--dump")) {
      if (!wert(&v)) return k;
      k.dumpDatei = v;
      continue;
    }
    if (a == QStringLiteral("--image") || a == QStringLiteral("--stats") || a == QStringLiteral("--filter")) {
      if (!wert(&v)) return k;
      (a == QStringLiteral("--image") ? k.imageDatei : a == QStringLiteral("--stats") ? k.statsDatei : k.filterDatei) = v;
      continue;
    }
    if (a == QStringLiteral("--view")) {
      if (!wert(&v)) return k;
      bool ok = false;
      k.dumpView = v.toInt(&ok);
      // Only the views 3 to 7 are accepted; 2 or 8 are refused.
      if (!ok || k.dumpView < 3 || k.dumpView > 7) {
        k.fehler = QStringLiteral("--view takes 3, 4, 5, 6 or 7");
        return k;
      }
      continue;
    }
    if (a == QStringLiteral("--set") || a == QStringLiteral("--list")) {
      if (!wert(&v)) return k;
      const bool set = a == QStringLiteral("--set");
      const qsizetype eq = v.indexOf(u'=');
      bool ok = false;
      // eq > 0 demands a number before "=". For example "3=a.txt" gives n = 3 and the file
      // "a.txt", while "=a.txt" or "a.txt" leaves ok false and is refused.
      const int n = eq > 0 ? v.left(eq).toInt(&ok) : 0;
      if (!ok || n < 1 || n > 12) {
        k.fehler = QStringLiteral("%1 %2: N must be a number from 1 to 12 (N=FILE)").arg(a, v);
        return k;
      }
      // Resolved against the working directory, not the data directory.
      const QString path = QFileInfo(v.mid(eq + 1)).absoluteFilePath();
      QFile f(path);
      // Refused if the file part is empty, names a directory or cannot be opened.
      if (v.mid(eq + 1).isEmpty() || QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) {
        k.fehler = QStringLiteral("%1 %2: cannot read %3").arg(a, v, path);
        return k;
      }
      if (set) {
        // A set file is checked by parsing it into a default set for N, which is then dropped. A
        // list file is only checked for being readable.
        T_SendSet probe = DefaultSet(av, n);
        if (ReadSetText(av, DecodeTextBytes(f.readAll()), probe) != SetLoadResult::Ok) {
          k.fehler = QStringLiteral("%1 %2: %3 is not a single-set text file").arg(a, v, path);
          return k;
        }
      }
      (set ? k.sendSets : k.sendLists).emplace_back(n, path);
      continue;
    }
    if (a == QStringLiteral("--responses")) {
      if (!wert(&v)) return k;
      const QString path = QFileInfo(v).absoluteFilePath();
      QFile f(path);
      if (v.isEmpty() || QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) {
        k.fehler = QStringLiteral("%1 %2: cannot read %3").arg(a, v, path);
        return k;
      }
      // The table is parsed only as a check and then discarded; only the path is kept.
      auto probe = std::make_unique<T_ResponseBlock>();
      if (!LoadResponseTable(av, TextLines(DecodeTextBytes(f.readAll())), *probe)) {
        k.fehler = QStringLiteral("%1 %2: %3 is not a response-table text file").arg(a, v, path);
        return k;
      }
      k.responses = path;
      continue;
    }
    // Any other argument beginning with "--" stops parsing. Single-dash arguments go on to the
    // checks below.
    if (a.startsWith(QStringLiteral("--"))) {
      k.fehler = QStringLiteral("unknown option %1 (see --help)").arg(a);
      return k;
    }

    // Only ordinary arguments reach this point, so only they advance the position.
    ++position;
    if (IsLogName(av, a)) {
      QString name = a;
      // The leading "-" is dropped from the stored name and marks the log name as fixed.
      if (name.startsWith(u'-')) {
        name.remove(0, 1);
        k.logFest = true;
      }
      k.logDatei = ImDatenverzeichnis(name, dir);
    } else if (HatEndung(a, av.GetText(kTxtSendDefExt)) || HatEndung(a, av.GetText(kTxtObjectTextExt))) {
      const QString name = ImDatenverzeichnis(a, dir);
      // A missing file gives a warning and leaves the field unset; parsing continues.
      if (QFileInfo::exists(name))
        (HatEndung(a, av.GetText(kTxtSendDefExt)) ? k.defDatei : k.objDatei) = name;
      else
        k.meldungen.append({FormatText(av.GetText(kTxtFileMissing), {name}), MsgKind::Warning});
    } else if (IsCaptureFileName(a)) {
      // Captures come from elsewhere: a name is looked for here first, then in the data directory.
      const QString name = QFileInfo::exists(a) ? QFileInfo(a).absoluteFilePath() : ImDatenverzeichnis(a, dir);
      if (QFileInfo::exists(name))
        k.captureDatei = name;
      else
        k.meldungen.append({FormatText(av.GetText(kTxtFileMissing), {name}), MsgKind::Warning});
    } else if (GleichOhneFall(a, av.GetText(kTxtOffline))) {
      // The online and offline words are matched without regard to case. When several are given,
      // the last one wins.
      k.online = 0;
    } else if (GleichOhneFall(a, av.GetText(kTxtOnline)) || GleichOhneFall(a, av.GetText(kTxtWordOn))) {
      k.online = 1;
    } else if (a == QStringLiteral("-t1")) {
      k.t1 = true;
    } else if (a == QStringLiteral("-t2")) {
      k.t2 = true;
    } else if (a == QStringLiteral("-test")) {
      k.test = true;
    } else {
      // A data directory: it must exist, come first, be absolute and writable.
      // One that cannot be written is refused in an error box.
      const QFileInfo fi(a);
      if (!fi.isDir()) {
        k.meldungen.append({av.GetText(kTxtDataDirMissing) + u'\n' + a, MsgKind::Warning});
      } else if (position != 1 || !a.startsWith(u'/')) {
        k.meldungen.append({av.GetText(kTxtDataDirNotFirst) + u'\n' + a, MsgKind::Warning});
      } else if (!schreibbar(a)) {
        k.meldungen.append({DirNotWritableText(av, a), MsgKind::Error});
      } else {
        dir = QDir::cleanPath(a) + u'/';
        // The root "/" cleans to "/" and then gains a second slash, so it is set back to a single
        // "/".
        if (dir == QStringLiteral("//")) dir = QStringLiteral("/");
        k.datenVerzeichnis = dir;
      }
    }
  }
  // Refused ordinary arguments leave only messages; `fehler` stays empty unless an option failed.
  return k;
}

}  // namespace telebench
