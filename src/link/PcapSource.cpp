/*
 * Wraps libpcap to list capture adapters, open a live capture, a file or a stream, and feed frames
 * to a FrameReceiver. Each Open method first calls Close, and a successful open ends in Started,
 * which stores the handle and its link-layer type. Deliver sets receiver_ only while pcap_dispatch
 * runs, and passes this as the user pointer so the static Callback can reach it. Callback writes
 * each frame to the dumper opened by SaveTo, converts the header into a CapturedFrame and hands it
 * on. error_ keeps the latest failure text.
 */
#include "link/PcapSource.h"

#include <QFile>
#include <algorithm>
#include <QHostAddress>
#include <pcap/pcap.h>
#include <poll.h>

namespace telebench {

namespace {

constexpr int kSnapLength = 262144;  // whole frames: loopback and offloaded segments exceed 64 KiB
constexpr int kKernelBuffer = 32 * 1024 * 1024;  // room for bursts while the tick runs
constexpr int kDeliveryMs = 20;
// 9e12 seconds times 1e6 is 9e18, below the int64 maximum of about 9.22e18, so the microsecond sum
// cannot overflow.
constexpr int64_t kMaxSeconds = 9'000'000'000'000;

// DLT_RAW and DLT_IPV4 both map to raw IPv4, and DLT_NULL and DLT_LOOP both map to BSD loopback.
// Any code not listed maps to Other.
LinkLayer LayerOf(int dlt) {
  switch (dlt) {
    case DLT_EN10MB: return LinkLayer::Ethernet;
    case DLT_LINUX_SLL: return LinkLayer::LinuxCooked;
#ifdef DLT_LINUX_SLL2
    case DLT_LINUX_SLL2: return LinkLayer::LinuxCooked2;
#endif
    case DLT_RAW:
#ifdef DLT_IPV4
    case DLT_IPV4:
#endif
      return LinkLayer::RawIpv4;
    case DLT_NULL:
    case DLT_LOOP: return LinkLayer::BsdLoopback;
    default: return LinkLayer::Other;
  }
}

// A null C string becomes an empty QString.
QString Text(const char* s) { return QString::fromLocal8Bit(s ? s : ""); }

}  // namespace

std::vector<CaptureAdapter> ListCaptureAdapters(QString* error) {
  std::vector<CaptureAdapter> list;
  char errbuf[PCAP_ERRBUF_SIZE] = {};
  pcap_if_t* all = nullptr;
  if (pcap_findalldevs(&all, errbuf) != 0) {
    if (error) *error = Text(errbuf);
    return list;
  }
  for (pcap_if_t* d = all; d; d = d->next) {
    CaptureAdapter a;
    a.name = Text(d->name);
    a.description = Text(d->description);
    a.loopback = (d->flags & PCAP_IF_LOOPBACK) != 0;
    for (pcap_addr_t* ad = d->addresses; ad; ad = ad->next) {
      if (!ad->addr) continue;
      const QHostAddress h(ad->addr);
      // Only IPv4 addresses are kept, and other families are skipped.
      if (h.protocol() == QAbstractSocket::IPv4Protocol) a.addresses << h.toString();
    }
    list.push_back(std::move(a));
  }
  pcap_freealldevs(all);
  if (error) error->clear();
  return list;
}

PcapSource::~PcapSource() { Close(); }

// Checks each handle before releasing it, so Close can run repeatedly and leaves the source as
// freshly constructed apart from error_ and permission_.
void PcapSource::Close() {
  if (dump_) pcap_dump_close(dump_);
  dump_ = nullptr;
  if (p_) pcap_close(p_);
  p_ = nullptr;
  live_ = false;
  layer_ = LinkLayer::Other;
  dlt_ = -1;
}

// Always returns true, so the Open methods return it as their success.
bool PcapSource::Started(pcap* p) {
  p_ = p;
  dlt_ = pcap_datalink(p);
  layer_ = LayerOf(dlt_);
  error_.clear();
  return true;
}

bool PcapSource::OpenLive(const QString& adapter, bool cooked) {
  Close();
  permission_ = false;
  char errbuf[PCAP_ERRBUF_SIZE] = {};
  pcap* p = pcap_create(adapter.toLocal8Bit().constData(), errbuf);
  if (!p) {
    error_ = Text(errbuf);
    return false;
  }
  // The handle is not stored in p_ yet, so a failure must close it here.
  auto fail = [&](const QString& why) {
    error_ = why;
    pcap_close(p);
    return false;
  };
  // These options only take effect when set before pcap_activate.
  pcap_set_snaplen(p, kSnapLength);
  pcap_set_promisc(p, 1);  // a mirror port delivers frames addressed to others
  // Frames are handed over in blocks at the latest after this time (less than
  // a tick); "immediate" delivery would cost the ring its room for bursts.
  pcap_set_timeout(p, kDeliveryMs);
  pcap_set_buffer_size(p, kKernelBuffer);
  pcap_set_tstamp_precision(p, PCAP_TSTAMP_PRECISION_MICRO);
  const int rc = pcap_activate(p);
  if (rc < 0) {
    permission_ = rc == PCAP_ERROR_PERM_DENIED || rc == PCAP_ERROR_PROMISC_PERM_DENIED;
    QString why = Text(pcap_statustostr(rc));
    // For these codes pcap_geterr holds a more specific message, which replaces the generic status
    // text when it is not empty.
    if (rc == PCAP_ERROR || rc == PCAP_ERROR_PERM_DENIED || rc == PCAP_ERROR_NO_SUCH_DEVICE) {
      const QString detail = Text(pcap_geterr(p));
      if (!detail.isEmpty()) why = detail;
    }
    return fail(why);
  }
  // Switches to DLT_LINUX_SLL only if the adapter lists it, and otherwise keeps the default.
  // Started reads the type afterwards.
  if (cooked) {
    int* links = nullptr;
    const int n = pcap_list_datalinks(p, &links);
    for (int i = 0; i < n; ++i)
      if (links[i] == DLT_LINUX_SLL) pcap_set_datalink(p, DLT_LINUX_SLL);
    if (n > 0) pcap_free_datalinks(links);
  }
  // Non-blocking mode makes Deliver return 0 when nothing waits.
  if (pcap_setnonblock(p, 1, errbuf) != 0) return fail(Text(errbuf));
  live_ = true;
  return Started(p);
}

bool PcapSource::SetFilter(const QString& filter) {
  if (!p_) return false;
  bpf_program prog{};
  if (pcap_compile(p_, &prog, filter.toLatin1().constData(), 1, PCAP_NETMASK_UNKNOWN) != 0) {
    error_ = Text(pcap_geterr(p_));
    return false;
  }
  const int set = pcap_setfilter(p_, &prog);
  pcap_freecode(&prog);
  if (set != 0) error_ = Text(pcap_geterr(p_));
  return set == 0;
}

bool PcapSource::OpenFile(const QString& path) {
  Close();
  permission_ = false;
  char errbuf[PCAP_ERRBUF_SIZE] = {};
  pcap* p = pcap_open_offline_with_tstamp_precision(QFile::encodeName(path).constData(), PCAP_TSTAMP_PRECISION_MICRO,
                                                    errbuf);
  if (!p) {
    error_ = Text(errbuf);
    return false;
  }
  return Started(p);
}

bool PcapSource::OpenStream(FILE* stream) {
  Close();
  permission_ = false;
  if (!stream) {
    error_ = QStringLiteral("no stream");
    return false;
  }
  char errbuf[PCAP_ERRBUF_SIZE] = {};
  pcap* p = pcap_fopen_offline_with_tstamp_precision(stream, PCAP_TSTAMP_PRECISION_MICRO, errbuf);
  if (!p) {
    // On failure the stream is closed here. On success it belongs to the handle, and pcap_close
    // closes it.
    std::fclose(stream);
    error_ = Text(errbuf);
    return false;
  }
  return Started(p);
}

// Files have no descriptor to wait on, so they get -1.
int PcapSource::SelectableFd() const { return p_ && live_ ? pcap_get_selectable_fd(p_) : -1; }

void PcapSource::Callback(unsigned char* user, const pcap_pkthdr* h, const unsigned char* bytes) {
  auto* self = reinterpret_cast<PcapSource*>(user);
  if (self->dump_) pcap_dump(reinterpret_cast<unsigned char*>(self->dump_), h, bytes);
  CapturedFrame f;
  f.data = bytes;
  f.caplen = h->caplen;
  f.len = h->len;
  // A file may claim any time: kept within what microseconds in 64 bits hold.
  const int64_t sec = std::clamp<int64_t>(h->ts.tv_sec, -kMaxSeconds, kMaxSeconds);
  f.micros = sec * 1000000 + int64_t(h->ts.tv_usec);
  self->receiver_->Frame(self->layer_, f);
}

int PcapSource::Deliver(FrameReceiver& receiver, int budget) {
  if (!p_ || budget <= 0) return 0;
  receiver_ = &receiver;
  const int n = pcap_dispatch(p_, budget, &PcapSource::Callback, reinterpret_cast<unsigned char*>(this));
  receiver_ = nullptr;
  if (n == PCAP_ERROR) {
    error_ = Text(pcap_geterr(p_));
    return -1;
  }
  // Other negative results, such as a broken loop, count as 0 frames.
  return n < 0 ? 0 : n;
}

void PcapSource::DeliverRest(FrameReceiver& receiver, int rounds) {
  const int fd = SelectableFd();
  if (fd < 0) return;
  for (int i = 0; i < rounds; ++i) {
    // A budget of 1048576 takes everything waiting. After a round that delivered frames, the loop
    // goes on without waiting.
    if (Deliver(receiver, 1 << 20) > 0) continue;
    // A block the kernel has not handed over yet is handed over after the
    // delivery time; without frames nothing comes.
    pollfd w{fd, POLLIN, 0};
    // Waits up to 30 ms for the kernel to hand over a block, and stops at the first round where
    // nothing arrives.
    if (::poll(&w, 1, kDeliveryMs + 10) <= 0) break;
  }
}

int64_t PcapSource::KernelDrops() const {
  if (!p_ || !live_) return -1;
  pcap_stat s{};
  if (pcap_stats(p_, &s) != 0) return -1;
  return int64_t(s.ps_drop) + int64_t(s.ps_ifdrop);
}

bool PcapSource::SaveTo(const QString& path) {
  if (!p_) return false;
  // An earlier dump file is closed, so frames go only to the newest path.
  if (dump_) pcap_dump_close(dump_);
  dump_ = pcap_dump_open(p_, QFile::encodeName(path).constData());
  if (!dump_) error_ = Text(pcap_geterr(p_));
  return dump_ != nullptr;
}

}  // namespace telebench
