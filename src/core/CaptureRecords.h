#pragma once
// The records the monitor makes of captured frames: kind `ta` 5 to 7 and a
// status. The frame itself is stored in `b` (an Ethernet header, at most one
// 802.1Q tag, then the IPv4 or ARP header and what follows), so the filters,
// the views and the connection statistics read the addresses and ports from it.
//
// Kind 7 marks what the statistics count and the one-line view shows (the
// connection's opening, acceptance and abort, and ARP); kind 5 with status 51
// is counted and shown as well. Kind 5 otherwise and kind 6 are shown in full
// with a dump of the frame. Statuses 23, 46 and 49 are faults by the station's
// rule (below 40, 46, 49), so a gap, an opening and an abort stand out.
#include <cstdint>

namespace telebench {

enum class CaptureRecord : uint8_t {
  Syn,             // connection opening requested: SYN without ACK
  SynAck,          // connection opening accepted: SYN with ACK
  Fin,             // one direction closed in order: FIN in sequence
  Rst,             // connection aborted: RST
  Gap,             // bytes of the stream missing; that direction's framing starts afresh
  Retransmission,  // a TCP segment that brings nothing new (its bytes were logged before)
  Fragment,        // the first fragment of a fragmented IPv4 packet: not decoded
  CutShort,        // a frame the capture cut short, or whose headers are not decodable
  Arp,             // an ARP packet
};

struct CaptureRecordCode {
  CaptureRecord record;
  uint8_t ta;
  uint8_t stat;
};

// Every status the monitor sets, in the order of CaptureRecord.
inline constexpr CaptureRecordCode kCaptureRecordCodes[] = {
    {CaptureRecord::Syn, 7, 46},
    {CaptureRecord::SynAck, 7, 52},
    {CaptureRecord::Fin, 5, 51},
    {CaptureRecord::Rst, 7, 49},
    {CaptureRecord::Gap, 5, 23},
    {CaptureRecord::Retransmission, 6, 54},
    {CaptureRecord::Fragment, 6, 53},
    {CaptureRecord::CutShort, 6, 56},
    {CaptureRecord::Arp, 7, 55},
};

constexpr const CaptureRecordCode& CodeOf(CaptureRecord r) { return kCaptureRecordCodes[uint8_t(r)]; }

static_assert([] {
  for (uint8_t i = 0; i < sizeof kCaptureRecordCodes / sizeof kCaptureRecordCodes[0]; ++i)
    if (uint8_t(kCaptureRecordCodes[i].record) != i) return false;
  return true;
}());

}  // namespace telebench
