#include "link/Sequenz.h"

#include "core/Station.h"
#include "link/Apci.h"
#include "core/Ticks.h"

namespace telebench {

namespace {
// Monitors and an offline station take every number as it comes.
bool OhnePruefung(const T_ComVar& end) { return end.bp.fkt == fktMonitor || !end.st || !end.st->av.online; }
}  // namespace

bool PruefeNr(const T_ComVar& end, uint16_t nr) {
  if (OhnePruefung(end)) return true;
  const uint16_t offen = uint16_t(end.ctl.vs - end.ctl.ack) & kSeqModulo;
  return offen >= (uint16_t(nr - end.ctl.ack) & kSeqModulo);
}

bool PruefeNs(T_ComVar& end) {
  if (OhnePruefung(end)) return true;
  T_ControlFieldVar& ctl = end.ctl;
  T_Telegramm& te = end.em.te;
  if (te.snr != uint16_t((ctl.vr & kSeqModulo) << 1)) {
    SchliessenPlanen(end);
    return false;
  }
  ctl.vr = (ctl.vr + 1) & kSeqModulo;
  const uint16_t nr = (te.rnr >> 1) & kSeqModulo;
  if (PruefeNr(end, nr))
    ctl.ack = nr;
  else
    te.stat = stNr;
  ++ctl.wzl;
  if (ctl.wzl < end.bp.w && ctl.uhrt2 == 0) ctl.uhrt2 = Sekunden2Ticks(end.st->av, end.bp.t2);
  return true;
}

void SchliessenPlanen(T_ComVar& end) {
  if (!end.st) return;
  const uint32_t t = end.st->av.Tick;
  // A pending close lies at most 20 ticks ahead; anything else is disarmed,
  // also a value set long ago (a sign test would take it for the future
  // once the end has run for 2^31 ticks, and no close would come any more).
  if (!TickAnstehend(end.se.uhrcl, t, kSchliessenTicks)) end.se.uhrcl = t + kSchliessenTicks;
}

}  // namespace telebench
