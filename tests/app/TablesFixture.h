#pragma once
// A log for the process image and the connection statistics, written by the
// station's own log writer with a fixed clock: every type of the catalogue,
// every cause class on one object, type changes of one object, equal object
// addresses under different common addresses, faulty telegrams, S and U
// frames of both ends, captured frames, and traffic three hours later.
// Shared by the golden tests of --image and --stats, the fuzz seed and the
// benchmarks.
#include "ViewsFixture.h"

namespace telebench {

namespace tables_fixture {

using views_fixture::Bauer;

inline void Schreiben(Station& st, const QString& path) {
  int64_t clock = views_fixture::kStart;
  LogStore log(st, [&clock] { return clock; });
  st.log = &log;
  views_fixture::Strukturen(st.av);
  st.es1.bp.fkt = fktClient;
  st.es1.rport = 2404;
  st.es2.bp.fkt = fktServer;
  st.es2.rport = 40000;
  log.LogOpen(path, false);
  Bauer b(st, log, clock);
  const uint32_t oa = 66051;  // 1-2-3

  b.Log(b.Apdu(taU, ekS1, 0x07, 0, {}));
  b.Log(b.Apdu(taU, ekE1, 0x0B, 0, {}));
  b.Log(b.Apdu(taU, ekE2, 0x07, 0, {}));
  b.Log(b.Apdu(taU, ekS2, 0x0B, 0, {}));

  // Every value kind: each type of the catalogue, monitoring from the
  // station, commands and their confirmations.
  for (int t = 1; t < kTypAttrAnzahl; ++t) {
    const uint16_t w = TypAttrWort(t);
    if (w == 0 || t > 127) continue;
    const bool befehl = (t >= 45 && t <= 69) || (t >= 100 && t <= 119);
    const int n = (w & taMulti) && t != 125 && t != 127 ? 3 : 1;
    const uint8_t urs = t >= 120 ? 13 : befehl ? 6 : 3;
    b.Log(b.I(befehl ? ekS1 : ekE1, t, n, t == 126, urs, 0x0101, oa + uint32_t(t) * 256, stOk));
    if (befehl) b.Log(b.I(ekE1, t, n, false, 7, 0x0101, oa + uint32_t(t) * 256, stOk));
  }
  // A type the catalogue does not know, and a private one.
  b.Log(b.I(ekE1, 22, 1, false, 3, 0x0101, 70000, stTypUnbekannt));
  b.Log(b.I(ekE1, 200, 1, false, 3, 0x0101, 70001, stTypUnbekannt));

  // Every cause class on one object, with test and P/N bits.
  const uint8_t causes[] = {1, 2, 3, 5, 20, 37, 41, 6, 8, 7, 9, 11, 12, 10, 0, 4, 13, 44, 0x83, 0x47, 0xC7};
  for (uint8_t u : causes) b.Log(b.I(ekE1, 1, 1, false, u, 0x0101, 100, stOk, 5));

  // Type changes of one object: single point without, with CP56 time, with CP24 time.
  b.Log(b.I(ekE1, 1, 1, false, 3, 0x0101, 200, stOk));
  b.Log(b.I(ekE1, 30, 1, false, 3, 0x0101, 200, stOk));
  b.Log(b.I(ekE1, 2, 1, false, 20, 0x0101, 200, stOk));

  // Equal object addresses under different common addresses, one from each end.
  b.Log(b.I(ekE1, 13, 1, false, 3, 0x0201, oa, stOk));
  b.Log(b.I(ekE2, 13, 1, false, 3, 0x0102, oa, stOk));
  b.Log(b.I(ekE2, 9, 3, true, 20, 0x0102, oa, stOk));

  // Faulty telegrams leave the image alone, but count as connection traffic.
  b.Log(b.I(ekE1, 1, 1, false, 3, 0x0301, 55, stNs));
  b.Log(b.I(ekE1, 1, 1, false, 6, 0x0301, 56, stUrsache));

  // S frames of both ends, internal messages (not counted).
  b.Log(b.Apdu(taS, ekS1, 0x01, 0x10, {}));
  b.Log(b.Apdu(taS, ekS2, 0x01, 0x10, {}));
  MeldeText(st.es1, QStringLiteral("Verbindung steht"), msVerbindung);

  // Captured frames of the same connection: opening, data, ARP.
  b.Log(b.Rahmen(taCapture3, 46, ekE1, false, 0x02), false);
  b.Log(b.Rahmen(taCapture1, 51, ekE1, true, 0x18), false);
  b.Log(b.Rahmen(taCapture3, 55, ekE1, false, 0), false);

  // Three hours later: both connections again, new instances.
  b.Zeit(3 * 3600 * 1000LL);
  b.Log(b.Apdu(taU, ekS1, 0x43, 0, {}));
  b.Log(b.Apdu(taU, ekE1, 0x83, 0, {}));
  b.Log(b.I(ekE1, 1, 1, false, 3, 0x0101, 100, stOk));
  b.Log(b.Apdu(taU, ekE2, 0x43, 0, {}));
  b.Log(b.Rahmen(taCapture3, 46, ekE1, false, 0x02), false);
  log.LogClose();
  st.log = nullptr;
}

}  // namespace tables_fixture

}  // namespace telebench
