#pragma once
// The station-wide state record, grouped by the subsystem that owns each part:
// the texts and the characters derived from them, directories and settings
// files, address formats and object texts, the log's state and the views'
// state. Functions take the part they read where that is simple.
//
// It does not grow a field per feature: a subsystem keeps its own state in
// its own service object, created and wired at start-up (as LogStore, the
// filters and the file transfer are), and reads the shared settings here.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "core/AdrTypes.h"
#include "core/AllgPar.h"
#include "core/Farben.h"
#include "core/Filter.h"
#include "core/ParamRec.h"

namespace telebench {

// The language text table and the settings derived from it (config/TextTable.h).
struct TextSettings {
  int Sprache = 0;             // language index: 0 German, 1 English
  QStringList TxtList;         // text n at position n
  QChar khex = u'$';           // marker before hexadecimal numbers
  QString bitz = QStringLiteral("01");  // characters of a 0 and a 1 bit
  QChar tz = u';';             // field separator of the station's text files
  bool EmGleichSe = false;     // link-event triggers react only to their own end
  QString TypStr;              // pick list of type identifications
  int maxpicktyp = 0;          // its length
  QString HelpFile;            // program directory + text 1163
  // Admissible causes per pick position (bit c set = cause c admissible),
  // decoded once from texts 1009 + p.
  std::vector<uint64_t> UrsMengen;

  // Numbers outside the table give the empty string; puts outside it are
  // ignored and never grow it.
  QString GetText(int n) const { return n >= 0 && n < TxtList.size() ? TxtList[n] : QString(); }
  void PutText(int n, const QString& s) {
    if (n >= 0 && n < TxtList.size()) TxtList[n] = s;
  }
  int TextLength(int n) const { return int(GetText(n).size()); }
};

// Directories, the instance and what the settings files hold (config/Settings.h).
struct FileSettings {
  QString ProgDir;         // directory of the program file, with trailing "/"
  QString DataDir;         // data directory, with trailing "/"
  int instanz = 1;         // 1 or 2
  QString dtSeTeLi;        // current send-definition file
  QString dtDruk;          // directory last used by the print and export dialog
  std::array<QString, kMruMax> mru;  // recent files, newest first
  int anzmru = 0;
  int32_t dRmStg = 1;       // step of the generated step-position value per answer
  int32_t AbbMax = 100000;  // capacity of the process image
  int32_t VbMax = 100000;   // capacity of the connection statistics
  // The parameter record as stored. The live colour tables (view.pft/pfu) are
  // copied in when a parameter file is loaded and out when it is saved.
  T_ParamRec paramRec = ParamRecDefault();
};

// Address structures as shown and the object texts (decode/Addresses.h, decode/ObjectTexts.h).
struct AddressTexts {
  // Derived from the bit structures ap.adrca / ap.adrioa by
  // RebuildAddressFormats: display widths, format strings, total widths.
  T_AdrStruktur cabrt = AdrStrukturSingle(5);
  T_AdrStruktur oabrt = AdrStrukturSingle(8);
  QString cafmt = QStringLiteral("%*d");
  QString oafmt = QStringLiteral("%*d");
  int lgcastr = 6;
  int lgoastr = 9;
  // Object-text tables, sorted: objects by (ca, id), stations and IP addresses by id.
  T_TxtVar objTexts, stationTexts, ipTexts;
  bool nibbleMode = false;   // keyword "QAZ": station key = low 4 bits of the common address
  bool stationMode = false;  // keyword text 883: station key = whole common address
  QString dtOaTxt;           // object text file
};

// The telegram log and its filters (log/LogStore.h, log/FilterDecision.h).
struct LogState {
  T_FilterEx afi = FilterExDefault();  // output filter
  T_FilterEx lfi = FilterExDefault();  // log filter
  QString dtlog;         // current log file
  QString dtStartLog;    // log file fixed on the command line
  bool logsave = false;  // telegrams appended since the log was opened
  bool logerr = false;   // a log write failed; the tick reports it
  double dt = 0;         // time of a captured frame; stamps it in monitor mode
};

// How telegrams are shown (config/Farbpalette.h, decode/ShortTypeNames.h).
struct ViewState {
  // Colour tables by type and by whole cause octet
  T_TypUrsFarben pft = TypUrsFarbenDefault();
  T_TypUrsFarben pfu = TypUrsFarbenDefault();
  // Quality colour mask derived from paramRec.colours.QualityColourFlags by
  // FarbenAnwenden; the default is that of flags 255.
  uint16_t FltQuaFrb = 0xC0F9;
  std::array<QString, 256> KurzTyp;  // short type names from the file named by text 298
};

// The main timer's nominal tick; taken as the tick length until it is first
// measured, so that timers armed in the first seconds hold their times.
inline constexpr uint32_t kTickNominalMs = 54;

struct T_AllgVar {
  uint32_t Tick = 0;       // tick counter; every protocol timer is a value of it
  uint32_t msjetick = kTickNominalMs;  // measured tick length in ms, 45..70
  bool online = false;     // both ends opened by going online
  // Own IPv4 addresses, dotted (at most 501): bind addresses of clients and
  // the `anr` of accepted connections index into it.
  QStringList ips;
  bool t1 = false, t2 = false, test = false;  // command-line flags
  // General parameters, carried in the headers of log and send-definition files.
  T_AllgPar ap = AllgParDefault();

  TextSettings texts;
  FileSettings files;
  AddressTexts addresses;
  LogState log;
  ViewState view;

  // The texts are looked up everywhere: short forms.
  QString GetText(int n) const { return texts.GetText(n); }
  void PutText(int n, const QString& s) { texts.PutText(n, s); }
  int TextLength(int n) const { return texts.TextLength(n); }
};

}  // namespace telebench
