#pragma once
// The connection parameters of one end as the operator edits them: the
// address field and its refusal rules, the range of every field, and the
// apply that takes an edited record into the end. While the station is
// online an end that is open is closed first and opened again after a short
// wait; later ticks serve the wait, nothing waits inside a call.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/ComVar.h"

namespace telebench {

struct Station;

// The address field: one dotted IPv4 address, or two joined by "&" or by
// blanks. Addresses in network order.
struct AddressField {
  uint32_t first = 0;
  uint32_t second = 0;  // 0: none
  bool und = false;     // joined by "&"
};

enum class AddressRefusal {
  None,
  Malformed,     // not dotted IPv4, or a second without a valid first
  TwoAddresses,  // two addresses for a client or a server
  AndWithZero,   // "&" with 0.0.0.0 on either side
  ClientZero,    // a client with the first address 0.0.0.0
};

constexpr int kAddressFieldMax = 36;  // characters of the address field

// Reads the trimmed address text for an end of function `fkt`.
AddressRefusal ParseAddressField(const QString& text, int32_t fkt, AddressField& out);
// Dotted IPv4, four decimal numbers 0..255 and nothing else; network order.
bool ParseDotted(const QString& text, uint32_t& out);

// The fields of the dialog in their order, and what it edits of them as text.
enum class EndField { None, Address, Port, T0, T1, T2, T3, K, W, Length, Tolerance };
struct EndEdit {
  int32_t fkt = fktAus;
  int32_t anr = 0;
  int32_t frtyp = 0;
  QString address;
  QString port;
  std::array<QString, 4> timers;  // t0..t3
  QString k, w, length, tolerance;
  bool bcon = false, btest = false;
};

// The first field refused: which, its text number and the detail shown after it.
struct EndRefusal {
  EndField field = EndField::None;
  int text = 0;
  QString detail;
  explicit operator bool() const { return field != EndField::None; }
};

// The edit as the dialog starts it, from a record.
EndEdit EndEditOf(const T_BetriebsPar& bp);
// Checks every field against its range and rule; on success writes the edit
// into `bp` (address, second address, "&", text, port, timers, windows,
// length, tolerance, switches) and returns no refusal. `bp` is untouched on
// refusal.
EndRefusal TakeEndEdit(const EndEdit& e, T_BetriebsPar& bp);

// Serves the apply of edited connection parameters.
class EndParameterApply {
 public:
  static constexpr uint32_t kReopenWaitMs = 200;  // after closing an end whose parameters changed

  explicit EndParameterApply(Station& st) : st_(st) {}

  // Marks the parameters changed, closes the end when online and open, and
  // takes `bp` in at once or after the wait (see Tick). A monitor switches
  // ES2 off and closes it.
  void Apply(T_ComVar& end, const T_BetriebsPar& bp);
  // From the main tick: takes a waiting record in once its wait is over.
  void Tick();
  // Takes every waiting record in now (shut-down, before the log is closed).
  void Flush();
  // The record the next edit starts from: the waiting one, else the end's own.
  const T_BetriebsPar& Current(const T_ComVar& end) const;
  bool Waiting(const T_ComVar& end) const { return pending(end).has_value(); }

 private:
  struct Pending {
    T_BetriebsPar bp;
    uint32_t due;
  };
  std::optional<Pending>& pending(const T_ComVar& end);
  const std::optional<Pending>& pending(const T_ComVar& end) const;
  void TakeIn(T_ComVar& end, const T_BetriebsPar& bp);

  Station& st_;
  std::optional<Pending> es1_, es2_;
};

// The connection-parameter command: refuses ES2 while ES1 is a monitor
// (text 1367), refreshes the local addresses, runs `edit` on a copy and
// applies it on OK. `refreshAddresses` is the platform's address lookup.
// True when the edit was applied.
bool EditEndParameters(Station& st, EndParameterApply& apply, T_ComVar& end,
                       const std::function<void()>& refreshAddresses,
                       const std::function<bool(T_BetriebsPar&)>& edit);

}  // namespace telebench
