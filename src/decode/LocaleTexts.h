#pragma once
// Dates, times and numbers in the form of the current locale, with the
// texts that change seldom from one telegram to the next kept: formatting a
// date is the dearest step of a telegram line. An output context owns one.
#include <QChar>
#include <QLocale>
#include <QString>
#include <cstdint>

namespace telebench {

// A time stamp (days since 1899-12-30) split into whole days and the
// milliseconds of the day.
struct TimeParts {
  int64_t day = 0;
  int ms = 0;
};
TimeParts SplitTime(double dt);

// A date format of the locale (QDate's letters) filled with fields that need
// not form a date (day 0, month 15): each is written as it is, names as numbers.
QString FieldsInDateFormat(const QString& format, int year, int month, int day);

// The decimal digits of x's magnitude, written backwards so that they end
// just before `end` (room for 20 is enough); returns where they begin.
inline char16_t* MagnitudeDigits(int64_t x, char16_t* end) {
  uint64_t u = x < 0 ? 0 - uint64_t(x) : uint64_t(x);
  do {
    *--end = char16_t(u'0' + u % 10);
    u /= 10;
  } while (u != 0);
  return end;
}

class LocaleTexts {
 public:
  // Notices a change of the default locale. Checking costs a QLocale, so the
  // line generator does it once per telegram, or once per Batch; the texts
  // below only set themselves up on first use.
  void Follow() {
    if (!held_) FollowNow();
  }

  // A run of telegrams written without a return to the event loop: the
  // default locale cannot change within it, so it is checked once at the
  // start and Follow does nothing until the batch ends.
  class Batch {
   public:
    explicit Batch(LocaleTexts& t) : t_(t), was_(t.held_) {
      t_.Follow();
      t_.held_ = true;
    }
    ~Batch() { t_.held_ = was_; }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    LocaleTexts& t_;
    bool was_;
  };

  QString Date(int64_t day);                 // the locale's short date
  QString Time(const TimeParts& t);          // the locale's long time without zone, to the second
  QString TimeMs(double dt);                 // long time, "," and milliseconds
  void AppendTimeMs(QString& s, double dt);  // TimeMs, appended to s
  QString Thousands(int64_t x, int width);   // thousands separators, right-aligned
  QString ShortDate(int year, int month, int day);  // the short format; fields of no date as they are
  QChar DecimalPoint();
  const QString& DecimalText();  // the whole decimal point of the locale

 private:
  void Ready() {
    if (!ready_) FollowNow();
  }
  // x with the locale's group separator every three digits, when that is how
  // the locale writes integers (checked in Follow); else the locale's own text.
  QString Grouped(int64_t x) const;


  void FollowNow();

  QLocale locale_;
  bool ready_ = false;
  bool held_ = false;  // within a Batch
  QString timeFormat_;
  QChar decimal_ = u'.';
  QString decimalText_;
  bool plainGroups_ = false;  // the locale groups integers by three with group_
  QString group_;             // empty where the locale omits group separators
  QString minus_;
  int64_t day_ = INT64_MIN;
  QString date_;
  int64_t second_ = INT64_MIN;
  QString time_;
  int shortKey_ = -1;  // year, month and day of the last short date, packed
  QString short_;
};

}  // namespace telebench
