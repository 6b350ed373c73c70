#pragma once
// Frames and classic pcap files built byte by byte for the capture tests:
// Ethernet (with 802.1Q tags or 802.3 LLC/SNAP), Linux cooked captures,
// IPv4 with options, TCP, ARP, and a scripted TCP conversation.
#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace telebench::test {

inline void Be16(QByteArray& b, uint16_t v) {
  b.append(char(v >> 8));
  b.append(char(v));
}
inline void Be32(QByteArray& b, uint32_t v) {
  Be16(b, uint16_t(v >> 16));
  Be16(b, uint16_t(v));
}
inline void Le16(QByteArray& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
inline void Le32(QByteArray& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

constexpr uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kPsh = 0x08, kAck = 0x10;

struct TcpSegmentFields {
  uint32_t sip = 0, dip = 0;  // host order: 0x0A000001 is 10.0.0.1
  uint16_t sport = 0, dport = 0;
  uint32_t seq = 0, ack = 0;
  uint8_t flags = kAck;
  QByteArray payload;
  QByteArray ipOptions;   // a multiple of 4 bytes
  QByteArray tcpOptions;  // a multiple of 4 bytes
};

// IPv4 header (checksum left 0; the decoder does not check it), TCP header, payload.
inline QByteArray Ipv4Tcp(const TcpSegmentFields& s) {
  QByteArray b;
  const int ihl = 20 + int(s.ipOptions.size());
  const int thl = 20 + int(s.tcpOptions.size());
  b.append(char(0x40 | (ihl / 4)));
  b.append('\0');
  Be16(b, uint16_t(ihl + thl + s.payload.size()));
  Be16(b, 1);
  Be16(b, 0x4000);
  b.append(char(64));
  b.append(char(6));
  Be16(b, 0);
  Be32(b, s.sip);
  Be32(b, s.dip);
  b.append(s.ipOptions);
  Be16(b, s.sport);
  Be16(b, s.dport);
  Be32(b, s.seq);
  Be32(b, s.ack);
  b.append(char((thl / 4) << 4));
  b.append(char(s.flags));
  Be16(b, 8192);
  Be16(b, 0);
  Be16(b, 0);
  b.append(s.tcpOptions);
  b.append(s.payload);
  return b;
}

inline QByteArray Mac(uint8_t last) { return QByteArray::fromHex("0200000000") + char(last); }

// Ethernet II, with 802.1Q tags (outermost first) when given.
inline QByteArray Ethernet(const QByteArray& l3, uint16_t type = 0x0800, std::initializer_list<uint16_t> vlans = {},
                           uint8_t dst = 1, uint8_t src = 2) {
  QByteArray b = Mac(dst) + Mac(src);
  for (uint16_t tci : vlans) {
    Be16(b, 0x8100);
    Be16(b, tci);
  }
  Be16(b, type);
  return b + l3;
}

// Ethernet 802.3 with LLC/SNAP.
inline QByteArray Ethernet8023(const QByteArray& l3, uint16_t type = 0x0800) {
  QByteArray b = Mac(1) + Mac(2);
  Be16(b, uint16_t(8 + l3.size()));
  b += QByteArray::fromHex("AAAA03000000");
  Be16(b, type);
  return b + l3;
}

// Linux cooked capture (SLL): packet type, hardware type, address length, address, protocol.
inline QByteArray Cooked(const QByteArray& l3, uint16_t type = 0x0800, uint16_t packetType = 0, uint8_t src = 2) {
  QByteArray b;
  Be16(b, packetType);
  Be16(b, 1);
  Be16(b, 6);
  b += Mac(src) + QByteArray(2, '\0');
  Be16(b, type);
  return b + l3;
}

inline QByteArray Arp(uint16_t op, uint32_t senderIp, uint32_t targetIp) {
  QByteArray b;
  Be16(b, 1);
  Be16(b, 0x0800);
  b.append(char(6));
  b.append(char(4));
  Be16(b, op);
  b += Mac(2);
  Be32(b, senderIp);
  b += QByteArray(6, '\0');
  Be32(b, targetIp);
  return b;
}

// A classic pcap file, microsecond time stamps.
class PcapFile {
 public:
  explicit PcapFile(uint32_t linkType = 1) {
    Le32(bytes_, 0xA1B2C3D4);
    Le16(bytes_, 2);
    Le16(bytes_, 4);
    Le32(bytes_, 0);
    Le32(bytes_, 0);
    Le32(bytes_, 65535);
    Le32(bytes_, linkType);
  }
  // `captured` below the frame's size cuts it as a short snap length would.
  void Add(const QByteArray& frame, int64_t micros, int captured = -1) {
    const int cap = captured < 0 ? int(frame.size()) : captured;
    Le32(bytes_, uint32_t(micros / 1000000));
    Le32(bytes_, uint32_t(micros % 1000000));
    Le32(bytes_, uint32_t(cap));
    Le32(bytes_, uint32_t(frame.size()));
    bytes_ += frame.left(cap);
  }
  const QByteArray& bytes() const { return bytes_; }
  // A stream over the bytes (they must outlive it).
  FILE* Stream() const { return fmemopen(const_cast<char*>(bytes_.constData()), size_t(bytes_.size()), "rb"); }

 private:
  QByteArray bytes_;
};

// One TCP connection between a client and a station on the IEC 104 port,
// with running sequence numbers; each call gives the next segment (IPv4 on).
struct Conversation {
  uint32_t clientIp = 0x0A000002, serverIp = 0x0A000001;
  uint16_t clientPort = 50000, serverPort = 2404;
  uint32_t cseq = 1000, sseq = 70000;

  TcpSegmentFields FromClient(const QByteArray& p, uint8_t flags = kAck | kPsh) {
    TcpSegmentFields s{clientIp, serverIp, clientPort, serverPort, cseq, sseq, flags, p, {}, {}};
    cseq += uint32_t(p.size()) + ((flags & (kSyn | kFin)) ? 1 : 0);
    return s;
  }
  TcpSegmentFields FromServer(const QByteArray& p, uint8_t flags = kAck | kPsh) {
    TcpSegmentFields s{serverIp, clientIp, serverPort, clientPort, sseq, cseq, flags, p, {}, {}};
    sseq += uint32_t(p.size()) + ((flags & (kSyn | kFin)) ? 1 : 0);
    return s;
  }
  QByteArray Client(const QByteArray& p, uint8_t flags = kAck | kPsh) { return Ipv4Tcp(FromClient(p, flags)); }
  QByteArray Server(const QByteArray& p, uint8_t flags = kAck | kPsh) { return Ipv4Tcp(FromServer(p, flags)); }
};

// APDUs.
inline QByteArray StartdtAct() { return QByteArray::fromHex("680407000000"); }
inline QByteArray StartdtCon() { return QByteArray::fromHex("68040B000000"); }
inline QByteArray TestfrAct() { return QByteArray::fromHex("680443000000"); }
inline QByteArray TestfrCon() { return QByteArray::fromHex("680483000000"); }
inline QByteArray S(uint16_t nr) {
  QByteArray b = QByteArray::fromHex("680401000000");
  b[4] = char((nr << 1) & 0xFF);
  b[5] = char(nr >> 7);
  return b;
}
// M_SP_NA_1, spontaneous, common address 1, object address `ioa`, value v.
inline QByteArray I(uint16_t ns, uint16_t nr, uint32_t ioa = 100, uint8_t v = 1) {
  QByteArray b = QByteArray::fromHex("680E00000000010103000100000000");
  b[2] = char((ns << 1) & 0xFF);
  b[3] = char(ns >> 7);
  b[4] = char((nr << 1) & 0xFF);
  b[5] = char(nr >> 7);
  b[12] = char(ioa);
  b[13] = char(ioa >> 8);
  b[14] = char(ioa >> 16);
  b.append(char(v));
  return b;
}

}  // namespace telebench::test
