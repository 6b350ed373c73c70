/*
 * Text helpers shared by the statistics and image output: time stamps, durations, and the
 * tab-separated grid that Copy puts on the clipboard.
 */
#include "log/TableTexts.h"

#include <cmath>

namespace telebench {

QString DateTimeText(LocaleTexts& lt, double dt) {
  if (dt == 0) return {};
  const TimeParts t = SplitTime(dt);
  return lt.Date(t.day) + u' ' + lt.Time(t);
}

QString DurationText(double days) {
  // A non-finite or negative duration is shown as "00:00:00".
  if (!std::isfinite(days) || days < 0) days = 0;
  const TimeParts t = SplitTime(days);
  const int s = t.ms / 1000;
  // If SplitTime gives day 1 and 43200000 ms, the text is "1d 12:00:00".
  QString r = t.day >= 1 ? QString::number(t.day) + QStringLiteral("d ") : QString();
  return r + QString::asprintf("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
}

QString GridText(int rows, int columns, const std::function<QString(int column, int row)>& cell,
                 const QString& caption) {
  QString s;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      s += cell(c, r);
      // The tab also follows the last cell of a row.
      s += u'\t';
    }
    s += QStringLiteral("\r\n");
  }
  return s + caption + QStringLiteral("\r\n");
}

}  // namespace telebench
