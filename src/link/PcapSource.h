#pragma once
// The one place that speaks to libpcap: the list of capture adapters, a live
// capture on one of them, and capture files (pcap and pcapng). Frames are
// handed over with their capture time stamps; nothing here blocks.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <vector>

struct pcap;
struct pcap_pkthdr;
struct pcap_dumper;

namespace telebench {

// How the captured frames are framed.
enum class LinkLayer : uint8_t {
  Ethernet,      // Ethernet II, 802.1Q, Ethernet 802.3 with LLC/SNAP
  LinuxCooked,   // Linux cooked capture (SLL)
  LinuxCooked2,  // Linux cooked capture v2 (SLL2)
  RawIpv4,       // bare IPv4 packets
  BsdLoopback,   // 4-byte address family, then the packet
  Other,         // not decoded
};

struct CaptureAdapter {
  QString name;           // as the capture library names it: "eth0", "lo", "any"
  QString description;
  QStringList addresses;  // its IPv4 addresses, dotted
  bool loopback = false;
};

// The adapters that can be captured on, in the library's order. Empty, with
// `error` set, when they cannot be listed.
std::vector<CaptureAdapter> ListCaptureAdapters(QString* error = nullptr);

// One captured frame; the bytes are valid only during the call that hands it over.
struct CapturedFrame {
  const uint8_t* data = nullptr;
  uint32_t caplen = 0;  // bytes captured
  uint32_t len = 0;     // bytes the frame had on the wire
  int64_t micros = 0;   // capture time, microseconds since 1970-01-01 00:00 UTC
};

class FrameReceiver {
 public:
  virtual ~FrameReceiver() = default;
  virtual void Frame(LinkLayer layer, const CapturedFrame& frame) = 0;
};

class PcapSource {
 public:
  PcapSource() = default;
  ~PcapSource();
  PcapSource(const PcapSource&) = delete;
  PcapSource& operator=(const PcapSource&) = delete;

  // Live capture on `adapter`, promiscuous; frames are handed over within 20 ms.
  // `cooked` asks for Linux cooked framing where the adapter offers it. False
  // with LastError() (and PermissionDenied()) when the capture cannot start.
  bool OpenLive(const QString& adapter, bool cooked = false);
  // Restricts the capture by a kernel filter (capture-filter syntax, which
  // depends on linkLayer()). False with LastError() when it does not compile.
  bool SetFilter(const QString& filter);
  // A pcap or pcapng file. False with LastError() when it cannot be read.
  bool OpenFile(const QString& path);
  // The same from an open stream, which is closed with the source.
  bool OpenStream(FILE* stream);
  void Close();
  bool IsOpen() const { return p_ != nullptr; }

  // A descriptor that becomes readable when frames wait (live captures), -1 if none.
  int SelectableFd() const;
  // Hands up to `budget` waiting frames to `receiver`. Returns how many were
  // handed over: 0 when none waits (live) or at the end of a file; -1 on a
  // read error (LastError()).
  int Deliver(FrameReceiver& receiver, int budget);

  // Live captures, when they stop: waits for what the kernel still holds
  // (at most the delivery time of 20 ms per round) and hands it over.
  void DeliverRest(FrameReceiver& receiver, int rounds = 8);

  LinkLayer linkLayer() const { return layer_; }
  int dataLinkType() const { return dlt_; }  // the library's link-layer code
  // What went wrong, in the capture library's words.
  const QString& LastError() const { return error_; }
  // The last failure was a refused permission (capture needs privileges).
  bool PermissionDenied() const { return permission_; }
  // Frames the kernel dropped since the live capture started, -1 when unknown.
  int64_t KernelDrops() const;
  // From now on every frame handed over is also written to a pcap file at `path`.
  bool SaveTo(const QString& path);

 private:
  bool Started(pcap* p);
  static void Callback(unsigned char* user, const ::pcap_pkthdr* h, const unsigned char* bytes);

  pcap* p_ = nullptr;
  pcap_dumper* dump_ = nullptr;
  LinkLayer layer_ = LinkLayer::Other;
  int dlt_ = -1;
  bool live_ = false;
  bool nano_ = false;
  bool permission_ = false;
  QString error_;
  FrameReceiver* receiver_ = nullptr;
};

}  // namespace telebench
