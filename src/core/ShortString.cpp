/*
 * Converts between QString and Windows-1252 bytes, one byte per character. The 32-entry table maps
 * the codes 0x80..0x9F both ways. All other codes equal their Latin-1 values.
 */
#include "core/ShortString.h"

#include <array>

namespace telebench {

namespace {
// Windows-1252 differs from Latin-1 only in 0x80..0x9F; 0 marks an unused code.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QByteArray ToCp1252(const QString& s) {
  QByteArray out;
  out.reserve(s.size());
  for (qsizetype k = 0; k < s.size(); ++k) {
    const char16_t c = s[k].unicode();
    // A character beyond the BMP is one character: one "?".
    if (QChar::isHighSurrogate(c) && k + 1 < s.size() && QChar::isLowSurrogate(s[k + 1].unicode())) ++k;
    // Any character that has no Windows-1252 code becomes '?'.
    char b = '?';
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      b = char(c);
    } else {
      // Takes the matching table index. For example, U+20AC matches entry 0 and becomes byte 0x80.
      for (int i = 0; i < 32; ++i)
        if (kHigh[size_t(i)] == c && c != 0) b = char(0x80 + i);
    }
    out.append(b);
  }
  return out;
}

QString FromCp1252(const char* p, int n) {
  QString out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    const uint8_t b = uint8_t(p[i]);
    if (b >= 0x80 && b < 0xA0)
      out.append(QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(b)));
    else
      out.append(QChar(char16_t(b)));
  }
  return out;
}

}  // namespace telebench
