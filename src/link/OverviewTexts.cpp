/*
 * Builds the text rows of the connection overview from a Station: one row of column titles and one
 * row per connection end. Texts come from the station's text table, and counters come from its
 * telegram log. Each row is appended column by column, so the order of the appends must match the
 * nine titles.
 */
#include "link/OverviewTexts.h"

#include <QLocale>

#include "core/Station.h"
#include "core/TextIds.h"
#include "link/Verbindung.h"

namespace telebench {

namespace {
// Uses the system locale's digit grouping, so 12345 may show as "12,345" or "12.345".
QString Zahl(int32_t n) { return QLocale::system().toString(qlonglong(n)); }
QString PortOderStrich(int p) { return p ? QString::number(p) : QStringLiteral("-"); }
}  // namespace

QStringList OverviewHeader(const Station& st) {
  QStringList z;
  for (int i = 0; i < kOverviewColumns; ++i) z.append(st.av.GetText(kTxtOverviewColumnFirst + i));
  // Column 6 names the monitored address when ES1 monitors, and the peer otherwise.
  z[6] = st.av.GetText(st.es1.bp.fkt == fktMonitor ? kTxtColumnMonitored : kTxtColumnPeer);
  return z;
}

QStringList OverviewRow(const Station& st, const T_ComVar& end) {
  const T_AllgVar& av = st.av;
  // Compares addresses, so only the station's own es2 object counts as the second end.
  const bool es2 = &end == &st.es2;
  const T_ComVar& es1 = st.es1;
  QStringList z;
  z.append(av.GetText(es2 ? kTxtRowEs2 : kTxtRowEs1));

  const TelegramLog* log = st.log;
  // Without a log, all four counters show 0.
  auto anzahl = [&](uint8_t ek, bool fehler) { return log ? log->Count(ek, fehler) : 0; };
  z.append(Zahl(anzahl(end.em.enr, false)));
  z.append(Zahl(anzahl(end.em.enr, true)));
  z.append(Zahl(anzahl(end.se.snr, false)));
  z.append(Zahl(anzahl(end.se.snr, true)));

  // An end switched off has no state and no peer of its own to show.
  const bool aus = end.bp.fkt == fktAus;
  z.append(av.GetText(aus ? kTxtOff : kTxtLinkState + end.se.lnk));

  if (es2 && es1.bp.fkt == fktMonitor) {
    // The second address that ES1 monitors is shown in the ES2 row.
    z.append(es1.bp.ipa2 ? (es1.bp.und ? QStringLiteral("&") : QString()) + IpText(es1.bp.ipa2)
                         : QStringLiteral("-"));
  } else {
    z.append(aus ? QStringLiteral("-") : IpText(end.ipa));
  }

  // A client end shows its local port, and the other functions show the remote port.
  const int port = end.bp.fkt == fktClient ? end.lport : end.rport;
  // When both ends are servers, the ES2 row takes its effective port from ES1's parameters.
  const T_BetriebsPar& portPar = es2 && end.bp.fkt == fktServer && es1.bp.fkt == fktServer ? es1.bp : end.bp;
  z.append(PortOderStrich(port) + u',' + QString::number(EffektiverPort(portPar)));

  QString fkt = av.GetText(kTxtFunctionName + end.bp.fkt);
  if (end.bp.fkt == fktMonitor) fkt += av.GetText(kTxtFrameTypeName + end.bp.frtyp);
  z.append(fkt);
  return z;
}

}  // namespace telebench
