/*
 * Turns a packet capture into log records. Decode keeps calling the source's Deliver until it
 * returns 0 or a negative error, and each delivered frame reaches Frame. Frame parses it and
 * either hands TCP segments to the reassembler or logs ARP, fragment and undecodable frames
 * directly. The reassembler calls back Bytes, Cut and Event per connection and direction, and
 * Bytes feeds that direction's assembler, which runs in monitor mode. Closed frames come back
 * through the forwarder that Scope installs as the station's log, into AssemblerRecord. There
 * current_ selects the connection identity to append and dt_ stamps the capture time.
 */
#include "link/CaptureDecoder.h"

#include <QtEndian>
#include <cstring>

#include "core/BetriebsPar.h"
#include "link/Empfang.h"

namespace telebench {

namespace {

// A value outside the listed enumerators falls through the switch and is logged as a frame cut
// short.
CaptureRecord RecordOf(StreamEvent e) {
  switch (e) {
    case StreamEvent::Syn: return CaptureRecord::Syn;
    case StreamEvent::SynAck: return CaptureRecord::SynAck;
    case StreamEvent::Fin: return CaptureRecord::Fin;
    case StreamEvent::Rst: return CaptureRecord::Rst;
    case StreamEvent::Gap: return CaptureRecord::Gap;
    case StreamEvent::Retransmission: return CaptureRecord::Retransmission;
    case StreamEvent::Truncated: return CaptureRecord::CutShort;
  }
  return CaptureRecord::CutShort;
}

// The direction coming from the port side is logged as received on ES1 (ekE1), the other direction
// as sent (ekS1).
inline uint8_t SourceOf(int d) { return d == kFromPortSide ? ekE1 : ekS1; }

// A port outside 1..65535, 0 included, falls back to kIec104Port, and a t2 of 0 counts as one
// second. For example, t2 = 10 gives a holdMicros of 10,000,000.
ReassemblyLimits LimitsOf(const CaptureOptions& o) {
  ReassemblyLimits l;
  l.port = o.port > 0 && o.port <= 65535 ? o.port : kIec104Port;
  l.holdMicros = int64_t(o.t2 ? o.t2 : 1) * 1'000'000;
  l.maxConnections = o.maxConnections;
  return l;
}

// A negative Deliver ends the loop with the source's error, but Finish still runs. The records
// before the damage stay, and the segments and partial frames still held are logged too.
CaptureFileResult Decode(PcapSource& src, Station& st, TelegramLog& sink, const CaptureOptions& opt) {
  CaptureFileResult r;
  if (src.linkLayer() == LinkLayer::Other) {
    r.error = QStringLiteral("link-layer type %1 is not decoded").arg(src.dataLinkType());
    return r;
  }
  CaptureDecoder dec(st, opt, &sink);
  r.ok = true;
  for (;;) {
    const int n = src.Deliver(dec, 4096);
    if (n == 0) break;
    if (n < 0) {
      r.ok = false;
      r.error = src.LastError();
      break;
    }
  }
  dec.Finish();
  r.frames = dec.counters().frames;
  r.records = dec.counters().records;
  r.apdus = dec.counters().apdus;
  return r;
}

}  // namespace

// The per-connection state of the decoder: the identity and one byte
// assembler per direction, made when the direction first carries bytes.
struct CaptureDecoder::Streams final : ConnectionData {
  T_VId vid{};
  // Indexed by direction d; each assembler is made by End on the first bytes of its direction.
  std::unique_ptr<T_ComVar> end[2];
};

// While the decoder runs, the assemblers' log is the forwarder.
class CaptureDecoder::Scope {
 public:
  // On a nested call the saved log is already the forwarder, so nothing is changed, and only the
  // outermost Scope's destructor puts the original log back. The records go to the sink if one was
  // given, else to the log that was in place.
  explicit Scope(CaptureDecoder& d) : d_(d), saved_(d.st_.log) {
    if (saved_ == &d_.forwarder_) return;  // already inside
    d_.forwarder_.target = d_.sink_ ? d_.sink_ : saved_;
    d_.st_.log = &d_.forwarder_;
  }
  ~Scope() { d_.st_.log = saved_; }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  CaptureDecoder& d_;
  TelegramLog* saved_;
};

CaptureDecoder::CaptureDecoder(Station& st, const CaptureOptions& opt, TelegramLog* sink)
    : st_(st), opt_(opt), sink_(sink), limits_(LimitsOf(opt)), reassembler_(*this, limits_), forwarder_(*this) {}

CaptureDecoder::~CaptureDecoder() = default;

CaptureDecoder::Streams& CaptureDecoder::StreamsOf(TcpConnection& c) {
  if (!c.data) {
    auto s = std::make_unique<Streams>();
    // From the receiving point of view of ES1: the port side is the remote end.
    s->vid.ips = c.portSide.ip;
    s->vid.ipd = c.other.ip;
    // The ports are kept in network byte order, as in a socket address.
    s->vid.prts = qToBigEndian(c.portSide.port);
    s->vid.prtd = qToBigEndian(c.other.port);
    c.data = std::move(s);
  }
  return static_cast<Streams&>(*c.data);
}

T_ComVar& CaptureDecoder::End(TcpConnection& c, int d) {
  Streams& s = StreamsOf(c);
  if (!s.end[d]) {
    auto e = std::make_unique<T_ComVar>();
    e->st = &st_;
    e->bp = BetriebsParDefault();
    // Monitor mode makes EmpfangFertig only log each closed frame, without link reactions. ekm 0
    // on the port-side direction makes te.ek fall back to enr (ekE1), while the other direction
    // gets ekS1.
    e->bp.fkt = fktMonitor;  // framing and checks only: no link procedures
    e->bp.t2 = opt_.t2;
    e->em.enr = ekE1;
    e->em.ekm = d == kFromPortSide ? 0 : ekS1;
    EmpfangReset(*e);
    s.end[d] = std::move(e);
  }
  return *s.end[d];
}

// Records are counted even when there is no target to take them.
void CaptureDecoder::Append(T_Telegramm& te) {
  te.dt = dt_;
  st_.av.log.dt = dt_;
  ++counters_.records;
  if (forwarder_.target) forwarder_.target->LogAppend(te);
}

// AnhaengenVId lengthens te.lg by the identity, and the bare APDU length and idm are restored
// after logging. With no current connection, no identity is appended. Only I, S and U records
// count as APDUs.
void CaptureDecoder::AssemblerRecord(T_Telegramm& te) {
  const int16_t apdu = te.lg;
  if (current_) AnhaengenVId(StreamsOf(*current_).vid, te);
  if (te.ta >= taI && te.ta <= taU) ++counters_.apdus;
  Append(te);
  te.lg = apdu;
  te.idm = 0;
}

// Every frame record reuses record_, zeroed first, and an image longer than kTeBytes is cut to it.
void CaptureDecoder::FrameRecord(CaptureRecord r, uint8_t ek, const uint8_t* image, int len) {
  T_Telegramm& te = record_;
  std::memset(&te, 0, sizeof te);
  len = std::clamp(len, 0, kTeBytes);
  if (len > 0) std::memcpy(te.b, image, size_t(len));
  te.lg = int16_t(len);
  te.ta = CodeOf(r).ta;
  te.stat = CodeOf(r).stat;
  te.ek = ek;
  Append(te);
}

void CaptureDecoder::Bytes(TcpConnection& c, int d, const uint8_t* p, uint32_t n) {
  T_ComVar& e = End(c, d);
  // Set before feeding, because frames closed inside EmpfangBytes need this connection's identity.
  // Frame, Tick and Finish clear it afterwards.
  current_ = &c;
  EmpfangBytes(e, p, int(n));
}

void CaptureDecoder::Cut(TcpConnection& c, int d) {
  if (!c.data) return;
  T_ComVar* e = static_cast<Streams&>(*c.data).end[d].get();
  // With no assembler or no pending bytes there is nothing to close; otherwise the partial frame
  // is logged as it stands.
  if (!e || e->em.bnr == 0) return;
  current_ = &c;
  EmpfangFertig(*e);
}

void CaptureDecoder::Event(TcpConnection& c, int d, StreamEvent e, const uint8_t* image, int len) {
  (void)c;
  if (e == StreamEvent::Gap) ++counters_.gaps;
  FrameRecord(RecordOf(e), SourceOf(d), image, len);
}

void CaptureDecoder::Frame(LinkLayer layer, const CapturedFrame& frame) {
  Scope scope(*this);
  ++counters_.frames;
  dt_ = clock_.DtFromCapture(frame.micros);
  ParsedFrame f;
  ParseFrame(layer, frame.data, frame.caplen, f);
  const uint16_t port = uint16_t(limits_.port);
  // A frame whose ports are unknown, such as a later IP fragment, counts as belonging to the
  // monitored port.
  auto belongs = [&] { return !f.portsKnown || f.srcPort == port || f.dstPort == port; };
  auto source = [&] {
    if (f.portsKnown) return f.srcPort == port ? ekE1 : ekS1;
    // Without ports, the source follows whether the reassembler knows the sender's IP as a port
    // side.
    return reassembler_.IsPortSide(f.srcIp) ? ekE1 : ekS1;
  };
  uint8_t image[kTeBytes];
  switch (f.kind) {
    case ParsedFrame::Kind::Tcp:
      ++counters_.segments;
      reassembler_.Segment(f, frame.micros);
      break;
    case ParsedFrame::Kind::Arp:
      if (opt_.arp) FrameRecord(CaptureRecord::Arp, source(), image, FrameImage(f, image, kTeBytes));
      break;
    case ParsedFrame::Kind::Fragment:
      if (belongs()) FrameRecord(CaptureRecord::Fragment, source(), image, FrameImage(f, image, kTeBytes));
      break;
    case ParsedFrame::Kind::Undecodable:
      if (belongs()) FrameRecord(CaptureRecord::CutShort, source(), image, FrameImage(f, image, kTeBytes));
      break;
    case ParsedFrame::Kind::Ignored: break;
  }
  current_ = nullptr;
}

void CaptureDecoder::Tick(int64_t nowMicros) {
  Scope scope(*this);
  dt_ = clock_.DtFromCapture(nowMicros);
  // Overdue holes are given up first; then every assembler closes a partial frame whose completion
  // time has come.
  reassembler_.Expire(nowMicros);
  reassembler_.ForEach([&](TcpConnection& c) {
    if (!c.data) return;
    for (auto& e : static_cast<Streams&>(*c.data).end) {
      if (!e) continue;
      current_ = &c;
      EmpfangTick(*e);
    }
  });
  current_ = nullptr;
}

void CaptureDecoder::Finish() {
  Scope scope(*this);
  reassembler_.Finish();
  current_ = nullptr;
}

CaptureFileResult ReadCaptureFile(const QString& path, Station& st, TelegramLog& sink, const CaptureOptions& opt) {
  PcapSource src;
  // On an open failure, ok stays false and the counters stay zero.
  if (!src.OpenFile(path)) {
    CaptureFileResult r;
    r.error = src.LastError();
    return r;
  }
  return Decode(src, st, sink, opt);
}

CaptureFileResult ReadCaptureStream(FILE* stream, Station& st, TelegramLog& sink, const CaptureOptions& opt) {
  PcapSource src;
  if (!src.OpenStream(stream)) {
    CaptureFileResult r;
    r.error = src.LastError();
    return r;
  }
  return Decode(src, st, sink, opt);
}

}  // namespace telebench
