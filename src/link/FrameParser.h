#pragma once
// Captured frames taken apart: Ethernet (802.1Q tags, 802.3 with LLC/SNAP),
// Linux cooked captures, bare IPv4; then IPv4, TCP and ARP. Every read is
// bounded by the captured length; nothing is allocated or copied except the
// link header, which is rebuilt as the Ethernet header the log stores.
#include <cstdint>

#include "link/PcapSource.h"

namespace telebench {

constexpr uint16_t kEtherIpv4 = 0x0800;
constexpr uint16_t kEtherArp = 0x0806;
constexpr uint16_t kEtherVlan = 0x8100;
constexpr int kEthernetHeader = 14;
constexpr int kEthernetHeaderVlan = 18;

constexpr uint8_t kTcpFin = 0x01;
constexpr uint8_t kTcpSyn = 0x02;
constexpr uint8_t kTcpRst = 0x04;
constexpr uint8_t kTcpPsh = 0x08;
constexpr uint8_t kTcpAck = 0x10;

struct ParsedFrame {
  enum class Kind : uint8_t {
    Ignored,      // neither IPv4 TCP nor ARP
    Tcp,          // an IPv4 TCP segment (not a fragment)
    Arp,          // an ARP packet for IPv4 over Ethernet
    Fragment,     // the first fragment of a fragmented IPv4 TCP packet
    Undecodable,  // cut short inside its headers, or headers that contradict themselves
  };
  Kind kind = Kind::Ignored;

  // The frame as the log stores it: an Ethernet header (destination, source,
  // at most one 0x8100 tag, type), then the captured bytes from the IPv4 or
  // ARP header on. Without a recognisable link header, the raw bytes.
  uint8_t head[kEthernetHeaderVlan] = {};
  uint8_t headLen = 0;
  const uint8_t* net = nullptr;
  uint32_t netLen = 0;  // bounded by the IPv4 total length (link padding is not kept)
  const uint8_t* raw = nullptr;
  uint32_t rawLen = 0;

  // IPv4 addresses as they lie in the frame (network order); ports in host order.
  uint32_t srcIp = 0, dstIp = 0;
  uint16_t srcPort = 0, dstPort = 0;
  bool portsKnown = false;
  uint32_t seq = 0, ack = 0;
  uint8_t flags = 0;
  const uint8_t* payload = nullptr;
  uint32_t payloadLen = 0;      // payload bytes captured
  uint32_t payloadMissing = 0;  // payload bytes the IPv4 length announces but the capture cut off
};

// Takes one captured frame apart. `f` points into `data` afterwards.
void ParseFrame(LinkLayer layer, const uint8_t* data, uint32_t caplen, ParsedFrame& f);

// The stored bytes of a frame record (link header, then network bytes), at
// most `room` of them; returns how many were written.
int FrameImage(const ParsedFrame& f, uint8_t* out, int room);

}  // namespace telebench
