/*
 * Turns the text of a kind-133 data file into one byte string per line, using TextLines to split
 * the text and capping each line at kDataLineMax octets; PlainFileName checks that a name cannot
 * leave its directory.
 */
#include "send/DataLines.h"

#include "send/SetFile.h"

namespace telebench {

std::vector<QByteArray> ParseDataLines(const QString& text, QChar tz) {
  std::vector<QByteArray> out;
  for (const QString& line : TextLines(text)) {
    QByteArray b;
    for (QStringView f : QStringView(line).split(tz)) {
      bool ok = false;
      const qlonglong v = f.trimmed().toLongLong(&ok);
      if (!ok || v < 0 || v > 0xFFFFFF) break;
      // The fewest octets that hold v: 300 is 0x012C, so it gives 2 octets, 0x2C then 0x01.
      const int octets = v >= 65536 ? 3 : v >= 256 ? 2 : 1;
      if (b.size() + octets > kDataLineMax) break;
      for (int i = 0; i < octets; ++i) b.append(char(uint8_t(v >> (8 * i))));
    }
    if (!b.isEmpty()) out.push_back(b);
  }
  return out;
}

bool PlainFileName(const QString& name) {
  return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains(u'/') &&
         !name.contains(u'\\');
}

}  // namespace telebench
