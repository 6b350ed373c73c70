#pragma once
// Two scripted IEC 104 peers over loopback, for the tests of the live
// monitor: the controlling station connects to the controlled one (which has
// the port), and they talk STARTDT, two I frames, an S frame, TESTFR, and
// close. The records a monitor makes of it are described as "SOURCE KIND/STATUS
// [APDU]", APDU without the identity.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/Telegramm.h"
#include "support/CaptureBuilder.h"

namespace telebench::test {

inline std::string HexOf(const QByteArray& b) { return b.toHex().toUpper().toStdString(); }

inline std::string Describe(const T_Telegramm& te) {
  std::string s = te.ek == ekE1 ? "E1 " : te.ek == ekS1 ? "S1 " : "?? ";
  s += std::to_string(te.ta) + "/" + std::to_string(te.stat);
  if (te.ta <= taU) s += " " + HexOf(QByteArray(reinterpret_cast<const char*>(te.b), te.lg - te.idm));
  return s;
}

// A scripted peer: what it has received, read exactly.
struct Peer {
  QTcpSocket* s;
  QByteArray in;
  void Send(const QByteArray& b) {
    s->write(b);
    ASSERT_TRUE(s->waitForBytesWritten(2000));
  }
  void Expect(const QByteArray& b) {
    while (in.size() < b.size() && s->waitForReadyRead(2000)) in += s->readAll();
    ASSERT_EQ(HexOf(in.left(b.size())), HexOf(b));
    in.remove(0, b.size());
  }
};

struct LoopbackTalk {
  uint32_t secondIoa = 101;  // object address of the second I frame
  uint16_t clientPort = 0;   // the controlling station's port, once connected

  // Connects to `server` (listening on loopback) and runs the script.
  void Run(QTcpServer& server) {
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(client.waitForConnected(2000));
    ASSERT_TRUE(server.waitForNewConnection(2000));
    Peer station{server.nextPendingConnection(), {}};
    Peer master{&client, {}};
    clientPort = client.localPort();
    master.Send(StartdtAct());
    station.Expect(StartdtAct());
    station.Send(StartdtCon());
    master.Expect(StartdtCon());
    station.Send(I(0, 0, 100, 1));
    station.Send(I(1, 0, secondIoa, 0));
    master.Expect(I(0, 0, 100, 1) + I(1, 0, secondIoa, 0));
    master.Send(S(2));
    station.Expect(S(2));
    master.Send(TestfrAct());
    station.Expect(TestfrAct());
    station.Send(TestfrCon());
    master.Expect(TestfrCon());
    client.disconnectFromHost();
    if (client.state() != QAbstractSocket::UnconnectedState) client.waitForDisconnected(2000);
    station.s->waitForDisconnected(2000);
    station.s->close();
  }

  // What the monitor logs of it: opening, the telegrams by source, closing.
  std::vector<std::string> Expected() const {
    return {"S1 7/46", "E1 7/52", "S1 3/40 " + HexOf(StartdtAct()), "E1 3/40 " + HexOf(StartdtCon()),
            "E1 1/40 " + HexOf(I(0, 0, 100, 1)), "E1 1/40 " + HexOf(I(1, 0, secondIoa, 0)), "S1 2/40 " + HexOf(S(2)),
            "S1 3/40 " + HexOf(TestfrAct()), "E1 3/40 " + HexOf(TestfrCon()), "S1 5/51", "E1 5/51"};
  }
};

}  // namespace telebench::test
