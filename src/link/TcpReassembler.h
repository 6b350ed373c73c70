#pragma once
// TCP streams of the monitored IEC 104 connections, put back in sequence
// order, one stream per direction. Retransmitted bytes are passed on once;
// segments that arrive early are held (within bounds) until the bytes before
// them come; a hole that does not fill is given up, reported, and the stream
// goes on behind it.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Telegramm.h"
#include "link/FrameParser.h"

namespace telebench {

// What happens on a connection beside its stream bytes.
enum class StreamEvent : uint8_t {
  Syn,             // connection opening requested (SYN)
  SynAck,          // connection opening accepted (SYN with ACK)
  Fin,             // a direction closed in order (FIN, in sequence)
  Rst,             // connection aborted (RST)
  Gap,             // bytes missing: a hole that did not fill was given up
  Retransmission,  // a segment that brings nothing new
  Truncated,       // a segment the capture cut short
};

struct TcpEndpoint {
  uint32_t ip = 0;    // network order, as in the frame
  uint16_t port = 0;  // host order
  bool operator==(const TcpEndpoint& o) const { return ip == o.ip && port == o.port; }
};

// A segment held until the bytes before it arrive.
struct HeldSegment {
  uint32_t seq = 0;
  bool fin = false;
  std::vector<uint8_t> data;
  std::array<uint8_t, kTeBytes> image{};  // its frame, for the record of a gap
  uint16_t imageLen = 0;
};

struct StreamDirection {
  bool synced = false;   // `next` is known
  uint32_t next = 0;     // sequence number of the next byte expected
  bool synSeen = false;
  uint32_t isn = 0;      // sequence number of the SYN seen
  bool finSeen = false;
  std::deque<HeldSegment> held;  // in sequence order, all beyond `next`
  size_t heldBytes = 0;
  int64_t heldSince = 0;  // capture time at which the current hole began to be waited for
};

// What a listener keeps per connection.
class ConnectionData {
 public:
  virtual ~ConnectionData() = default;
};

// Directions: 0 from the port side (the controlled station), 1 towards it.
constexpr int kFromPortSide = 0;
constexpr int kToPortSide = 1;

struct TcpConnection {
  TcpEndpoint portSide;  // the end that has the IEC 104 port
  TcpEndpoint other;
  StreamDirection dir[2];
  int64_t lastMicros = 0;
  bool closed = false;  // aborted, or closed in both directions
  std::unique_ptr<ConnectionData> data;
};

class StreamListener {
 public:
  virtual ~StreamListener() = default;
  // In-sequence bytes of direction d, each byte once.
  virtual void Bytes(TcpConnection& c, int d, const uint8_t* p, uint32_t n) = 0;
  // The stream of direction d is interrupted (gap, close, abort, end of the
  // capture): what it holds of an unfinished frame is closed now.
  virtual void Cut(TcpConnection& c, int d) = 0;
  // An event worth a record; `image` is the frame as the log stores it.
  virtual void Event(TcpConnection& c, int d, StreamEvent e, const uint8_t* image, int len) = 0;
};

struct ReassemblyLimits {
  int port = 2404;                       // the IEC 104 port
  int64_t holdMicros = 10'000'000;       // a hole is waited for this long
  size_t maxHeldSegments = 256;          // per direction
  size_t maxHeldBytes = 1 << 20;         // per direction
  size_t maxConnections = 4096;          // the least recently active goes first
  int64_t lingerMicros = 60'000'000;     // a closed connection is remembered this long
};

class TcpReassembler {
 public:
  TcpReassembler(StreamListener& listener, const ReassemblyLimits& limits);
  ~TcpReassembler();
  TcpReassembler(const TcpReassembler&) = delete;
  TcpReassembler& operator=(const TcpReassembler&) = delete;

  // One TCP segment captured at `micros`. False when neither end has the port.
  bool Segment(const ParsedFrame& f, int64_t micros);
  // Holes waited for longer than allowed are given up; closed connections
  // that have lingered long enough are forgotten.
  void Expire(int64_t nowMicros);
  // End of the capture: every hole given up, every stream cut, all forgotten.
  void Finish();

  // An address that is the port side of a connection seen.
  bool IsPortSide(uint32_t ip) const { return portSideIps_.count(ip) != 0; }
  size_t connections() const { return table_.size(); }
  template <class F>
  void ForEach(F&& f) {
    for (auto& [k, c] : table_) f(*c);
  }

 private:
  struct Key {
    uint32_t ip1, ip2;
    uint16_t port1, port2;
    bool operator==(const Key& o) const { return ip1 == o.ip1 && ip2 == o.ip2 && port1 == o.port1 && port2 == o.port2; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  // Where the bytes of a segment come from: the frame being decoded, or a held segment.
  struct Origin {
    const HeldSegment* held = nullptr;
  };

  TcpConnection* Find(const TcpEndpoint& portSide, const TcpEndpoint& other);
  TcpConnection* Create(const TcpEndpoint& portSide, const TcpEndpoint& other);
  void Forget(TcpConnection* c);
  void Accept(TcpConnection& c, int d, uint32_t seq, const uint8_t* p, uint32_t n, bool fin, uint32_t missing,
              Origin o);
  void Hold(TcpConnection& c, int d, uint32_t seq, const uint8_t* p, uint32_t n, bool fin);
  void Drain(TcpConnection& c, int d);
  void GiveUpHole(TcpConnection& c, int d);
  void FlushConnection(TcpConnection& c);
  void Emit(TcpConnection& c, int d, StreamEvent e, Origin o);
  void HeldChanged(StreamDirection& s, bool hadHeld);
  const uint8_t* CurrentImage(int& len);

  StreamListener& listener_;
  ReassemblyLimits lim_;
  std::unordered_map<Key, std::unique_ptr<TcpConnection>, KeyHash> table_;
  std::unordered_set<uint32_t> portSideIps_;
  TcpConnection* last_ = nullptr;  // most consecutive segments belong to one connection
  const ParsedFrame* current_ = nullptr;
  std::array<uint8_t, kTeBytes> image_{};
  int imageLen_ = -1;
  int64_t now_ = 0;
  int waiting_ = 0;              // directions holding segments
  int64_t lastExpire_ = INT64_MIN;
};

}  // namespace telebench
