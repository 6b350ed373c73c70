// Capture files decoded into log records: streams put back in order per
// connection and direction, each APDU once with its identity and capture
// time, and records of the frames that open, close or break a connection.
#include <gtest/gtest.h>

#include <QtEndian>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/CaptureClock.h"
#include "core/Station.h"
#include "link/CaptureDecoder.h"
#include "support/Aufzeichner.h"
#include "support/CaptureBuilder.h"

using namespace telebench;
using namespace telebench::test;

namespace {

constexpr int64_t kT0 = 1700000000000000;  // 2023-11-14, microseconds

struct Decoded {
  CaptureFileResult result;
  std::vector<T_Telegramm> records;
};

Decoded Decode(const PcapFile& f, CaptureOptions opt = {}) {
  Station st;
  st.av.texts.UrsMengen.assign(200, ~uint64_t(0));  // every cause admissible: the ASDU is not under test
  AufzeichnungsLog log;
  Decoded d;
  d.result = ReadCaptureStream(f.Stream(), st, log, opt);
  d.records = log.records;
  return d;
}

std::string HexOf(const uint8_t* p, int n) { return QByteArray(reinterpret_cast<const char*>(p), n).toHex().toUpper().toStdString(); }

// "E1 3/40 68040B000000" for telegrams, "S1 7/46" for frame records.
std::string Describe(const T_Telegramm& te) {
  std::string s = te.ek == 1 ? "E1 " : te.ek == 2 ? "S1 " : "?? ";
  s += std::to_string(te.ta) + "/" + std::to_string(te.stat);
  if (te.ta <= taU) s += " " + HexOf(te.b, te.lg - te.idm);
  return s;
}
std::vector<std::string> Describe(const std::vector<T_Telegramm>& v) {
  std::vector<std::string> out;
  for (const auto& te : v) out.push_back(Describe(te));
  return out;
}

std::string Hex(const QByteArray& b) { return b.toHex().toUpper().toStdString(); }

// The identity behind a telegram: "10.0.0.1:2404>10.0.0.2:50000".
std::string Identity(const T_Telegramm& te) {
  if (te.idm != sizeof(T_VId)) return "none";
  T_VId v;
  std::memcpy(&v, te.b + te.lg - te.idm, sizeof v);
  auto ip = [](uint32_t a) {
    const auto* b = reinterpret_cast<const uint8_t*>(&a);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
  };
  return ip(v.ips) + ":" + std::to_string(qFromBigEndian(v.prts)) + ">" + ip(v.ipd) + ":" +
         std::to_string(qFromBigEndian(v.prtd));
}

}  // namespace

TEST(CaptureDecode, ConnectionWithSplitJoinedAndRepeatedSegments) {
  Conversation c;
  PcapFile f;
  int64_t t = kT0;
  auto add = [&](const QByteArray& ip) { f.Add(Ethernet(ip), t += 1000); };
  add(c.Client({}, kSyn));
  add(c.Server({}, kSyn | kAck));
  add(c.Client({}, kAck));                      // bare acknowledgement: nothing to log
  add(c.Client(StartdtAct().left(3)));          // an APDU split over two segments
  add(c.Client(StartdtAct().mid(3)));
  const TcpSegmentFields joined = c.FromServer(StartdtCon() + I(0, 0) + I(1, 0));  // three APDUs in one segment
  add(Ipv4Tcp(joined));
  add(Ipv4Tcp(joined));                         // sent again: logged once
  add(c.Client(S(2)));
  add(c.Client({}, kFin | kAck));
  add(c.Server({}, kFin | kAck));
  add(c.Client({}, kAck));

  const Decoded d = Decode(f);
  ASSERT_TRUE(d.result.ok) << d.result.error.toStdString();
  EXPECT_EQ(d.result.frames, 11);
  const std::vector<std::string> want = {
      "S1 7/46",
      "E1 7/52",
      "S1 3/40 " + Hex(StartdtAct()),
      "E1 3/40 " + Hex(StartdtCon()),
      "E1 1/40 " + Hex(I(0, 0)),
      "E1 1/40 " + Hex(I(1, 0)),
      "E1 6/54",
      "S1 2/40 " + Hex(S(2)),
      "S1 5/51",
      "E1 5/51",
  };
  EXPECT_EQ(Describe(d.records), want);
  ASSERT_EQ(d.records.size(), want.size());

  // Telegrams carry the identity with their sender first; frame records none.
  EXPECT_EQ(Identity(d.records[2]), "10.0.0.2:50000>10.0.0.1:2404");
  EXPECT_EQ(Identity(d.records[3]), "10.0.0.1:2404>10.0.0.2:50000");
  EXPECT_EQ(d.records[3].lg, 6 + 12);
  EXPECT_EQ(d.records[0].idm, 0);

  // Each record has the capture time of the segment that completed it.
  LocalClock clock;
  const int64_t frameOf[] = {1, 2, 5, 6, 6, 6, 7, 8, 9, 10};
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(clock.CaptureFromDt(d.records[i].dt), kT0 + frameOf[i] * 1000) << i;

  // Frame records hold the frame: an Ethernet header, then IPv4 and TCP.
  const T_Telegramm& syn = d.records[0];
  EXPECT_EQ(syn.b[12], 0x08);
  EXPECT_EQ(syn.b[13], 0x00);
  EXPECT_EQ(syn.b[14], 0x45);
  EXPECT_EQ(syn.b[14 + 20 + 13], kSyn);
  EXPECT_EQ(syn.lg, 14 + 40);
}

TEST(CaptureDecode, SegmentsOutOfOrderAreHeldUntilTheHoleFills) {
  // The capture begins inside the connection: its first segment starts the stream.
  Conversation c;
  const QByteArray a = c.Server(I(0, 0)), b = c.Server(I(1, 0) + I(2, 0).left(5)), d3 = c.Server(I(2, 0).mid(5));
  PcapFile f;
  f.Add(Ethernet(a), kT0 + 1);
  f.Add(Ethernet(d3), kT0 + 2);
  f.Add(Ethernet(b), kT0 + 3);
  const Decoded d = Decode(f);
  EXPECT_EQ(Describe(d.records), (std::vector<std::string>{"E1 1/40 " + Hex(I(0, 0)), "E1 1/40 " + Hex(I(1, 0)),
                                                            "E1 1/40 " + Hex(I(2, 0))}));

  // Seen from the start of the connection, later segments wait for earlier ones.
  Conversation c2;
  PcapFile g;
  g.Add(Ethernet(c2.Client({}, kSyn)), kT0);
  g.Add(Ethernet(c2.Server({}, kSyn | kAck)), kT0 + 1);
  const QByteArray s1 = c2.Server(I(0, 0)), s2 = c2.Server(I(1, 0) + I(2, 0).left(5)), s3 = c2.Server(I(2, 0).mid(5));
  g.Add(Ethernet(s3), kT0 + 2);
  g.Add(Ethernet(s2), kT0 + 3);
  g.Add(Ethernet(s1), kT0 + 4);
  const Decoded e = Decode(g);
  EXPECT_EQ(Describe(e.records),
            (std::vector<std::string>{"S1 7/46", "E1 7/52", "E1 1/40 " + Hex(I(0, 0)), "E1 1/40 " + Hex(I(1, 0)),
                                      "E1 1/40 " + Hex(I(2, 0))}));
  LocalClock clock;
  for (size_t i = 2; i < e.records.size(); ++i) EXPECT_EQ(clock.CaptureFromDt(e.records[i].dt), kT0 + 4);
}

TEST(CaptureDecode, AHoleThatDoesNotFillIsAFaultAndFramingStartsAfresh) {
  // Segment B never reaches the capture: it ends the second APDU. The client
  // then sends TESTFR act acknowledging only what came before the hole.
  auto testfr = [](Conversation& c, PcapFile& f, int64_t t) {
    TcpSegmentFields s = c.FromClient(TestfrAct());
    s.ack = 70001 + 20;
    f.Add(Ethernet(Ipv4Tcp(s)), t);
  };
  struct Case {
    const char* name;
    std::function<void(Conversation&, PcapFile&)> after;
    bool gapFirst;  // the hole is given up before the client's TESTFR is logged
  };
  const Case cases[] = {
      {"the receiver acknowledges what the capture missed",
       [&](Conversation& c, PcapFile& f) {
         f.Add(Ethernet(c.Client({}, kAck)), kT0 + 20);
         testfr(c, f, kT0 + 21);
       },
       true},
      {"t2 passes", [&](Conversation& c, PcapFile& f) { testfr(c, f, kT0 + 11'000'000); }, true},
      {"the end of the capture", [&](Conversation& c, PcapFile& f) { testfr(c, f, kT0 + 4); }, false},
  };
  const std::vector<std::string> gap = {"E1 0/7 " + Hex(I(1, 0).left(4)), "E1 5/23", "E1 1/40 " + Hex(I(2, 0))};
  const std::string client = "S1 3/40 " + Hex(TestfrAct());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Conversation c;
    PcapFile f;
    f.Add(Ethernet(c.Client({}, kSyn)), kT0);
    f.Add(Ethernet(c.Server({}, kSyn | kAck)), kT0 + 1);
    f.Add(Ethernet(c.Server(I(0, 0) + I(1, 0).left(4))), kT0 + 2);
    c.Server(I(1, 0).mid(4));  // lost
    f.Add(Ethernet(c.Server(I(2, 0))), kT0 + 3);
    k.after(c, f);
    const Decoded d = Decode(f);
    std::vector<std::string> want = {"S1 7/46", "E1 7/52", "E1 1/40 " + Hex(I(0, 0))};
    if (!k.gapFirst) want.push_back(client);
    want.insert(want.end(), gap.begin(), gap.end());
    if (k.gapFirst) want.push_back(client);
    EXPECT_EQ(Describe(d.records), want);
    // The gap record holds the frame that came after the hole; the partial
    // frame before it keeps the connection's identity.
    const auto g = std::find_if(d.records.begin(), d.records.end(), [](const T_Telegramm& te) { return te.stat == 23; });
    ASSERT_NE(g, d.records.end());
    EXPECT_EQ(Hex(QByteArray(reinterpret_cast<const char*>(g->b) + 14 + 40, 16)), Hex(I(2, 0)));
    EXPECT_EQ((g - 1)->idm, 12);
  }
}

TEST(CaptureDecode, TaggedEightOhTwoThreeAndCookedFramesDecodeAlike) {
  struct Case {
    const char* name;
    uint32_t linkType;
    std::function<QByteArray(const QByteArray&, uint16_t)> wrap;
    int ipAt;  // where the stored SYN frame has its IPv4 header
  };
  const Case cases[] = {
      {"Ethernet", 1, [](const QByteArray& l3, uint16_t type) { return Ethernet(l3, type); }, 14},
      {"802.1Q", 1, [](const QByteArray& l3, uint16_t type) { return Ethernet(l3, type, {100}); }, 18},
      {"802.3", 1, [](const QByteArray& l3, uint16_t type) { return Ethernet8023(l3, type); }, 14},
      {"cooked", 113, [](const QByteArray& l3, uint16_t type) { return Cooked(l3, type); }, 14},
  };
  std::vector<std::string> first;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Conversation c;
    PcapFile f(k.linkType);
    int64_t t = kT0;
    f.Add(k.wrap(c.Client({}, kSyn), 0x0800), ++t);
    f.Add(k.wrap(c.Server({}, kSyn | kAck), 0x0800), ++t);
    f.Add(k.wrap(c.Client(StartdtAct()), 0x0800), ++t);
    f.Add(k.wrap(c.Server(StartdtCon() + I(0, 0)), 0x0800), ++t);
    f.Add(k.wrap(Arp(2, 0x0A000001, 0x0A000002), 0x0806), ++t);
    const Decoded d = Decode(f);
    ASSERT_TRUE(d.result.ok);
    if (first.empty()) {
      first = Describe(d.records);
    } else {
      EXPECT_EQ(Describe(d.records), first);
    }
    ASSERT_EQ(d.records.size(), 6u);
    const T_Telegramm& syn = d.records[0];
    EXPECT_EQ(syn.b[k.ipAt], 0x45);
    EXPECT_EQ(syn.b[k.ipAt - 2], 0x08);
    EXPECT_EQ(syn.b[k.ipAt - 1], 0x00);
    if (k.ipAt == 18) {
      EXPECT_EQ(Hex(QByteArray(reinterpret_cast<const char*>(syn.b) + 12, 4)), "81000064");
    }
    const T_Telegramm& arp = d.records[5];
    EXPECT_EQ(arp.ta, 7);
    EXPECT_EQ(arp.stat, 55);
    EXPECT_EQ(arp.ek, 1);  // sent by the controlled station
  }
  EXPECT_EQ(first, (std::vector<std::string>{"S1 7/46", "E1 7/52", "S1 3/40 " + Hex(StartdtAct()),
                                              "E1 3/40 " + Hex(StartdtCon()), "E1 1/40 " + Hex(I(0, 0)), "E1 7/55"}));
}

TEST(CaptureDecode, AFrameCutShortByTheCaptureLeavesAHole) {
  Conversation c;
  PcapFile f;
  f.Add(Ethernet(c.Client({}, kSyn)), kT0);
  f.Add(Ethernet(c.Server({}, kSyn | kAck)), kT0 + 1);
  const QByteArray two = Ethernet(c.Server(I(0, 0) + I(1, 0)));
  f.Add(two, kT0 + 2, int(two.size()) - 12);  // the last 12 bytes of the second APDU not captured
  f.Add(Ethernet(c.Server(I(2, 0))), kT0 + 3);
  const QByteArray head = Ethernet(c.Client(TestfrAct()));
  f.Add(head, kT0 + 4, 14 + 20 + 10);  // cut inside the TCP header
  const Decoded d = Decode(f);
  EXPECT_EQ(Describe(d.records),
            (std::vector<std::string>{"S1 7/46", "E1 7/52", "E1 1/40 " + Hex(I(0, 0)), "E1 6/56", "S1 6/56",
                                      "E1 0/7 " + Hex(I(1, 0).left(4)), "E1 5/23", "E1 1/40 " + Hex(I(2, 0))}));
  EXPECT_EQ(d.records[3].lg, two.size() - 12);  // the frame as far as it was captured
  EXPECT_EQ(d.records[4].lg, 14 + 20 + 10);
}

TEST(CaptureDecode, ConnectionsKeepTheirOwnIdentityAndState) {
  Conversation a, b;
  b.clientPort = 50001;
  b.clientIp = 0x0A000003;
  PcapFile f;
  int64_t t = kT0;
  f.Add(Ethernet(a.Server(I(0, 0).left(8))), ++t);
  f.Add(Ethernet(b.Server(I(5, 0))), ++t);
  f.Add(Ethernet(a.Server(I(0, 0).mid(8))), ++t);
  f.Add(Ethernet(b.Client({}, kRst | kAck)), ++t);
  f.Add(Ethernet(a.Client(S(1))), ++t);
  const Decoded d = Decode(f);
  EXPECT_EQ(Describe(d.records), (std::vector<std::string>{"E1 1/40 " + Hex(I(5, 0)), "E1 1/40 " + Hex(I(0, 0)),
                                                            "S1 7/49", "S1 2/40 " + Hex(S(1))}));
  EXPECT_EQ(Identity(d.records[0]), "10.0.0.1:2404>10.0.0.3:50001");
  EXPECT_EQ(Identity(d.records[1]), "10.0.0.1:2404>10.0.0.2:50000");
  EXPECT_EQ(Identity(d.records[3]), "10.0.0.2:50000>10.0.0.1:2404");
}

TEST(CaptureDecode, OnlyTheGivenPortIsDecoded) {
  Conversation c;
  c.serverPort = 2405;
  PcapFile f;
  f.Add(Ethernet(c.Server(StartdtCon())), kT0);
  EXPECT_TRUE(Decode(f).records.empty());
  CaptureOptions opt;
  opt.port = 2405;
  const Decoded d = Decode(f, opt);
  EXPECT_EQ(Describe(d.records), (std::vector<std::string>{"E1 3/40 " + Hex(StartdtCon())}));

  // The port on both ends: the end that accepted the connection is the station.
  Conversation p;
  p.clientPort = 2404;
  PcapFile g;
  g.Add(Ethernet(p.Client({}, kSyn)), kT0);
  g.Add(Ethernet(p.Server({}, kSyn | kAck)), kT0 + 1);
  g.Add(Ethernet(p.Client(StartdtAct())), kT0 + 2);
  EXPECT_EQ(Describe(Decode(g).records),
            (std::vector<std::string>{"S1 7/46", "E1 7/52", "S1 3/40 " + Hex(StartdtAct())}));
}

TEST(CaptureDecode, FilesThatAreNoCaptureReportTheLibrarysReason) {
  const QByteArray junk("this is not a capture file at all, not even close.");
  Station st;
  AufzeichnungsLog log;
  CaptureFileResult r = ReadCaptureStream(fmemopen(const_cast<char*>(junk.constData()), size_t(junk.size()), "rb"), st, log);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  r = ReadCaptureFile(QStringLiteral("/nonexistent/capture.pcapng"), st, log);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());

  // Damaged part way: the records before the damage are kept.
  Conversation c;
  PcapFile f;
  f.Add(Ethernet(c.Server(StartdtCon())), kT0);
  f.Add(Ethernet(c.Server(TestfrCon())), kT0 + 1);
  const QByteArray cut = f.bytes().left(f.bytes().size() - 3);
  r = ReadCaptureStream(fmemopen(const_cast<char*>(cut.constData()), size_t(cut.size()), "rb"), st, log);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.apdus, 1);
  EXPECT_EQ(log.records.size(), 1u);

  // A link type the decoder does not know.
  PcapFile other(105);  // 802.11
  r = ReadCaptureStream(other.Stream(), st, log);
  EXPECT_FALSE(r.ok);
}
