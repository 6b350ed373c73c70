/*
 * Sets up the two connection ends. ES1 gets default values, and ES2 is a copy of ES1 that gets its
 * own source codes.
 */
#include "core/ComVar.h"

namespace telebench {

namespace {
// Clears every field of the end but keeps its station pointer.
void ResetEnd(T_ComVar& c) {
  Station* st = c.st;
  c = T_ComVar{};
  c.st = st;
}
}  // namespace

void ComVarInitEs1(T_ComVar& es1) {
  ResetEnd(es1);
  es1.bp = BetriebsParDefault();
  es1.em.enr = ekE1;
  es1.se.snr = ekS1;
  es1.em.tlg = 134;
}

void ComVarInitEs2(T_ComVar& es2, const T_ComVar& es1) {
  Station* st = es2.st;
  ServerSocket* pss = es2.pss;
  ClientSocket* pcs = es2.pcs;
  // Copies all of ES1, then restores ES2's own station and socket pointers that were saved above.
  es2 = es1;
  es2.st = st;
  es2.pss = pss;
  es2.pcs = pcs;
  es2.em.enr = ekE2;
  es2.se.snr = ekS2;
  es2.bp.fkt = fktAus;
}

}  // namespace telebench
