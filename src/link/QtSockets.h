#pragma once
// The sockets of the connection ends on Qt: one QTcpServer shared by both
// ends, one QTcpSocket per client end. A thin adapter: every decision is
// taken by the handlers of link/Verbindung.h.
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <vector>

#include "link/Sockets.h"

namespace telebench {

struct Station;
struct T_AllgVar;

// Socket error numbers as the log records them (the WinSock numbering, so that
// logs of other versions read the same).
int SocketFehlerCode(QAbstractSocket::SocketError e);

// Fills av.ips with the computer's own IPv4 addresses, loopback included.
void LokaleAdressen(T_AllgVar& av);

// How long a read goes on looking for what a streaming peer sends next
// before it returns to the event loop: until the socket has been quiet for
// `quiet`, at most `max` (the event loop's turn for timers and the window).
struct FollowLimits {
  std::chrono::microseconds quiet{100};
  std::chrono::microseconds max{2000};
};

class QtClientSocket : public QObject, public ClientSocket {
 public:
  explicit QtClientSocket(T_ComVar& end);
  ~QtClientSocket() override;

  bool Aktiv() const override;
  int Binden(const QString& lokal) override;
  void Verbinden(const QString& fern, int port) override;
  int Senden(const uint8_t* p, int n) override;
  void Schliessen() override;
  void SetFollowLimits(FollowLimits f) { follow_ = f; }

 private:
  QTcpSocket* Socket();
  void Loslassen();

  T_ComVar& end_;
  FollowLimits follow_;
  QTcpSocket* sock_ = nullptr;  // a fresh socket for every connection attempt
  bool warVerbunden_ = false;
};

class QtServerSocket : public QObject, public ServerSocket {
 public:
  explicit QtServerSocket(Station& st);
  ~QtServerSocket() override;

  bool Lauscht() const override { return server_.isListening(); }
  int Lauschen(int port) override;
  void Schliessen() override;
  int Senden(T_ComVar& end, const uint8_t* p, int n) override;
  void VerbindungSchliessen(T_ComVar& end) override;

  quint16 Port() const { return server_.serverPort(); }
  int Verbindungen() const { return int(conns_.size()); }
  void SetFollowLimits(FollowLimits f) { follow_ = f; }

 private:
  struct Verbindung {
    QTcpSocket* s;
    T_ComVar* end;
  };
  void Annehmen();
  int Suchen(const QTcpSocket* s) const;

  Station& st_;
  FollowLimits follow_;
  QTcpServer server_;
  std::vector<Verbindung> conns_;  // accepted connections, each held by its end
};

// The sockets of a station: created and wired to both ends, unwired again
// when destroyed (the station must outlive it).
class QtNetz {
 public:
  explicit QtNetz(Station& st);
  ~QtNetz();
  QtNetz(const QtNetz&) = delete;
  QtNetz& operator=(const QtNetz&) = delete;
  void SetFollowLimits(FollowLimits f) {
    server.SetFollowLimits(f);
    client1.SetFollowLimits(f);
    client2.SetFollowLimits(f);
  }

  QtServerSocket server;
  QtClientSocket client1;
  QtClientSocket client2;

 private:
  Station& st_;
};

}  // namespace telebench
