/*
 * Monitor opens a live capture for an end, sets a kernel filter built from the end's parameters,
 * and hands frames to a CaptureDecoder. Frames arrive through Readable, which is called by the
 * socket notifier when the capture descriptor is readable, or from Tick when there is no
 * descriptor. Tick also lets the decoder age partial frames. A read error sets lost_, and the next
 * CaptureTick closes the end through EndeSchliessen. Readable, Tick and Close do nothing until
 * Open has created the decoder.
 */
#include "link/Monitor.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include "core/LedVar.h"
#include "core/Meldung.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "link/Verbindung.h"

namespace telebench {

namespace {

// Bytes are read in memory order, so an address in network order prints its first octet first,
// e.g. 192.168.0.1.
QString Dotted(uint32_t ipNetworkOrder) {
  const auto* b = reinterpret_cast<const uint8_t*>(&ipNetworkOrder);
  return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

// A millisecond clock scaled by 1000, so the resolution stays one millisecond.
int64_t NowMicros() { return QDateTime::currentMSecsSinceEpoch() * 1000; }

}  // namespace

QString AdapterText(const CaptureAdapter& a) {
  // Addresses take precedence over the description; with neither, only the name is shown.
  const QString detail = a.addresses.isEmpty() ? a.description : a.addresses.join(QStringLiteral(", "));
  return detail.isEmpty() ? a.name : a.name + QStringLiteral(" (") + detail + u')';
}

QStringList AdapterTexts(const std::vector<CaptureAdapter>& list) {
  QStringList texts;
  for (const CaptureAdapter& a : list) texts << AdapterText(a);
  return texts;
}

int AdapterIndex(const std::vector<CaptureAdapter>& list, const QString& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return int(i);
  // An exact name match wins first; "2" with no adapter of that name selects position 2 when the
  // list has at least three entries.
  bool number = false;
  const int i = name.toInt(&number);
  return number && i >= 0 && size_t(i) < list.size() ? i : -1;
}

CaptureScope CaptureScopeOf(const T_BetriebsPar& bp) {
  CaptureScope s;
  s.port = EffektiverPort(bp);
  s.addr1 = bp.ipa.addr;
  s.addr2 = bp.ipa2;
  s.both = bp.und;
  s.ieee8023 = bp.frtyp == 1;
  return s;
}

QString CaptureFilterExpression(const CaptureScope& scope, LinkLayer layer) {
  // A port outside 1..65535, including 0, falls back to kIec104Port.
  const int port = scope.port > 0 && scope.port <= 65535 ? scope.port : kIec104Port;
  QString tcp = QStringLiteral("tcp port %1").arg(port);
  QStringList hosts;
  for (uint32_t a : {scope.addr1, scope.addr2})
    if (a) hosts << QStringLiteral("host ") + Dotted(a);
  // Zero addresses are skipped. Two addresses with "&" give "host a and host b"; without "&" they
  // give "(host a or host b)".
  if (hosts.size() == 1)
    tcp += QStringLiteral(" and ") + hosts[0];
  else if (hosts.size() == 2)
    tcp += scope.both ? QStringLiteral(" and ") + hosts.join(QStringLiteral(" and "))
                     : QStringLiteral(" and (") + hosts.join(QStringLiteral(" or ")) + u')';
  const QString wanted = QStringLiteral("(") + tcp + QStringLiteral(") or arp");
  // Only Ethernet gets the 802.3 and VLAN alternatives.
  if (layer != LinkLayer::Ethernet) return wanted;
  QString expr;
  // 802.3 frames first: a "vlan" test moves every offset after it.
  if (scope.ieee8023) expr += QStringLiteral("(ether[12:2] <= 1500) or ");
  expr += wanted + QStringLiteral(" or (vlan and (") + wanted + QStringLiteral("))");
  return expr;
}

Monitor::Monitor(Station& st) : st_(st) {}

// The notifier goes first so no readable event reaches a decoder that is being torn down.
Monitor::~Monitor() {
  notifier_.reset();
  decoder_.reset();
  source_.Close();
}

const std::vector<CaptureAdapter>& Monitor::Adapters(bool refresh) {
  // The list is asked for once and cached until a refresh.
  if (!listed_ || refresh) {
    adapters_ = ListCaptureAdapters();
    listed_ = true;
  }
  return adapters_;
}

void Monitor::UseAdapters(std::vector<CaptureAdapter> list) {
  adapters_ = std::move(list);
  listed_ = true;
}

void Monitor::Failed(T_ComVar& end, const QString& name, const QString& why, bool permission) {
  const T_AllgVar& av = st_.av;
  refused_ = FormatText(av.GetText(kTxtCaptureFailed), {name, why});
  MeldeText(end, refused_, msFehler);
  if (permission) {
    MeldeText(end, av.GetText(kTxtCapturePrivilege), msFehler);
    // refused_ gathers every line for the deferred message box.
    refused_ += u'\n' + av.GetText(kTxtCapturePrivilege);
  }
}

bool Monitor::CaptureStart(T_ComVar& end) {
  // Cleared so a reason from an earlier start is never shown again.
  refused_.clear();
  if (Open(end)) return true;
  // The operator asked for the end to open: told once the current event is
  // over, so the box never runs inside the tick.
  if (st_.display && !refused_.isEmpty()) {
    MessageDisplay* display = st_.display;
    // The display and a copy of the text are captured; the lambda dies with context_, so it never
    // runs after the monitor is gone.
    QTimer::singleShot(0, &context_, [display, text = refused_] { display->ShowMsg(text, MsgKind::Warning); });
  }
  return false;
}

void Monitor::CaptureTick(T_ComVar& end) {
  // The flag is cleared before closing, so the close happens only once per loss.
  if (lost_) {
    lost_ = false;
    EndeSchliessen(end);
    return;
  }
  Tick();
}

bool Monitor::Open(T_ComVar& end) {
  const T_AllgVar& av = st_.av;
  // The end stays closed until every step succeeds; a capture already running is closed first.
  end.open = false;
  if (decoder_) Close(end);
  const auto& list = Adapters();
  if (list.empty()) {
    Failed(end, QString(), av.GetText(kTxtNoAdapter), false);
    return false;
  }
  // An out-of-range adapter number is written back into the record as 0.
  if (end.bp.anr < 0 || size_t(end.bp.anr) >= list.size()) end.bp.anr = 0;
  const QString name = list[size_t(end.bp.anr)].name;
  if (!source_.OpenLive(name, end.bp.frtyp == 2)) {
    Failed(end, name, source_.LastError(), source_.PermissionDenied());
    return false;
  }
  const CaptureScope scope = CaptureScopeOf(end.bp);
  if (!source_.SetFilter(CaptureFilterExpression(scope, source_.linkLayer()))) {
    Failed(end, name, source_.LastError(), false);
    // On a filter failure the source is closed, so nothing stays open.
    source_.Close();
    return false;
  }
  CaptureOptions opt;
  opt.port = scope.port;
  opt.t2 = end.bp.t2;
  decoder_ = std::make_unique<CaptureDecoder>(st_, opt);
  adapter_ = name;
  // Kept for Readable, which has no end argument, to light the LED and log the loss.
  end_ = &end;
  const int fd = source_.SelectableFd();
  // Without a descriptor no notifier is made, and Tick reads instead.
  if (fd >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Readable(); });
  }
  end.open = true;
  MeldeText(end, av.GetText(kTxtCaptureStarted) + name, msVerbindung);
  MeldeText(end, FormatText(av.GetText(kTxtMonitorFilter), {QString::number(scope.port), end.bp.ipstr.str()}),
            msVerbindung);
  end.se.lnk = lnkMonitor;
  return true;
}

void Monitor::Readable() {
  if (!decoder_) return;
  // A negative count means the capture failed.
  const int n = source_.Deliver(*decoder_, kFramesPerEvent);
  if (n > 0 && end_) LedZuenden(end_->LedR);
  // Only the first failure is reported; the notifier is switched off so it stops firing.
  if (n < 0 && !lost_) {
    // The adapter went away: say so once; the next tick closes the end.
    if (notifier_) notifier_->setEnabled(false);
    lost_ = true;
    if (end_) MeldeText(*end_, FormatText(st_.av.GetText(kTxtCaptureFailed), {adapter_, source_.LastError()}), msFehler);
  }
}

void Monitor::Tick() {
  if (!decoder_ || lost_) return;
  if (!notifier_) Readable();  // a capture without a descriptor to wait on is read every tick
  decoder_->Tick(NowMicros());
}

void Monitor::Close(T_ComVar& end) {
  if (!decoder_) return;
  const T_AllgVar& av = st_.av;
  notifier_.reset();
  // What the kernel already holds belongs to the time the end was open.
  source_.DeliverRest(*decoder_);
  decoder_->Finish();
  // Read before Close, while the source can still report them.
  const int64_t drops = source_.KernelDrops();
  source_.Close();
  decoder_.reset();
  end_ = nullptr;
  lost_ = false;
  if (drops > 0) MeldeText(end, FormatText(av.GetText(kTxtCaptureDrops), {QString::number(drops)}), msFehler);
  MeldeText(end, FormatText(av.GetText(kTxtMonitorFilter), {QString::number(EffektiverPort(end.bp)), end.bp.ipstr.str()}),
            msVerbindung);
  MeldeText(end, av.GetText(kTxtCaptureStopped) + adapter_, msVerbindung);
  // ekm takes the value of enr when the capture stops.
  end.em.ekm = end.em.enr;
}

}  // namespace telebench
