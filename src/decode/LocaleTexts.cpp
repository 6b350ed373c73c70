/*
 * Formats dates, times and integers the way the default locale writes them, and keeps the last
 * date, second and short date so that repeated lines reuse their text. FollowNow rebuilds all
 * state when the default locale differs from the one held. Each public formatter first calls
 * Ready, so that state is built on first use. Integers are grouped by hand only when FollowNow has
 * found that the hand-made text equals QLocale's text for a set of sample values. SplitTime turns
 * a day-count time stamp into the day and the millisecond that the time formatters take.
 */
#include "decode/LocaleTexts.h"

#include <QDate>
#include <QTime>
#include <cmath>

#include "core/Time.h"

namespace telebench {

namespace {
constexpr double kDtLimit = 1e7;  // time stamps beyond this many days are not dates

// The locale's long time format without the time zone.
QString TimeFormatWithoutZone(const QLocale& l) {
  const QString f = l.timeFormat(QLocale::LongFormat);
  QString r;
  bool quoted = false;
  // Each quote toggles quoting, so a 't' inside quoted text survives; simplified then folds the
  // blanks that a removed zone leaves, e.g. "HH:mm:ss t" becomes "HH:mm:ss".
  for (QChar c : f) {
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') continue;
    r += c;
  }
  return r.simplified();
}

// Writes the lowest n decimal digits of x, zero-padded and with higher digits dropped; n must not
// exceed 10, e.g. x = 7, n = 3 gives "007".
void Digits(QString& s, unsigned x, int n) {
  QChar d[10];
  for (int i = n - 1; i >= 0; --i, x /= 10) d[i] = QChar(u'0' + x % 10);
  s.append(d, n);
}
}  // namespace

QString FieldsInDateFormat(const QString& format, int year, int month, int day) {
  QString out;
  // Walks the format in runs of one repeated character; n is the run length.
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    qsizetype n = 1;
    while (i + n < format.size() && format[i + n] == c) ++n;
    if (c == u'\'') {  // quoted text; two quotes stand for one
      // A run of n quotes yields n / 2 literal quotes, e.g. "''" gives "'"; an odd leftover quote
      // is not consumed and opens quoted text on the next pass.
      if (n >= 2) {
        out += QString(n / 2, u'\'');
        i += n - n % 2;
        continue;
      }
      // Without a closing quote the quoted text runs to the end of the format.
      const qsizetype end = format.indexOf(u'\'', i + 1);
      out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
      i = end < 0 ? format.size() : end + 1;
      continue;
    }
    // Any run of two or more letters pads to two digits, so "MMM" writes the month as a number
    // like "MM".
    const int width = n >= 2 ? 2 : 1;
    if (c == u'd')
      out += QString::number(day).rightJustified(width, u'0');
    else if (c == u'M')
      out += QString::number(month).rightJustified(width, u'0');
    else if (c == u'y')
      // Two-digit years are years of this century; a field beyond 99 is written whole.
      out += n != 2 ? QString::number(year)
             : year - 2000 > 99 ? QString::number(year - 2000)
                                : QString::number(year % 100).rightJustified(2, u'0');
    else
      out += QString(n, c);
    i += n;
  }
  return out;
}

TimeParts SplitTime(double dt) {
  if (!std::isfinite(dt) || std::fabs(dt) > kDtLimit) dt = 0;
  // floor keeps ms non-negative for negative stamps: -0.25 gives day -1 and three quarters of a
  // day in ms.
  const double day = std::floor(dt);
  TimeParts t;
  t.day = int64_t(day);
  int64_t ms = std::llround((dt - day) * double(kMsPerDay));
  // Rounding a fraction just below 1 can reach a full day; it is carried into the next day.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    ++t.day;
  }
  t.ms = int(ms < 0 ? 0 : ms);
  return t;
}

void LocaleTexts::FollowNow() {
  const QLocale now;
  if (ready_ && locale_ == now) return;
  // Assigning a fresh object resets every cache, but an active Batch must stay in force, so held_
  // is carried over.
  const bool held = held_;
  *this = LocaleTexts();
  held_ = held;
  ready_ = true;
  locale_ = now;
  timeFormat_ = TimeFormatWithoutZone(now);
  decimalText_ = now.decimalPoint();
  decimal_ = decimalText_.isEmpty() ? QChar(u'.') : decimalText_[0];
  // Integers are grouped here rather than by QLocale, which asks the system
  // locale again on every call; a locale with other rules (grouping by two,
  // other digits) keeps QLocale's text.
  group_ = now.numberOptions() & QLocale::OmitGroupSeparator ? QString() : now.groupSeparator();
  minus_ = now.negativeSign();
  // A locale with other digits, or whose text differs for any sample (zero, the first group
  // boundary, a negative value, both integer limits), keeps QLocale's text.
  plainGroups_ = now.zeroDigit() == QLatin1String("0");
  for (const int64_t x : {int64_t(0), int64_t(7), int64_t(999), int64_t(1000), int64_t(12345), int64_t(-1234567),
                          int64_t(2147483647), int64_t(-9223372036854775807LL - 1)})
    plainGroups_ = plainGroups_ && Grouped(x) == now.toString(qlonglong(x));
}

QString LocaleTexts::Grouped(int64_t x) const {
  if (!plainGroups_) return locale_.toString(qlonglong(x));
  char16_t d[20];
  const char16_t* digits = MagnitudeDigits(x, d + 20);
  const int n = int(d + 20 - digits);
  QString s;
  s.reserve(n + (n - 1) / 3 * group_.size() + minus_.size());
  if (x < 0) s += minus_;
  for (int i = 0; i < n; ++i) {
    // A separator goes before each digit that leaves a multiple of three behind it: 1234567 has n
    // = 7, separators before i = 1 and i = 4, giving "1,234,567" with ",".
    if (i > 0 && (n - i) % 3 == 0) s += group_;
    s += QChar(digits[i]);
  }
  return s;
}

QString LocaleTexts::Date(int64_t day) {
  Ready();
  if (day_ != day) {
    day_ = day;
    // The day counts from 1899-12-30; the text is rebuilt only when the day changes.
    date_ = locale_.toString(QDate(1899, 12, 30).addDays(day), QLocale::ShortFormat);
  }
  return date_;
}

QString LocaleTexts::Time(const TimeParts& t) {
  Ready();
  const int sec = t.ms / 1000;
  // The key counts seconds across days, so a line in the same second reuses time_; e.g. ms 3723500
  // gives sec 3723, which is 01:02:03.
  const int64_t key = t.day * 86400 + sec;
  if (second_ != key) {
    second_ = key;
    time_ = locale_.toString(QTime(sec / 3600, sec / 60 % 60, sec % 60), timeFormat_);
  }
  return time_;
}

QString LocaleTexts::TimeMs(double dt) {
  QString s;
  AppendTimeMs(s, dt);
  return s;
}

void LocaleTexts::AppendTimeMs(QString& s, double dt) {
  const TimeParts t = SplitTime(dt);
  s += Time(t);
  s += u',';
  // The comma is fixed rather than the locale's decimal point; ms 3723045 gives ",045".
  Digits(s, unsigned(t.ms % 1000), 3);
}

QString LocaleTexts::Thousands(int64_t x, int width) {
  Ready();
  QString s = Grouped(x);
  // Longer text is returned whole, never cut to width.
  return s.size() >= width ? s : s.rightJustified(width);
}

QString LocaleTexts::ShortDate(int year, int month, int day) {
  Ready();
  // With month below 16 and day below 32, each triple packs into its own key.
  const int key = (year * 16 + month) * 32 + day;
  if (shortKey_ != key) {
    shortKey_ = key;
    short_ = QDate::isValid(year, month, day)
                 ? locale_.toString(QDate(year, month, day), QLocale::ShortFormat)
                 : FieldsInDateFormat(locale_.dateFormat(QLocale::ShortFormat), year, month, day);
  }
  return short_;
}

QChar LocaleTexts::DecimalPoint() {
  Ready();
  return decimal_;
}

const QString& LocaleTexts::DecimalText() {
  Ready();
  return decimalText_;
}

}  // namespace telebench
