// Arbitrary bytes as a language text file: the loader must give a result with
// a clear error or a table within its limits, never crash.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "config/TextTable.h"
#include "decode/Catalogue.h"

namespace telebench {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray inhalt(reinterpret_cast<const char*>(data), qsizetype(size));
  T_AllgVar av;
  const TextLadeErgebnis r = LeseTextTabelle(inhalt, true, QStringLiteral("QorxText.ger"), av.texts.TxtList);
  if (av.texts.TxtList.size() > kTexteMax) std::abort();
  if (r.fehler < 0 || r.fehler > 4) std::abort();
  if (r.fehler == 0) {
    if (av.texts.TxtList.size() < kTexteMin) std::abort();
    ApplyTextSettings(av);
    for (int p = 0; p <= av.texts.maxpicktyp + 1; ++p)
      for (int c = -1; c < 70; ++c) (void)CauseAllowed(av.texts, p, c);
    for (int t = 0; t < 140; ++t) {
      (void)TypText(av.texts, t, 3);
      (void)TypText(av.texts, t, 4);
    }
    for (int c = 0; c < 64; ++c) (void)UrsText(av.texts, c, 3);
  } else if (r.message.isEmpty() || r.zeile < 1) {
    std::abort();
  }
  return 0;
}

}  // namespace telebench
