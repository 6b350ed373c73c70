#pragma once
// Conversion of protocol times into ticks of the main timer.
#include <cstdint>

#include "core/AllgVar.h"

// Seconds to ticks with the measured tick length: (s * 997) div msjetick.
// The product is taken in 64 bits so that large times cannot overflow.
inline uint32_t Sekunden2Ticks(const T_AllgVar& av, uint32_t sekunden) {
  const uint32_t ms = av.msjetick ? av.msjetick : 1;
  return uint32_t(uint64_t(sekunden) * 997u / ms);
}

// Tick a is at or after tick b, allowing for the counter wrapping round.
inline bool TickErreicht(uint32_t a, uint32_t b) { return int32_t(a - b) >= 0; }
