#pragma once
// The sockets as the link procedures see them. The Qt implementation is in
// link/QtSockets.h; tests put recorders in their place.
#include <QString>
#include <cstdint>

namespace telebench {

struct T_ComVar;

// Send results besides the number of bytes taken.
constexpr int kSendeBlockiert = -1;     // would block or failed: retried
constexpr int kSendeOhneVerbindung = -2;  // the end has no connection

// Both ends of an established connection. Addresses in network byte order
// (as stored in T_VId), ports in host order.
struct VerbindungsDaten {
  uint32_t lokalIp = 0;
  uint16_t lokalPort = 0;
  uint32_t fernIp = 0;
  uint16_t fernPort = 0;
};

// One end's own client socket.
class ClientSocket {
 public:
  virtual ~ClientSocket() = default;
  // Looking up, connecting or connected.
  virtual bool Aktiv() const = 0;
  // Binds to a local IPv4 address before connecting; 0 or the socket error code.
  virtual int Binden(const QString& lokal) = 0;
  // Connects to a literal IPv4 address; the outcome comes back as
  // ClientVerbunden or SocketFehler.
  virtual void Verbinden(const QString& fern, int port) = 0;
  // Bytes taken, or kSendeBlockiert.
  virtual int Senden(const uint8_t* p, int n) = 0;
  // Closes from this side, bytes already sent still go out. No lost-connection
  // event follows for this connection.
  virtual void Schliessen() = 0;
};

// The one listening socket that both ends share, with the connections it accepted.
class ServerSocket {
 public:
  virtual ~ServerSocket() = default;
  virtual bool Lauscht() const = 0;
  // Starts listening on all IPv4 addresses; 0 or the socket error code.
  virtual int Lauschen(int port) = 0;
  // Stops listening and drops connections no end holds.
  virtual void Schliessen() = 0;
  // Sends on the connection the end accepted (found by that connection, not
  // by port); kSendeOhneVerbindung when it has none.
  virtual int Senden(T_ComVar& end, const uint8_t* p, int n) = 0;
  // Closes the end's connection from this side, as ClientSocket::Schliessen.
  virtual void VerbindungSchliessen(T_ComVar& end) = 0;
};

}  // namespace telebench
