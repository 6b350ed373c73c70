// Arbitrary bytes as a command control file: every line that is taken as a
// command names k 0..24 and a plain file name inside the data directory; a
// list file goes to a list 1..12; the single-telegram reading of the same
// bytes either refuses them or gives a set that is written back unchanged.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzTexts.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "send/ControlFiles.h"
#include "send/DataLines.h"
#include "send/SetFile.h"

namespace telebench {
namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace
}  // namespace telebench

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telebench;
  const T_AllgVar& av = FuzzTextTable();
  const QString text = DecodeTextBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const QStringList lines = TextLines(text);
  const QChar tz = av.texts.tz;
  if (!lines.isEmpty()) {
    const int list = ListNumberOf(lines[0]);
    Check(list >= 1 && list <= 12);
    IsKeywordLine(lines[0], av.GetText(kTxtControlKeyword), tz);
  }
  for (const QString& line : lines) {
    const auto c = ParseCommandLine(line, tz);
    if (!c) continue;
    Check(c->k >= 0 && c->k <= 24);
    Check(PlainFileName(c->file) && !c->file.contains(u'/') && !c->file.contains(u'\\'));
    Check(c->file != QLatin1String("..") && c->file != QLatin1String("."));
  }
  T_SendSet s = DefaultSet(av, 1);
  if (ReadSetText(av, text, s) == SetLoadResult::Ok) {
    T_SendSet back = s;
    Check(ReadSetText(av, SetFileText(av, s), back) == SetLoadResult::Ok);
    Check(std::memcmp(&back, &s, sizeof s) == 0);
  }
  return 0;
}
