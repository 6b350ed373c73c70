// The TCP reassembler on its own: streams in sequence whatever the order of
// arrival, each byte once, and the limits that keep it bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "link/TcpReassembler.h"
#include "support/CaptureBuilder.h"

using namespace telebench;
using namespace telebench::test;

namespace {

class Recorder : public StreamListener {
 public:
  QByteArray stream[2];
  std::vector<std::string> events;
  void Bytes(TcpConnection&, int d, const uint8_t* p, uint32_t n) override {
    stream[d].append(reinterpret_cast<const char*>(p), int(n));
  }
  void Cut(TcpConnection&, int d) override {
    if (!events.empty() && events.back() == "cut" + std::to_string(d)) return;
    events.push_back("cut" + std::to_string(d));
  }
  void Event(TcpConnection&, int d, StreamEvent e, const uint8_t*, int) override {
    static const char* names[] = {"syn", "synack", "fin", "rst", "gap", "retransmission", "truncated"};
    events.push_back(std::string(names[int(e)]) + std::to_string(d));
  }
  int Count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

// A segment as the parser would give it; the fields' payload must outlive it.
struct Seg {
  QByteArray ip;
  ParsedFrame f;
};
Seg Make(const TcpSegmentFields& s) {
  Seg g{Ipv4Tcp(s), {}};
  ParseFrame(LinkLayer::RawIpv4, reinterpret_cast<const uint8_t*>(g.ip.constData()), uint32_t(g.ip.size()), g.f);
  return g;
}

}  // namespace

TEST(Reassembler, AnyOrderWithRepeatsGivesTheStreamOnce) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Conversation c;
    c.sseq = 0xFFFFF000u;  // the sequence numbers wrap inside the stream
    std::vector<Seg> segs;
    QByteArray want;
    for (int i = 0; i < 120; ++i) {
      QByteArray p(int(1 + rng() % 300), '\0');
      for (auto& ch : p) ch = char(rng());
      want += p;
      segs.push_back(Make(c.FromServer(p)));
    }
    // Some segments twice, some split differently on the second sending.
    std::vector<Seg> sent = segs;
    int repeats = 0;
    for (int i = 0; i < 30; ++i) {
      const Seg& s = segs[rng() % segs.size()];
      sent.push_back(s);
      ++repeats;
    }
    std::shuffle(sent.begin(), sent.end(), rng);
    // The first segment seen starts the stream; put the real first one first.
    const auto first = std::find_if(sent.begin(), sent.end(), [&](const Seg& s) { return s.f.seq == segs[0].f.seq; });
    std::iter_swap(sent.begin(), first);

    Recorder r;
    ReassemblyLimits lim;
    TcpReassembler ra(r, lim);
    for (const Seg& s : sent) ra.Segment(s.f, 1000);
    ra.Finish();
    EXPECT_EQ(r.stream[0], want);
    EXPECT_EQ(r.Count("gap0"), 0);
    EXPECT_EQ(r.Count("retransmission0"), repeats);
  }
}

TEST(Reassembler, HeldSegmentsAreBounded) {
  Conversation c;
  Recorder r;
  ReassemblyLimits lim;
  lim.maxHeldSegments = 4;
  TcpReassembler ra(r, lim);
  std::vector<Seg> segs;
  for (int i = 0; i < 8; ++i) segs.push_back(Make(c.FromServer(QByteArray(10, char('a' + i)))));
  ra.Segment(segs[0].f, 1);
  for (int i = 2; i < 8; ++i) ra.Segment(segs[size_t(i)].f, 2);  // segment 1 never comes
  // The fifth early segment finds no room: the hole is given up.
  EXPECT_EQ(r.events, (std::vector<std::string>{"cut0", "gap0"}));
  EXPECT_EQ(r.stream[0], QByteArray(10, 'a') + QByteArray(10, 'c') + QByteArray(10, 'd') + QByteArray(10, 'e') +
                             QByteArray(10, 'f') + QByteArray(10, 'g') + QByteArray(10, 'h'));
  // Segment 1 arriving late is old now: nothing new.
  ra.Segment(segs[1].f, 3);
  EXPECT_EQ(r.events.back(), "retransmission0");
}

TEST(Reassembler, ConnectionsOpenCloseAbortAndAreForgotten) {
  Recorder r;
  ReassemblyLimits lim;
  lim.maxConnections = 2;
  lim.lingerMicros = 1000;
  TcpReassembler ra(r, lim);

  Conversation a;
  std::vector<Seg> s = {Make(a.FromClient({}, kSyn)), Make(a.FromServer({}, kSyn | kAck)),
                        Make(a.FromClient(StartdtAct())), Make(a.FromClient({}, kFin | kAck)),
                        Make(a.FromServer({}, kFin | kAck))};
  for (const Seg& g : s) ra.Segment(g.f, 10);
  EXPECT_EQ(r.events, (std::vector<std::string>{"syn1", "synack0", "cut1", "fin1", "cut0", "fin0"}));
  EXPECT_EQ(ra.connections(), 1u);
  ra.Segment(s[3].f, 20);  // the FIN again
  EXPECT_EQ(r.events.back(), "retransmission1");

  // The same ports open again: a new connection, its stream from the new SYN.
  a.cseq = 900000;
  const Seg syn2 = Make(a.FromClient({}, kSyn));
  const Seg data2 = Make(a.FromClient(TestfrAct()));
  ra.Segment(syn2.f, 30);
  ra.Segment(syn2.f, 31);  // its SYN repeated
  ra.Segment(data2.f, 32);
  EXPECT_EQ(r.stream[1], StartdtAct() + TestfrAct());
  EXPECT_EQ(r.Count("syn1"), 2);
  EXPECT_EQ(r.Count("retransmission1"), 2);

  // An abort, then the connection lingers and is forgotten.
  ra.Segment(Make(a.FromServer({}, kRst | kAck)).f, 40);
  EXPECT_EQ(r.events.back(), "rst0");
  ra.Expire(40 + 1001);
  EXPECT_EQ(ra.connections(), 0u);

  // The table holds two connections; a third pushes out the least recent.
  Conversation b, c2, d;
  b.clientPort = 1;
  c2.clientPort = 2;
  d.clientPort = 3;
  const Seg x = Make(b.FromServer(S(0))), y = Make(c2.FromServer(S(0).left(3))), z = Make(d.FromServer(S(0)));
  ra.Segment(x.f, 50);
  ra.Segment(y.f, 51);
  ra.Segment(z.f, 52);
  EXPECT_EQ(ra.connections(), 2u);
  EXPECT_TRUE(ra.IsPortSide(0x0100000A));
  // Bare acknowledgements of unknown connections make none.
  Conversation e;
  e.clientPort = 4;
  ra.Segment(Make(e.FromClient({}, kAck)).f, 53);
  EXPECT_EQ(ra.connections(), 2u);
}
