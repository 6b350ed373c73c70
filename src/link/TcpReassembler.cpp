#include "link/TcpReassembler.h"

#include <algorithm>
#include <functional>

namespace telebench {

namespace {
// a - b in sequence space: positive when a lies after b.
inline int32_t Diff(uint32_t a, uint32_t b) { return int32_t(a - b); }

constexpr size_t kMaxPortSideIps = 4096;
constexpr int64_t kExpireEvery = 100'000;  // microseconds of capture time between expiry checks
}  // namespace

size_t TcpReassembler::KeyHash::operator()(const Key& k) const {
  const uint64_t a = (uint64_t(k.ip1) << 32 | k.ip2) * 0x9E3779B97F4A7C15ull;
  return std::hash<uint64_t>()(a ^ (uint64_t(k.port1) << 16 | k.port2));
}

TcpReassembler::TcpReassembler(StreamListener& listener, const ReassemblyLimits& limits)
    : listener_(listener), lim_(limits) {
  if (lim_.port <= 0 || lim_.port > 65535) lim_.port = 2404;
  lim_.maxHeldSegments = std::max<size_t>(lim_.maxHeldSegments, 1);
  lim_.maxConnections = std::max<size_t>(lim_.maxConnections, 1);
}

TcpReassembler::~TcpReassembler() = default;

TcpConnection* TcpReassembler::Find(const TcpEndpoint& ps, const TcpEndpoint& ot) {
  if (last_ && last_->portSide == ps && last_->other == ot) return last_;
  const auto it = table_.find(Key{ps.ip, ot.ip, ps.port, ot.port});
  if (it == table_.end()) return nullptr;
  last_ = it->second.get();
  return last_;
}

TcpConnection* TcpReassembler::Create(const TcpEndpoint& ps, const TcpEndpoint& ot) {
  if (table_.size() >= lim_.maxConnections) {
    // Room for the new one: the least recently active goes, a closed one first.
    TcpConnection* victim = nullptr;
    for (auto& [k, c] : table_) {
      if (!victim || (c->closed && !victim->closed) ||
          (c->closed == victim->closed && c->lastMicros < victim->lastMicros))
        victim = c.get();
    }
    Forget(victim);
  }
  auto c = std::make_unique<TcpConnection>();
  c->portSide = ps;
  c->other = ot;
  c->lastMicros = now_;
  TcpConnection* p = c.get();
  table_.emplace(Key{ps.ip, ot.ip, ps.port, ot.port}, std::move(c));
  if (portSideIps_.size() < kMaxPortSideIps) portSideIps_.insert(ps.ip);
  last_ = p;
  return p;
}

void TcpReassembler::Forget(TcpConnection* c) {
  if (!c) return;
  FlushConnection(*c);
  if (last_ == c) last_ = nullptr;
  table_.erase(Key{c->portSide.ip, c->other.ip, c->portSide.port, c->other.port});
}

const uint8_t* TcpReassembler::CurrentImage(int& len) {
  if (imageLen_ < 0) imageLen_ = current_ ? FrameImage(*current_, image_.data(), kTeBytes) : 0;
  len = imageLen_;
  return image_.data();
}

void TcpReassembler::Emit(TcpConnection& c, int d, StreamEvent e, Origin o) {
  if (o.held) {
    listener_.Event(c, d, e, o.held->image.data(), o.held->imageLen);
    return;
  }
  int len = 0;
  const uint8_t* img = CurrentImage(len);
  listener_.Event(c, d, e, img, len);
}

bool TcpReassembler::Segment(const ParsedFrame& f, int64_t micros) {
  if (lastExpire_ == INT64_MIN || micros - lastExpire_ >= kExpireEvery || micros < lastExpire_) Expire(micros);
  now_ = micros;
  current_ = &f;
  imageLen_ = -1;
  struct Done {
    const ParsedFrame*& p;
    ~Done() { p = nullptr; }
  } done{current_};

  const uint16_t port = uint16_t(lim_.port);
  const TcpEndpoint src{f.srcIp, f.srcPort}, dst{f.dstIp, f.dstPort};
  const bool srcIsPort = f.srcPort == port, dstIsPort = f.dstPort == port;
  if (!srcIsPort && !dstIsPort) return false;

  // Which end is the controlled station: the one with the port; with the
  // port on both ends, the one that accepted the connection, or else the
  // receiver of the first segment seen.
  TcpConnection* c = nullptr;
  int d = kToPortSide;
  if (srcIsPort && dstIsPort) {
    if ((c = Find(dst, src)))
      d = kToPortSide;
    else if ((c = Find(src, dst)))
      d = kFromPortSide;
    else
      d = (f.flags & (kTcpSyn | kTcpAck)) == (kTcpSyn | kTcpAck) ? kFromPortSide : kToPortSide;
  } else {
    d = srcIsPort ? kFromPortSide : kToPortSide;
  }
  const TcpEndpoint& ps = d == kFromPortSide ? src : dst;
  const TcpEndpoint& ot = d == kFromPortSide ? dst : src;
  if (!c) c = Find(ps, ot);
  if (!c) {
    // Bare acknowledgements of a connection not yet seen carry nothing to log.
    if (f.payloadLen == 0 && f.payloadMissing == 0 && !(f.flags & (kTcpSyn | kTcpFin | kTcpRst))) return true;
    c = Create(ps, ot);
  }
  c->lastMicros = micros;

  // The receiver acknowledges bytes behind a hole of its own direction: it has
  // the bytes the capture missed, and nobody will send them again.
  if (f.flags & kTcpAck) {
    StreamDirection& r = c->dir[1 - d];
    if (!r.held.empty() && Diff(f.ack, r.held.front().seq) > 0) GiveUpHole(*c, 1 - d);
  }

  if (f.flags & kTcpRst) {
    FlushConnection(*c);
    Emit(*c, d, StreamEvent::Rst, {});
    c->closed = true;
    return true;
  }

  StreamDirection& s = c->dir[d];
  uint32_t seq = f.seq;
  if (f.flags & kTcpSyn) {
    if (s.synSeen && f.seq == s.isn) {
      Emit(*c, d, StreamEvent::Retransmission, {});
      return true;
    }
    if (!(f.flags & kTcpAck)) {
      // An opening on ports that carried a connection before: a new connection.
      if (c->dir[0].synced || c->dir[1].synced || c->closed) {
        FlushConnection(*c);
        c->dir[0] = StreamDirection{};
        c->dir[1] = StreamDirection{};
        c->closed = false;
      }
    } else if (s.synced) {
      while (!s.held.empty()) GiveUpHole(*c, d);
      listener_.Cut(*c, d);
      s = StreamDirection{};
      c->closed = false;
    }
    s.synSeen = true;
    s.isn = f.seq;
    s.synced = true;
    s.next = f.seq + 1;
    Emit(*c, d, (f.flags & kTcpAck) ? StreamEvent::SynAck : StreamEvent::Syn, {});
    seq = f.seq + 1;
  }

  const bool fin = (f.flags & kTcpFin) != 0;
  if (f.payloadLen == 0 && f.payloadMissing == 0 && !fin) return true;
  if (!s.synced) {  // the capture began inside the connection
    s.synced = true;
    s.next = seq;
  }
  Accept(*c, d, seq, f.payload, f.payloadLen, fin, f.payloadMissing, {});
  Drain(*c, d);
  return true;
}

void TcpReassembler::Accept(TcpConnection& c, int d, uint32_t seq, const uint8_t* p, uint32_t n, bool fin,
                            uint32_t missing, Origin o) {
  StreamDirection& s = c.dir[d];
  const int32_t rel = Diff(seq, s.next);
  if (rel > 0) {
    Hold(c, d, seq, p, n, fin && missing == 0);
    if (missing) Emit(c, d, StreamEvent::Truncated, o);
    return;
  }
  const int64_t end = int64_t(rel) + n;  // bytes beyond `next`
  if (end > 0) {
    const uint32_t skip = uint32_t(-int64_t(rel));
    listener_.Bytes(c, d, p + skip, n - skip);
    s.next += n - skip;
  }
  if (missing) {
    // The bytes the capture cut off are a hole the next segment will show.
    Emit(c, d, end + int64_t(missing) > 0 ? StreamEvent::Truncated : StreamEvent::Retransmission, o);
    return;
  }
  if (fin && !s.finSeen && end >= 0) {
    listener_.Cut(c, d);
    s.finSeen = true;
    s.next += 1;
    Emit(c, d, StreamEvent::Fin, o);
    if (c.dir[0].finSeen && c.dir[1].finSeen) c.closed = true;
    return;
  }
  if (end <= 0 && (n > 0 || fin)) Emit(c, d, StreamEvent::Retransmission, o);
}

void TcpReassembler::HeldChanged(StreamDirection& s, bool hadHeld) {
  const bool has = !s.held.empty();
  if (has && !hadHeld) {
    ++waiting_;
    s.heldSince = now_;
  } else if (!has && hadHeld) {
    --waiting_;
  }
}

void TcpReassembler::Hold(TcpConnection& c, int d, uint32_t seq, const uint8_t* p, uint32_t n, bool fin) {
  StreamDirection& s = c.dir[d];
  if (n == 0 && !fin) return;
  while (!s.held.empty() &&
         (s.held.size() >= lim_.maxHeldSegments || s.heldBytes + n > lim_.maxHeldBytes)) {
    GiveUpHole(c, d);
    if (Diff(seq, s.next) <= 0) {  // the segment is no longer early
      Accept(c, d, seq, p, n, fin, 0, {});
      Drain(c, d);
      return;
    }
  }
  const bool had = !s.held.empty();
  auto it = s.held.begin();
  while (it != s.held.end() && Diff(it->seq, seq) < 0) ++it;
  if (it != s.held.end() && it->seq == seq) {
    if (it->data.size() >= n && (it->fin || !fin)) {
      Emit(c, d, StreamEvent::Retransmission, {});
      return;
    }
    s.heldBytes -= it->data.size();
    it = s.held.erase(it);
  }
  HeldSegment h;
  h.seq = seq;
  h.fin = fin;
  h.data.assign(p, p + n);
  int len = 0;
  const uint8_t* img = CurrentImage(len);
  std::copy(img, img + len, h.image.begin());
  h.imageLen = uint16_t(len);
  s.held.insert(it, std::move(h));
  s.heldBytes += n;
  HeldChanged(s, had);
}

void TcpReassembler::Drain(TcpConnection& c, int d) {
  StreamDirection& s = c.dir[d];
  while (!s.held.empty() && Diff(s.held.front().seq, s.next) <= 0) {
    HeldSegment h = std::move(s.held.front());
    s.held.pop_front();
    s.heldBytes -= h.data.size();
    HeldChanged(s, true);
    Accept(c, d, h.seq, h.data.data(), uint32_t(h.data.size()), h.fin, 0, Origin{&h});
  }
}

void TcpReassembler::GiveUpHole(TcpConnection& c, int d) {
  StreamDirection& s = c.dir[d];
  if (s.held.empty()) return;
  listener_.Cut(c, d);
  Emit(c, d, StreamEvent::Gap, Origin{&s.held.front()});
  s.next = s.held.front().seq;
  Drain(c, d);
  if (!s.held.empty()) s.heldSince = now_;
}

void TcpReassembler::FlushConnection(TcpConnection& c) {
  for (int d = 0; d < 2; ++d) {
    while (!c.dir[d].held.empty()) GiveUpHole(c, d);
    listener_.Cut(c, d);
  }
}

void TcpReassembler::Expire(int64_t now) {
  now_ = now;
  lastExpire_ = now;
  std::vector<TcpConnection*> stale;
  for (auto& [k, c] : table_) {
    for (int d = 0; d < 2; ++d) {
      StreamDirection& s = c->dir[d];
      if (!s.held.empty() && now - s.heldSince > lim_.holdMicros) GiveUpHole(*c, d);
    }
    if (c->closed && now - c->lastMicros > lim_.lingerMicros) stale.push_back(c.get());
  }
  for (TcpConnection* c : stale) Forget(c);
}

void TcpReassembler::Finish() {
  for (auto& [k, c] : table_) FlushConnection(*c);
  table_.clear();
  last_ = nullptr;
  waiting_ = 0;
}

}  // namespace telebench
