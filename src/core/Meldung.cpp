/*
 * Builds internal messages as telegrams of kind taMeldung and logs each one, but only when there
 * is a station and that station has a log. Event records carry a value, the end's remote port and
 * an optional text. Text records carry a short string. Open and close records carry log counters
 * and parameters. The Baue functions only build a record, and the Melde functions build it and
 * then log it.
 */
#include "core/Meldung.h"

#include <cstring>

#include "core/ShortString.h"
#include "core/Station.h"

namespace telebench {

namespace {
T_Telegramm Leer() {
  T_Telegramm te;
  // Zeroing the record means every byte the builders leave unset is logged as 0.
  std::memset(&te, 0, sizeof te);
  te.ta = taMeldung;
  return te;
}

void Loggen(Station* st, T_Telegramm& te) {
  if (st && st->log) st->log->LogAppend(te);
}

void PutS32(T_Telegramm& te, int at, int32_t v) { std::memcpy(te.b + at, &v, 4); }
}  // namespace

T_Telegramm BaueEreignis(const T_ComVar& end, uint8_t code, uint32_t wert, const QString& text) {
  T_Telegramm te = Leer();
  te.stat = code;
  te.lg = 8;
  te.fnr = wert;
  te.port = end.rport;
  te.ek = end.se.snr;
  if (!text.isEmpty()) {
    const QByteArray b = ToCp1252(text).left(kEreignisTextMax);
    // The text is a length byte at offset 8 followed by its characters. A 200-character text gives
    // lg = 8 + 1 + 200 = 209.
    te.b[kEreignisText] = uint8_t(b.size());
    std::memcpy(te.b + kEreignisText + 1, b.constData(), size_t(b.size()));
    te.lg = int16_t(kEreignisText + 1 + b.size());
  }
  return te;
}

T_Telegramm BaueText(const QString& text, uint8_t stufe, uint8_t ek) {
  T_Telegramm te = Leer();
  te.stat = stufe;
  te.s0.set(text);  // cut to 255 characters as stored
  te.lg = int16_t(te.s0.len + 1);
  te.ek = ek;
  return te;
}

void MeldeEreignis(T_ComVar& end, uint8_t code, uint32_t wert, const QString& text) {
  T_Telegramm te = BaueEreignis(end, code, wert, text);
  Loggen(end.st, te);
}

void MeldeText(T_ComVar& end, const QString& text, uint8_t stufe) {
  T_Telegramm te = BaueText(text, stufe, end.em.enr);
  Loggen(end.st, te);
}

void MeldeTextOhneEnde(Station& st, const QString& text, uint8_t stufe, uint8_t ek) {
  T_Telegramm te = BaueText(text, stufe, ek);
  Loggen(&st, te);
}

void MeldeOffenZu(T_ComVar& end, uint8_t stat) {
  const QString frei = end.bp.logtxt.str();
  // A log text of exactly two spaces counts as no text, the same as an empty one.
  const bool mitText = !frei.isEmpty() && frei != QStringLiteral("  ");
  if (stat == stEndeZu && mitText) MeldeText(end, frei, msVerbindung);

  T_Telegramm te = Leer();
  te.stat = stat;
  te.lg = 40;
  te.ek = end.em.enr;
  const TelegramLog* log = end.st ? end.st->log : nullptr;
  if (log) {
    // Bytes 0..15 hold the receive and send counts, each as all telegrams and faulty ones. They
    // stay zero when there is no log.
    PutS32(te, 0, log->Count(end.em.enr, false));
    PutS32(te, 4, log->Count(end.em.enr, true));
    PutS32(te, 8, log->Count(end.se.snr, false));
    PutS32(te, 12, log->Count(end.se.snr, true));
  }
  const int32_t par[6] = {end.bp.fkt, int32_t(end.bp.t1), int32_t(end.bp.t2),
                          int32_t(end.bp.t3), end.bp.k, end.bp.w};
  // Bytes 16..39 hold fkt, t1, t2, t3, k and w, which fills exactly the 40 bytes set in lg.
  for (int i = 0; i < 6; ++i) PutS32(te, 16 + 4 * i, par[i]);
  Loggen(end.st, te);

  if (stat == stEndeOffen && mitText) MeldeText(end, frei, msVerbindung);
}

}  // namespace telebench
