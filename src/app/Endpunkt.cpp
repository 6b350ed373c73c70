#include "app/Endpunkt.h"

#include <QHostAddress>
#include <QStringList>
#include <QtEndian>

namespace telebench {

namespace {
// A port given is 1..65535, as the connection-parameter dialog takes it; one
// left out is 0, the standard port.
bool Port(const QString& s, uint16_t* port) {
  bool ok = false;
  const uint v = s.toUInt(&ok);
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
  return falsch(QStringLiteral("expected off, client:HOST[:PORT] or server[:PORT][:ACCEPTED-IPV4]"));
}

void EndpunktAnwenden(const Endpunkt& e, T_BetriebsPar& bp, bool monitorAllowed) {
  bp.fkt = e.fkt;
  if (e.fkt != fktAus) {
    bp.ipa.family = 2;  // IPv4
    bp.ipa.port = e.port;
    bp.ipa.addr = e.adresse;
    bp.ipstr.set(e.host.isEmpty() ? QStringLiteral("0.0.0.0") : e.host);
  }
  NormaliseEndParameters(bp, monitorAllowed);
}

}  // namespace telebench
