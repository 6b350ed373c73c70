#pragma once
// Receive and send indicators of an end. The engine only counts; the window
// shows `bild` (odd = lit) on the indicator's tool button.
#include <cstdint>

namespace telebench {

struct T_LedVar {
  int32_t bild = 0;    // image index of the indicator button
  int32_t uhrLed = 0;  // remaining ticks of the indicator cycle
};

// Lights the indicator unless a cycle is still running.
inline void LedZuenden(T_LedVar& led) {
  if (led.uhrLed > 0) return;
  led.uhrLed = 3;
  led.bild += 1;
}

// Per-tick countdown; the indicator goes dark on the step from 2 to 1.
inline void LedTick(T_LedVar& led) {
  if (led.uhrLed <= 0) return;
  if (led.uhrLed == 2) led.bild &= ~1;
  --led.uhrLed;
}

}  // namespace telebench
