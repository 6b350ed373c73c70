/*
 * A test station whose two ends ES1 and ES2 each get a fake client socket and share one fake
 * server socket, all of which write connects, sends, closes and listens as text into one ordered
 * Ablauf list. SetUp wires the log, display, receive services and the IQuelle send source, starts
 * at tick 1000 with 50 ms per tick and loads a minimal text table. Tests advance time with Takt,
 * feed received bytes with Empfange, and compare Ablauf entries with frames built by IFrame,
 * SFrame and UFrame and texts made by Auf.
 */
#pragma once
// A station with both ends wired to recording sockets, driven tick by tick.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/Station.h"
#include "link/Apci.h"
#include "core/LinkServices.h"
#include "link/Empfang.h"
#include "link/LinkReceiveServices.h"
#include "link/Sockets.h"
#include "link/Verbindung.h"
#include "core/Ticks.h"
#include "support/Aufzeichner.h"

namespace telebench {

// What went over the fake sockets, in order: "ES1 68 04 01 00 02 00", "ES1 close", ...
using Ablauf = std::vector<std::string>;

// Uppercase octet pairs separated by single spaces, e.g. {0x68, 0x04} gives "68 04"; an empty
// range gives "".
inline std::string Hex(const uint8_t* p, int n) {
  std::string s;
  static const char* z = "0123456789ABCDEF";
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += z[p[i] >> 4];
    s += z[p[i] & 15];
  }
  return s;
}
inline std::string Hex(const QByteArray& b) { return Hex(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size())); }

// Scripted send results: taken from the front, then every send succeeds.
struct SendeSkript {
  // Results handed back by the next sends in order; a negative one refuses that send. Once the
  // list is empty, every send returns its full length n.
  std::deque<int> ergebnisse;
  int Naechstes(int n) {
    if (ergebnisse.empty()) return n;
    const int r = ergebnisse.front();
    ergebnisse.pop_front();
    return r;
  }
};

class FakeClient : public ClientSocket {
 public:
  FakeClient(Ablauf& a, std::string name) : ablauf_(a), name_(std::move(name)) {}
  // aktiv is set by Verbinden and cleared by Schliessen; Binden returns bindFehler, and
  // verbindungen counts Verbinden calls.
  bool aktiv = false;
  int bindFehler = 0;
  QString gebunden;
  QString fern;
  int port = 0;
  int verbindungen = 0;
  SendeSkript skript;

  bool Aktiv() const override { return aktiv; }
  int Binden(const QString& lokal) override {
    gebunden = lokal;
    return bindFehler;
  }
  void Verbinden(const QString& f, int p) override {
    fern = f;
    port = p;
    aktiv = true;
    ++verbindungen;
    ablauf_.push_back(name_ + " connect");
  }
  int Senden(const uint8_t* p, int n) override {
    const int r = skript.Naechstes(n);
    // A refused send is not recorded, so Ablauf lists only what went out.
    if (r >= 0) ablauf_.push_back(name_ + " " + Hex(p, n));
    return r;
  }
  void Schliessen() override {
    aktiv = false;
    ablauf_.push_back(name_ + " close");
  }

 private:
  Ablauf& ablauf_;
  std::string name_;
};

class FakeServer : public ServerSocket {
 public:
  explicit FakeServer(Ablauf& a) : ablauf_(a) {}
  bool lauscht = false;
  int port = 0;
  int lauschFehler = 0;
  SendeSkript skript;
  Station* st = nullptr;

  bool Lauscht() const override { return lauscht; }
  int Lauschen(int p) override {
    if (lauschFehler) return lauschFehler;
    lauscht = true;
    port = p;
    ablauf_.push_back("listen " + std::to_string(p));
    return 0;
  }
  void Schliessen() override {
    lauscht = false;
    ablauf_.push_back("unlisten");
  }
  int Senden(T_ComVar& end, const uint8_t* p, int n) override {
    // On an unconnected end the send fails before any scripted result is used up.
    if (!end.connected) return kSendeOhneVerbindung;
    const int r = skript.Naechstes(n);
    if (r >= 0) ablauf_.push_back(Name(end) + " " + Hex(p, n));
    return r;
  }
  void VerbindungSchliessen(T_ComVar& end) override {
    // Closing an end that is not connected leaves no entry.
    if (end.connected) ablauf_.push_back(Name(end) + " close");
  }

 private:
  // An end is named by identity: ES2 only when it is st->es2, otherwise ES1, also while st is
  // unset.
  std::string Name(const T_ComVar& e) const { return st && &e == &st->es2 ? "ES2" : "ES1"; }
  Ablauf& ablauf_;
};

// A send source that has `anzahl` I frames (M_SP_NA_1) due.
class IQuelle : public SendSources {
 public:
  int anzahl = 0;
  int gebaut = 0;
  int trigger = 0;
  int befehle = 0;
  const T_ComVar* nur = nullptr;  // only this end has them, when set
  bool DueDefinition(T_ComVar& end) override {
    // Builds one 16-octet frame per call while anzahl is positive and, when nur is set, only for
    // that end; the last octet follows the parity of gebaut, so the first frame ends in 01 and the
    // second in 00.
    if (anzahl <= 0 || (nur && nur != &end)) return false;
    --anzahl;
    ++gebaut;
    T_Telegramm& te = end.se.te;
    std::memset(&te, 0, sizeof te);
    const uint8_t b[] = {0x68, 0x0E, 0, 0, 0, 0, 0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, uint8_t(gebaut & 1)};
    std::memcpy(te.b, b, sizeof b);
    te.lg = sizeof b;
    te.ta = taI;
    te.stat = stOk;
    return true;
  }
  void TriggerPruefen(T_ComVar&) override { ++trigger; }
  void BefehlEmpfangen(T_ComVar&) override { ++befehle; }
};

inline QByteArray IFrame(uint16_t ns, uint16_t nr) {
  QByteArray b = QByteArray::fromHex("680E0000000001010300010001000000");
  // Sequence numbers sit shifted left by one bit, low octet first: ns 11 gives 0x16 in octet 2 and
  // 0x00 in octet 3.
  const uint16_t s = uint16_t(ns << 1), r = uint16_t(nr << 1);
  b[2] = char(s & 0xFF);
  b[3] = char(s >> 8);
  b[4] = char(r & 0xFF);
  b[5] = char(r >> 8);
  return b;
}
inline QByteArray SFrame(uint16_t nr) {
  // N(R) is shifted the same way behind the S-format octet 01; nr 7 gives "0E 00".
  const uint16_t r = uint16_t(nr << 1);
  QByteArray b = QByteArray::fromHex("680401000000");
  b[4] = char(r & 0xFF);
  b[5] = char(r >> 8);
  return b;
}
inline QByteArray UFrame(uint8_t code) {
  QByteArray b = QByteArray::fromHex("680400000000");
  // Adding 3 sets the two low U-format bits on the code: a code of 0x40 gives 0x43.
  b[2] = char(code + 3);
  return b;
}
// Wire texts of the fake sockets.
inline std::string Auf(const char* ende, const QByteArray& b) { return std::string(ende) + " " + Hex(b); }

// A text table with the numbers the link uses; everything else empty.
inline void TestTexte(T_AllgVar& av) {
  // 3000 empty entries so that every index the link reads exists.
  av.texts.TxtList = QStringList(3000, QString());
  av.texts.TxtList[607] = QStringLiteral("client %s:%d to %s:%d");
  av.texts.TxtList[608] = QStringLiteral("server %s:%d from %s:%d");
  av.texts.TxtList[1137] = QStringLiteral("no end can be opened");
  av.texts.TxtList[1579] = QStringLiteral(" bind failed ");
  const char* lnk[] = {"prepared", "open", "connected", "3", "monitoring"};
  for (int i = 0; i < 5; ++i) av.texts.TxtList[1182 + i] = QString::fromLatin1(lnk[i]);
  for (int i = 0; i < 9; ++i) av.texts.TxtList[1282 + i] = QStringLiteral("col%1").arg(i);
  av.texts.TxtList[1280] = QStringLiteral("ES1");
  av.texts.TxtList[1281] = QStringLiteral("ES2");
  av.texts.TxtList[625] = QStringLiteral("monitored");
  av.texts.TxtList[626] = QStringLiteral("address");
  const char* fkt[] = {"off", "client", "server", "monitor"};
  for (int i = 0; i < 4; ++i) av.texts.TxtList[562 + i] = QString::fromLatin1(fkt[i]);
  // Every cause admissible for every type: the link tests are not about the ASDU.
  av.texts.UrsMengen.assign(200, ~uint64_t(0));
}

constexpr uint32_t kIp127 = 0x0100007F;  // 127.0.0.1 in network byte order

class LinkFixture : public ::testing::Test {
 protected:
  Ablauf ablauf;
  Station st;
  AufzeichnungsLog log;
  AufzeichnungsAnzeige anzeige;
  LinkReceiveServices dienste;
  IQuelle quelle;
  FakeServer server{ablauf};
  FakeClient c1{ablauf, "ES1"};
  FakeClient c2{ablauf, "ES2"};

  void SetUp() override {
    st.log = &log;
    st.display = &anzeige;
    st.receive = &dienste;
    st.sources = &quelle;
    server.st = &st;
    st.es1.pss = st.es2.pss = &server;
    st.es1.pcs = &c1;
    st.es2.pcs = &c2;
    // Starts at tick 1000 with 50 ms per tick.
    st.av.Tick = 1000;
    st.av.msjetick = 50;
    TestTexte(st.av);
  }

  uint32_t S2T(uint32_t s) const { return Sekunden2Ticks(st.av, s); }

  // Both ends handle tick t before the counter moves on, so work due at tick t happens in the Takt
  // called while Tick equals t.
  void Takt() {
    MainTickEnd(st.es1);
    MainTickEnd(st.es2);
    ++st.av.Tick;
  }
  void Ticks(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) Takt();
  }

  // Order is local address, local port, remote address, remote port.
  static VerbindungsDaten Daten(uint32_t fernIp = kIp127, uint16_t fernPort = 50000, uint16_t lokalPort = 2404) {
    return {kIp127, lokalPort, fernIp, fernPort};
  }

  // ES1 as a server connected to a peer, ES2 off; the station online.
  void Es1Server(uint32_t erlaubt = 0) {
    st.es1.bp.fkt = fktServer;
    st.es1.bp.ipa.addr = erlaubt;
    st.es2.bp.fkt = fktAus;
    OnlineSetzen(st, true);
    ASSERT_TRUE(st.es1.open);
    // ServerAnnehmen returns the end that takes the connection; ES1 is expected since ES2 is off.
    ASSERT_EQ(ServerAnnehmen(st, Daten()), &st.es1);
  }
  // ES1 as a client connected to 127.0.0.1, ES2 off.
  void Es1Client() {
    st.es1.bp.fkt = fktClient;
    st.es1.bp.ipstr.set(QStringLiteral("127.0.0.1"));
    st.es1.bp.ipa.addr = kIp127;
    st.es2.bp.fkt = fktAus;
    OnlineSetzen(st, true);
    ASSERT_TRUE(st.es1.open);
    // The client reports its connection as local port 50001 to remote port 2404, both on
    // 127.0.0.1.
    ClientVerbunden(st.es1, {kIp127, 50001, kIp127, 2404});
  }
  // Data transfer started on a server end (STARTDT act received, con sent).
  void Gestartet(T_ComVar& e) {
    // The STARTDT act is received at once, and the following Takt sends the con and sets startdt.
    Empfange(e, UFrame(uStartdtAct));
    Takt();
    ASSERT_TRUE(e.se.startdt);
  }
  void Empfange(T_ComVar& e, const QByteArray& b) {
    EmpfangBytes(e, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()));
  }

  // Log records of one kind.
  std::vector<T_Telegramm> Ereignisse(uint8_t code) const {
    std::vector<T_Telegramm> r;
    for (const T_Telegramm& t : log.records)
      if (t.ta == taMeldung && t.stat == code && t.lg >= 8) r.push_back(t);
    return r;
  }
  int Anzahl(const std::string& eintrag) const { return int(std::count(ablauf.begin(), ablauf.end(), eintrag)); }
  // Entries of the wire order since index `ab`.
  Ablauf Seit(size_t ab) const { return Ablauf(ablauf.begin() + long(std::min(ab, ablauf.size())), ablauf.end()); }
};

}  // namespace telebench
