// Feeds arbitrary byte streams, cut into arbitrary reads and interleaved with
// ticks, to the byte assembler of a connection end and checks that every
// received byte ends up in exactly one well-formed log record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/Station.h"
#include "decode/Catalogue.h"
#include "link/Empfang.h"
#include "core/Ticks.h"

namespace telebench {

namespace {

class PruefLog : public TelegramLog {
 public:
  uint64_t bytes = 0;
  void LogAppend(T_Telegramm& te) override {
    if (te.idm != 0 && te.idm != 12) std::abort();
    if (te.lg < te.idm || te.lg > kTeBytes) std::abort();
    const int n = te.lg - te.idm;
    if (te.ek != ekE1) std::abort();
    switch (te.ta) {
      case taRoh:
        if (te.stat != stOhneStart && te.stat != stLaenge) std::abort();
        if (te.stat == stOhneStart && n > kUnsynMax) std::abort();
        break;
      case taI:
      case taS:
      case taU:
        switch (te.stat) {
          case stLaenge: case stUFormat: case stNs: case stNr: case stOhneStartdt: case stStruktur:
          case stAsduLaenge: case stUrsache: case stBefehlZeit: case stOk: case stTypUnbekannt:
          case stTyp101: case stUrsUnbekannt:
            break;
          default:
            std::abort();
        }
        // A classified frame is complete: start byte and its own length.
        if (te.b[0] != kStartByte || n != te.b[1] + 2) std::abort();
        // Longer than the standard allows is never correct.
        if (te.b[1] > kLaengeMax && te.stat == stOk) std::abort();
        break;
      default:
        std::abort();
    }
    if (n < 1 || n > kApduMax) std::abort();
    bytes += uint64_t(n);
  }
  int32_t Count(uint8_t, bool) const override { return 0; }
};

class Dienste : public ReceiveServices {
 public:
  bool zeit = true;
  void DateiEmpfangen(T_ComVar&) override {}
  bool BefehlZeitPruefen(T_ComVar&) override { return zeit = !zeit; }
  void ReaktionEmpfang(T_ComVar& end) override {
    // The reaction works on the bare APDU.
    if (end.em.te.idm != 0 || end.em.te.lg > kApduMax) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Station st;
  PruefLog log;
  Dienste dienste;
  st.log = &log;
  st.receive = &dienste;
  st.av.texts.TypStr = BaueTypStr();
  st.av.texts.maxpicktyp = int(st.av.texts.TypStr.size());
  st.av.texts.UrsMengen.assign(size_t(st.av.texts.maxpicktyp) + 1, 0x0000F3FFFFF03FFEull);  // 1..13, 20..41, 44..47
  st.av.msjetick = 45 + data[0] % 26;

  // First three bytes: the end's setting and its sequence state.
  T_ComVar& e = st.es1;
  const uint8_t art = data[1];
  static const int32_t kFkt[] = {fktAus, fktClient, fktServer, fktMonitor};
  e.bp.fkt = kFkt[art & 3];
  e.se.startdt = art & 4;
  e.se.stopdt = art & 8;
  e.bp.btest = art & 16;
  st.av.online = !(art & 32);
  e.bp.t2 = data[2] % 4;
  e.ctl.vs = uint16_t(data[3] * 129);
  e.ctl.ack = uint16_t(data[3] * 127);
  st.av.Tick = 0xFFFFFF00u;  // lets the counter wrap during a run

  uint64_t gefuettert = 0;
  size_t i = 4;
  while (i < size) {
    const uint8_t c = data[i++];
    if (c & 0x80) {  // a tick advance
      st.av.Tick += (c & 0x7F);
      EmpfangTick(e);
    } else {  // a read of 1..128 bytes
      const size_t n = std::min<size_t>(size - i, size_t(c) + 1);
      EmpfangBytes(e, data + i, int(n));
      i += n;
      gefuettert += n;
    }
    if (e.em.bnr > kApduMax || (!e.em.syn && e.em.bnr >= kUnsynMax)) std::abort();
  }
  st.av.Tick = e.em.toc;
  EmpfangTick(e);
  if (e.em.bnr != 0 || log.bytes != gefuettert) std::abort();
  return 0;
}

}  // namespace telebench
