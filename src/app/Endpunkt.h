#pragma once
// The --es1/--es2 command-line endpoints: an end's function and address for
// this run, applied as the connection-parameter dialog would apply them.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/BetriebsPar.h"

namespace telebench {

struct Endpunkt {
  int32_t fkt = fktAus;
  QString host;           // client: remote host as entered
  uint32_t adresse = 0;   // client: remote IPv4; server: only accepted client (0 = any); network order
  uint16_t port = 0;      // 0 = the standard port
};

// Parses "off", "client:HOST[:PORT]" or "server[:PORT][:ACCEPTED-IPV4]".
// HOST is an IPv4 address or "localhost". On error returns nothing and sets *fehler.
std::optional<Endpunkt> EndpunktParse(const QString& text, QString* fehler);

// Writes the endpoint into an end's parameters (monitor only for ES1).
void EndpunktAnwenden(const Endpunkt& e, T_BetriebsPar& bp, bool monitorAllowed = true);

}  // namespace telebench
