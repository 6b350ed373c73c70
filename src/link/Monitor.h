#pragma once
// The monitor function of ES1 (`fkt` 3): a live capture on one adapter whose
// frames are decoded into the log as they arrive. Frames are read when the
// capture's descriptor becomes readable (a socket notifier of the one event
// loop), a bounded number per event, so neither the tick nor the windows wait.
// Start-up wires it into the station (Station::capture): opening and closing
// a monitor end and the per-end tick reach it from there.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/LinkServices.h"
#include "core/Station.h"
#include "link/CaptureDecoder.h"
#include "link/PcapSource.h"

class QSocketNotifier;

namespace telebench {

// What a monitor end captures, from its parameters.
struct CaptureScope {
  int port = 0;        // 0 stands for 2404
  uint32_t addr1 = 0;  // network order; 0 = none
  uint32_t addr2 = 0;
  bool both = false;   // "&": only traffic between the two; otherwise traffic of either
  bool ieee8023 = false;  // also Ethernet 802.3 frames (LLC/SNAP)
};
CaptureScope CaptureScopeOf(const T_BetriebsPar& bp);

// The kernel filter: TCP on the port to or from the address(es), and ARP; on
// Ethernet the same inside 802.1Q tags.
QString CaptureFilterExpression(const CaptureScope& scope, LinkLayer layer);

// How an adapter is offered for choice: its name, then its IPv4 addresses
// (or, without any, the capture library's description) in parentheses.
QString AdapterText(const CaptureAdapter& a);
QStringList AdapterTexts(const std::vector<CaptureAdapter>& list);
// The position of the adapter called `name` in `list`; a decimal number is
// taken as a position itself. -1 when there is none.
int AdapterIndex(const std::vector<CaptureAdapter>& list, const QString& name);

class Monitor final : public CaptureServices {
 public:
  static constexpr int kFramesPerEvent = 8192;  // read at most this many frames per readable event

  explicit Monitor(Station& st);
  ~Monitor() override;
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  // The adapters a monitor can capture on (`anr` indexes the list). Listed
  // on first use; `refresh` lists them again (before the connection
  // parameters are edited, as the local addresses are).
  const std::vector<CaptureAdapter>& Adapters(bool refresh = false);
  // Takes `list` as the adapter list instead of asking the capture library.
  void UseAdapters(std::vector<CaptureAdapter> list);

  // Switches `end` on as a monitor: the adapter `anr` (out of range: the
  // first) is opened with the kernel filter of the end's parameters. On
  // success the end is open, texts 622 and 395 are logged and `lnk` is 4.
  // A capture that cannot start logs the reason (text 611, and text 612 when
  // permission was refused) and leaves the end closed.
  bool Open(T_ComVar& end);
  // Stops capturing: what waits is read and decoded, every partial frame
  // logged, then texts 395 and 623 (and 614 when the kernel dropped frames);
  // `ekm` takes `enr`. The rest of closing an end is the caller's.
  void Close(T_ComVar& end);
  // From the main tick: partial frames after t2, holes that did not fill.
  void Tick();

  // CaptureServices. A capture that cannot start is also reported to the
  // operator (a message box, shown after the current event); an adapter lost
  // while capturing closes the end on the next tick.
  bool CaptureStart(T_ComVar& end) override;
  void CaptureStop(T_ComVar& end) override { Close(end); }
  void CaptureTick(T_ComVar& end) override;

  bool Active() const { return decoder_ != nullptr; }
  const QString& adapter() const { return adapter_; }
  PcapSource& source() { return source_; }
  const CaptureDecoder* decoder() const { return decoder_.get(); }

 private:
  void Readable();
  void Failed(T_ComVar& end, const QString& name, const QString& why, bool permission);

  Station& st_;
  std::vector<CaptureAdapter> adapters_;
  bool listed_ = false;
  PcapSource source_;
  std::unique_ptr<CaptureDecoder> decoder_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QString adapter_;
  T_ComVar* end_ = nullptr;
  bool lost_ = false;  // the adapter failed while capturing
  QString refused_;    // why the last start failed, for the operator
  QObject context_;    // deferred messages die with the monitor
};

}  // namespace telebench
