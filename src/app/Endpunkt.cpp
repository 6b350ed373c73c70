/*
 * Parses the command line's endpoint text into an Endpunkt and applies it to one end's operating
 * parameters. EndpunktParse splits the text on colons and picks the kind from the first part,
 * ignoring case. It checks the remaining parts for that kind with Port, Ipv4 and MonitorAdressen,
 * reporting the first problem through fehler. EndpunktAnwenden copies the result into
 * T_BetriebsPar, and NormaliseEndParameters then settles it.
 */
#include "app/Endpunkt.h"

#include <QHostAddress>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <utility>

#include "link/EndParameters.h"

namespace telebench {

namespace {
// A port given is 1..65535, as the connection-parameter dialog takes it; one
// left out is 0, the standard port.
bool Port(const QString& s, uint16_t* port) {
  bool ok = false;
  const uint v = s.toUInt(&ok);
  // For example, "2404" gives 2404, while "0", "70000" or "abc" are refused and leave port
  // unchanged.
  if (!ok || v == 0 || v > 65535) return false;
  *port = uint16_t(v);
  return true;
}

bool Ipv4(const QString& s, uint32_t* netz) {
  const QString h = s.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1") : s;
  QHostAddress a;
  if (!a.setAddress(h) || a.protocol() != QAbstractSocket::IPv4Protocol) return false;
  *netz = qToBigEndian(a.toIPv4Address());
  return true;
}
// The monitor's address field, as the connection-parameter dialog reads it.
bool MonitorAdressen(const QString& text, Endpunkt& e, QString* warum) {
  e.host = text.trimmed();
  // An empty field is accepted and leaves adresse, adresse2 and und as they were.
  if (e.host.isEmpty()) return true;
  AddressField f;
  switch (ParseAddressField(e.host, fktMonitor, f)) {
    case AddressRefusal::None:
      e.adresse = f.first;
      e.adresse2 = f.second;
      e.und = f.und;
      return true;
    case AddressRefusal::AndWithZero:
      *warum = QStringLiteral("addresses joined by \"&\" cannot be 0.0.0.0");
      return false;
    default:
      *warum = QStringLiteral("one IPv4 address, or two joined by \"&\" or by a blank");
      return false;
  }
}
}  // namespace

std::optional<Endpunkt> EndpunktParse(const QString& text, QString* fehler) {
  const QStringList teile = text.split(u':');
  const QString art = teile.value(0).toLower();
  Endpunkt e;
  auto falsch = [&](const QString& warum) {
    if (fehler) *fehler = QStringLiteral("invalid endpoint \"%1\": %2").arg(text, warum);
    return std::nullopt;
  };
  if (art == QStringLiteral("off")) {
    if (teile.size() != 1) return falsch(QStringLiteral("\"off\" takes no address"));
    e.fkt = fktAus;
    return e;
  }
  if (art == QStringLiteral("client")) {
    if (teile.size() < 2 || teile.size() > 3 || teile[1].isEmpty())
      return falsch(QStringLiteral("expected client:HOST[:PORT]"));
    e.fkt = fktClient;
    e.host = teile[1];
    if (!Ipv4(e.host, &e.adresse)) return falsch(QStringLiteral("HOST must be an IPv4 address or localhost"));
    if (e.adresse == 0) return falsch(QStringLiteral("a client needs a remote address other than 0.0.0.0"));
    if (teile.size() == 3 && !Port(teile[2], &e.port)) return falsch(QStringLiteral("bad port"));
    return e;
  }
  if (art == QStringLiteral("server")) {
    if (teile.size() > 3) return falsch(QStringLiteral("expected server[:PORT][:ACCEPTED-IPV4]"));
    e.fkt = fktServer;
    if (teile.size() >= 2 && !teile[1].isEmpty() && !Port(teile[1], &e.port))
      return falsch(QStringLiteral("bad port"));
    if (teile.size() == 3 && !Ipv4(teile[2], &e.adresse)) return falsch(QStringLiteral("bad accepted IPv4 address"));
    if (teile.size() == 3) e.host = teile[2];
    return e;
  }
  if (art == QStringLiteral("monitor")) {
    if (teile.size() < 2 || teile.size() > 4 || teile[1].isEmpty())
      return falsch(QStringLiteral("expected monitor:ADAPTER[:PORT][:ADDR[&ADDR2]]"));
    e.fkt = fktMonitor;
    e.adapter = teile[1];
    QString port = teile.value(2);
    QString adressen = teile.value(3);
    if (teile.size() == 3 && port.contains(u'.')) std::swap(port, adressen);  // no port, only addresses
    if (!port.isEmpty() && !Port(port, &e.port)) return falsch(QStringLiteral("bad port"));
    QString warum;
    if (!MonitorAdressen(adressen, e, &warum)) return falsch(warum);
    return e;
  }
  return falsch(
      QStringLiteral("expected off, client:HOST[:PORT], server[:PORT][:ACCEPTED-IPV4] or monitor:ADAPTER[:PORT][:ADDR[&ADDR2]]"));
}

void EndpunktAnwenden(const Endpunkt& e, T_BetriebsPar& bp, bool monitorAllowed) {
  bp.fkt = e.fkt;
  // For off, only fkt is copied, and the address fields keep their earlier values.
  if (e.fkt != fktAus) {
    bp.ipa.family = 2;  // IPv4
    bp.ipa.port = e.port;
    bp.ipa.addr = e.adresse;
    bp.ipstr.set(e.host.isEmpty() ? QStringLiteral("0.0.0.0") : e.host);
  }
  if (e.fkt == fktMonitor) {
    // A negative anr is clamped to 0.
    bp.anr = std::max(e.anr, 0);
    bp.ipa2 = e.adresse2;
    bp.und = e.und;
  }
  // Runs last, so it sees every field set above, including those left alone for off.
  NormaliseEndParameters(bp, monitorAllowed);
}

}  // namespace telebench
