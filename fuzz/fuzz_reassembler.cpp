// Arbitrary TCP segments in arbitrary order, on a few connections, decoded
// into records through the reassembler and the byte assemblers: no crash, no
// byte given twice, and every record well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Station.h"
#include "link/CaptureDecoder.h"
#include "link/TcpReassembler.h"

namespace telebench {

namespace {

class CheckingLog : public TelegramLog {
 public:
  void LogAppend(T_Telegramm& te) override {
    if (te.lg < 0 || te.lg > kTeBytes || te.idm > te.lg) std::abort();
    if (te.ta <= taU && te.ta != taMeldung && te.idm != sizeof(T_VId)) std::abort();
  }
  int32_t Count(uint8_t, bool) const override { return 0; }
};

// Counts what each direction is given; never more than was offered.
class Counter : public StreamListener {
 public:
  uint64_t bytes = 0;
  void Bytes(TcpConnection&, int, const uint8_t*, uint32_t n) override { bytes += n; }
  void Cut(TcpConnection&, int) override {}
  void Event(TcpConnection&, int, StreamEvent, const uint8_t*, int len) override {
    if (len < 0 || len > kTeBytes) std::abort();
  }
};

// Raw IPv4 + TCP around a payload.
std::vector<uint8_t> Packet(uint32_t sip, uint32_t dip, uint16_t sp, uint16_t dp, uint32_t seq, uint32_t ack,
                            uint8_t flags, const uint8_t* p, size_t n) {
  std::vector<uint8_t> b(40 + n);
  b[0] = 0x45;
  b[2] = uint8_t((40 + n) >> 8);
  b[3] = uint8_t(40 + n);
  b[8] = 64;
  b[9] = 6;
  std::memcpy(&b[12], &sip, 4);
  std::memcpy(&b[16], &dip, 4);
  b[20] = uint8_t(sp >> 8);
  b[21] = uint8_t(sp);
  b[22] = uint8_t(dp >> 8);
  b[23] = uint8_t(dp);
  for (int i = 0; i < 4; ++i) {
    b[24 + i] = uint8_t(seq >> (24 - 8 * i));
    b[28 + i] = uint8_t(ack >> (24 - 8 * i));
  }
  b[32] = 5 << 4;
  b[33] = flags;
  if (n) std::memcpy(&b[40], p, n);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Station st;
  CheckingLog log;
  CaptureOptions opt;
  opt.maxConnections = 3;
  opt.t2 = 1;
  CaptureDecoder dec(st, opt, &log);
  Counter counter;
  ReassemblyLimits lim;
  lim.maxHeldSegments = 8;
  lim.maxConnections = 3;
  TcpReassembler plain(counter, lim);

  // Each segment: connection and direction, flags, sequence offset (2 bytes),
  // acknowledgement offset, time step, payload length; then the payload.
  uint64_t offered = 0;
  int64_t t = 1'000'000;
  size_t i = 0;
  while (i + 7 <= size) {
    const uint8_t who = data[i], flags = data[i + 1];
    const uint32_t seq = 1000u + (uint32_t(data[i + 2]) << 8 | data[i + 3]);
    const uint32_t ack = 5000u + uint32_t(data[i + 4]) * 64;
    t += int64_t(data[i + 5]) * 50'000;
    size_t n = data[i + 6] % 64;
    i += 7;
    if (n > size - i) n = size - i;
    const uint32_t client = 0x0200000A + (uint32_t(who & 3) << 24);
    const uint32_t server = 0x0100000A;
    const uint16_t cport = uint16_t(50000 + ((who >> 2) & 1));
    const bool fromServer = who & 0x80;
    const std::vector<uint8_t> pk =
        fromServer ? Packet(server, client, 2404, cport, seq, ack, flags, data + i, n)
                   : Packet(client, server, cport, 2404, seq, ack, flags, data + i, n);
    i += n;
    CapturedFrame f;
    f.data = pk.data();
    f.caplen = f.len = uint32_t(pk.size());
    f.micros = t;
    dec.Frame(LinkLayer::RawIpv4, f);
    ParsedFrame pf;
    ParseFrame(LinkLayer::RawIpv4, pk.data(), uint32_t(pk.size()), pf);
    if (pf.kind == ParsedFrame::Kind::Tcp) {
      plain.Segment(pf, t);
      offered += pf.payloadLen;
    }
    if (who & 0x40) dec.Tick(t);
  }
  dec.Finish();
  plain.Finish();
  if (counter.bytes > offered) std::abort();
  return 0;
}

}  // namespace telebench
