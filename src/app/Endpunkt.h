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
  QString host;           // client: remote host as entered; monitor: the addresses as entered
  uint32_t adresse = 0;   // client: remote IPv4; server: only accepted client (0 = any);
                          // monitor: first address (0 = none); network order
  uint16_t port = 0;      // 0 = the standard port
  // Monitor only
  QString adapter;        // capture adapter by name (or position in the adapter list)
  int anr = -1;           // its position, once resolved (StationRuntime::ResolveEndpoints)
  uint32_t adresse2 = 0;  // second address, network order (0 = none)
  bool und = false;       // "&": only traffic between the two addresses
};

// Parses "off", "client:HOST[:PORT]", "server[:PORT][:ACCEPTED-IPV4]" or
// "monitor:ADAPTER[:PORT][:ADDR[&ADDR2]]". HOST is an IPv4 address or
// "localhost". The monitor's addresses: one, two joined by "&" (traffic
// between them) or by a blank (traffic of either); a port left out may be
// left empty ("monitor:eth0::10.0.0.1") or omitted ("monitor:eth0:10.0.0.1").
// On error returns nothing and sets *fehler.
std::optional<Endpunkt> EndpunktParse(const QString& text, QString* fehler);

// Writes the endpoint into an end's parameters (monitor only for ES1).
void EndpunktAnwenden(const Endpunkt& e, T_BetriebsPar& bp, bool monitorAllowed = true);

}  // namespace telebench
