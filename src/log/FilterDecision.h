#pragma once
// The filter decision: which telegrams the log keeps (log filter `lfi`) and
// which the views show (output filter `afi`). Cheap header checks come first;
// the per-object scan runs only when a data or quality criterion is active.
#include <cstdint>

#include "core/AllgVar.h"
#include "core/Filter.h"
#include "core/LogServices.h"
#include "core/Telegramm.h"
#include "decode/OutputContext.h"
#include "decode/ObjectLocator.h"

namespace telebench {

class LogFile;
class LogStore;
struct Station;

// Criterion numbers of the rows in `vg`.
enum FilterCriterion : int32_t {
  fcNumber = 6,       // telegram number counted from the oldest in the log
  fcLength = 7,       // lg
  fcType = 8,         // typ
  fcCause = 9,        // urs without the test bit
  fcOriginator = 10,  // ori
  fcCa1 = 11,         // components 1..4 of the common address: 11..14
  fcIoa1 = 15,        // components 1..5 of the object address: 15..19
  fcLast = 19,
};

// Kind bits of the `ta` mask.
enum FilterKindBit : uint16_t {
  fkFrame = 0x01,     // ta 0, 5, 6: not IEC 104
  fkFrame104 = 0x02,  // ta 7
  fkData = 0x04,      // I format
  fkAck = 0x08,       // S format
  fkStart = 0x10,     // U format: STARTDT, STOPDT
  fkTest = 0x20,      // U format: TESTFR
  fkAll = 0x3F,
};
constexpr uint16_t kFilterAllSources = 15;

// Quality bits of `qua1` / `qua0`.
enum FilterQualityBit : uint8_t { fqIV = 0x80, fqNT = 0x40, fqSB = 0x20, fqBL = 0x10, fqEI = 0x08, fqOV = 0x01 };


// What a filter test needs beyond the filter and the telegram.
struct FilterContext {
  const T_AllgVar* av = nullptr;  // address structures
  int32_t oldestNr = 1;           // number of the oldest telegram in the log
  bool output = false;            // testing the output filter: link kinds follow mitLink
  bool mitLink = true;            // the link display option
  int view = 3;                   // output format 3..7
};

// Rebuilds the computed fields: the criterion rows for the current address
// structures, ok/err, ken/ta defaults, akt, vgdata and ioavb.
void FilterPrepare(T_FilterEx& f, const T_AllgVar& av);

// The full test of a filter. Rows and counts are bounded here as well, so a
// record that missed FilterPrepare can give a wrong answer but never reads
// outside itself or the telegram.
bool FilterTest(const T_FilterEx& f, const T_Telegramm& te, const FilterContext& c);

// The output decision: `afi` when it is on, else the reduced default test.
bool OutputFilterTest(const T_Telegramm& te, const FilterContext& c);

// One range criterion against a value; ae 2 negates.
bool FilterRowMatch(const T_VonBisVar& v, int32_t x);

// Does the information object at `o` of an I-format telegram pass the IOA
// rows and quality criteria of f? The views use it to skip objects.
bool FilterObjectTest(const T_FilterEx& f, const T_Telegramm& te, const ObjectPlace& o, const T_AllgVar& av);

// The reset record: zero, no named set, prepared.
T_FilterEx FilterReset(const T_AllgVar& av);
// OK of the filter dialog: the edited copy is on exactly when it restricts something.
void FilterTakeOver(T_FilterEx& live, T_FilterEx copy);
// Switches the output filter. False (nothing switched) when it restricts
// nothing.
bool OutputFilterToggle(T_AllgVar& av);
// The command "output filter on/off": as OutputFilterToggle, and when there
// is nothing to switch the operator is told so (text 1215).
bool OutputFilterSwitch(Station& st);
// The same for the log filter: switched on only when it restricts something,
// otherwise the operator is told so (text 1932).
bool LogFilterToggle(T_AllgVar& av);
bool LogFilterSwitch(Station& st);

// Upper limit of the value fields of criterion id under the current address
// structures (0 for an id the structures do not define).
int32_t CriterionLimit(const T_AllgVar& av, int32_t id);
// The criteria of two prepared filters are the same (the computed fields,
// the switch, the focus position and the set index are not criteria).
bool SameCriteria(const T_FilterEx& a, const T_FilterEx& b);

// Both filters as the log uses them, and the output filter's object test as
// the views use it. The display options are those of the parameter record
// (logView, link column flag); the telegram number counts from the oldest
// telegram of the attached log file.
class StationFilters : public TelegramFilter, public ObjectFilter {
 public:
  explicit StationFilters(const T_AllgVar& av, const LogFile* file = nullptr) : av_(av), file_(file) {}
  void SetLog(const LogStore* log);
  void SetFile(const LogFile* file) { file_ = file; }

  bool LogFilterTest(const T_Telegramm& te) const override;
  bool OutputFilterTest(const T_Telegramm& te) const override;
  bool MitLink() const override;
  bool OutputFilterOn() const override;
  bool ObjectShown(const T_Telegramm& te, const ObjectPlace& o) const override;

  FilterContext Context(const T_Telegramm& te, bool output) const;

 private:
  const T_AllgVar& av_;
  const LogFile* file_;
};

}  // namespace telebench
