// Log records written as a capture file and read back: the same APDU bytes,
// sources, identities and times (to the microsecond), and a file that the
// protocol analyser reads as IEC 104 without complaints about the TCP stream.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "core/CaptureClock.h"
#include "core/CaptureRecords.h"
#include "core/Station.h"
#include "link/CaptureDecoder.h"
#include "log/PcapngWriter.h"
#include "support/Aufzeichner.h"
#include "support/CaptureBuilder.h"

using namespace telebench;
using namespace telebench::test;

namespace {

// Base capture time in microseconds; each record added by `Log` advances it by 1237 µs, so the
// first record is at kT + 1237 and the times are not round.
constexpr int64_t kT = 1718000000000000;  // 2024-06-10

// The 12-byte identity of a telegram: source IPv4, destination IPv4, source port, destination
// port, each big-endian, which is the layout the fixed-pair checks below read back.
QByteArray Vid(uint32_t sip, uint16_t sp, uint32_t dip, uint16_t dp) {
  QByteArray b;
  Be32(b, sip);
  Be32(b, dip);
  Be16(b, sp);
  Be16(b, dp);
  return b;
}

// A log built in memory as a monitor would write it; records are kept in order of their times.
struct Log {
  LocalClock clock;
  std::vector<T_Telegramm> records;
  int64_t t = kT;

  // The APDU is followed in `b` by the identity; `lg` covers both and `idm` is the identity's
  // length, 0 when `vid` is empty.
  void Telegram(uint8_t ta, uint8_t ek, const QByteArray& apdu, const QByteArray& vid) {
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.ta = ta;
    te.stat = 40;
    te.ek = ek;
    std::memcpy(te.b, apdu.constData(), size_t(apdu.size()));
    std::memcpy(te.b + apdu.size(), vid.constData(), size_t(vid.size()));
    te.lg = int16_t(apdu.size() + vid.size());
    te.idm = uint8_t(vid.size());
    te.dt = clock.DtFromCapture(t += 1237);
    records.push_back(te);
  }
  // Captured frames take `ta` and `stat` from the record kind and carry no identity, so `idm`
  // stays 0.
  void Frame(CaptureRecord r, uint8_t ek, const QByteArray& frame) {
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.ta = CodeOf(r).ta;
    te.stat = CodeOf(r).stat;
    te.ek = ek;
    std::memcpy(te.b, frame.constData(), size_t(frame.size()));
    te.lg = int16_t(frame.size());
    te.dt = clock.DtFromCapture(t += 1237);
    records.push_back(te);
  }
};

// A monitor's log of one connection on `port`, and two telegrams of ES1
// logged without identity.
Log MonitorLog(uint16_t port) {
  // 17 records: two opening frames, 11 telegrams with identity, an ARP frame among them, two
  // telegrams without identity and two closing frames.
  Log l;
  Conversation c;
  c.serverPort = port;
  const QByteArray up = Vid(c.clientIp, c.clientPort, c.serverIp, port);    // towards the station
  const QByteArray down = Vid(c.serverIp, port, c.clientIp, c.clientPort);  // from it
  l.Frame(CaptureRecord::Syn, ekS1, Ethernet(c.Client({}, kSyn)));
  l.Frame(CaptureRecord::SynAck, ekE1, Ethernet(c.Server({}, kSyn | kAck)));
  l.Telegram(taU, ekS1, StartdtAct(), up);
  l.Telegram(taU, ekE1, StartdtCon(), down);
  for (uint16_t i = 0; i < 5; ++i) l.Telegram(taI, ekE1, I(i, 0, 100 + i, uint8_t(i & 1)), down);
  l.Telegram(taS, ekS1, S(5), up);
  l.Frame(CaptureRecord::Arp, ekE1, Ethernet(Arp(2, c.serverIp, c.clientIp), 0x0806));
  l.Telegram(taU, ekS1, TestfrAct(), up);
  l.Telegram(taU, ekE1, TestfrCon(), down);
  // The two closing frames after these two put them 4th and 3rd from the end, where the test looks
  // for them.
  l.Telegram(taI, ekE1, I(0, 0, 7, 1), {});  // no identity: the fixed pair of ES1
  l.Telegram(taS, ekS1, S(1), {});
  l.Frame(CaptureRecord::Fin, ekS1, Ethernet(c.Client({}, kFin | kAck)));
  l.Frame(CaptureRecord::Fin, ekE1, Ethernet(c.Server({}, kFin | kAck)));
  return l;
}

// `n` bytes from offset `from` as uppercase hex, so failures show readable bytes.
std::string Hex(const T_Telegramm& te, int from, int n) {
  return QByteArray(reinterpret_cast<const char*>(te.b) + from, n).toHex().toUpper().toStdString();
}

}  // namespace

// Repeated for the standard port and another one, since the identities depend on the port given to
// writer and reader.
TEST(CaptureRoundTrip, LogToPcapngToLogKeepsTelegramsSourcesAndTimes) {
  for (uint16_t port : {uint16_t(2404), uint16_t(2405)}) {
    SCOPED_TRACE(port);
    const Log in = MonitorLog(port);
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("log.pcapng"));
    PcapngWriter w(PcapngOptions{port});
    ASSERT_TRUE(w.Open(file));
    for (const T_Telegramm& te : in.records) w.Append(te);
    ASSERT_TRUE(w.Close()) << w.error().toStdString();
    EXPECT_EQ(w.frames(), int64_t(in.records.size()));

    Station st;
    st.av.texts.UrsMengen.assign(200, ~uint64_t(0));
    AufzeichnungsLog out;
    CaptureOptions opt;
    opt.port = port;
    const CaptureFileResult r = ReadCaptureFile(file, st, out, opt);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The reader must give one record per written record, frames included; the index-based
    // comparison below relies on it.
    ASSERT_EQ(out.records.size(), in.records.size());
    LocalClock clock;
    for (size_t i = 0; i < in.records.size(); ++i) {
      SCOPED_TRACE(i);
      const T_Telegramm& a = in.records[i];
      const T_Telegramm& b = out.records[i];
      EXPECT_EQ(a.ta, b.ta);
      EXPECT_EQ(a.stat, b.stat);
      EXPECT_EQ(a.ek, b.ek);
      // Times are compared as capture microseconds, not as the stored `dt` values.
      EXPECT_EQ(clock.CaptureFromDt(a.dt), clock.CaptureFromDt(b.dt));
      // Only telegrams are compared byte by byte: the APDU without identity, then the identity
      // only where one was written, although every read-back telegram has a 12-byte identity.
      if (a.ta <= taU) {
        EXPECT_EQ(Hex(a, 0, a.lg - a.idm), Hex(b, 0, b.lg - b.idm));
        ASSERT_EQ(b.idm, 12);
        if (a.idm) {
          EXPECT_EQ(Hex(a, a.lg - 12, 12), Hex(b, b.lg - 12, 12));
        }
      } else if (a.stat == CodeOf(CaptureRecord::Arp).stat) {
        EXPECT_EQ(Hex(a, 0, a.lg), Hex(b, 0, b.lg));
      }
    }
    // Records without identity come back with the documented pair of ES1.
    const T_Telegramm& fixedI = out.records[in.records.size() - 4];
    // The port as four hex digits, e.g. 2404 gives "0964" and 2405 "0965"; "C351" is 50001.
    const std::string p = QStringLiteral("%1").arg(port, 4, 16, QChar(u'0')).toUpper().toStdString();
    EXPECT_EQ(Hex(fixedI, fixedI.lg - 12, 12), "C0000201C0000202" + p + "C351");  // 192.0.2.1:port > 192.0.2.2:50001
    const T_Telegramm& fixedS = out.records[in.records.size() - 3];
    EXPECT_EQ(Hex(fixedS, fixedS.lg - 12, 12), "C0000202C0000201C351" + p);
  }
}

TEST(CaptureRoundTrip, TheAnalyserReadsIec104AndAConsistentTcpStream) {
  const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
  if (tshark.isEmpty()) GTEST_SKIP() << "tshark is not installed";
  const uint16_t port = 2405;  // not the standard port: decoded as IEC 104 on request
  const Log in = MonitorLog(port);
  QTemporaryDir tmp;
  const QString file = tmp.filePath(QStringLiteral("log.pcapng"));
  PcapngWriter w(PcapngOptions{port});
  ASSERT_TRUE(w.Open(file));
  for (const T_Telegramm& te : in.records) w.Append(te);
  ASSERT_TRUE(w.Close());

  // Runs the analyser on the file with the port decoded as IEC 104 and checksum checking on, and
  // returns the chosen field of each packet that matches `filter`, one list entry per non-empty
  // output line.
  auto run = [&](const QString& filter, const QString& field) {
    QProcess p;
    p.start(tshark, {QStringLiteral("-r"), file, QStringLiteral("-d"), QStringLiteral("tcp.port==%1,iec60870_104").arg(port),
                     QStringLiteral("-o"), QStringLiteral("tcp.check_checksum:TRUE"), QStringLiteral("-Y"), filter,
                     QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"), field});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  };
  // Every telegram is an IEC 104 APDU of the length it was logged with.
  QStringList want;
  // `b[1]` is the APCI length octet after the start octet; captured frames are not APDUs and are
  // skipped.
  for (const T_Telegramm& te : in.records)
    if (te.ta <= taU) want << QString::number(te.b[1]);
  EXPECT_EQ(run(QStringLiteral("iec60870_104"), QStringLiteral("iec60870_104.apdulen")), want);
  // No lost segments, retransmissions, bad checksums or window trouble.
  EXPECT_EQ(run(QStringLiteral("tcp.analysis.flags || tcp.checksum.status == 0"), QStringLiteral("frame.number")),
            QStringList());
  // The analyser's times are the log's, to the microsecond.
  const QStringList times = run(QStringLiteral("frame"), QStringLiteral("frame.time_epoch"));
  // Each record, frame or telegram, must be exactly one packet in the file.
  ASSERT_EQ(times.size(), qsizetype(in.records.size()));
  LocalClock clock;
  for (size_t i = 0; i < in.records.size(); ++i) {
    const int64_t us = clock.CaptureFromDt(in.records[i].dt);
    // The first 17 characters are ten digits of seconds, the point and six digits of fraction;
    // e.g. us = 1718000000001237 gives "1718000000.001237".
    EXPECT_EQ(times[qsizetype(i)].left(17).toStdString(),
              QStringLiteral("%1.%2").arg(us / 1000000).arg(us % 1000000, 6, 10, QChar(u'0')).toStdString());
  }
}
