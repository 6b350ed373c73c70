// Telegram records written as a capture file: the blocks byte for byte, the
// frames built from each record's identity, and what is passed over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "core/CaptureClock.h"
#include "core/CaptureRecords.h"
#include "log/PcapngWriter.h"

using namespace telebench;

namespace {

constexpr int64_t kT = 1700000000123456;  // 2023-11-14 22:13:20.123456 UTC

T_Telegramm Record(uint8_t ta, uint8_t ek, const QByteArray& bytes, const QByteArray& vid = {}) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = ta;
  te.stat = 40;
  te.ek = ek;
  std::memcpy(te.b, bytes.constData(), size_t(bytes.size()));
  std::memcpy(te.b + bytes.size(), vid.constData(), size_t(vid.size()));
  te.lg = int16_t(bytes.size() + vid.size());
  te.idm = uint8_t(vid.size());
  return te;
}

uint32_t U32(const QByteArray& b, int at) {
  uint32_t v;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}

}  // namespace

TEST(PcapngWriter, BlocksByteForByte) {
  LocalClock clock;
  PcapngWriter w;
  w.OpenInMemory();
  // STARTDT con received with its identity 10.0.0.1:2404 > 10.0.0.2:50000.
  T_Telegramm con = Record(taU, ekE1, QByteArray::fromHex("68040B000000"), QByteArray::fromHex("0A0000010A00000209 64C350"));
  con.dt = clock.DtFromCapture(kT);
  w.Append(con);
  // An S frame sent on ES1 without identity: the fixed pair of ES1.
  T_Telegramm s = Record(taS, ekS1, QByteArray::fromHex("680401000200"));
  s.dt = clock.DtFromCapture(kT + 1);
  w.Append(s);
  ASSERT_TRUE(w.Close());
  const QByteArray b = w.data();

  // Section header: type, length, byte-order magic, version 1.0, unknown section length.
  const uint32_t shb = U32(b, 4);
  EXPECT_EQ(b.left(4).toHex(), "0a0d0d0a");
  EXPECT_EQ(b.mid(8, 16).toHex(), "4d3c2b1a01000000ffffffffffffffff");
  EXPECT_EQ(U32(b, int(shb) - 4), shb);
  // Interface (Ethernet, microseconds), then one enhanced packet block per record.
  EXPECT_EQ(b.mid(int(shb)).toHex().toStdString(),
            "010000003000000001000000ffff000002000900" "74656c6562656e636800000009000100060000000000000030000000"
            "060000006800000000000000240a0600402220183c0000003c000000"
            "02000a00000202000a00000108004500002e00004000400626c80a0000010a000002"
            "0964c35010000000200000005018ffff2c0b000068040b0000000200"
            "0400010000000000000068000000"
            "060000006800000000000000240a0600412220183c0000003c000000"
            "0200c00002010200c000020208004500002e000040004006b6c6c0000202c0000201"
            "c351096420000000100000005018ffffc4080000680401000200020004000200"
            "00000000000068000000");
  EXPECT_EQ(w.frames(), 2);
}

TEST(PcapngWriter, FrameRecordsAndWhatIsPassedOver) {
  PcapngWriter w;
  w.OpenInMemory();
  const QByteArray vid = QByteArray::fromHex("0A0000010A0000020964C350");
  // An ARP frame as captured.
  const QByteArray arp = QByteArray::fromHex("FFFFFFFFFFFF020000000002080600010800060400010200000000020A000002000000000000" "0A000001");
  T_Telegramm a = Record(7, ekS1, arp);
  a.stat = CodeOf(CaptureRecord::Arp).stat;
  w.Append(a);
  // A SYN of the captured connection: written in the writer's own numbering.
  const QByteArray syn = QByteArray::fromHex(
      "02000A00000102000A000002" "0800" "4500002800014000400600000A0000020A000001" "C3500964000003E80000000050020000" "00000000");
  T_Telegramm sy = Record(7, ekS1, syn);
  sy.stat = CodeOf(CaptureRecord::Syn).stat;
  w.Append(sy);
  T_Telegramm gap = Record(5, ekE1, syn);
  gap.stat = CodeOf(CaptureRecord::Gap).stat;
  w.Append(gap);  // a diagnostic of the original capture: passed over
  T_Telegramm msg = Record(taMeldung, ekE1, QByteArray::fromHex("0568656C6C6F"));
  msg.stat = 50;
  w.Append(msg);
  T_Telegramm empty = Record(taU, ekE1, {}, vid);
  w.Append(empty);  // an identity without bytes
  T_Telegramm nowhere = Record(taU, 9, QByteArray::fromHex("68040B000000"));
  w.Append(nowhere);  // no identity and no end it could belong to
  EXPECT_EQ(w.frames(), 2);
  EXPECT_EQ(w.skipped(), 4);
  ASSERT_TRUE(w.Close());
  // The ARP frame went out as stored; the SYN as a 54-byte segment.
  EXPECT_NE(w.data().indexOf(arp), -1);
  const qsizetype tcp = w.data().indexOf(QByteArray::fromHex("0A0000020A000001C3500964"));
  ASSERT_NE(tcp, -1);
  EXPECT_EQ(w.data().mid(tcp + 16, 8).toHex(), "000000005002ffff");  // no acknowledgement, SYN only
}

TEST(PcapngWriter, TheFileAppearsOnlyWhenComplete) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath(QStringLiteral("out.pcapng"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
  }
  PcapngWriter w;
  ASSERT_TRUE(w.Open(path));
  w.Append(Record(taU, ekE1, QByteArray::fromHex("68040B000000")));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous"));  // untouched until Close
  }
  ASSERT_TRUE(w.Close());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(4).toHex(), "0a0d0d0a");

  PcapngWriter bad;
  EXPECT_FALSE(bad.Open(tmp.filePath(QStringLiteral("no/such/dir/out.pcapng"))));
  EXPECT_FALSE(bad.error().isEmpty());
}
