#include "link/Apci.h"

#include <algorithm>
#include <cstring>

#include "core/Meldung.h"
#include "core/Station.h"
#include "core/LinkServices.h"
#include "link/Empfang.h"
#include "link/Sequenz.h"
#include "link/Sockets.h"
#include "link/Verbindung.h"
#include "core/Ticks.h"

namespace telebench {

namespace {

Station& St(const T_ComVar& end) { return *end.st; }
uint32_t Jetzt(const T_ComVar& end) { return end.st->av.Tick; }
SendSources* Quellen(const T_ComVar& end) { return end.st->sources; }
uint16_t Seq(uint32_t v) { return uint16_t(v & kSeqModulo); }

uint32_t WarteTicks(const T_ComVar& end) { return Millis2Ticks(kWarteMs, St(end).av.msjetick); }

// Sent N(R): V(R), or one more under link test 3.
uint16_t SendeNr(const T_ComVar& end) {
  const uint16_t nr = end.se.lt[ltNrPlus] ? Seq(end.ctl.vr + 1u) : end.ctl.vr;
  return uint16_t(nr << 1);
}

int SendeBytes(T_ComVar& end, const T_Telegramm& te) {
  const int n = std::clamp<int>(te.lg, 0, kTeBytes);
  if (end.bp.fkt == fktServer) return end.pss ? end.pss->Senden(end, te.b, n) : kSendeOhneVerbindung;
  return end.pcs ? end.pcs->Senden(te.b, n) : kSendeOhneVerbindung;
}

void DuplexKopie(T_ComVar& end, const T_Telegramm& te);

// The send is over (taken, or finally refused): report, light, log. A peer
// that takes nothing ends the sending on its connection, and the connection.
void Abschliessen(T_ComVar& end, T_Telegramm& te, int erg, bool duplex) {
  if (erg < 0) {
    MeldeEreignis(end, evSendFehler, uint32_t(-erg));
    if (erg == kSendeBlockiert) {
      end.se.socketerr = true;
      SchliessenPlanen(end);
    }
  }
  LedZuenden(end.LedT);
  te.ek = end.se.snr;
  AnhaengenVId(end.vid, te);
  if (St(end).log) St(end).log->LogAppend(te);
  if (duplex) DuplexKopie(end, te);
}

// Longer than IEC 60870-5-104 allows: more than 253 octets behind the length
// octet, by the length octet or by the bytes to send.
bool ZuLang(const T_Telegramm& te) { return te.lg > kLaengeMax + 2 || (te.lg >= 2 && te.b[1] > kLaengeMax); }

// The sends queued behind a refused one are given up unsent: the oldest is
// finished as finally refused, the others never had their turn.
void Aufgeben(T_ComVar& end) {
  T_VarSenden& se = end.se;
  if (se.warte.empty()) return;
  T_SendeAuftrag a = se.warte.front();
  se.warte.clear();
  se.versuche = 0;
  Abschliessen(end, a.te, kSendeBlockiert, a.duplex);
}

// Numbers an I frame and hands any telegram to the socket. A refused send
// waits in se.warte; while anything waits, later telegrams queue behind it
// so that the peer sees them in order. The queue is bounded: a peer that
// stops reading while it keeps asking (TESTFR act) fills it, and that ends
// the sending on the connection as the last refusal would. After that,
// nothing is sent until a new connection.
void SendenTe(T_ComVar& end, T_Telegramm& te, bool duplex) {
  T_ControlFieldVar& ctl = end.ctl;
  T_VarSenden& se = end.se;
  if (se.socketerr) return;
  if (ZuLang(te)) {
    // Never on the wire: logged with the length error, no number spent.
    te.stat = stLaenge;
    te.ek = se.snr;
    AnhaengenVId(end.vid, te);
    if (St(end).log) St(end).log->LogAppend(te);
    return;
  }
  if (te.ta == taI) {
    ctl.t1[ctl.vs % 1024] = Jetzt(end) + Sekunden2Ticks(St(end).av, end.bp.t1);
    if (te.stat != stRoh) {
      if (se.lt[ltNsMinus] && ctl.vs > 0)
        ctl.vs = Seq(ctl.vs - 1u);
      else if (se.lt[ltNsPlus])
        ctl.vs = Seq(ctl.vs + 1u);
      te.snr = uint16_t(ctl.vs << 1);
      ctl.vs = Seq(ctl.vs + 1u);
      te.rnr = SendeNr(end);
      ctl.uhrt2 = 0;
      ctl.wzl = 0;
    }
  }
  if (!se.warte.empty()) {
    if (se.warte.size() >= kWarteMax)
      Aufgeben(end);
    else
      se.warte.push_back({te, duplex});
    return;
  }
  const int erg = SendeBytes(end, te);
  if (erg == kSendeBlockiert) {
    se.warte.push_back({te, duplex});
    se.versuche = 1;
    se.uhrwdh = Jetzt(end) + WarteTicks(end);
    return;
  }
  Abschliessen(end, te, erg, duplex);
}

// The telegram the pump sent goes out on the other end as well; if that end
// may not send now it is tried once more 300 ms later.
void DuplexKopie(T_ComVar& end, const T_Telegramm& te) {
  T_ComVar& o = St(end).otherEnd(end);
  T_Telegramm k = te;
  k.lg = int16_t(k.lg - k.idm);
  k.idm = 0;
  if (DarfSenden(o)) {
    o.se.te = k;
    SendenTe(o, o.se.te, false);
    return;
  }
  if (o.se.dupwarte) MeldeEreignis(o, evDuplex, 0);  // an older copy still waiting is given up
  o.se.dup = k;
  o.se.dupwarte = true;
  o.se.uhrdup = Jetzt(o) + WarteTicks(o);
}

// Arms a supervision timer unless it already runs into the future (at most
// t1 ahead; an old disarmed value is no running timer).
void Ueberwachen(T_ComVar& end, uint32_t& uhr) {
  const uint32_t t = Jetzt(end);
  if (uhr == t || !TickAnstehend(uhr, t, TicksHoechstens(end.bp.t1)))
    uhr = t + Sekunden2Ticks(St(end).av, end.bp.t1);
}

uint32_t ConZeit(const T_ComVar& end) {
  const uint32_t t = Jetzt(end);
  return end.se.lt[ltConSpaet] ? t + Sekunden2Ticks(St(end).av, end.bp.t2 / 2) : t;
}

T_Telegramm Leer() {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  return te;
}

}  // namespace

uint32_t Millis2Ticks(uint32_t ms, uint32_t msjetick) {
  const uint32_t m = msjetick ? msjetick : 1;
  return std::max<uint32_t>(1, (ms + m - 1) / m);
}

void Senden(T_ComVar& end) { SendenTe(end, end.se.te, false); }

void SendeS(T_ComVar& end) {
  if (!end.connected) return;
  if (end.se.lt[ltKeinS]) {
    end.ctl.uhrt2 = kLinktestWiederholung;
    return;
  }
  T_Telegramm& te = end.se.tsu;
  te = Leer();
  te.ta = taS;
  te.lg = 6;
  te.stat = stOk;
  te.b[0] = kStartByte;
  te.b[1] = 4;
  te.b[2] = 0x01;
  te.rnr = SendeNr(end);
  end.ctl.uhrt2 = 0;
  end.ctl.wzl = 0;
  SendenTe(end, te, false);
}

void BildeU(T_ComVar& end, T_Telegramm& te, uint8_t code) {
  te = Leer();
  te.ta = taU;
  te.lg = 6;
  te.stat = stOk;
  te.b[0] = kStartByte;
  te.b[1] = 4;
  te.snr = uint16_t(code + 3);
  te.rnr = 0;
  if (code == uStartdtAct) Ueberwachen(end, end.se.uhrstrtcon);
  if (code == uStopdtAct) Ueberwachen(end, end.se.uhrstopcon);
  if (code == uTestfrAct) Ueberwachen(end, end.se.uhrtestcon);
}

void SendeU(T_ComVar& end, uint8_t code) {
  if (!end.connected) return;
  BildeU(end, end.se.tsu, code);
  SendenTe(end, end.se.tsu, false);
}

void T3Starten(T_ComVar& end) {
  if (end.bp.t3 != 0) end.se.uhrtfr = Jetzt(end) + Sekunden2Ticks(St(end).av, end.bp.t3);
}

bool DarfSenden(const T_ComVar& end) {
  const T_VarSenden& se = end.se;
  if (!end.connected || se.socketerr || se.lt[ltStumm]) return false;
  if (!se.startdt && !se.sofse) return false;
  // A client's STARTDT time lies at most 10 ticks ahead while it is still to come.
  const bool startzeitVorbei = !TickAnstehend(se.uhrstrtdt, Jetzt(end), kStartdtTicks);
  if (!(startzeitVorbei || end.bp.fkt != fktClient || se.lt[ltKeinStartdt])) return false;
  return Seq(uint32_t(end.ctl.vs) - end.ctl.ack) < end.bp.k;
}

bool NaechstesTelegramm(T_ComVar& end) {
  T_VarSenden& se = end.se;
  SendSources* q = Quellen(end);
  const bool dup = St(end).av.ap.duplex != 0;
  if (se.sofse) {
    se.sofse = false;
    if (se.sendufr > 0) {
      if (q && q->BuildSendSet(end, se.sendufr)) SendenTe(end, se.te, dup);
      se.sendufr = 0;
      return true;
    }
    if (q && q->DueDefinition(end)) {
      se.te.stat = stOhneStartdt;  // sent on explicit request outside data transfer
      SendenTe(end, se.te, dup);
    }
    return true;
  }
  if (!q) return false;
  const bool da = (se.c.lg != 0 && q->QuittungBilden(end)) || q->AntwortFaellig(end) ||
                  q->DueDefinition(end) || q->DateiSenden(end);
  if (da) SendenTe(end, se.te, dup);
  return da;
}

void SendePumpe(T_ComVar& end) {
  for (int i = 0; i < kPumpeMax; ++i) {
    // Telegrams leave in order: nothing new while a send or its duplex copy waits.
    if (!end.se.warte.empty() || St(end).otherEnd(end).se.dupwarte) return;
    if (!DarfSenden(end) || !NaechstesTelegramm(end)) return;
  }
}

void ZeitUeberwachung(T_ComVar& end) {
  const uint32_t t = Jetzt(end);
  T_VarSenden& se = end.se;
  T_ControlFieldVar& ctl = end.ctl;

  // t0 belongs to a client's connection attempt; a stale value on an end that
  // became a server must not take the station offline.
  if (t == se.uhrt0 && !end.connected && end.bp.fkt == fktClient) {
    MeldeEreignis(end, evT0, 0);
    OnlineSetzen(St(end), false);
    return;
  }
  if (t == se.uhrcl && end.open) {
    EndeSchliessen(end);
    end.open = true;
    // A client says that it is trying again; a server waits as before.
    se.lnk = end.bp.fkt == fktClient ? lnkWiederholt : lnkOffen;
    se.uhrop = t + kWiederOeffnenTicks;
    if (St(end).connection) St(end).connection->EndChanged(end);
  }
  // A server end that took a new peer while waiting is not opened over it.
  if (t == se.uhrop && end.open && !end.connected) EndeOeffnen(end);
  if (ctl.ack != ctl.vs && t == ctl.t1[ctl.ack % 1024]) {
    MeldeEreignis(end, evT1, ctl.ack);
    SchliessenPlanen(end);
  }
  if (t == se.uhrstrtdt && end.connected && end.open) {
    if (se.lt[ltKeinStartdt])
      se.uhrstrtdt += kLinktestWiederholung;
    else
      SendeU(end, uStartdtAct);
  }
  if (t == se.uhrstrtcon) {
    MeldeEreignis(end, evStartdtCon, 0);
    SchliessenPlanen(end);
  }
  if (t == se.uhrstopcon) {
    MeldeEreignis(end, evStopdtCon, 0);
    SchliessenPlanen(end);
  }
  if (t == se.uhrtestcon) {
    MeldeEreignis(end, evTestfrCon, 0);
    SchliessenPlanen(end);
  }
  if (ctl.uhrt2 > 0) {
    --ctl.uhrt2;
    if (se.stopdt) ctl.uhrt2 = 0;
    if (ctl.uhrt2 == 0) SendeS(end);
  }
  if (t == se.strtcon) {
    SendeU(end, uStartdtCon);
    se.startdt = true;
    end.em.te.ta = taU;
    if (SendSources* q = Quellen(end)) q->TriggerPruefen(end);
  }
  if (t == se.stopcon) {
    se.stopdt = false;
    SendeU(end, uStopdtCon);
  }
  if (t == se.uhrtfr && end.istClientOderServer()) {
    T3Starten(end);
    SendeU(end, uTestfrAct);
  }
  if (SendSources* q = Quellen(end)) q->DateiTick(end);
}

void EndeTick(T_ComVar& end) {
  if (!end.open || end.bp.fkt == fktMonitor || end.se.akt) return;
  end.se.akt = 1;
  ZeitUeberwachung(end);
  SendePumpe(end);
  end.se.akt = 0;
}

void ReaktionEmpfang(T_ComVar& end) {
  T_Telegramm& te = end.em.te;
  T_VarSenden& se = end.se;
  if (te.stat == stOk) T3Starten(end);
  if ((te.ta == taI || te.ta == taU) && end.ctl.wzl >= end.bp.w) SendeS(end);
  if (te.stat != stOk && te.stat != stTypUnbekannt && te.stat != stTyp101) return;

  if (te.ta == taU) {
    const uint32_t t = Jetzt(end);
    switch (te.b[2] & 0xFC) {
      case uStartdtAct:
        if (!se.lt[ltKeineCon]) se.strtcon = ConZeit(end);
        break;
      case uStartdtCon:
        se.uhrstrtcon = t - 1;
        se.startdt = true;
        if (SendSources* q = Quellen(end)) q->TriggerPruefen(end);
        break;
      case uStopdtAct:
        se.startdt = false;
        se.stopdt = true;
        if (!se.lt[ltKeineCon]) se.stopcon = ConZeit(end);
        break;
      case uStopdtCon:
        se.uhrstopcon = t - 1;
        se.stopdt = false;
        break;
      case uTestfrAct:
        if (!se.lt[ltKeineCon]) SendeU(end, uTestfrCon);
        break;
      case uTestfrCon:
        se.uhrtestcon = t - 1;
        break;
      default:
        break;
    }
    return;
  }
  if ((te.ta == taI || te.ta == taS) && !se.lt[ltStumm]) {
    if (SendSources* q = Quellen(end)) {
      q->TriggerPruefen(end);
      q->BefehlEmpfangen(end);
    }
  }
}

void WarteBedienen(T_ComVar& end) {
  T_VarSenden& se = end.se;
  const uint32_t t = Jetzt(end);
  while (!se.warte.empty() && t == se.uhrwdh) {
    const int erg = SendeBytes(end, se.warte.front().te);
    ++se.versuche;
    if (erg == kSendeBlockiert && se.versuche < kSendeVersuche) {
      se.uhrwdh = t + WarteTicks(end);
      break;
    }
    if (erg == kSendeBlockiert) {  // the 20th refusal
      Aufgeben(end);
      break;
    }
    T_SendeAuftrag a = se.warte.front();
    se.warte.pop_front();
    se.versuche = 0;
    Abschliessen(end, a.te, erg, a.duplex);
    // The next one in the queue has its first attempt at once.
  }
  if (se.dupwarte && t == se.uhrdup) {
    se.dupwarte = false;
    if (DarfSenden(end)) {
      se.te = se.dup;
      SendenTe(end, se.te, false);
    } else {
      MeldeEreignis(end, evDuplex, 0);
    }
  }
}

void WarteAufgeben(T_ComVar& end) {
  T_VarSenden& se = end.se;
  while (!se.warte.empty()) {
    T_SendeAuftrag a = se.warte.front();
    se.warte.pop_front();
    Abschliessen(end, a.te, kSendeOhneVerbindung, a.duplex);
  }
  se.versuche = 0;
}

void MainTickEnd(T_ComVar& end) {
  LedTick(end.LedR);
  LedTick(end.LedT);
  EmpfangTick(end);
  WarteBedienen(end);
  EndeTick(end);
  if (end.open && end.bp.fkt == fktMonitor && end.st->capture) end.st->capture->CaptureTick(end);
}

}  // namespace telebench
