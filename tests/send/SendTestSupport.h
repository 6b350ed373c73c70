#pragma once
// What the send tests share: the shipped English texts, a fixed clock and
// hexadecimal text of telegrams.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <string>

#include "config/TextTable.h"
#include "core/AllgVar.h"
#include "core/Telegramm.h"

namespace telebench::sendtest {

// The shipped English language table with its derived settings.
inline void LoadTexts(T_AllgVar& av) {
  QFile f(QStringLiteral(TELEBENCH_RESOURCES "/QorxText.usa"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList t;
  ASSERT_EQ(LeseTextTabelle(f.readAll(), true, f.fileName(), t).fehler, 0);
  av.texts.TxtList = t;
  ApplyTextSettings(av);
}

// Friday 2024-03-15 10:20:30.456 local time.
inline int64_t NowMs() {
  return QDate(1970, 1, 1).daysTo(QDate(2024, 3, 15)) * int64_t(86400000) + QTime(10, 20, 30, 456).msecsSinceStartOfDay();
}
// Its CP56Time2a without flags.
inline const char* kNowCp56 = "F8 76 14 0A 0F 03 18";

inline std::string Hex(const uint8_t* p, int n) {
  static const char* z = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += z[p[i] >> 4];
    s += z[p[i] & 15];
  }
  return s;
}
inline std::string Hex(const T_Telegramm& te) { return Hex(te.b, te.lg); }

// A date-time number: days since 1899-12-30 with the time of day as fraction.
inline double DateTimeNumber(QDate d, QTime t) {
  return double(QDate(1899, 12, 30).daysTo(d)) + t.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace telebench::sendtest
