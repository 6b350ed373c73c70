#pragma once
// Receive-side sequence checks of the link procedures: N(S) against V(R),
// N(R) against the window of sent, unacknowledged I frames.
#include <cstdint>

#include "core/ComVar.h"

namespace telebench {

constexpr uint16_t kSeqModulo = 0x7FFF;  // sequence numbers are 15 bits wide

// Checks the I frame in em.te: advances V(R), takes its N(R) as acknowledged
// (or sets status 15), counts it against w and starts t2. False on an N(S)
// error, after which V(R) is unchanged and the connection is closed shortly.
bool PruefeNs(T_ComVar& end);

// True when nr lies between the last acknowledged number and V(S), both included.
bool PruefeNr(const T_ComVar& end, uint16_t nr);

// Closes the connection 20 ticks from now unless a close is already pending.
void SchliessenPlanen(T_ComVar& end);

}  // namespace telebench
