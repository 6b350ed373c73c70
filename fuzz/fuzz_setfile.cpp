// Arbitrary bytes as a single-set text file: a refused file leaves the set
// as it was; a taken one is written and read back unchanged, and the set it
// gives builds a telegram that never exceeds the longest APDU.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzTexts.h"
#include "core/Station.h"
#include "core/Text.h"
#include "send/SetFile.h"
#include "send/Sender.h"

namespace telebench {

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
bool Same(const T_SendSet& a, const T_SendSet& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct World {
  Station st;
  std::unique_ptr<Sender> sender;
  World() {
    FuzzTexts(st.av);
    st.av.files.DataDir = QStringLiteral("/nonexistent-telebench-fuzz/");
    sender = std::make_unique<Sender>(st, [] { return int64_t(1710498030456); });
  }
};
}  // namespace

}  // namespace telebench

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace telebench;
  static World w;
  const T_AllgVar& av = w.st.av;
  const QString text = DecodeTextBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  const T_SendSet before = DefaultSet(av, 1 + (size % kSets));
  T_SendSet s = before;
  const SetLoadResult r = ReadSetText(av, text, s);
  if (r != SetLoadResult::Ok) {
    Check(Same(s, before));
    return 0;
  }
  Check(s.h.trigger >= 0 && s.h.trigger <= 4 && s.h.endCode >= 1 && s.h.endCode <= 4);
  Check(s.rawCount >= 0 && s.rawCount < kRawMax);

  // What was taken is written and comes back the same.
  T_SendSet back = s;
  Check(ReadSetText(av, SetFileText(av, s), back) == SetLoadResult::Ok);
  Check(Same(back, s));

  // Built as it stands: within te and within one APDU.
  w.sender->StoreSendTelegram(1, s);
  T_Telegramm te;
  for (int k = 0; k < 2; ++k) {
    if (w.sender->BuildSet(w.st.es1, 1, te) != 0) continue;
    Check(te.lg >= 0 && te.lg <= 255);
    if (te.stat != stRoh) Check(te.b[1] == te.lg - 2);
  }
  return 0;
}
