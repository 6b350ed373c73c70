#pragma once
// The TCP connection ends: opening and closing, establishing and losing
// connections, which end an incoming connection belongs to, and the
// station-wide switch between online and offline. The socket layer calls the
// handlers below; nothing here depends on Qt's network classes.
#include <QString>
#include <cstdint>
#include <functional>

#include "core/ComVar.h"
#include "link/Sockets.h"

namespace telebench {

struct Station;

constexpr int kLeseBlock = 2000;     // bytes per socket read
constexpr int kLokaleAdressenMax = 501;

// Resets the end before opening: sequence state, assembler, link state.
void EndeVorbereiten(T_ComVar& end);
// Switches the end on: listens, connects or starts capturing.
void EndeOeffnen(T_ComVar& end);
// Switches the end off and drops its connection.
void EndeSchliessen(T_ComVar& end);
// EndeVorbereiten, then, if the end can be opened, EndeOeffnen and t0.
void EndeStarten(T_ComVar& end);
// True when the end is off, or a client without a remote address.
bool KannNichtOeffnen(const T_ComVar& end);
// The remote address of a client (network order): the literal address as
// entered, else the stored one; 0 when there is none.
uint32_t FernAdresse(const T_BetriebsPar& bp);
// Starts t0 of an open client.
void T0Starten(T_ComVar& end);
// While ES1 monitors, ES2 is switched off (`fkt` 0) and closed.
void Es2OffWhileMonitoring(Station& st);
// Switches the whole station online or offline.
void OnlineSetzen(Station& st, bool online);

// Socket events.
void ClientVerbunden(T_ComVar& end, const VerbindungsDaten& d);
void ClientGetrennt(T_ComVar& end);
// Offers an incoming connection to ES1, then ES2. Returns the end that took
// it (the socket layer then attaches the connection to it), or null: the
// connection is refused with event 31 or 32.
T_ComVar* ServerAnnehmen(Station& st, const VerbindungsDaten& d);
void ServerGetrennt(T_ComVar& end);
void SocketFehler(T_ComVar& end, int code, const QString& systemText = {});
// Reads with `lesen` (up to kLeseBlock bytes at a time, 0 when nothing is
// left) into the byte assembler, then lights the receive indicator once.
void SocketLesen(T_ComVar& end, const std::function<int(uint8_t*, int)>& lesen);

// Dotted text of an IPv4 address in network byte order, and back (0 when not
// a literal IPv4 address).
QString IpText(uint32_t ipNetz);
uint32_t IpAusText(const QString& s, bool* ok = nullptr);

}  // namespace telebench
