#pragma once
// The output context: everything the line generator and the element
// formatters need while one telegram is turned into text lines.
#include <QString>
#include <cstdint>

#include "core/AllgVar.h"
#include "core/Farben.h"
#include "core/Telegramm.h"
#include "decode/LocaleTexts.h"
#include "decode/ObjectLocator.h"

namespace telebench {

struct T_ComVar;

// Views of the log (View menu).
enum OutputView : int {
  viewLogisch = 3,
  viewKompakt = 4,
  viewLogNeu = 5,
  viewByteSer = 6,
  viewExport = 7,
};

// Which information objects the views show: the output filter's object test,
// implemented by the filters and wired in by whoever prepares a context.
class ObjectFilter {
 public:
  virtual ~ObjectFilter() = default;
  // Is the object at `o` of the I-format telegram te shown?
  virtual bool ObjectShown(const T_Telegramm& te, const ObjectPlace& o) const = 0;
};

struct T_TeleAusgabe {
  int32_t obji = -1;         // object-text entry of the current object, -1 if none
  int32_t oa_alt = -1;       // object address of the previous object line
  T_ComVar* pcv = nullptr;   // connection end the telegram belongs to
  int32_t pb = 0;            // read position: index of the next octet of te.b
  int32_t ptcp = -1;         // frame telegrams: index in te.b of the TCP header, -1 none
  int32_t pfrd = -1;         // frame telegrams: index in te.b of the IPv4 or ARP header, -1 none
  int32_t oa = 0;            // object address of the current object
  int32_t znr = 0;           // calls of the line generator so far
  int32_t objnr = 0;         // current object, 1-based
  int32_t objanz = 0;        // objects of the ASDU (struk & 0x7F for I format)
  int32_t objzl = 0;         // object lines produced
  int32_t obja = 0;          // first object to show (0: from the first)
  int32_t oalg = 0;          // width of the address column
  int32_t lgztlk = 0;        // width of the time and link columns of LogNeu
  int32_t tjs = 0;           // telegrams formatted with this context
  int32_t anztxt = 0;        // lines collected in TxtStr
  double dtalt = 0;          // time of the previous telegram (delta time); 0: none
  int32_t ekalt = 0;         // source of the previous telegram
  T_Telegramm te{};          // copy of the telegram; lg excludes the identification octets
  QString TxtStr;            // all lines of the telegram, each ended by CR LF
  QString ExpStr;            // common fields of the Export line
  T_FarbIndex tcl{};         // colours of the lines

  // What the formatters read at each call: the view and the station's texts,
  // characters and general parameters.
  int32_t v = viewLogisch;
  const T_AllgVar* av = nullptr;
  // Objects the output filter hides are skipped (null: all are shown).
  const ObjectFilter* objectFilter = nullptr;
  // Locale texts of this context's lines; a cache, hence mutable.
  mutable LocaleTexts texts;
};

}  // namespace telebench
