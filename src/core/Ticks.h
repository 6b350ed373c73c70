#pragma once
// Ticks of the main timer: conversion of protocol times into ticks, and
// comparisons that stay right when the tick counter wraps. Every subsystem
// that times something (link procedures, sending, file transfer) uses these.
#include <algorithm>
#include <cstdint>

#include "core/AllgVar.h"

namespace telebench {

// Seconds to ticks with the measured tick length: (s * 997) div msjetick.
// The product is taken in 64 bits so that large times cannot overflow.
inline uint32_t Sekunden2Ticks(const T_AllgVar& av, uint32_t sekunden) {
  const uint32_t ms = av.msjetick ? av.msjetick : 1;
  return uint32_t(uint64_t(sekunden) * 997u / ms);
}

// Tick a is at or after tick b, allowing for the counter wrapping round.
inline bool TickErreicht(uint32_t a, uint32_t b) { return int32_t(a - b) >= 0; }

// The most ticks a timer of `sekunden` can be armed for (a tick lasts at least 1 ms).
inline uint32_t TicksHoechstens(uint32_t sekunden) {
  return uint32_t(std::min<uint64_t>(uint64_t(sekunden) * 997u, 0x7FFFFFFFu));
}

// Timer `uhr`, never armed for more than `spanne` ticks ahead, is still
// pending at tick t (due now or later). Judged by the distance ahead, not by
// the sign of the difference: a value disarmed to "now - 1" must stay in the
// past however long the end has been running, also after 2^31 ticks.
inline bool TickAnstehend(uint32_t uhr, uint32_t t, uint32_t spanne) { return uint32_t(uhr - t) <= spanne; }

}  // namespace telebench
