// The receive path of one client end: byte assembler, APCI and sequence
// checks, ASDU check and identity, over a realistic stream fed in 2000-byte reads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/Station.h"
#include "decode/Catalogue.h"
#include "link/Empfang.h"

namespace telebench {

namespace {

using Bytes = std::vector<uint8_t>;

// Counts every appended telegram and, apart from that, those whose stat is not stOk.
class ZaehlLog : public TelegramLog {
 public:
  int64_t anzahl = 0;
  int64_t fehler = 0;
  void LogAppend(T_Telegramm& te) override {
    ++anzahl;
    fehler += te.stat != stOk;
  }
  int32_t Count(uint8_t, bool) const override { return 0; }
};

// Appends the six APCI octets, with the length set to 4 plus the ASDU size, then the ASDU. An S or
// U frame without an ASDU gets length 0x04.
void Rahmen(Bytes& s, uint16_t k12, uint16_t k34, const Bytes& asdu = {}) {
  s.insert(s.end(), {0x68, uint8_t(4 + asdu.size()), uint8_t(k12), uint8_t(k12 >> 8), uint8_t(k34), uint8_t(k34 >> 8)});
  s.insert(s.end(), asdu.begin(), asdu.end());
}

// M_ME_NC_1 (short float) or M_ME_TF_1 (short float with CP56Time2a), n objects, spontaneous.
Bytes Messwerte(std::mt19937& rng, bool mitZeit, int n) {
  // The ASDU header: type, object count n, cause 3, then the two common-address octets.
  Bytes a{uint8_t(mitZeit ? 36 : 13), uint8_t(n), 3, 0, 0x2A, 0x00};
  for (int i = 0; i < n; ++i) {
    // Object addresses fall in 0x1000 to 0x1000 + 4999, written as three octets.
    const uint32_t adr = 0x1000 + rng() % 5000;
    a.insert(a.end(), {uint8_t(adr), uint8_t(adr >> 8), uint8_t(adr >> 16)});
    const float v = float(rng() % 100000) / 7.0f;
    uint8_t f[4];
    std::memcpy(f, &v, 4);
    a.insert(a.end(), f, f + 4);
    a.push_back(0);
    // A timed object takes 15 octets and a plain one takes 8.
    if (mitZeit) a.insert(a.end(), {0x10, 0x27, 0x1E, 0x0C, 0x65, 0x06, 0x18});
  }
  return a;
}

struct Strom {
  Bytes bytes;
  int64_t apdus = 0;
  Strom() {
    // The fixed seed gives the same stream on every run.
    std::mt19937 rng(2404);
    uint16_t ns = 0;
    for (int i = 0; i < 4000; ++i) {
      const unsigned r = rng() % 20;
      if (r == 0) {
        Rahmen(bytes, 1, 0);  // S frame acknowledging nothing new
      } else if (r == 1) {
        Rahmen(bytes, i % 2 ? 0x43 : 0x83, 0);  // TESTFR act / con
      } else {
        // The largest cases give 16 × 15 + 6 = 246 and 30 × 8 + 6 = 246 ASDU octets, so the length
        // octet is at most 250.
        const bool mitZeit = r % 2;  // at most 16 timed or 30 plain values fit into one APDU
        Rahmen(bytes, uint16_t(ns << 1), 0, Messwerte(rng, mitZeit, 1 + int(rng() % (mitZeit ? 16 : 30))));
        ns = (ns + 1) & 0x7FFF;
      }
      ++apdus;
    }
  }
};

void BM_Receive(benchmark::State& state) {
  // The static stream is built once and shared by every run of the benchmark.
  static const Strom strom;
  Station st;
  ZaehlLog log;
  st.log = &log;
  st.av.texts.TypStr = BaueTypStr();
  st.av.texts.maxpicktyp = int(st.av.texts.TypStr.size());
  st.av.texts.UrsMengen.assign(size_t(st.av.texts.maxpicktyp) + 1, 0x0000F3FFFFF03FFEull);
  st.av.online = true;
  T_ComVar& e = st.es1;
  e.bp.fkt = fktClient;
  e.se.startdt = true;
  e.vid = {0x0A00000A, 0x1400000A, 0x6409, 0x50C3};
  constexpr size_t kLesen = 2000;

  for (auto _ : state) {
    // Each pass replays the stream from N(S) 0, so this receive state is set back to zero first.
    e.ctl.vr = 0;
    e.ctl.wzl = 0;
    e.ctl.uhrt2 = 0;
    const uint8_t* p = strom.bytes.data();
    for (size_t rest = strom.bytes.size(); rest > 0;) {
      // Reads of 2000 octets cut frames across calls, so the byte assembler has to join frames
      // split between reads.
      const size_t n = std::min(rest, kLesen);
      EmpfangBytes(e, p, int(n));
      p += n;
      rest -= n;
    }
    benchmark::DoNotOptimize(log.anzahl);
  }
  // Every APDU of every iteration must have been logged, and none with a bad status.
  if (log.fehler != 0 || log.anzahl != strom.apdus * int64_t(state.iterations()))
    state.SkipWithError("stream not received as correct APDUs");
  state.SetItemsProcessed(state.iterations() * strom.apdus);
  state.SetBytesProcessed(state.iterations() * int64_t(strom.bytes.size()));
  state.counters["bytes_per_apdu"] = double(strom.bytes.size()) / double(strom.apdus);
}
BENCHMARK(BM_Receive);

}  // namespace

}  // namespace telebench
