// Arbitrary bytes as a capture file (pcap or pcapng) decoded into records:
// every record must be well formed, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/CaptureRecords.h"
#include "core/Station.h"
#include "link/CaptureDecoder.h"

namespace telebench {

namespace {

class CheckingLog : public TelegramLog {
 public:
  void LogAppend(T_Telegramm& te) override {
    if (te.lg < 0 || te.lg > kTeBytes || te.idm > te.lg) std::abort();
    if (te.idm != 0 && te.idm != sizeof(T_VId)) std::abort();
    if (te.ek != ekE1 && te.ek != ekS1) std::abort();
    if (te.ta > CodeOf(CaptureRecord::Arp).ta) std::abort();
    if (te.ta >= taCapture1 && te.idm != 0) std::abort();
  }
  int32_t Count(uint8_t, bool) const override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Station st;
  CheckingLog log;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  CaptureOptions opt;
  opt.maxConnections = 16;
  ReadCaptureStream(f, st, log, opt);
  return 0;
}

}  // namespace telebench
