#pragma once
// A log written by the station's own log writer with a fixed clock: every
// type of the catalogue, S and U frames, internal messages of every layout,
// faulty frames and captured network frames. Shared by the golden tests of
// the views and the dump benchmark.
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "config/TextTable.h"
#include "core/Meldung.h"
#include "core/Station.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "decode/ShortTypeNames.h"
#include "log/LogStore.h"

namespace telebench {

namespace views_fixture {

using Bytes = std::vector<uint8_t>;

// 2024-03-07 13:25:00.000 local time, in ms since 1970 local.
constexpr int64_t kStart = 19789LL * 86400000 + (13 * 3600 + 25 * 60) * 1000LL;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes Le16(int v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes Le24(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)}; }
inline Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes Float(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return Le32(u);
}

// CP56Time2a: k 0 valid (Thu 7 Mar 2024 13:25:01,234), 1 invalid and
// summer time, 2 day of week 0 with day and month 0.
inline Bytes Cp56(int k) {
  switch (k % 3) {
    case 0: return {0xD2, 0x04, 25, 13, 7 | 4 << 5, 3, 24};
    case 1: return {0x10, 0x27, 25 | 0x80, 13 | 0x80, 7 | 4 << 5, 3, 24};
    default: return {0x00, 0x00, 0x40 | 59, 23, 0, 0, 99};
  }
}
inline Bytes Cp24(int k) { return k % 2 ? Bytes{0x10, 0x27, 25 | 0x80} : Bytes{0xD2, 0x04, 25}; }

// The element of object k (0..2) of type t, time tag included.
inline Bytes Element(int t, int k) {
  const int i = k % 3;
  const int16_t nva[] = {16000, -32768, 3};
  const int16_t sva[] = {1234, -1, -32768};
  const float fl[] = {3.14159f, -0.001f, 1.0e10f};
  const uint8_t qds[] = {0x00, 0x11, 0xF0};
  const uint8_t qos[] = {0x80, 0x00, 0x05};
  const uint8_t qpm[] = {0x01, 0xC2, 0x05};
  const Bytes cp16 = Le16(1500 + 1000 * i);
  Bytes v;
  switch (t) {
    case 1: case 2: case 30: v = {Bytes{0x01, 0x80, 0xF1}[i]}; break;
    case 3: case 4: case 31: v = {Bytes{0x02, 0x81, 0x73}[i]}; break;
    case 5: case 6: case 32: v = {Bytes{0x05, 0xC0, 0x3F}[i], qds[i]}; break;
    case 7: case 8: case 33: v = Bytes{0x55, 0xAA, uint8_t(0x0F * i), 0xF0} + Bytes{qds[i]}; break;
    case 9: case 10: case 21: case 34: v = Le16(nva[i]); if (t != 21) v = v + Bytes{qds[i]}; break;
    case 11: case 12: case 35: v = Le16(sva[i]) + Bytes{qds[i]}; break;
    case 13: case 14: case 36: v = Float(fl[i]) + Bytes{qds[i]}; break;
    case 15: case 16: case 37: v = Le32(i == 0 ? 123456u : i == 1 ? uint32_t(-5) : 0u) + Bytes{Bytes{0x01, 0xA2, 0x5F}[i]}; break;
    case 17: case 38: v = Bytes{Bytes{0x01, 0x8A, 0x0E}[i]} + cp16; break;
    case 18: case 39: v = Bytes{Bytes{0x3F, 0x41, 0x80}[i], Bytes{0x00, 0x08, 0x91}[i]} + cp16; break;
    case 19: case 40: v = Bytes{Bytes{0x0F, 0x03, 0x00}[i], Bytes{0x00, 0x08, 0x91}[i]} + cp16; break;
    case 20: v = Bytes{0xFF, 0x00, 0x0F, 0xF0} + Bytes{qds[i]}; break;
    case 45: case 58: v = {Bytes{0x81, 0x01, 0x0D}[i]}; break;
    case 46: case 59: v = {Bytes{0x82, 0x01, 0x06}[i]}; break;
    case 47: case 60: v = {Bytes{0x02, 0x81, 0x00}[i]}; break;
    case 48: case 61: v = Le16(nva[i]) + Bytes{qos[i]}; break;
    case 49: case 62: v = Le16(sva[i]) + Bytes{qos[i]}; break;
    case 50: case 63: v = Float(fl[i]) + Bytes{qos[i]}; break;
    case 51: case 64: v = Bytes{0x01, 0x02, 0x04, 0x80}; break;
    case 70: v = {Bytes{0x02, 0x80, 0x05}[i]}; break;
    case 100: v = {Bytes{20, 21, 5}[i]}; break;
    case 101: v = {Bytes{0x45, 0x05, 0x80}[i]}; break;
    case 104: case 107: v = Le16(0x55AA); break;
    case 105: v = {Bytes{1, 2, 3}[i]}; break;
    case 110: v = Le16(nva[i]) + Bytes{qpm[i]}; break;
    case 111: v = Le16(sva[i]) + Bytes{qpm[i]}; break;
    case 112: v = Float(fl[i]) + Bytes{qpm[i]}; break;
    case 113: v = {Bytes{1, 3, 7}[i]}; break;
    case 120: v = Le16(3) + Le24(70000) + Bytes{0x80}; break;
    case 121: v = Le16(3) + Bytes{1} + Le24(2048) + Bytes{0x00}; break;
    case 122: v = Le16(3) + Bytes{1} + Bytes{Bytes{1, 2, 6}[i]}; break;
    case 123: v = Le16(3) + Bytes{1} + Bytes{3, 0x5A}; break;
    case 124: v = Le16(3) + Bytes{1} + Bytes{0x41}; break;
    case 126: v = Le16(3) + Le24(70000) + Bytes{0x20}; break;
    case 127: v = Le16(3) + Cp56(0); break;
    default: break;
  }
  if (TypHasCP56(t)) v = v + Cp56(k);
  else if (TypHasTime(t)) v = v + Cp24(k);
  else if (t == 126) v = v + Cp56(k);
  const int L = ElemLen(t);
  if (int(v.size()) < L) v.resize(size_t(L), uint8_t(0x30 + k));
  if (int(v.size()) > L && t != 125) v.resize(size_t(L));
  return v;
}

// Writes the fixture through LogStore; the clock advances as the telegrams
// arrive. ES1 is a client of the RTU 192.168.10.20:2404, ES2 a server for
// 10.0.0.5.
class Bauer {
 public:
  Bauer(Station& st, LogStore& log, int64_t& uhr) : st_(st), log_(log), uhr_(uhr) {}

  void Zeit(int64_t ms) { uhr_ += ms; }

  T_Telegramm Leer() {
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    return te;
  }

  // The identity from the receiving point of view, swapped for sent telegrams.
  void Ident(T_Telegramm& te) {
    const bool es2 = te.ek == ekE2 || te.ek == ekS2;
    const Bytes rtu = es2 ? Bytes{10, 0, 0, 5} : Bytes{192, 168, 10, 20};
    const Bytes wir = es2 ? Bytes{10, 0, 0, 1} : Bytes{192, 168, 10, 1};
    const Bytes prtRtu = es2 ? Bytes{0x9C, 0x40} : Bytes{0x09, 0x64};   // 40000 : 2404
    const Bytes prtWir = es2 ? Bytes{0x09, 0x64} : Bytes{0xC3, 0xCB};   // 2404 : 50123
    const bool empfangen = EkEmpfangen(te.ek);
    const Bytes v = (empfangen ? rtu + wir + prtRtu + prtWir : wir + rtu + prtWir + prtRtu);
    std::copy(v.begin(), v.end(), te.b + te.lg);  // also when empty
    te.lg = int16_t(te.lg + 12);
    te.idm = 12;
  }

  T_Telegramm Apdu(uint8_t ta, uint8_t ek, uint16_t snr, uint16_t rnr, const Bytes& asdu) {
    T_Telegramm te = Leer();
    te.ta = ta;
    te.ek = ek;
    te.strt = kStartByte;
    te.snr = snr;
    te.rnr = rnr;
    std::copy(asdu.begin(), asdu.end(), te.b + 6);  // also when empty
    te.lg = int16_t(6 + asdu.size());
    te.tlg = uint8_t(te.lg - 2);
    te.stat = stOk;
    return te;
  }

  // An I frame with n objects of type t; status from the ASDU check unless given.
  T_Telegramm I(uint8_t ek, int t, int n, bool sq, uint8_t urs, uint16_t ca, uint32_t oa, int stat = -1,
                uint8_t ori = 0) {
    Bytes asdu = {uint8_t(t), uint8_t(n | (sq ? 0x80 : 0)), urs, ori};
    asdu = asdu + Le16(ca);
    if (t == 125) {
      asdu = asdu + Le24(oa) + Le16(3) + Bytes{1, 20};
      for (int i = 0; i < 20; ++i) asdu.push_back(uint8_t('A' + i));
    } else {
      for (int k = 0; k < n; ++k) {
        if (k == 0 || !sq) asdu = asdu + Le24(oa + uint32_t(sq ? 0 : k));
        asdu = asdu + Element(t, k);
      }
    }
    const bool gesendet = !EkEmpfangen(ek);
    T_Telegramm te = Apdu(taI, ek, uint16_t((gesendet ? ns_ : nr_) << 1), uint16_t((gesendet ? nr_ : ns_) << 1), asdu);
    (gesendet ? ns_ : nr_)++;
    if (stat < 0)
      CheckAsdu(te, st_.av);
    else
      te.stat = uint8_t(stat);
    return te;
  }

  void Log(T_Telegramm te, bool ident = true, int64_t ms = 137) {
    Zeit(ms);
    if (ident) Ident(te);
    log_.LogAppend(te);
  }

  // An Ethernet frame with IPv4 and TCP (or ARP for status 55).
  T_Telegramm Rahmen(uint8_t ta, uint8_t stat, uint8_t ek, bool vlan, uint8_t flags) {
    T_Telegramm te = Leer();
    te.ta = ta;
    te.stat = stat;
    te.ek = ek;
    Bytes f = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB};
    if (vlan) f = f + Bytes{0x81, 0x00, 0x00, 0x05};
    if (stat == 55) {
      f = f + Bytes{0x08, 0x06, 0x00, 0x01, 0x08, 0x00, 6, 4, 0x00, 0x01} +
          Bytes{0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 192, 168, 10, 20} +
          Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 192, 168, 10, 1};
    } else {
      const Bytes apdu = {0x68, 0x04, 0x01, 0x00, 0x0A, 0x00};  // S frame, N(R) 5
      f = f + Bytes{0x08, 0x00} + Bytes{0x45, 0x00} + Bytes{0x00, uint8_t(40 + apdu.size())} +
          Bytes{0x12, 0x34, 0x40, 0x00, 64, 6, 0x00, 0x00, 192, 168, 10, 20, 192, 168, 10, 1} +
          Bytes{0x09, 0x64, 0xC3, 0xCB, 0x07, 0x5B, 0xCD, 0x15, 0x3A, 0xDE, 0x68, 0xB1, 0x50, flags,
                0x20, 0x00, 0x00, 0x00, 0x00, 0x00} +
          apdu;
    }
    std::copy(f.begin(), f.end(), te.b);  // also when empty
    te.lg = int16_t(f.size());
    return te;
  }

  int ns_ = 0, nr_ = 0;

 private:
  Station& st_;
  LogStore& log_;
  int64_t& uhr_;
};

// Structures of the fixture: common address 8-8, object address 8-8-8.
inline void Strukturen(T_AllgVar& av) {
  av.ap.adrca.anz = 2;
  av.ap.adrca.fd[0] = 8;
  av.ap.adrca.fd[1] = 8;
  av.ap.adrioa.anz = 3;
  for (int i = 0; i < 3; ++i) av.ap.adrioa.fd[i] = 8;
  RebuildAddressFormats(av);
}

// Every layout the views know, in one log at `pfad`.
inline void Schreiben(Station& st, const QString& pfad) {
  int64_t uhr = kStart;
  LogStore log(st, [&uhr] { return uhr; });
  st.log = &log;
  Strukturen(st.av);
  st.es1.bp.fkt = fktClient;
  st.es1.rport = 2404;
  st.es2.bp.fkt = fktServer;
  st.es2.rport = 40000;
  log.LogOpen(pfad, false);
  Bauer b(st, log, uhr);
  const uint32_t oa = 66051;  // 1-2-3

  // Opening of the connection.
  st.es1.bp.logtxt.set(QStringLiteral("Prüflauf Nord"));
  MeldeOffenZu(st.es1, stEndeOffen);
  MeldeText(st.es1, QStringLiteral("Verbindung zu 192.168.10.20 hergestellt"), msVerbindung);
  b.Log(b.Apdu(taU, ekS1, 0x07, 0, {}));
  b.Zeit(0);
  b.Log(b.Apdu(taU, ekE1, 0x0B, 0, {}), true, 0);  // same time, other source
  b.Log(b.I(ekS1, 100, 1, false, 6, 1, 0, -1));
  b.Log(b.I(ekE1, 100, 1, false, 7, 1, 0, -1));

  // Every type of the catalogue, in monitoring or control direction.
  for (int t = 1; t < kTypAttrAnzahl; ++t) {
    const uint16_t w = TypAttrWort(t);
    if (w == 0 || t > 127) continue;
    const bool befehl = (t >= 45 && t <= 69) || (t >= 100 && t <= 119);
    const int n = (w & taMulti) && t != 125 && t != 127 ? 3 : 1;
    const uint8_t urs = t >= 120 ? 13 : t == 102 ? 5 : befehl ? 6 : t == 70 ? 4 : 3;
    b.Log(b.I(befehl ? ekS1 : ekE1, t, n, t == 126, urs, 0x0101, oa + uint32_t(t) * 256));
    if ((w & taSeq) && (t == 1 || t == 9 || t == 13 || t == 15 || t == 21))
      b.Log(b.I(ekE2, t, 3, true, 20, 0x0201, oa));
  }
  // Confirmations: positive, negative, with the test bit.
  b.Log(b.I(ekE1, 45, 1, false, 7, 0x0101, oa));
  b.Log(b.I(ekE1, 46, 1, false, 0x47, 0x0101, oa));
  b.Log(b.I(ekE1, 45, 1, false, 0x87, 0x0101, oa));
  b.Log(b.I(ekE1, 100, 1, false, 0xC7, 0x0101, 0, -1, 12));
  b.Log(b.I(ekE1, 100, 1, false, 10, 0x0101, 0));
  // Object texts: named and unnamed addresses of several stations.
  b.Log(b.I(ekE1, 13, 3, false, 3, 0x0001, oa));
  b.Log(b.I(ekE1, 1, 2, false, 3, 0x0100, 100));

  // S and U frames of both ends.
  b.Log(b.Apdu(taS, ekS1, 0x01, uint16_t(b.nr_ << 1), {}));
  b.Log(b.Apdu(taS, ekE1, 0x01, uint16_t(b.ns_ << 1), {}));
  b.Log(b.Apdu(taU, ekE2, 0x43, 0, {}));
  b.Log(b.Apdu(taU, ekS2, 0x83, 0, {}));
  b.Log(b.Apdu(taU, ekS1, 0x13, 0, {}));
  b.Log(b.Apdu(taU, ekE1, 0x23, 0, {}));

  // Faulty frames.
  {
    T_Telegramm te = b.Leer();
    te.ta = taRoh;
    te.stat = stOhneStart;
    te.ek = ekE1;
    const char roh[] = "Hallo \x01\x02 Welt\r\n\xE4\xFF";
    std::memcpy(te.b, roh, sizeof roh - 1);
    te.lg = int16_t(sizeof roh - 1);
    b.Log(te);
    te = b.Leer();
    te.ta = taRoh;
    te.stat = stLaenge;
    te.ek = ekE1;
    for (int i = 0; i < 40; ++i) te.b[i] = uint8_t(i * 7);
    te.b[0] = 0x68;
    te.b[1] = 0x30;
    te.lg = 40;
    b.Log(te);
  }
  {
    T_Telegramm te = b.Apdu(taU, ekE1, 0x0F, 0, {});
    te.stat = stUFormat;
    b.Log(te);
  }
  b.Log(b.I(ekE1, 1, 1, false, 3, 0x0101, oa, stNs));
  {
    T_Telegramm te = b.Apdu(taS, ekE1, 0x01, 0x7FFE, {});
    te.stat = stNr;
    b.Log(te);
  }
  b.Log(b.I(ekE1, 1, 1, false, 3, 0x0101, oa, stOhneStartdt));
  b.Log(b.I(ekE1, 30, 3, true, 3, 0x0101, oa));         // SQ = 1 not admissible: 25
  {
    T_Telegramm te = b.I(ekE1, 13, 3, false, 3, 0x0101, oa);
    te.lg = int16_t(te.lg - 6);                          // last object cut: 26
    te.tlg = uint8_t(te.lg - 2);
    CheckAsdu(te, st.av);
    b.Log(te);
  }
  b.Log(b.I(ekE1, 1, 1, false, 6, 0x0101, oa));          // cause not admissible: 27
  b.Log(b.I(ekE1, 22, 1, false, 3, 0x0101, oa));         // type not defined: 42
  b.Log(b.I(ekE1, 200, 1, false, 3, 0x0101, oa));
  b.Log(b.I(ekE1, 1, 1, false, 14, 0x0101, oa, 57));     // cause not defined: 57
  {
    T_Telegramm te = b.Apdu(taI, ekE1, 0x02, 0x04, {});  // no ASDU at all
    CheckAsdu(te, st.av);
    b.Log(te);
    te = b.Apdu(taI, ekE1, 0x02, 0x04, {100, 1, 6, 0});  // header cut after the originator
    CheckAsdu(te, st.av);
    b.Log(te);
  }
  {
    T_Telegramm te = b.I(ekS1, 45, 1, false, 6, 0x0101, oa);
    te.stat = stRoh;                                     // raw bytes from the operator
    b.Log(te);
  }

  // Internal messages of every layout.
  const uint8_t ereignisse[] = {13, 16, 16, 17, 19, 20, 21, 22, 24, 31, 32, 33, 34, 36, 39, 43};
  const uint32_t werte[] = {17, 10061, 11001, 1, 0, 0, 0, 0, 0, 0x050A0A0A, 0x0500000A, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < sizeof ereignisse; ++i) {
    b.Zeit(1000);
    MeldeEreignis(i % 2 ? st.es2 : st.es1, ereignisse[i], werte[i]);
  }
  b.Zeit(15000);
  MeldeText(st.es1, QStringLiteral("Gerät antwortet nicht; Prüfung läuft"), msFehler);
  MeldeText(st.es2, QStringLiteral("Verbindung über Port 2404"), msVerbindung);
  MeldeTextOhneEnde(st, QStringLiteral("Objekttexte geladen"), msInfo, 0);
  st.es2.bp.logtxt.set(QStringLiteral("  "));
  MeldeOffenZu(st.es2, stEndeZu);
  st.es2.bp.fkt = fktAus;
  MeldeOffenZu(st.es2, stEndeOffen);
  st.es2.bp.fkt = fktMonitor;
  MeldeOffenZu(st.es2, stEndeZu);
  b.Zeit(120000);
  MeldeOffenZu(st.es1, stEndeZu);

  // Captured network frames.
  b.Log(b.Rahmen(taCapture1, 51, ekE1, false, 0x18), false);
  b.Log(b.Rahmen(taCapture1, 52, ekS1, false, 0x12), false);
  b.Log(b.Rahmen(taCapture3, 54, ekE1, true, 0x11), false);
  b.Log(b.Rahmen(taCapture2, 46, ekE1, false, 0x04), false);
  b.Log(b.Rahmen(taCapture3, 55, ekE1, false, 0), false);
  b.Log(b.Rahmen(taCapture1, 56, ekE1, false, 0x10), false);
  b.Log(b.Rahmen(taCapture2, 23, ekE1, false, 0x10), false);
  b.Log(b.Rahmen(taCapture1, 53, ekS1, false, 0x10), false);

  // A kind no writer produces.
  {
    T_Telegramm te = b.Apdu(taS, ekE1, 0x01, 0x02, {});
    te.ta = 99;
    b.Log(te, false);
  }
  // After midnight: a date line.
  b.Zeit(11 * 3600 * 1000LL);
  b.Log(b.Apdu(taU, ekS1, 0x43, 0, {}));
  log.LogClose();
  st.log = nullptr;
}

}  // namespace views_fixture

}  // namespace telebench
