#pragma once
// The station's millisecond clock: a monotonic millisecond counter anchored to
// the local wall clock, so time stamps of telegrams are steady and fine even
// where the wall clock is coarse or jumps.
#include <cstdint>
#include <functional>
#include <optional>

namespace telebench {

class MsUhr {
 public:
  using Quelle = std::function<int64_t()>;
  // zaehler: monotonic milliseconds; wand: local wall-clock time in ms since
  // 1970-01-01 00:00 local time. The defaults use the system clocks.
  MsUhr();
  MsUhr(Quelle zaehler, Quelle wand);

  // Waits until the wall clock moves to its next value and anchors the
  // counter there (at the edge of the clock's resolution).
  void Ausrichten();
  // Re-anchors the offset without waiting.
  void Nachfuehren();

  // Milliseconds since local midnight by the counter.
  int64_t TagesMs() const;
  // Local time in ms since 1970 (local), the time of day taken from the counter.
  int64_t Jetzt() const;

  // The date is taken from the wall clock again after this much counter time.
  static constexpr int64_t kWandAbstandMs = 1000;

 private:
  int64_t VonWand() const;

  Quelle zaehler_;
  Quelle wand_;
  int64_t offset_ = 0;
  // Jetzt() minus the counter at the last reading of the wall clock.
  mutable std::optional<int64_t> anker_;
  mutable int64_t ankerZaehler_ = 0;
};

// Tick measurement: every 256 ticks the length of a tick is measured from the
// local time of day and clamped to 45..70 ms.
struct TickMessung {
  int64_t referenz = 0;  // ms since midnight at the last measurement

  // Called on ticks T with T mod 256 = 0; returns the new msjetick.
  uint32_t Messen(uint32_t T, int64_t tagesMs, uint32_t msjetick);
};

}  // namespace telebench
