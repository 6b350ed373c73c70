#pragma once
// Captured frames into log records. The TCP segments of the IEC 104 port are
// put in sequence per connection and direction, and each direction feeds a
// byte assembler of its own (EmpfangBytes), so every APDU becomes an I, S or
// U record with the connection's identity (T_VId) and its capture time.
// Openings, closings, aborts, gaps, retransmissions, fragments, frames cut
// short and ARP become records of their frames (CaptureRecords.h).
//
// Sources: what the port side (the controlled station) sends is logged as
// received on ES1 (source 1), what is sent towards it as sent on ES1 (source 2).
#include <QString>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/CaptureClock.h"
#include "core/Station.h"
#include "core/CaptureRecords.h"
#include "link/PcapSource.h"
#include "link/TcpReassembler.h"

namespace telebench {

struct CaptureOptions {
  int port = 0;                  // the IEC 104 port; 0 stands for 2404
  uint32_t t2 = 10;              // seconds: partial frames (live) and holes are given up after this
  bool arp = true;               // ARP frames become records
  size_t maxConnections = 4096;  // connections followed at once
};

struct CaptureCounters {
  int64_t frames = 0;    // frames handed in
  int64_t segments = 0;  // TCP segments among them
  int64_t records = 0;   // records appended
  int64_t apdus = 0;     // I, S and U records among them
  int64_t gaps = 0;      // holes given up
};

class CaptureDecoder final : public FrameReceiver, private StreamListener {
 public:
  // Records go to `sink`, or to the station's log when it is null. The
  // station gives the assemblers their settings (the ASDU checks, the tick).
  // While a call of the decoder runs, the station's log is the decoder's own
  // forwarder, which appends the connection identity and the capture time;
  // the station's log (or the sink) gets every record with `dt` set, and
  // T_AllgVar.dt holds the same time (the log takes it while ES1 monitors).
  CaptureDecoder(Station& st, const CaptureOptions& opt, TelegramLog* sink = nullptr);
  ~CaptureDecoder() override;
  CaptureDecoder(const CaptureDecoder&) = delete;
  CaptureDecoder& operator=(const CaptureDecoder&) = delete;

  void Frame(LinkLayer layer, const CapturedFrame& frame) override;
  // For live captures, every tick: partial frames whose time has come are
  // closed and holes waited for too long are given up. `nowMicros` is the
  // wall clock in the capture's time base.
  void Tick(int64_t nowMicros);
  // End of the capture: every held segment and every partial frame is logged.
  void Finish();

  const CaptureCounters& counters() const { return counters_; }
  int port() const { return limits_.port; }

 private:
  class Forwarder : public TelegramLog {
   public:
    explicit Forwarder(CaptureDecoder& d) : d_(d) {}
    void LogAppend(T_Telegramm& te) override { d_.AssemblerRecord(te); }
    int32_t Count(uint8_t ek, bool faulty) const override { return target ? target->Count(ek, faulty) : 0; }
    TelegramLog* target = nullptr;

   private:
    CaptureDecoder& d_;
  };
  class Scope;
  struct Streams;

  void Bytes(TcpConnection& c, int d, const uint8_t* p, uint32_t n) override;
  void Cut(TcpConnection& c, int d) override;
  void Event(TcpConnection& c, int d, StreamEvent e, const uint8_t* image, int len) override;

  Streams& StreamsOf(TcpConnection& c);
  T_ComVar& End(TcpConnection& c, int d);
  void AssemblerRecord(T_Telegramm& te);
  void FrameRecord(CaptureRecord r, uint8_t ek, const uint8_t* image, int len);
  void Append(T_Telegramm& te);

  Station& st_;
  CaptureOptions opt_;
  TelegramLog* sink_;
  ReassemblyLimits limits_;
  TcpReassembler reassembler_;
  Forwarder forwarder_;
  LocalClock clock_;
  double dt_ = 0;                      // log time of the frame being decoded
  TcpConnection* current_ = nullptr;   // whose assembler is closing a frame
  CaptureCounters counters_;
  T_Telegramm record_{};
};

// A capture file (pcap or pcapng) decoded into records appended to `sink`.
// `ok` is false, with the capture library's words in `error`, when the file
// cannot be read; a file damaged part way keeps the records before the damage.
struct CaptureFileResult {
  bool ok = false;
  QString error;
  int64_t frames = 0;
  int64_t records = 0;
  int64_t apdus = 0;
};
CaptureFileResult ReadCaptureFile(const QString& path, Station& st, TelegramLog& sink,
                                  const CaptureOptions& opt = {});
// The same from an open stream, which is closed afterwards.
CaptureFileResult ReadCaptureStream(FILE* stream, Station& st, TelegramLog& sink, const CaptureOptions& opt = {});

}  // namespace telebench
