// Arbitrary bytes as a log file through --image and --stats: the process
// image and the connection statistics built from every record and written
// as text into a null sink. The input makes the log file as for the dump
// target (whose seeds serve here too; FuzzLogFile.h); further bits of its
// first byte:
//   bit 2: ES1 is a server, bit 3: ES2 is a server (the statistics' swap);
//   bit 4: small limits, so that the image refuses and the statistics ask.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzLogFile.h"
#include "app/Dump.h"
#include "config/TextTable.h"
#include "decode/ShortTypeNames.h"
#include "log/LogFormat.h"

namespace telebench {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = "/tmp/fuzz_tables_" + std::to_string(getpid()) + ".lg4";
  const uint8_t mode = data[0];
  if (!WriteInputLog(path, data, size, [mode](T_DateiKopf& header, const uint8_t*&, size_t&) {
        header.bp1.lg = header.bp2.lg = int32_t(sizeof(T_BetriebsPar));
        header.bp1.fkt = (mode & 4) ? fktServer : fktClient;
        header.bp2.fkt = (mode & 8) ? fktServer : fktClient;
      }))
    return 0;

  static FILE* null = std::fopen("/dev/null", "w");
  const QString file = QString::fromStdString(path);
  for (int table = 0; table < 2; ++table) {
    Station st;
    st.av = ShippedTexts();
    if (mode & 16) {
      st.av.files.AbbMax = 5;
      st.av.files.VbMax = 3;
    }
    if (table == 0)
      DumpImage(file, st, null, nullptr);
    else
      DumpStats(file, st, null, nullptr);
  }
  ::unlink(path.c_str());
  return 0;
}

}  // namespace telebench
