#pragma once
// One station whose two ends talk over real loopback TCP, ticked by hand
// with the event loop running between the ticks; every wait is bounded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "core/Station.h"
#include "link/Apci.h"
#include "link/LinkReceiveServices.h"
#include "link/QtSockets.h"
#include "link/Verbindung.h"
#include "support/Aufzeichner.h"
#include "support/QtApp.h"

namespace telebench {

// Logs with the tick at which each record arrived.
class TickLog : public AufzeichnungsLog {
 public:
  const T_AllgVar* av = nullptr;
  std::vector<uint32_t> ticks;
  void LogAppend(T_Telegramm& te) override {
    AufzeichnungsLog::LogAppend(te);
    ticks.push_back(av->Tick);
  }
};

// A port on 127.0.0.1 that was free a moment ago.
inline quint16 FreeLoopbackPort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

class LoopbackStation : public ::testing::Test {
 protected:
  static constexpr uint32_t kLoopbackIp = 0x0100007F;  // 127.0.0.1 in network byte order

  Station st;
  TickLog log;
  LinkReceiveServices receive;
  AufzeichnungsAnzeige display;
  std::unique_ptr<QtNetz> network;

  // Wires the station to the recorders and to `sources`, and opens the sockets.
  void Wire(SendSources* sources) {
    CoreApp();
    log.av = &st.av;
    st.log = &log;
    st.display = &display;
    st.receive = &receive;
    st.sources = sources;
    st.av.Tick = 1000;
    st.av.msjetick = 50;
    st.av.ips = {QStringLiteral("127.0.0.1")};
    network = std::make_unique<QtNetz>(st);
  }
  void TearDown() override {
    if (st.av.online) OnlineSetzen(st, false);
    Warten([] { return false; }, 20);
    network.reset();
  }

  // Runs the event loop until cond holds or ms have passed.
  static bool Warten(const std::function<bool()>& cond, int ms = 3000) {
    QDeadlineTimer frist(ms);
    while (!cond()) {
      if (frist.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
  }
  // One tick after about a millisecond of socket events.
  void Takt() {
    QEventLoop schleife;
    QTimer::singleShot(1, &schleife, &QEventLoop::quit);
    schleife.exec();
    MainTickEnd(st.es1);
    MainTickEnd(st.es2);
    ++st.av.Tick;
  }
  // Ticks until cond holds, at most n ticks.
  bool TaktBis(const std::function<bool()>& cond, int n) {
    for (int i = 0; i < n; ++i) {
      if (cond()) return true;
      Takt();
    }
    return cond();
  }
  static void Client(T_ComVar& e, quint16 port) {
    e.bp.fkt = fktClient;
    e.bp.ipstr.set(QStringLiteral("127.0.0.1"));
    e.bp.ipa.addr = kLoopbackIp;
    e.bp.ipa.port = port;
  }
  static void Server(T_ComVar& e, quint16 port, uint32_t allowed = 0) {
    e.bp.fkt = fktServer;
    e.bp.ipa.addr = allowed;
    e.bp.ipa.port = port;
  }
};

}  // namespace telebench
