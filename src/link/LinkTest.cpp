/*
 * Reads the window's entry count and sets or clears an end's link-test switches, always within the
 * thirteen-entry array.
 */
#include "link/LinkTest.h"

#include <algorithm>

#include "core/TextIds.h"

namespace telebench {

static_assert(sizeof(T_VarSenden::lt) == kLinkTestMax);

int LinkTestEntries(const T_AllgVar& av) {
  bool ok = false;
  const int n = av.GetText(kTxtLinkTestCount).trimmed().toInt(&ok);
  // Text that is not a number gives 0; for example, "20" gives 13.
  return ok ? std::clamp(n, 0, kLinkTestMax) : 0;
}

void SetLinkTest(T_ComVar& end, int i, bool on) {
  if (i >= 0 && i < kLinkTestMax) end.se.lt[i] = on;
}

void ClearLinkTests(T_ComVar& end) { std::fill(std::begin(end.se.lt), std::end(end.se.lt), false); }

}  // namespace telebench
