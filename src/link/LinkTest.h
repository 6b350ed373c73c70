#pragma once
// The link-test switches of an end as the link test window sets them.
#include "core/AllgVar.h"
#include "core/ComVar.h"

namespace telebench {

constexpr int kLinkTestMax = 13;  // switches se.lt[0..12]

// Entries the window shows: the number in text 1296, within 0..13.
int LinkTestEntries(const T_AllgVar& av);
// Sets switch i (0..12) of the end; other numbers are ignored.
void SetLinkTest(T_ComVar& end, int i, bool on);
// Every switch cleared: the end works normally again.
void ClearLinkTests(T_ComVar& end);

}  // namespace telebench
