// Arbitrary bytes laid over a valid send-definition file of one of the three
// sizes: a refused file leaves everything as it was; a taken one is written
// again in the current form and reads back to the same definitions.
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzTexts.h"
#include "core/Station.h"
#include "send/DefinitionFile.h"

namespace telebench {
namespace {
// Says which property broke before stopping, so a crash report names it.
void Check(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_deffile: check on line %d failed\n", line);
  std::abort();
}
#define CHECK(c) Check((c), __LINE__)

struct World {
  Station st;
  QByteArray current;
  World() {
    FuzzTexts(st.av);
    auto defs = DefaultDefinitions(st.av);
    defs->sets[0].h.name.set(QStringLiteral("fuzz"));
    current = DefinitionFileBytes(st, DefaultResponseBlock(), *defs, st.av.view.pft, st.av.view.pfu);
  }
};
}  // namespace
}  // namespace telebench

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telebench;
  static World w;
  if (size < 5) return 0;
  // Byte 0 picks the size, bytes 1..4 where the rest goes.
  const qint64 sizes[] = {kDefFileSize, kDefFileSize512, kDefFileSize79};
  const qint64 n = sizes[data[0] % 3];
  QByteArray file = w.current.left(n);
  uint32_t at;
  std::memcpy(&at, data + 1, 4);
  const qint64 len = qint64(size - 5);
  const qint64 start = len >= n ? 0 : qint64(at % uint32_t(n - len + 1));
  std::memcpy(file.data() + start, data + 5, size_t(std::min(len, n)));
  if (data[0] & 0x80) file.chop(1);  // and sizes that are not allowed

  DefinitionImage image;
  image.defs = DefaultDefinitions(w.st.av);
  const SendDefinitions before = *image.defs;
  const QByteArray responsesBefore = image.responses;
  const DefinitionRead r = ReadDefinitionBytes(w.st.av, file, image);
  if (!r.ok) {
    CHECK(std::memcmp(&before, image.defs.get(), sizeof before) == 0);
    CHECK(image.responses == responsesBefore);
    return 0;
  }
  CHECK(image.responses.size() == qint64(kResponseBlockLength));
  // Written in the current form and read again: the same.
  const QByteArray again = DefinitionFileBytes(w.st, image.responses, *image.defs, image.pft, image.pfu);
  CHECK(again.size() == kDefFileSize);
  DefinitionImage back;
  back.defs = DefaultDefinitions(w.st.av);
  CHECK(ReadDefinitionBytes(w.st.av, again, back).ok);
  SendDefinitions expected = *image.defs;
  for (T_SendSet& s : expected.sets) s.h.lines = 0;
  CHECK(std::memcmp(&expected, back.defs.get(), sizeof expected) == 0);
  CHECK(back.responses == image.responses);
  return 0;
}
