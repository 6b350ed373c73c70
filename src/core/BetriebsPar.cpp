/*
 * Builds the default operating parameters of a connection end and puts out-of-range values of a
 * loaded record back to those defaults. NormaliseEndParameters copies each packed field into a
 * local, repairs it through Fix, writes every local back and reports whether anything changed.
 */
#include "core/BetriebsPar.h"

#include <cstring>

namespace telebench {

T_BetriebsPar BetriebsParDefault() {
  T_BetriebsPar bp;
  // Zeroing first leaves the reserved bytes, flags and strings at zero before the chosen defaults
  // are written.
  std::memset(&bp, 0, sizeof bp);
  // The length is 492, as the header's static_assert fixes it.
  bp.lg = sizeof(T_BetriebsPar);
  bp.t0 = 30;
  bp.t1 = 15;
  bp.t2 = 10;
  bp.t3 = 20;
  bp.tlg = 250;
  bp.k = 12;
  bp.w = 8;
  bp.fkt = fktServer;
  bp.BefTol = 100;
  bp.ipstr.set(QStringLiteral("0.0.0.0"));
  return bp;
}

namespace {
// Sets field f of bp back to its default unless ok; records a change.
template <typename T>
void Fix(T& field, bool ok, T def, bool& changed) {
  if (ok) return;
  field = def;
  changed = true;
}
}  // namespace

bool NormaliseEndParameters(T_BetriebsPar& bp, bool monitorAllowed) {
  const T_BetriebsPar d = BetriebsParDefault();
  bool changed = false;
  auto timer = [](uint32_t t) { return t >= kTimerMin && t <= kTimerMax; };
  auto window = [](uint16_t n) { return n >= kWindowMin && n <= kWindowMax; };
  // Packed fields are read into values before they are tested.
  uint32_t t0 = bp.t0, t1 = bp.t1, t2 = bp.t2, t3 = bp.t3;
  uint16_t k = bp.k, w = bp.w;
  int32_t tlg = bp.tlg, fkt = bp.fkt, frtyp = bp.frtyp, tol = bp.BefTol, anr = bp.anr;
  Fix(t0, timer(t0), d.t0, changed);
  Fix(t1, timer(t1), d.t1, changed);
  Fix(t2, timer(t2), d.t2, changed);
  Fix(t3, t3 <= kT3Max, d.t3, changed);
  Fix(k, window(k), d.k, changed);
  Fix(w, window(w), d.w, changed);
  Fix(tlg, tlg >= kApduLengthMin && tlg <= kApduLengthMax, d.tlg, changed);
  // The monitor function (3) passes only when allowed, else server (2) is the highest accepted; a
  // rejected value becomes off, not the default server.
  Fix(fkt, fkt >= fktAus && fkt <= (monitorAllowed ? fktMonitor : fktServer), int32_t(fktAus), changed);
  Fix(frtyp, frtyp >= 0 && frtyp <= 2, int32_t(0), changed);
  Fix(tol, tol >= 0 && tol <= kCommandToleranceMax, d.BefTol, changed);
  Fix(anr, anr >= 0, int32_t(0), changed);
  bp.t0 = t0;
  bp.t1 = t1;
  bp.t2 = t2;
  bp.t3 = t3;
  bp.k = k;
  bp.w = w;
  bp.tlg = tlg;
  bp.fkt = fkt;
  bp.frtyp = frtyp;
  bp.BefTol = tol;
  bp.anr = anr;
  return changed;
}

}  // namespace telebench
