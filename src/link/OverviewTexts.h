#pragma once
// The texts of the connection overview (grid `tbSt`, 9 columns, 3 rows). The
// grid itself belongs to the main window (a table model with its view); it
// shows these strings.
#include <QString>
#include <QStringList>

#include "core/Text.h"  // ReadColumnTitle

namespace telebench {

struct Station;
struct T_ComVar;

constexpr int kOverviewColumns = 9;

// Row 0: the column titles.
QStringList OverviewHeader(const Station& st);
// Row 1 (ES1) or 2 (ES2): title, four counters, link state, address, ports, function.
QStringList OverviewRow(const Station& st, const T_ComVar& end);

}  // namespace telebench
