// Taking captured frames apart, and the frame as a record stores it.
#include <gtest/gtest.h>

#include "link/FrameParser.h"
#include "link/Monitor.h"
#include "support/CaptureBuilder.h"

using namespace telebench;
using namespace telebench::test;

namespace {

// Passing a captured length smaller than the buffer makes ParseFrame see a capture cut short at
// that many bytes, while the bytes behind it are still in memory; a negative value, the default,
// takes the whole buffer.
ParsedFrame Parse(LinkLayer l, const QByteArray& b, int captured = -1) {
  ParsedFrame f;
  ParseFrame(l, reinterpret_cast<const uint8_t*>(b.constData()), uint32_t(captured < 0 ? b.size() : captured), f);
  return f;
}

// FrameImage writes into a fixed 270-byte buffer and returns how many bytes it wrote; the frames
// built here fit with room to spare, for example 14 + 24 + 32 + 6 = 76 bytes with both kinds of
// options.
QByteArray Image(const ParsedFrame& f) {
  uint8_t out[270];
  const int n = FrameImage(f, out, 270);
  return QByteArray(reinterpret_cast<const char*>(out), n);
}

TcpSegmentFields Segment(const QByteArray& payload = QByteArray::fromHex("680407000000")) {
  return TcpSegmentFields{0x0A000002, 0x0A000001, 50000, 2404, 1234, 5678, kAck | kPsh, payload, {}, {}};
}

}  // namespace

TEST(FrameParser, LinkLayersGiveTheSameSegmentAndAnEthernetImage) {
  const QByteArray ip = Ipv4Tcp(Segment());
  struct Case {
    const char* name;
    LinkLayer layer;
    QByteArray frame;
    QByteArray head;  // the stored Ethernet header
  };
  const QByteArray macs = Mac(1) + Mac(2);
  // Each image keeps at most one tag, the innermost, and always ends in type 0800. An 802.3
  // LLC/SNAP frame becomes Ethernet II. A cooked frame's destination is all zeros, or all FF when
  // its packet type is 1, and its source is the cooked header's address. Raw IPv4 gets 12 zero
  // bytes.
  const Case cases[] = {
      {"Ethernet II", LinkLayer::Ethernet, Ethernet(ip), macs + QByteArray::fromHex("0800")},
      {"802.1Q", LinkLayer::Ethernet, Ethernet(ip, 0x0800, {0x0064}), macs + QByteArray::fromHex("810000640800")},
      {"QinQ keeps the inner tag", LinkLayer::Ethernet, Ethernet(ip, 0x0800, {0x0010, 0x0064}),
       macs + QByteArray::fromHex("810000640800")},
      {"802.3 LLC/SNAP", LinkLayer::Ethernet, Ethernet8023(ip), macs + QByteArray::fromHex("0800")},
      {"cooked", LinkLayer::LinuxCooked, Cooked(ip), QByteArray(6, '\0') + Mac(2) + QByteArray::fromHex("0800")},
      {"cooked broadcast", LinkLayer::LinuxCooked, Cooked(ip, 0x0800, 1),
       QByteArray(6, char(0xFF)) + Mac(2) + QByteArray::fromHex("0800")},
      {"raw IPv4", LinkLayer::RawIpv4, ip, QByteArray(12, '\0') + QByteArray::fromHex("0800")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedFrame f = Parse(c.layer, c.frame);
    // An ASSERT failure returns from the whole test, so the cases after it are not run.
    ASSERT_EQ(f.kind, ParsedFrame::Kind::Tcp);
    EXPECT_EQ(f.srcPort, 50000);
    EXPECT_EQ(f.dstPort, 2404);
    EXPECT_EQ(f.seq, 1234u);
    EXPECT_EQ(f.ack, 5678u);
    EXPECT_EQ(f.flags, kAck | kPsh);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.payload), int(f.payloadLen)), QByteArray::fromHex("680407000000"));
    EXPECT_EQ(f.payloadMissing, 0u);
    // The IP packet is stored unchanged behind the rebuilt header.
    EXPECT_EQ(Image(f), c.head + ip);
  }
}

TEST(FrameParser, OptionsPaddingAndCutsAreBoundedByTheLengths) {
  TcpSegmentFields s = Segment();
  // Four option bytes make the IP header 24 bytes long, header length 6.
  s.ipOptions = QByteArray::fromHex("01010100");       // NOP NOP NOP EOL
  // Twelve option bytes make the TCP header 32 bytes long.
  s.tcpOptions = QByteArray::fromHex("0101080A0000000100000002");  // NOP NOP timestamps
  const QByteArray ip = Ipv4Tcp(s);
  // Link padding behind the packet is not payload. (A parsed frame points
  // into the captured bytes, so they must outlive it.)
  const QByteArray eth = Ethernet(ip), padded = eth + QByteArray(10, '\x55');
  ParsedFrame f = Parse(LinkLayer::Ethernet, padded);
  ASSERT_EQ(f.kind, ParsedFrame::Kind::Tcp);
  // The IP total length ends the payload after 6 bytes, so the 10 padding bytes are neither
  // payload nor part of the image.
  EXPECT_EQ(f.payloadLen, 6u);
  EXPECT_EQ(Image(f).size(), 14 + ip.size());

  // Cut inside the payload: what was captured, and how much is missing.
  f = Parse(LinkLayer::Ethernet, eth, 14 + int(ip.size()) - 4);
  ASSERT_EQ(f.kind, ParsedFrame::Kind::Tcp);
  EXPECT_EQ(f.payloadLen, 2u);
  EXPECT_EQ(f.payloadMissing, 4u);

  // Cut inside the headers: not decodable, ports known while they were captured.
  f = Parse(LinkLayer::Ethernet, eth, 14 + 24 + 10);
  EXPECT_EQ(f.kind, ParsedFrame::Kind::Undecodable);
  EXPECT_TRUE(f.portsKnown);
  EXPECT_EQ(f.dstPort, 2404);
  // The cut falls inside the IP header, so no TCP byte was captured.
  f = Parse(LinkLayer::Ethernet, eth, 14 + 10);
  EXPECT_EQ(f.kind, ParsedFrame::Kind::Undecodable);
  EXPECT_FALSE(f.portsKnown);
  // Nine bytes are short of even the 14-byte Ethernet header; the image then holds exactly the
  // captured bytes.
  f = Parse(LinkLayer::Ethernet, eth, 9);
  EXPECT_EQ(f.kind, ParsedFrame::Kind::Undecodable);
  EXPECT_EQ(Image(f).size(), 9);  // the raw bytes
  // Twelve bytes are short of the 16-byte Linux cooked header.
  f = Parse(LinkLayer::LinuxCooked, Cooked(ip), 12);
  EXPECT_EQ(f.kind, ParsedFrame::Kind::Undecodable);
}

TEST(FrameParser, ContradictoryHeadersFragmentsAndOtherTraffic) {
  QByteArray ip = Ipv4Tcp(Segment());
  QByteArray bad = ip;
  // A header length of 4 words is below the 20-byte minimum.
  bad[0] = char(0x44);  // header length 16
  EXPECT_EQ(Parse(LinkLayer::Ethernet, Ethernet(bad)).kind, ParsedFrame::Kind::Undecodable);
  bad = ip;
  // A data offset of 15 words claims 60 bytes, but only 26 bytes (20 header and 6 payload) follow
  // the IP header.
  bad[20 + 12] = char(0xF0);  // TCP header of 60 bytes in a shorter packet
  EXPECT_EQ(Parse(LinkLayer::Ethernet, Ethernet(bad)).kind, ParsedFrame::Kind::Undecodable);
  bad = ip;
  bad[2] = 0;
  bad[3] = 10;  // total length below the header length
  EXPECT_EQ(Parse(LinkLayer::Ethernet, Ethernet(bad)).kind, ParsedFrame::Kind::Undecodable);

  QByteArray frag = ip;
  // The more-fragments flag with offset 0 is a first fragment: its TCP header is present, so the
  // ports are read.
  frag[6] = char(0x20);  // more fragments
  ParsedFrame f = Parse(LinkLayer::Ethernet, Ethernet(frag));
  EXPECT_EQ(f.kind, ParsedFrame::Kind::Fragment);
  EXPECT_TRUE(f.portsKnown);
  frag[6] = char(0x00);
  // A nonzero fragment offset means no TCP header is present, and the frame is ignored rather than
  // reported as a fragment.
  frag[7] = char(0x10);  // a later fragment: no ports
  f = Parse(LinkLayer::Ethernet, Ethernet(frag));
  EXPECT_EQ(f.kind, ParsedFrame::Kind::Ignored);

  QByteArray udp = ip;
  udp[9] = 17;
  EXPECT_EQ(Parse(LinkLayer::Ethernet, Ethernet(udp)).kind, ParsedFrame::Kind::Ignored);
  EXPECT_EQ(Parse(LinkLayer::Ethernet, Ethernet(ip, 0x86DD)).kind, ParsedFrame::Kind::Ignored);
  // A type field of 0x0026 is at most 1500, so it is a length, and the LLC header behind it is not
  // SNAP.
  EXPECT_EQ(Parse(LinkLayer::Ethernet, Mac(1) + Mac(2) + QByteArray::fromHex("0026424203000000")).kind,
            ParsedFrame::Kind::Ignored);  // 802.3 spanning tree
  // Valid Ethernet bytes are still ignored when the link layer is Other.
  EXPECT_EQ(Parse(LinkLayer::Other, Ethernet(ip)).kind, ParsedFrame::Kind::Ignored);
}

TEST(FrameParser, Arp) {
  const QByteArray arp = Arp(1, 0x0A000002, 0x0A000001);
  const QByteArray plain = Ethernet(arp, 0x0806), tagged = Ethernet(arp, 0x0806, {5});
  ParsedFrame f = Parse(LinkLayer::Ethernet, plain);
  ASSERT_EQ(f.kind, ParsedFrame::Kind::Arp);
  EXPECT_EQ(Image(f), Mac(1) + Mac(2) + QByteArray::fromHex("0806") + arp);
  f = Parse(LinkLayer::Ethernet, tagged);
  ASSERT_EQ(f.kind, ParsedFrame::Kind::Arp);
  // Bytes 12 to 17 of the image keep the tag with VLAN 5 ahead of the ARP type.
  EXPECT_EQ(Image(f).mid(12, 6), QByteArray::fromHex("810000050806"));
  // A truncated ARP body is undecodable, not ignored.
  EXPECT_EQ(Parse(LinkLayer::Ethernet, Ethernet(arp.left(20), 0x0806)).kind, ParsedFrame::Kind::Undecodable);
}

TEST(CaptureFilter, KernelFilterFollowsPortAndAddresses) {
  struct Case {
    CaptureScope scope;
    LinkLayer layer;
    const char* expr;
  };
  const uint32_t a = 0x0100000A, b = 0x0200000A;  // 10.0.0.1, 10.0.0.2 in network order
  // The scope fields are port, first address, second address, both and 802.3. Port 0 stands for
  // 2404. With both set the two hosts are joined by "and", otherwise by "or". Only on Ethernet is
  // the vlan clause added, and the 802.3 flag adds a length-field test.
  const Case cases[] = {
      {{0, 0, 0, false, false}, LinkLayer::LinuxCooked, "(tcp port 2404) or arp"},
      {{2405, a, 0, false, false}, LinkLayer::LinuxCooked, "(tcp port 2405 and host 10.0.0.1) or arp"},
      {{0, a, b, true, false}, LinkLayer::LinuxCooked, "(tcp port 2404 and host 10.0.0.1 and host 10.0.0.2) or arp"},
      {{0, a, b, false, false}, LinkLayer::LinuxCooked,
       "(tcp port 2404 and (host 10.0.0.1 or host 10.0.0.2)) or arp"},
      {{0, 0, 0, false, false}, LinkLayer::Ethernet, "(tcp port 2404) or arp or (vlan and ((tcp port 2404) or arp))"},
      {{0, 0, 0, false, true}, LinkLayer::Ethernet,
       "(ether[12:2] <= 1500) or (tcp port 2404) or arp or (vlan and ((tcp port 2404) or arp))"},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptureFilterExpression(c.scope, c.layer).toStdString(), c.expr);

  // CaptureScopeOf maps port 0 to 2404, und to both, and frtyp 1 to the 802.3 flag.
  T_BetriebsPar bp{};
  bp.ipa.port = 0;
  bp.ipa.addr = a;
  bp.ipa2 = b;
  bp.und = true;
  bp.frtyp = 1;
  const CaptureScope s = CaptureScopeOf(bp);
  EXPECT_EQ(s.port, 2404);
  EXPECT_EQ(s.addr1, a);
  EXPECT_EQ(s.addr2, b);
  EXPECT_TRUE(s.both);
  EXPECT_TRUE(s.ieee8023);
}
