#include "link/Verbindung.h"

#include <QStringList>
#include <QtEndian>

#include "config/TextTable.h"
#include "core/Meldung.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "link/Apci.h"
#include "core/LinkServices.h"
#include "link/Empfang.h"
#include "link/Sequenz.h"
#include "core/Ticks.h"

namespace telebench {

namespace {

uint32_t Jetzt(const T_ComVar& end) { return end.st->av.Tick; }

void Geaendert(T_ComVar& end) {
  if (end.st->connection) end.st->connection->EndChanged(end);
}

// Sequence state of a new connection.
void SequenzZuruecksetzen(T_ComVar& end) {
  end.ctl.vr = 0;
  end.ctl.vs = 0;
  end.ctl.ack = 0;
  end.ctl.uhrt2 = 0;
  end.ctl.wzl = 0;
  end.se.socketerr = false;
}

void BestaetigungenAus(T_ComVar& end) {
  const uint32_t vorher = Jetzt(end) - 1;
  end.se.uhrstrtcon = vorher;
  end.se.uhrstopcon = vorher;
  end.se.uhrtestcon = vorher;
}

// A new connection starts stopped; answers and supervisions that belonged to
// the previous connection are dropped.
void NeueVerbindung(T_ComVar& end, const VerbindungsDaten& d) {
  end.lport = d.lokalPort;
  end.rport = d.fernPort;
  end.vid.ips = d.fernIp;
  end.vid.ipd = d.lokalIp;
  end.vid.prts = qToBigEndian(d.fernPort);
  end.vid.prtd = qToBigEndian(d.lokalPort);
  end.connected = true;
  end.se.startdt = false;
  end.se.stopdt = false;
  BestaetigungenAus(end);
  end.se.strtcon = Jetzt(end) - 1;
  end.se.stopcon = Jetzt(end) - 1;
  SequenzZuruecksetzen(end);
  T3Starten(end);
}

void VerbindungsText(T_ComVar& end, int textNr, const VerbindungsDaten& d) {
  const QStringList werte = {IpText(d.lokalIp), QString::number(d.lokalPort), IpText(d.fernIp),
                             QString::number(d.fernPort)};
  MeldeText(end, FormatText(end.st->av.GetText(textNr), werte), msVerbindung);
}

bool Nimmt(const T_ComVar& end, uint32_t peer) {
  const uint32_t erlaubt = end.bp.ipa.addr;
  return end.bp.fkt == fktServer && (erlaubt == 0 || erlaubt == peer);
}

// The connection is gone: what belonged to it ends with it. Sends still
// waiting for the socket are reported and logged.
void VerbindungWeg(T_ComVar& end) {
  end.connected = false;
  WarteAufgeben(end);
  end.se.startdt = false;
  end.se.stopdt = false;
  end.ctl.ack = end.ctl.vs;  // no t1 of the lost connection stays pending
}

void PortsWeg(T_ComVar& end) {
  end.lport = 0;
  end.rport = 0;
}

}  // namespace

QString IpText(uint32_t ip) {
  return QStringLiteral("%1.%2.%3.%4").arg(ip & 0xFF).arg((ip >> 8) & 0xFF).arg((ip >> 16) & 0xFF).arg(ip >> 24);
}

uint32_t IpAusText(const QString& s, bool* ok) {
  const QStringList teile = s.trimmed().split(u'.');
  bool gut = teile.size() == 4;
  uint32_t ip = 0;
  for (int i = 0; gut && i < 4; ++i) {
    bool zahl = false;
    const uint v = teile[i].toUInt(&zahl);
    gut = zahl && v <= 255 && !teile[i].isEmpty();
    ip |= uint32_t(v & 0xFF) << (8 * i);
  }
  if (ok) *ok = gut;
  return gut ? ip : 0;
}

// A host name in the entry is not resolved: the address stored with it is taken.
uint32_t FernAdresse(const T_BetriebsPar& bp) {
  const uint32_t ip = IpAusText(bp.ipstr.str());
  return ip ? ip : bp.ipa.addr;
}

bool KannNichtOeffnen(const T_ComVar& end) {
  if (end.bp.fkt == fktAus) return true;
  if (end.bp.fkt == fktClient) return FernAdresse(end.bp) == 0;
  return false;
}

void T0Starten(T_ComVar& end) {
  if (end.open && end.bp.fkt == fktClient) end.se.uhrt0 = Jetzt(end) + Sekunden2Ticks(end.st->av, end.bp.t0);
}

void EndeVorbereiten(T_ComVar& end) {
  SequenzZuruecksetzen(end);
  if (end.bp.frtyp > 2) end.bp.frtyp = 0;
  end.ipa = end.bp.ipa.addr;
  end.em.tlg = kUnsynMax;
  end.em.syn = false;
  end.em.ekm = 0;
  end.se.akt = 0;
  end.se.lnk = lnkVorbereitet;
  end.se.startdt = false;
  end.se.stopdt = false;
  // The file transfer and the send definitions start afresh with the end.
  if (end.st->sources) end.st->sources->PrepareEnd(end);
}

void EndeOeffnen(T_ComVar& end) {
  Station& st = *end.st;
  BestaetigungenAus(end);
  end.se.uhrcl = Jetzt(end) - 1;
  if (end.bp.fkt == fktMonitor) {
    // A monitor is open exactly while its capture runs.
    end.open = st.capture && st.capture->CaptureStart(end);
    Geaendert(end);
    return;
  }
  if (!end.istClientOderServer()) {
    end.open = false;
    return;
  }
  end.open = true;
  MeldeOffenZu(end, stEndeOffen);
  if (end.se.lnk != lnkWiederholt) end.se.lnk = lnkOffen;
  if (end.bp.fkt == fktServer) {
    if (end.pss && !end.pss->Lauscht()) {
      const int fehler = end.pss->Lauschen(EffektiverPort(end.bp));
      if (fehler) SocketFehler(end, fehler);
    }
  } else if (end.pcs && !end.pcs->Aktiv()) {
    if (end.bp.anr >= 0 && !st.av.ips.isEmpty()) {
      if (end.bp.anr >= st.av.ips.size()) end.bp.anr = 0;
      const QString lokal = st.av.ips[end.bp.anr];
      if (const int fehler = end.pcs->Binden(lokal))
        MeldeText(end, lokal + st.av.GetText(kTxtBindFailed) + QStringLiteral("%1").arg(uint32_t(fehler), 8, 16, QChar(u'0')).toUpper(),
                  msFehler);
    }
    end.pcs->Verbinden(IpText(FernAdresse(end.bp)), EffektiverPort(end.bp));
  }
  Geaendert(end);
}

void EndeSchliessen(T_ComVar& end) {
  if (!end.open) return;
  if (end.bp.fkt == fktMonitor) {
    if (end.st->capture) end.st->capture->CaptureStop(end);
  } else if (end.bp.fkt == fktServer) {
    if (end.pss) end.pss->VerbindungSchliessen(end);
  } else if (end.bp.fkt == fktClient) {
    if (end.pcs) end.pcs->Schliessen();
  }
  VerbindungWeg(end);
  MeldeOffenZu(end, stEndeZu);
  PortsWeg(end);
  if (end.bp.fkt == fktServer) end.ipa = end.bp.ipa.addr;
  end.open = false;
  end.se.lnk = lnkVorbereitet;
  end.se.uhrcl = Jetzt(end) - 1;
  // A reopen still pending from an error close belongs to the end being
  // switched off; switched on again meanwhile, it would open the end twice
  // and drop the close scheduled for the new connection.
  end.se.uhrop = Jetzt(end) - 1;
  Geaendert(end);
}

void EndeStarten(T_ComVar& end) {
  EndeVorbereiten(end);
  if (KannNichtOeffnen(end)) return;
  EndeOeffnen(end);
  T0Starten(end);
}

void Es2OffWhileMonitoring(Station& st) {
  if (st.es1.bp.fkt != fktMonitor || st.es2.bp.fkt == fktAus) return;
  EndeSchliessen(st.es2);
  st.es2.bp.fkt = fktAus;
  Geaendert(st.es2);
}

void OnlineSetzen(Station& st, bool online) {
  T_AllgVar& av = st.av;
  ConnectionServices* vd = st.connection;
  T_ComVar* enden[2] = {&st.es1, &st.es2};
  auto timerAus = [&] {
    for (T_ComVar* e : enden) {
      BestaetigungenAus(*e);
      e->se.uhrcl = av.Tick - 1;
    }
  };
  auto flagSetzen = [&](bool an) {
    av.online = an;
    av.files.paramRec.flag(kFlagOnline) = an ? 1 : 0;
  };

  if (online) {
    if (vd) vd->UhrAusrichten();
    flagSetzen(true);
    timerAus();
    if (vd) vd->RenewLogName();
    if (vd) vd->ZeroCounters();
    if (KannNichtOeffnen(st.es1) && KannNichtOeffnen(st.es2)) {
      flagSetzen(false);
      if (st.display) st.display->ShowMsg(av.GetText(kTxtNoEndCanOpen), MsgKind::Warning);
    } else {
      EndeStarten(st.es1);
      EndeStarten(st.es2);
      if (!st.es1.open && !st.es2.open) flagSetzen(false);
    }
    if (vd) vd->ShowOnline(av.online);
    if (vd) vd->BuildTransferDirectory();
    return;
  }

  // Received I frames are acknowledged before the link is dropped.
  for (T_ComVar* e : enden) {
    if (e->connected && e->ctl.uhrt2 != 0) {
      e->ctl.uhrt2 = 0;
      SendeS(*e);
    }
  }
  flagSetzen(false);
  timerAus();
  EndeSchliessen(st.es1);
  EndeSchliessen(st.es2);
  if (st.es1.pss) st.es1.pss->Schliessen();
  if (vd) vd->DateiSchliessen();
  if (vd) vd->ShowOnline(false);
}

void ClientVerbunden(T_ComVar& end, const VerbindungsDaten& d) {
  if (!end.open) {
    if (end.pcs) end.pcs->Schliessen();
    return;
  }
  NeueVerbindung(end, d);
  // The connection is established: t0 is done. A later loss arms it anew,
  // so an old deadline never expires during the reconnection.
  end.se.uhrt0 = Jetzt(end) - 1;
  end.se.uhrstrtdt = Jetzt(end) + kStartdtTicks;
  end.se.lnk = lnkVerbunden;
  Geaendert(end);
  VerbindungsText(end, kTxtConnected, d);
}

void ClientGetrennt(T_ComVar& end) {
  VerbindungWeg(end);
  MeldeEreignis(end, evGetrennt, 0);
  PortsWeg(end);
  if (end.open) {
    end.se.lnk = lnkOffen;
    SchliessenPlanen(end);
    if (!TickAnstehend(end.se.uhrt0, Jetzt(end), TicksHoechstens(end.bp.t0))) T0Starten(end);
  }
  Geaendert(end);
}

T_ComVar* ServerAnnehmen(Station& st, const VerbindungsDaten& d) {
  T_ComVar* nimmt = nullptr;
  bool belegt = false;
  for (T_ComVar* e : {&st.es1, &st.es2}) {
    if (!Nimmt(*e, d.fernIp)) continue;
    // An end that is switched off takes no connection; it would run no procedures.
    if (!e->connected && e->open) {
      nimmt = e;
      break;
    }
    belegt = true;
  }
  if (!nimmt) {
    T_ComVar& melder = st.es1.bp.fkt == fktServer ? st.es1 : st.es2;
    MeldeEreignis(melder, belegt ? evEndeBelegt : evAdrAbgelehnt, d.fernIp);
    return nullptr;
  }
  T_ComVar& end = *nimmt;
  NeueVerbindung(end, d);
  end.ipa = d.fernIp;
  end.bp.anr = int32_t(st.av.ips.indexOf(IpText(d.lokalIp)));
  end.se.lnk = lnkVerbunden;
  Geaendert(end);
  VerbindungsText(end, kTxtConnectionAccepted, d);
  return nimmt;
}

void ServerGetrennt(T_ComVar& end) {
  VerbindungWeg(end);
  PortsWeg(end);
  end.ipa = end.bp.ipa.addr;
  MeldeEreignis(end, evGetrennt, 0);
  if (end.open) end.se.lnk = lnkOffen;
  Geaendert(end);
}

void SocketFehler(T_ComVar& end, int code, const QString& systemText) {
  if (!end.open) return;
  MeldeEreignis(end, evSocketFehler, uint32_t(code), systemText);
  SchliessenPlanen(end);
}

void SocketLesen(T_ComVar& end, const std::function<int(uint8_t*, int)>& lesen) {
  uint8_t puffer[kLeseBlock];
  for (;;) {
    const int n = lesen(puffer, kLeseBlock);
    if (n <= 0) break;
    EmpfangBytes(end, puffer, n);
  }
  LedZuenden(end.LedR);
}

}  // namespace telebench
