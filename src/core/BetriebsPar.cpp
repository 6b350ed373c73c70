#include "core/BetriebsPar.h"

#include <cstring>

namespace telebench {

T_BetriebsPar BetriebsParDefault() {
  T_BetriebsPar bp;
  std::memset(&bp, 0, sizeof bp);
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

}  // namespace telebench
