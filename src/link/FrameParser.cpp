/*
 * ParseFrame clears the record, then picks a reader by link layer. The Ethernet reader walks any
 * number of tags and an LLC/SNAP header, and the cooked readers take the type after their fixed
 * header; raw IPv4 and BSD loopback go straight to the IPv4 reader. A link reader whose type is
 * neither IPv4 nor ARP stops with the kind left Ignored and no header built. Otherwise it calls
 * Head to rebuild an Ethernet header and Network to read the rest. FrameImage later writes that
 * header followed by the network bytes, or the raw bytes when no header was built.
 */
#include "link/FrameParser.h"

#include <algorithm>
#include <cstring>

namespace telebench {

namespace {

constexpr uint16_t kEtherQinQ = 0x88A8;
constexpr uint16_t kEtherQinQOld = 0x9100;
constexpr uint16_t kMax8023Length = 1500;
constexpr uint8_t kProtoTcp = 6;

inline uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// Unlike Be32, keeps the frame's byte order; IPv4 addresses are stored in network order this way.
inline uint32_t Raw32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// The 802.1Q type and both stacked-tag types are all walked as one 4-byte tag each.
inline bool IsVlan(uint16_t t) { return t == kEtherVlan || t == kEtherQinQ || t == kEtherQinQOld; }

// The stored Ethernet header: addresses, the innermost VLAN tag if any, type.
void Head(ParsedFrame& f, const uint8_t* dst, const uint8_t* src, bool vlan, uint16_t tci, uint16_t type) {
  // A null address leaves those six bytes zero from the reset in ParseFrame.
  if (dst) std::memcpy(f.head, dst, 6);
  if (src) std::memcpy(f.head + 6, src, 6);
  // Only the innermost tag is kept, and it is always written with type 0x8100, so headLen is 14
  // without a tag and 18 with one.
  int o = 12;
  if (vlan) {
    f.head[o++] = kEtherVlan >> 8;
    f.head[o++] = kEtherVlan & 0xFF;
    f.head[o++] = uint8_t(tci >> 8);
    f.head[o++] = uint8_t(tci);
  }
  f.head[o++] = uint8_t(type >> 8);
  f.head[o++] = uint8_t(type);
  f.headLen = uint8_t(o);
}

void Arp(ParsedFrame& f, const uint8_t* p, uint32_t n) {
  // Shorter than the 28-byte IPv4 ARP body: undecodable, with every captured byte kept as network
  // bytes.
  if (n < 28) {
    f.kind = ParsedFrame::Kind::Undecodable;
    f.net = p;
    f.netLen = n;
    return;
  }
  // IPv4 over Ethernet only: hardware type 1, protocol 0x0800, lengths 6 and 4.
  if (Be16(p) != 1 || Be16(p + 2) != kEtherIpv4 || p[4] != 6 || p[5] != 4) return;
  f.kind = ParsedFrame::Kind::Arp;
  f.net = p;
  f.netLen = 28;
  // Sender address at 14 (after the 8-byte fixed part and the 6-byte sender hardware address),
  // target address at 24.
  f.srcIp = Raw32(p + 14);
  f.dstIp = Raw32(p + 24);
}

void Ipv4(ParsedFrame& f, const uint8_t* p, uint32_t n) {
  using Kind = ParsedFrame::Kind;
  // Set before any check, so an undecodable packet still keeps its bytes for the log.
  f.net = p;
  f.netLen = n;
  if (n < 20) {
    f.kind = Kind::Undecodable;
    return;
  }
  const uint32_t ihl = uint32_t(p[0] & 0x0F) * 4;
  if ((p[0] >> 4) != 4) return;  // not IPv4 after all
  f.srcIp = Raw32(p + 12);
  f.dstIp = Raw32(p + 16);
  // Not TCP: the addresses stay filled in, but the kind stays Ignored.
  if (p[9] != kProtoTcp) return;
  uint32_t total = Be16(p + 2);
  if (total == 0) total = n;  // segmentation offload leaves the length empty
  // IHL counts 4-byte words; for example 0x45 gives 20. A header below 20, past the capture or
  // past the total length contradicts itself.
  if (ihl < 20 || ihl > n || total < ihl) {
    f.kind = Kind::Undecodable;
    return;
  }
  const uint32_t have = std::min(n, total);  // link padding behind the packet is not part of it
  f.netLen = have;
  const uint16_t frag = Be16(p + 6);
  const uint8_t* t = p + ihl;
  const uint32_t tcpHave = have - ihl;
  // Ports are read before the fragment checks, so a first fragment keeps them.
  if (tcpHave >= 4) {
    f.srcPort = Be16(t);
    f.dstPort = Be16(t + 2);
    f.portsKnown = true;
  }
  if (frag & 0x1FFF) {
    // A later fragment: it carries no TCP header and cannot be attributed.
    f.portsKnown = false;
    return;
  }
  // More-fragments set with offset 0: the first fragment, whose ports stay known.
  if (frag & 0x2000) {
    f.kind = Kind::Fragment;
    return;
  }
  if (tcpHave < 20) {
    f.kind = Kind::Undecodable;
    return;
  }
  const uint32_t doff = uint32_t(t[12] >> 4) * 4;
  // The TCP header must fit both the announced and the captured length.
  if (doff < 20 || doff > total - ihl || doff > tcpHave) {
    f.kind = Kind::Undecodable;
    return;
  }
  f.kind = Kind::Tcp;
  f.seq = Be32(t + 4);
  f.ack = Be32(t + 8);
  f.flags = t[13];
  f.payload = t + doff;
  // Example: total 1500, ihl 20, doff 20 gives 1460 bytes on the wire; a 100-byte capture leaves
  // tcpHave 80, payloadLen 60 and payloadMissing 1400.
  const uint32_t wire = total - ihl - doff;
  f.payloadLen = std::min(wire, tcpHave - doff);
  f.payloadMissing = wire - f.payloadLen;
}

void Network(ParsedFrame& f, uint16_t type, const uint8_t* p, uint32_t n) {
  if (type == kEtherIpv4)
    Ipv4(f, p, n);
  else if (type == kEtherArp)
    Arp(f, p, n);
}

void Ethernet(ParsedFrame& f, const uint8_t* d, uint32_t n) {
  if (n < 14) {
    f.kind = ParsedFrame::Kind::Undecodable;
    return;
  }
  // The type field follows the 12 address bytes.
  uint32_t o = 12;
  uint16_t type = Be16(d + o);
  bool vlan = false;
  uint16_t tci = 0;
  while (IsVlan(type)) {
    // Each tag needs its 4 bytes and the 2-byte type after them.
    if (n < o + 6) {
      f.kind = ParsedFrame::Kind::Undecodable;
      return;
    }
    vlan = true;
    tci = Be16(d + o + 2);
    o += 4;
    type = Be16(d + o);
  }
  o += 2;
  // A value of at most 1500 is an 802.3 length, not a type.
  if (type <= kMax8023Length) {
    // Ethernet 802.3: only LLC with SNAP (AA AA 03, OUI, type) carries IPv4.
    if (n < o + 8 || d[o] != 0xAA || d[o + 1] != 0xAA || d[o + 2] != 0x03) return;
    type = Be16(d + o + 6);
    o += 8;
  }
  if (type != kEtherIpv4 && type != kEtherArp) return;
  Head(f, d, d + 6, vlan, tci, type);
  Network(f, type, d + o, n - o);
}

// Linux cooked capture: the frame gets an Ethernet header made from it; the
// destination is unknown (broadcast when the frame was one).
void Cooked(ParsedFrame& f, const uint8_t* d, uint32_t n, bool v2) {
  // Version 1 has a 16-byte header with the protocol at 14; version 2 has a 20-byte header with
  // the protocol first.
  const uint32_t hl = v2 ? 20 : 16;
  if (n < hl) {
    f.kind = ParsedFrame::Kind::Undecodable;
    return;
  }
  const uint16_t packetType = v2 ? d[10] : Be16(d);
  const uint16_t addrLen = v2 ? d[11] : Be16(d + 4);
  const uint8_t* addr = d + (v2 ? 12 : 6);
  uint16_t type = v2 ? Be16(d) : Be16(d + 14);
  uint32_t o = hl;
  bool vlan = false;
  uint16_t tci = 0;
  // Here each tag is its TCI followed by the next type, 4 bytes in all.
  while (IsVlan(type)) {
    if (n < o + 4) {
      f.kind = ParsedFrame::Kind::Undecodable;
      return;
    }
    vlan = true;
    tci = Be16(d + o);
    type = Be16(d + o + 2);
    o += 4;
  }
  if (type != kEtherIpv4 && type != kEtherArp) return;
  static const uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Packet type 1 gives a broadcast destination. The source is used only when its length is 6;
  // otherwise both stay zero.
  Head(f, packetType == 1 ? kBroadcast : nullptr, addrLen == 6 ? addr : nullptr, vlan, tci, type);
  Network(f, type, d + o, n - o);
}

}  // namespace

void ParseFrame(LinkLayer layer, const uint8_t* data, uint32_t caplen, ParsedFrame& f) {
  // Reset so that nothing of the previous frame survives; null data leaves an Ignored record with
  // rawLen 0.
  f = ParsedFrame{};
  f.raw = data;
  f.rawLen = data ? caplen : 0;
  if (!data) return;
  switch (layer) {
    case LinkLayer::Ethernet: Ethernet(f, data, caplen); break;
    case LinkLayer::LinuxCooked: Cooked(f, data, caplen, false); break;
    case LinkLayer::LinuxCooked2: Cooked(f, data, caplen, true); break;
    case LinkLayer::RawIpv4:
      // The version nibble is checked first, so other packets stay Ignored with no header.
      if (caplen >= 1 && (data[0] >> 4) == 4) {
        Head(f, nullptr, nullptr, false, 0, kEtherIpv4);
        Ipv4(f, data, caplen);
      }
      break;
    case LinkLayer::BsdLoopback:
      if (caplen < 4) {
        f.kind = ParsedFrame::Kind::Undecodable;
      } else if (Raw32(data) == 2 || Be32(data) == 2) {  // AF_INET, in either byte order
        Head(f, nullptr, nullptr, false, 0, kEtherIpv4);
        Ipv4(f, data + 4, caplen - 4);
      }
      break;
    case LinkLayer::Other: break;
  }
}

// With room 10 and an 18-byte header, h is 10, no network bytes fit, and 10 is returned.
int FrameImage(const ParsedFrame& f, uint8_t* out, int room) {
  if (room <= 0) return 0;
  // No rebuilt header, or no network bytes: the raw capture is stored as it is.
  if (f.headLen == 0 || !f.net) {
    const int n = int(std::min<uint32_t>(f.rawLen, uint32_t(room)));
    if (n > 0) std::memcpy(out, f.raw, size_t(n));
    return n;
  }
  const int h = std::min<int>(f.headLen, room);
  std::memcpy(out, f.head, size_t(h));
  const int n = int(std::min<uint32_t>(f.netLen, uint32_t(room - h)));
  if (n > 0) std::memcpy(out + h, f.net, size_t(n));
  return h + n;
}

}  // namespace telebench
