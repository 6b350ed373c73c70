#pragma once
// A length-prefixed 8-bit string inside a binary record: one length byte, then
// up to N-1 characters in Windows-1252, so files of other versions stay readable.
#include <QString>
#include <cstdint>
#include <cstring>

#include "core/Pack.h"

namespace telebench {

QByteArray ToCp1252(const QString& s);     // characters outside Windows-1252 become "?"
QString FromCp1252(const char* p, int n);

template <int N>
struct TB_PACKED ShortString {
  static_assert(N >= 2 && N <= 256);
  uint8_t len;
  char s[N - 1];

  static constexpr int maxLen() { return N - 1; }
  int length() const { return len > N - 1 ? N - 1 : len; }  // a bad length byte is clamped
  QString str() const { return FromCp1252(s, length()); }
  QByteArray bytes() const { return QByteArray(s, length()); }
  void set(const QString& v) { setBytes(ToCp1252(v)); }
  void setBytes(const QByteArray& b) {
    const int n = b.size() > N - 1 ? N - 1 : int(b.size());
    len = uint8_t(n);
    std::memcpy(s, b.constData(), size_t(n));
    std::memset(s + n, 0, size_t(N - 1 - n));
  }
};

}  // namespace telebench
