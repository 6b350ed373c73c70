#include "link/Empfang.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/Station.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "decode/TypeIds.h"
#include "link/Sequenz.h"
#include "core/Ticks.h"

namespace telebench {

namespace {
// Every record starts clean: what is left of the previous frame (its kind,
// status and the identity count after logging) must not leak into it.
inline void NeuerSatz(T_Telegramm& te) {
  te.ta = taRoh;
  te.idm = 0;
  te.stat = 0;
}

// The assembler state may have been set from outside (an end being prepared
// for opening leaves bnr as it was); bring it into the bounds the loop relies on.
void Sanieren(T_ComVar& end) {
  T_EmpfVar& em = end.em;
  if (!em.syn)
    em.tlg = kUnsynMax;
  else if (em.tlg < 2 || em.tlg > kApduMax)
    em.tlg = kApduMax;
  if (em.bnr > kApduMax) em.bnr = kApduMax;
  if (em.bnr >= em.tlg) EmpfangFertig(end);
}

bool IstBefehlMitZeit(const T_Telegramm& te) {
  if (te.typ < C_SC_TA_1 || te.typ > C_BO_TA_1) return false;
  const int c = te.urs & 0x3F;
  if (c != 6 && c != 8) return false;
  // The tag of the first object must be there to be tested.
  const ObjectPlace o = LocateObject(te, 1, StoredApduLength(te));
  return o.holds(o.timeOffset, TimeTagLength(o.timeTag));
}
}  // namespace

void EmpfangReset(T_ComVar& end) {
  end.em.bnr = 0;
  end.em.syn = false;
  end.em.tlg = kUnsynMax;
}

void EmpfangStart(T_ComVar& end, uint8_t c) {
  T_EmpfVar& em = end.em;
  if (em.bnr > 0) EmpfangFertig(end);
  NeuerSatz(em.te);
  em.te.b[0] = c;
  em.bnr = 1;
  em.syn = true;
  em.tlg = 2;
}

bool AnhaengenVId(const T_VId& vid, T_Telegramm& te) {
  if (te.lg < 0 || te.lg > kTeBytes - int(sizeof(T_VId))) return false;
  T_VId v = vid;
  if (!EkEmpfangen(te.ek)) {  // sent: the log names the sender as source
    v.ips = vid.ipd;
    v.ipd = vid.ips;
    v.prts = vid.prtd;
    v.prtd = vid.prts;
  }
  std::memcpy(te.b + te.lg, &v, sizeof v);
  te.lg = int16_t(te.lg + sizeof v);
  te.idm = sizeof v;
  return true;
}

void PruefeApci(T_ComVar& end) {
  T_EmpfVar& em = end.em;
  T_Telegramm& te = em.te;
  const int L = te.b[1];
  const int n = te.lg - te.idm;
  te.ta = taRoh;
  if (!em.syn) {
    te.stat = stOhneStart;
    return;
  }
  if (L < kLaengeMin || n != L + 2) {
    te.stat = stLaenge;
    return;
  }
  te.stat = stOk;
  const uint8_t k1 = te.b[2];
  if ((k1 & 1) == 0) {
    te.ta = taI;
    // Too short for an ASDU, or longer than the standard allows (the frame
    // is still logged whole and decoded as far as it goes).
    if (L < kLaengeMinI || L > kLaengeMax) te.stat = stLaenge;
    if (!PruefeNs(end)) te.stat = stNs;
  } else if ((k1 & 2) == 0) {
    te.ta = taS;
    if (L != kLaengeMin) {
      te.stat = stLaenge;
    } else {
      const uint16_t nr = (te.rnr >> 1) & kSeqModulo;
      if (PruefeNr(end, nr))
        end.ctl.ack = nr;
      else
        te.stat = stNr;
    }
  } else {
    te.ta = taU;
    if (std::popcount(uint16_t(te.snr & 0xFFFC)) != 1 || te.b[3] != 0 || te.rnr != 0) te.stat = stUFormat;
    if (L != kLaengeMin) te.stat = stLaenge;
  }
  if (te.stat != stOk) return;
  if (te.ta == taI && end.st && !CheckAsdu(te, end.st->av)) return;

  if (end.istClientOderServer() && (te.ta == taI || te.ta == taS) && !end.se.startdt) {
    if (end.bp.fkt == fktClient) {
      if (!end.se.stopdt) te.stat = stOhneStartdt;
    } else if (!(te.ta == taS && end.se.stopdt)) {
      te.stat = stOhneStartdt;
    }
  }
}

void EmpfangFertig(T_ComVar& end) {
  T_EmpfVar& em = end.em;
  T_Telegramm& te = em.te;
  te.lg = int16_t(em.bnr);
  te.ek = em.ekm ? em.ekm : em.enr;
  PruefeApci(end);
  EmpfangReset(end);

  Station* st = end.st;
  TelegramLog* log = st ? st->log : nullptr;
  if (!end.istClientOderServer()) {
    if (log) log->LogAppend(te);
    return;
  }
  ReceiveServices* dienste = st ? st->receive : nullptr;
  if (dienste && te.ta == taI) {
    if (te.stat == stOk && te.typ >= 120 && te.typ <= 127) dienste->DateiEmpfangen(end);
    if (end.bp.btest && IstBefehlMitZeit(te) && !dienste->BefehlZeitPruefen(end)) te.stat = stBefehlZeit;
  }
  const int16_t apdu = te.lg;
  if (AnhaengenVId(end.vid, te)) {
    if (log) log->LogAppend(te);
    // What follows works on the bare APDU.
    te.lg = apdu;
    te.idm = 0;
  } else if (log) {
    log->LogAppend(te);
  }
  if (dienste) dienste->ReaktionEmpfang(end);
}

void EmpfangBytes(T_ComVar& end, const uint8_t* buf, int n) {
  T_EmpfVar& em = end.em;
  if (buf && n > 0) {
    Sanieren(end);
    const uint8_t* p = buf;
    const uint8_t* const ende = buf + n;
    while (p < ende) {
      T_Telegramm& te = em.te;
      if (!em.syn) {
        if (*p == kStartByte) {
          EmpfangStart(end, *p++);
          continue;
        }
        if (em.bnr == 0) NeuerSatz(te);
        // A run of bytes outside a frame, up to the next start byte or the limit.
        const size_t rest = std::min<size_t>(size_t(ende - p), size_t(std::max(kUnsynMax - int(em.bnr), 0)));
        const void* halt = std::memchr(p, kStartByte, rest);
        const size_t k = halt ? size_t(static_cast<const uint8_t*>(halt) - p) : rest;
        std::memcpy(te.b + em.bnr, p, k);
        em.bnr = uint16_t(em.bnr + k);
        p += k;
        if (em.bnr >= kUnsynMax) EmpfangFertig(end);
      } else {
        // Inside a frame everything, a start byte too, is data up to em.tlg.
        // The bound is re-read after every closed frame: the services called
        // from there may have reset the end.
        const int grenze = std::min<int>(em.tlg, kApduMax);
        const size_t k = std::min<size_t>(size_t(ende - p), size_t(std::max(grenze - int(em.bnr), 0)));
        std::memcpy(te.b + em.bnr, p, k);
        em.bnr = uint16_t(em.bnr + k);
        p += k;
        if (em.bnr >= grenze) {
          if (em.tlg == 2 && te.b[1] >= kLaengeMin)
            em.tlg = uint16_t(te.b[1] + 2);
          else
            EmpfangFertig(end);
        }
      }
    }
  }
  if (end.st) em.toc = end.st->av.Tick + Sekunden2Ticks(end.st->av, end.bp.t2);
}

void EmpfangTick(T_ComVar& end) {
  if (end.em.bnr > 0 && end.st && TickErreicht(end.st->av.Tick, end.em.toc)) EmpfangFertig(end);
}

}  // namespace telebench
