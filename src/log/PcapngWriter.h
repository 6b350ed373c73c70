#pragma once
// Telegram records into a capture file (pcapng) that Wireshark opens and
// decodes as IEC 104 on the port (on 2404 by itself, on others through
// "Decode As"). Each APDU (and each run of bytes that formed none) becomes
// one Ethernet/IPv4/TCP frame built from the record's identity, stamped with
// the record's time to the microsecond, with sequence and acknowledgement
// numbers that run consistently per connection. Captured-frame records of
// openings, closings and aborts become the same segments in that numbering;
// ARP frames are written as stored; internal messages and the monitor's
// diagnostic records (gaps, retransmissions, fragments, frames cut short)
// are passed over.
//
// Records without identity use a fixed address pair per end, the remote end
// with the IEC 104 port, so that received telegrams come from it:
//   ES1 (sources 1, 2): 192.0.2.1:PORT (remote) and 192.0.2.2:50001 (station)
//   ES2 (sources 3, 4): 192.0.2.3:PORT (remote) and 192.0.2.4:50002 (station)
// The MAC address of an IPv4 address a.b.c.d is 02:00:a:b:c:d.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <memory>

#include "core/CaptureClock.h"
#include "core/Telegramm.h"

class QSaveFile;

namespace telebench {

struct PcapngOptions {
  int port = 0;  // the IEC 104 port of records without identity; 0 stands for 2404
};

class PcapngWriter {
 public:
  explicit PcapngWriter(const PcapngOptions& opt = {});
  ~PcapngWriter();
  PcapngWriter(const PcapngWriter&) = delete;
  PcapngWriter& operator=(const PcapngWriter&) = delete;

  // Starts the file; it replaces anything at `path` only when Close succeeds.
  bool Open(const QString& path);
  // Without a file: the bytes collect in data() (tests, small exports).
  void OpenInMemory();
  // One record as the log reader gives it.
  void Append(const T_Telegramm& te);
  // Writes what is pending and puts the file in place. False (error()) when
  // the file cannot be written.
  bool Close();

  const QByteArray& data() const { return buf_; }
  const QString& error() const { return error_; }
  int64_t frames() const { return frames_; }
  int64_t skipped() const { return skipped_; }

 private:
  struct Endpoint {
    uint32_t ip = 0;    // network order, as in a frame
    uint16_t port = 0;  // host order
  };
  struct Flow {
    uint32_t next[2] = {0, 0};  // sequence number of the next byte each side sends
    uint16_t ipId[2] = {0, 0};
  };

  void Header();
  void Segment(double dt, Endpoint src, Endpoint dst, uint8_t flags, const uint8_t* payload, int n, bool inbound);
  void Packet(double dt, const uint8_t* frame, int n, bool inbound);
  void Flush();

  PcapngOptions opt_;
  std::unique_ptr<QSaveFile> file_;
  QByteArray buf_;
  bool memory_ = false;
  bool open_ = false;
  QString error_;
  LocalClock clock_;
  std::map<std::pair<uint64_t, uint64_t>, Flow> flows_;  // by the lower endpoint, then the higher
  int64_t frames_ = 0;
  int64_t skipped_ = 0;
};

}  // namespace telebench
