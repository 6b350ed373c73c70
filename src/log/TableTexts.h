#pragma once
// What the texts of the process image and the connection statistics share:
// times, durations, the "width,caption" column titles and the text Copy puts
// on the clipboard.
#include <QString>
#include <QStringList>
#include <functional>

#include "decode/LocaleTexts.h"

namespace telebench {

// The locale's date and time of a time stamp; empty for 0 (no time yet).
QString DateTimeText(LocaleTexts& lt, double dt);
// A duration in days: the whole days and "d " when there is one or more,
// then hours, minutes and seconds.
QString DurationText(double days);

// A grid as Copy puts it on the clipboard: `rows` rows (the header row
// included) of `columns` cells, every cell followed by a tab, CR LF after
// each row, then the caption and CR LF.
QString GridText(int rows, int columns, const std::function<QString(int column, int row)>& cell,
                 const QString& caption);

}  // namespace telebench
