/*
 * Turns log records into pcapng blocks: a section header and an Ethernet interface description
 * first, then one enhanced packet block per frame. Telegram records and captured TCP opening,
 * closing and abort frames go through Segment. Segment builds an Ethernet/IPv4/TCP frame with
 * checksums and keeps per-connection sequence and IP identification counters in flows_. ARP frames
 * go straight to Packet. Blocks collect in buf_, which is written to the QSaveFile whenever it
 * reaches 1 MiB and at Close, and is never emptied in memory mode. Append does nothing before Open
 * or OpenInMemory, or after Close.
 */
#include "log/PcapngWriter.h"

#include <QSaveFile>
#include <cstring>

#include "core/CaptureRecords.h"

namespace telebench {

namespace {

constexpr uint32_t kShb = 0x0A0D0D0A;
constexpr uint32_t kIdb = 1;
constexpr uint32_t kEpb = 6;
constexpr uint32_t kByteOrder = 0x1A2B3C4D;
constexpr uint16_t kLinkEthernet = 1;
constexpr uint32_t kSnapLength = 65535;
constexpr uint16_t kOptEnd = 0;
constexpr uint16_t kOptShbUserAppl = 4;
constexpr uint16_t kOptIfName = 2;
constexpr uint16_t kOptIfTsresol = 9;
constexpr uint16_t kOptEpbFlags = 2;
constexpr uint32_t kEpbInbound = 1;
constexpr uint32_t kEpbOutbound = 2;
constexpr qsizetype kFlushAt = 1 << 20;

constexpr uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kPsh = 0x08, kAck = 0x10;
constexpr uint32_t kIsn[2] = {0x10000000, 0x20000000};
constexpr uint32_t kNewConnectionStep = 0x01000000;  // a new opening starts a fresh numbering

// Fixed pairs of records without identity: remote (port side), station.
constexpr uint8_t kFixedIp[4][4] = {{192, 0, 2, 1}, {192, 0, 2, 2}, {192, 0, 2, 3}, {192, 0, 2, 4}};
constexpr uint16_t kFixedStationPort[2] = {50001, 50002};

void Put16(QByteArray& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(QByteArray& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void Pad4(QByteArray& b) {
  while (b.size() % 4) b.append('\0');
}
// The length field holds the unpadded value size, and the value is then padded to a 4-byte
// boundary. An empty value therefore yields just the 4-byte code and length.
void Option(QByteArray& b, uint16_t code, const QByteArray& value) {
  Put16(b, code);
  Put16(b, uint16_t(value.size()));
  b.append(value);
  Pad4(b);
}
// A block: type, total length, body, total length.
void Block(QByteArray& out, uint32_t type, const QByteArray& body) {
  // 12 covers the type and both length fields. Every body here is built from 4-byte fields and
  // padded options, so the total stays a multiple of 4.
  const uint32_t total = uint32_t(12 + body.size());
  Put32(out, type);
  Put32(out, total);
  out.append(body);
  Put32(out, total);
}

void Be16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void Be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
uint16_t ReadBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

uint32_t Sum(const uint8_t* p, int n, uint32_t s = 0) {
  for (int i = 0; i + 1 < n; i += 2) s += uint32_t(p[i] << 8 | p[i + 1]);
  if (n & 1) s += uint32_t(p[n - 1] << 8);
  return s;
}
uint16_t Fold(uint32_t s) {
  while (s >> 16) s = (s & 0xFFFF) + (s >> 16);
  return uint16_t(~s);
}

uint64_t KeyOf(uint32_t ip, uint16_t port) { return uint64_t(ip) << 16 | port; }

// The IPv4 and TCP header of a stored captured frame; false when it has none.
bool TcpOfImage(const T_Telegramm& te, uint32_t& sip, uint32_t& dip, uint16_t& sport, uint16_t& dport) {
  const int lg = te.lg;
  if (lg < 14) return false;
  // An 802.1Q VLAN tag (0x8100) after the MAC addresses moves the IPv4 header from offset 14 to
  // 18. The EtherType checked next sits just before that header.
  const int ip = (te.b[12] == 0x81 && te.b[13] == 0x00) ? 18 : 14;
  if (lg < ip + 20 || ReadBe16(te.b + ip - 2) != 0x0800 || te.b[ip + 9] != 6) return false;
  // The IHL nibble counts 32-bit words, so IP options move the TCP header. An IHL below 5 is
  // refused, and only the four port octets must be stored.
  const int tcp = ip + (te.b[ip] & 0x0F) * 4;
  if (tcp < ip + 20 || lg < tcp + 4) return false;
  std::memcpy(&sip, te.b + ip + 12, 4);
  std::memcpy(&dip, te.b + ip + 16, 4);
  sport = ReadBe16(te.b + tcp);
  dport = ReadBe16(te.b + tcp + 2);
  return true;
}

}  // namespace

PcapngWriter::PcapngWriter(const PcapngOptions& opt) : opt_(opt) {
  // A port of 0 (the default) or any value outside 1..65535 falls back to 2404.
  if (opt_.port <= 0 || opt_.port > 65535) opt_.port = 2404;
}

PcapngWriter::~PcapngWriter() = default;

void PcapngWriter::Header() {
  QByteArray shb;
  Put32(shb, kByteOrder);
  Put16(shb, 1);
  Put16(shb, 0);
  Put32(shb, 0xFFFFFFFF);  // section length unknown
  Put32(shb, 0xFFFFFFFF);
  Option(shb, kOptShbUserAppl, QByteArrayLiteral("Telebench " TELEBENCH_VERSION));
  Option(shb, kOptEnd, {});
  Block(buf_, kShb, shb);

  QByteArray idb;
  Put16(idb, kLinkEthernet);
  Put16(idb, 0);
  Put32(idb, kSnapLength);
  Option(idb, kOptIfName, QByteArrayLiteral("telebench"));
  Option(idb, kOptIfTsresol, QByteArray(1, char(6)));  // microseconds
  Option(idb, kOptEnd, {});
  Block(buf_, kIdb, idb);
}

bool PcapngWriter::Open(const QString& path) {
  file_ = std::make_unique<QSaveFile>(path);
  if (!file_->open(QIODevice::WriteOnly)) {
    error_ = file_->errorString();
    file_.reset();
    return false;
  }
  memory_ = false;
  open_ = true;
  buf_.clear();
  Header();
  return true;
}

void PcapngWriter::OpenInMemory() {
  file_.reset();
  memory_ = true;
  open_ = true;
  buf_.clear();
  Header();
}

void PcapngWriter::Flush() {
  if (memory_ || !file_ || buf_.isEmpty()) return;
  // Only the first write error is kept. buf_ is cleared either way, so appends go on, but Close
  // will then fail.
  if (file_->write(buf_) != buf_.size() && error_.isEmpty()) error_ = file_->errorString();
  buf_.clear();
}

bool PcapngWriter::Close() {
  if (!open_) return false;
  open_ = false;
  if (memory_) return true;
  Flush();
  // commit is skipped once a write has failed. Resetting file_ without a commit discards the
  // temporary file, which leaves any existing target untouched.
  const bool ok = error_.isEmpty() && file_->commit();
  if (!ok && error_.isEmpty()) error_ = file_->errorString();
  file_.reset();
  return ok;
}

void PcapngWriter::Packet(double dt, const uint8_t* frame, int n, bool inbound) {
  const uint64_t ts = uint64_t(clock_.CaptureFromDt(dt));
  QByteArray epb;
  epb.reserve(n + 40);
  Put32(epb, 0);  // interface
  Put32(epb, uint32_t(ts >> 32));
  Put32(epb, uint32_t(ts));
  Put32(epb, uint32_t(n));
  Put32(epb, uint32_t(n));
  epb.append(reinterpret_cast<const char*>(frame), n);
  Pad4(epb);
  QByteArray flags;
  Put32(flags, inbound ? kEpbInbound : kEpbOutbound);
  Option(epb, kOptEpbFlags, flags);
  Option(epb, kOptEnd, {});
  Block(buf_, kEpb, epb);
  ++frames_;
  if (buf_.size() >= kFlushAt) Flush();
}

void PcapngWriter::Segment(double dt, Endpoint src, Endpoint dst, uint8_t flags, const uint8_t* payload, int n,
                           bool inbound) {
  const uint64_t ks = KeyOf(src.ip, src.port), kd = KeyOf(dst.ip, dst.port);
  // Both directions of a connection map to one Flow keyed (lower, higher) endpoint. `me` picks the
  // sender's counters: 0 when the sender is the lower endpoint.
  const bool low = ks < kd;
  auto [it, fresh] = flows_.try_emplace(low ? std::make_pair(ks, kd) : std::make_pair(kd, ks));
  Flow& f = it->second;
  if (fresh) {
    f.next[0] = kIsn[0];
    f.next[1] = kIsn[1];
  }
  const int me = low ? 0 : 1;
  // A SYN moves the sender's numbering forward by a fixed step before it is used, so a reopened
  // connection does not reuse the previous numbers. The first SYN from the lower side of a fresh
  // flow carries 0x11000000 and leaves next[0] at 0x11000001.
  if (flags & kSyn) f.next[me] += kNewConnectionStep;

  uint8_t fr[14 + 20 + 20 + kTeBytes];
  const int ipLen = 20 + 20 + n;
  // Ethernet
  fr[0] = 0x02;
  fr[1] = 0x00;
  std::memcpy(fr + 2, &dst.ip, 4);
  fr[6] = 0x02;
  fr[7] = 0x00;
  std::memcpy(fr + 8, &src.ip, 4);
  Be16(fr + 12, 0x0800);
  // IPv4
  uint8_t* ip = fr + 14;
  ip[0] = 0x45;
  ip[1] = 0;
  Be16(ip + 2, uint16_t(ipLen));
  Be16(ip + 4, f.ipId[me]++);
  Be16(ip + 6, 0x4000);  // don't fragment
  ip[8] = 64;
  ip[9] = 6;
  Be16(ip + 10, 0);
  std::memcpy(ip + 12, &src.ip, 4);
  std::memcpy(ip + 16, &dst.ip, 4);
  // The header checksum is taken over the 20 octets while the field is still zero, then written
  // into that field.
  Be16(ip + 10, Fold(Sum(ip, 20)));
  // TCP
  uint8_t* t = ip + 20;
  Be16(t, src.port);
  Be16(t + 2, dst.port);
  Be32(t + 4, f.next[me]);
  // Only a bare SYN carries no acknowledgement. Every other segment, a SYN+ACK included,
  // acknowledges what the other side has sent so far.
  const bool ack = flags != kSyn;
  Be32(t + 8, ack ? f.next[1 - me] : 0);
  t[12] = 5 << 4;
  t[13] = uint8_t(flags | (ack ? kAck : 0));
  Be16(t + 14, 0xFFFF);
  Be16(t + 16, 0);
  Be16(t + 18, 0);
  if (n > 0) std::memcpy(t + 20, payload, size_t(n));
  uint8_t pseudo[12];
  std::memcpy(pseudo, ip + 12, 8);
  pseudo[8] = 0;
  pseudo[9] = 6;
  Be16(pseudo + 10, uint16_t(20 + n));
  Be16(t + 16, Fold(Sum(t, 20 + n, Sum(pseudo, 12))));

  // Payload bytes advance the sequence, and SYN and FIN each take one number of their own.
  f.next[me] += uint32_t(n) + ((flags & (kSyn | kFin)) ? 1 : 0);
  Packet(dt, fr, 14 + ipLen, inbound);
}

void PcapngWriter::Append(const T_Telegramm& te) {
  if (!open_) return;
  const bool inbound = (te.ek & 1) != 0;
  const int lg = std::clamp<int>(te.lg, 0, kTeBytes);
  if (te.ta <= taU) {
    // An identity is used only when its size field matches T_VId and the stored bytes can hold it.
    // The identity sits at the end of those bytes, so the payload is what precedes it.
    const int idm = te.idm == sizeof(T_VId) && lg >= int(sizeof(T_VId)) ? int(sizeof(T_VId)) : 0;
    const int n = lg - idm;
    Endpoint src, dst;
    if (idm) {
      T_VId v;
      std::memcpy(&v, te.b + n, sizeof v);
      // The stored port octets are swapped to give the port: a stored 0x6409 becomes 0x0964, that
      // is 2404.
      src = {v.ips, uint16_t((v.prts & 0xFF) << 8 | v.prts >> 8)};
      dst = {v.ipd, uint16_t((v.prtd & 0xFF) << 8 | v.prtd >> 8)};
    } else if (te.ek >= 1 && te.ek <= 4) {
      // Sources 1 and 2 give end 0, and sources 3 and 4 give end 1. Each end has its own fixed
      // address pair and station port.
      const int end = (te.ek - 1) / 2;
      Endpoint remote, station;
      std::memcpy(&remote.ip, kFixedIp[2 * end], 4);
      remote.port = uint16_t(opt_.port);
      std::memcpy(&station.ip, kFixedIp[2 * end + 1], 4);
      station.port = kFixedStationPort[end];
      src = inbound ? remote : station;
      dst = inbound ? station : remote;
    } else {
      ++skipped_;
      return;
    }
    if (n <= 0) {
      ++skipped_;
      return;
    }
    Segment(te.dt, src, dst, kPsh, te.b, n, inbound);
    return;
  }
  if (te.ta < taCapture1 || te.ta > taCapture3) {
    ++skipped_;
    return;
  }
  auto is = [&](CaptureRecord r) { return te.ta == CodeOf(r).ta && te.stat == CodeOf(r).stat; };
  if (is(CaptureRecord::Arp)) {  // as captured
    Packet(te.dt, te.b, lg, inbound);
    return;
  }
  uint8_t flags = 0;
  if (is(CaptureRecord::Syn))
    flags = kSyn;
  else if (is(CaptureRecord::SynAck))
    flags = kSyn | kAck;
  else if (is(CaptureRecord::Fin))
    flags = kFin;
  else if (is(CaptureRecord::Rst))
    flags = kRst;
  Endpoint src, dst;
  // Captured records of other kinds, and frames whose stored bytes hold no IPv4/TCP header, are
  // skipped. The rest are rebuilt as empty segments in this writer's numbering rather than copied,
  // which keeps them in step with the built telegram segments.
  if (!flags || !TcpOfImage(te, src.ip, dst.ip, src.port, dst.port)) {
    ++skipped_;
    return;
  }
  Segment(te.dt, src, dst, flags, nullptr, 0, inbound);
}

}  // namespace telebench
