// Arbitrary bytes as a log file through the --dump reader and renderer, in
// every view, into a null sink. The first input byte chooses how the file is
// made and which display options hold:
//   bit 0 set: the bytes are the whole file;
//   bit 0 clear: a well-formed header and ring header (block count and
//     positions from the input, general parameters with address structures
//     and the 100 % value from the input when bit 1 is set) followed by the
//     bytes as block data, so the records are reached at once;
//   bits 2..4: time column off, link column off, identification suppressed;
//   bit 5: the input is also read as the short type-name file.
#include <unistd.h>

#include <QFile>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzLogFile.h"
#include "app/Dump.h"
#include "config/TextTable.h"
#include "core/Text.h"
#include "decode/OutputContext.h"
#include "decode/ShortTypeNames.h"
#include "log/LogFormat.h"

namespace telebench {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string pfad = "/tmp/fuzz_dump_" + std::to_string(getpid()) + ".lg4";
  const uint8_t modus = data[0];
  // With bit 1 the made header also takes its 100 % value from the input.
  if (!WriteInputLog(pfad, data, size, [modus](T_DateiKopf& kopf, const uint8_t*& p, size_t& n) {
        if (modus & 2) kopf.ap.mw100 = TakeInput<int16_t>(p, n);
      }))
    return 0;

  std::array<QString, 256> kurz = ShippedTexts().view.KurzTyp;
  if (modus & 32)
    ReadShortTypNames(DecodeTextBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))), u';', kurz);

  static FILE* null = std::fopen("/dev/null", "w");
  for (int view = viewLogisch; view <= viewExport; ++view) {
    Station st;
    st.av = ShippedTexts();
    st.av.view.KurzTyp = kurz;
    st.av.files.paramRec.flag(kFlagTimeColumn) = (modus & 4) ? 0 : 1;
    st.av.files.paramRec.flag(kFlagLinkColumn) = (modus & 8) ? 0 : 1;
    st.av.files.paramRec.options[13] = (modus & 16) ? 1 : 0;
    DumpLog(QString::fromStdString(pfad), view, st, null, nullptr);
  }
  ::unlink(pfad.c_str());
  return 0;
}

}  // namespace telebench
