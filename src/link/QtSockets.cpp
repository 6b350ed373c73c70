#include "link/QtSockets.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

#include "core/Station.h"
#include "link/Verbindung.h"

namespace telebench {

namespace {

constexpr qint64 kSchreibStau = 64 * 1024;  // more than this queued counts as "would block"
constexpr int kAbbauMs = 5000;              // a closing socket that cannot flush is aborted

// Frames go out when written: a control frame must not wait for the peer's
// delayed acknowledgement of the one before (Nagle).
void OhneVerzoegerung(QTcpSocket* s) { s->setSocketOption(QAbstractSocket::LowDelayOption, 1); }

uint32_t NetzIp(const QHostAddress& a) {
  bool ok = false;
  const quint32 v = a.toIPv4Address(&ok);
  return ok ? qToBigEndian(v) : 0;
}

VerbindungsDaten Daten(const QTcpSocket* s) {
  VerbindungsDaten d;
  d.lokalIp = NetzIp(s->localAddress());
  d.lokalPort = s->localPort();
  d.fernIp = NetzIp(s->peerAddress());
  d.fernPort = s->peerPort();
  return d;
}

// Closes from this side: what was written still goes out, then the socket
// deletes itself. No event of it reaches the ends any more.
void Abbauen(QTcpSocket* s, QObject* empfaenger) {
  QObject::disconnect(s, nullptr, empfaenger, nullptr);
  if (s->state() == QAbstractSocket::UnconnectedState) {
    s->deleteLater();
    return;
  }
  QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
  s->flush();
  s->disconnectFromHost();
  if (s->state() == QAbstractSocket::UnconnectedState) {
    s->deleteLater();
    return;
  }
  QTimer::singleShot(kAbbauMs, s, [s] {
    s->abort();
    s->deleteLater();
  });
}

int Lesen(QTcpSocket* s, uint8_t* p, int n) {
  const qint64 r = s->read(reinterpret_cast<char*>(p), n);
  return r > 0 ? int(r) : 0;
}

// After a read: reads what arrives next on the socket itself, until it has
// been quiet for f.quiet, at most f.max. A streaming peer's next frames follow
// the station's answer within microseconds: looking for them a short while
// costs less than sleeping in the event loop and being woken again. `owned`
// says whether the socket still belongs to the end (what was read may have
// closed it). The end of the stream and errors are left to Qt's own read,
// which reports them.
template <typename Owned>
void ReadFollowing(const FollowLimits& f, T_ComVar& end, QTcpSocket* s, Owned owned) {
#ifdef Q_OS_UNIX
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  for (;;) {
    if (!owned() || s->state() != QAbstractSocket::ConnectedState || s->bytesAvailable() > 0) return;
    const Clock::time_point now = Clock::now();
    if (now - last > f.quiet || now - start > f.max) return;
    const int fd = int(s->socketDescriptor());
    char c;
    const ssize_t r = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      std::this_thread::yield();  // a peer sharing this core gets on with its answer
      continue;
    }
    if (r <= 0) return;
    SocketLesen(end, [fd, start, max = f.max](uint8_t* p, int n) {
      if (Clock::now() - start > max) return 0;  // what is left wakes the event loop
      ssize_t k;
      do k = ::recv(fd, p, size_t(n), MSG_DONTWAIT);
      while (k < 0 && errno == EINTR);
      return k > 0 ? int(k) : 0;
    });
    last = Clock::now();
  }
#else
  Q_UNUSED(f);
  Q_UNUSED(end);
  Q_UNUSED(s);
  Q_UNUSED(owned);
#endif
}

// Hands bytes straight to the socket; returns what it took (0 when it takes
// nothing now or failed: the queued write then reports it).
qint64 Direkt(QTcpSocket* s, const uint8_t* p, int n) {
#ifdef Q_OS_UNIX
  for (;;) {
    const ssize_t r = ::send(int(s->socketDescriptor()), p, size_t(n), MSG_NOSIGNAL);
    if (r >= 0) return r;
    if (errno != EINTR) return 0;
  }
#else
  Q_UNUSED(p);
  Q_UNUSED(n);
  s->flush();  // at least what is queued leaves now
  return 0;
#endif
}

// A frame leaves when it is sent, not on a later turn of the event loop: with
// nothing queued it goes straight to the socket, and only what the socket
// does not take now is queued behind. More than 64 KiB queued counts as "would block".
int Schreiben(QTcpSocket* s, const uint8_t* p, int n) {
  if (s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > kSchreibStau) return kSendeBlockiert;
  const qint64 direkt = s->bytesToWrite() == 0 ? Direkt(s, p, n) : 0;
  if (direkt >= n) return n;
  const qint64 r = s->write(reinterpret_cast<const char*>(p) + direkt, n - direkt);
  return r < 0 ? kSendeBlockiert : int(direkt + r);
}

}  // namespace

int SocketFehlerCode(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 10000 + int(e);
  }
}

void LokaleAdressen(T_AllgVar& av) {
  av.ips.clear();
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
    if (av.ips.size() >= kLokaleAdressenMax) break;
    av.ips.append(a.toString());
  }
}

// ---- client ----

QtClientSocket::QtClientSocket(T_ComVar& end) : end_(end) {}

QtClientSocket::~QtClientSocket() {
  if (sock_) QObject::disconnect(sock_, nullptr, this, nullptr);
}

QTcpSocket* QtClientSocket::Socket() {
  if (sock_) return sock_;
  QTcpSocket* s = new QTcpSocket(this);
  sock_ = s;
  warVerbunden_ = false;
  connect(s, &QAbstractSocket::connected, this, [this, s] {
    warVerbunden_ = true;
    OhneVerzoegerung(s);
    ClientVerbunden(end_, Daten(s));
  });
  connect(s, &QAbstractSocket::disconnected, this, [this, s] {
    if (s != sock_) return;
    Loslassen();
    ClientGetrennt(end_);
  });
  connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
    if (s != sock_ || e == QAbstractSocket::RemoteHostClosedError) return;  // the lost connection reports itself
    // A failed attempt leaves a dead socket: the next attempt takes a new one.
    const QString text = s->errorString();
    if (!warVerbunden_ && s->state() == QAbstractSocket::UnconnectedState) Loslassen();
    SocketFehler(end_, SocketFehlerCode(e), text);
  });
  connect(s, &QIODevice::readyRead, this, [this, s] {
    if (s != sock_) return;
    SocketLesen(end_, [s](uint8_t* p, int n) { return Lesen(s, p, n); });
    ReadFollowing(follow_, end_, s, [this, s] { return s == sock_; });
  });
  return s;
}

void QtClientSocket::Loslassen() {
  if (!sock_) return;
  QTcpSocket* s = sock_;
  sock_ = nullptr;
  QObject::disconnect(s, nullptr, this, nullptr);
  s->deleteLater();
}

bool QtClientSocket::Aktiv() const {
  if (!sock_) return false;
  const auto z = sock_->state();
  return z == QAbstractSocket::HostLookupState || z == QAbstractSocket::ConnectingState ||
         z == QAbstractSocket::ConnectedState;
}

int QtClientSocket::Binden(const QString& lokal) {
  if (sock_ && sock_->state() != QAbstractSocket::UnconnectedState) Schliessen();
  QTcpSocket* s = Socket();
  QHostAddress a;
  if (!a.setAddress(lokal) || a.protocol() != QAbstractSocket::IPv4Protocol)
    return SocketFehlerCode(QAbstractSocket::SocketAddressNotAvailableError);
  if (s->bind(a, 0)) return 0;
  const int code = SocketFehlerCode(s->error());
  Loslassen();  // connect unbound instead
  return code;
}

void QtClientSocket::Verbinden(const QString& fern, int port) {
  if (sock_ && sock_->state() != QAbstractSocket::UnconnectedState &&
      sock_->state() != QAbstractSocket::BoundState)
    Schliessen();
  QTcpSocket* s = Socket();
  QHostAddress a;
  if (!a.setAddress(fern) || a.protocol() != QAbstractSocket::IPv4Protocol) {
    // Reported like any failed attempt, from the event loop.
    QTimer::singleShot(0, this, [this, s] {
      if (s != sock_) return;
      Loslassen();
      SocketFehler(end_, SocketFehlerCode(QAbstractSocket::HostNotFoundError));
    });
    return;
  }
  s->connectToHost(a, quint16(port));
}

int QtClientSocket::Senden(const uint8_t* p, int n) { return sock_ ? Schreiben(sock_, p, n) : kSendeBlockiert; }

void QtClientSocket::Schliessen() {
  if (!sock_) return;
  QTcpSocket* s = sock_;
  sock_ = nullptr;
  Abbauen(s, this);
}

// ---- server ----

QtServerSocket::QtServerSocket(Station& st) : st_(st) {
  connect(&server_, &QTcpServer::newConnection, this, [this] { Annehmen(); });
}

QtServerSocket::~QtServerSocket() {
  for (const Verbindung& v : conns_) QObject::disconnect(v.s, nullptr, this, nullptr);
  conns_.clear();
}

int QtServerSocket::Lauschen(int port) {
  if (server_.listen(QHostAddress::AnyIPv4, quint16(port))) return 0;
  return SocketFehlerCode(server_.serverError());
}

int QtServerSocket::Suchen(const QTcpSocket* s) const {
  for (size_t i = 0; i < conns_.size(); ++i)
    if (conns_[i].s == s) return int(i);
  return -1;
}

void QtServerSocket::Annehmen() {
  while (server_.hasPendingConnections()) {
    QTcpSocket* s = server_.nextPendingConnection();
    if (!s) break;
    T_ComVar* end = ServerAnnehmen(st_, Daten(s));
    if (!end) {
      s->abort();
      s->deleteLater();
      continue;
    }
    OhneVerzoegerung(s);
    conns_.push_back({s, end});
    connect(s, &QAbstractSocket::disconnected, this, [this, s] {
      const int i = Suchen(s);
      if (i < 0) return;
      T_ComVar* e = conns_[size_t(i)].end;
      conns_.erase(conns_.begin() + i);
      QObject::disconnect(s, nullptr, this, nullptr);
      s->deleteLater();
      ServerGetrennt(*e);
    });
    connect(s, &QAbstractSocket::errorOccurred, this, [this, s](QAbstractSocket::SocketError e) {
      const int i = Suchen(s);
      if (i < 0 || e == QAbstractSocket::RemoteHostClosedError) return;
      SocketFehler(*conns_[size_t(i)].end, SocketFehlerCode(e), s->errorString());
    });
    auto lesen = [this, s] {
      const int i = Suchen(s);
      if (i < 0) return;
      T_ComVar* end = conns_[size_t(i)].end;
      SocketLesen(*end, [s](uint8_t* p, int n) { return Lesen(s, p, n); });
      ReadFollowing(follow_, *end, s, [this, s, end] {
        const int j = Suchen(s);
        return j >= 0 && conns_[size_t(j)].end == end;
      });
    };
    connect(s, &QIODevice::readyRead, this, lesen);
    if (s->bytesAvailable() > 0) lesen();
  }
}

int QtServerSocket::Senden(T_ComVar& end, const uint8_t* p, int n) {
  for (size_t i = 0; i < conns_.size(); ++i) {
    if (conns_[i].end != &end) continue;
    end.sckti = int32_t(i);
    return Schreiben(conns_[i].s, p, n);
  }
  return kSendeOhneVerbindung;
}

void QtServerSocket::VerbindungSchliessen(T_ComVar& end) {
  for (size_t i = 0; i < conns_.size(); ++i) {
    if (conns_[i].end != &end) continue;
    QTcpSocket* s = conns_[i].s;
    conns_.erase(conns_.begin() + long(i));
    Abbauen(s, this);
    return;
  }
}

void QtServerSocket::Schliessen() {
  server_.close();
  // Connections still here belong to no end any more.
  std::vector<Verbindung> rest;
  rest.swap(conns_);
  for (const Verbindung& v : rest) Abbauen(v.s, this);
}

// ---- wiring ----

QtNetz::QtNetz(Station& st) : server(st), client1(st.es1), client2(st.es2), st_(st) {
  st.es1.pss = &server;
  st.es2.pss = &server;
  st.es1.pcs = &client1;
  st.es2.pcs = &client2;
}

QtNetz::~QtNetz() {
  for (T_ComVar* e : {&st_.es1, &st_.es2}) {
    if (e->pss == &server) e->pss = nullptr;
    if (e->pcs == &client1 || e->pcs == &client2) e->pcs = nullptr;
  }
}

}  // namespace telebench
