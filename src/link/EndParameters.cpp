/*
 * Checks and applies the parameters of a connection end. TakeEndEdit checks the text fields of an
 * EndEdit in a fixed order and writes them into T_BetriebsPar only when all of them pass;
 * EndEditOf converts the other way. EndParameterApply takes a checked record into ES1 or ES2. An
 * end that is open while online is closed first, and its record waits in a pending slot until Tick
 * finds it due or Flush forces it; otherwise TakeIn applies it at once. EditEndParameters joins
 * these for an editing callback.
 */
#include "link/EndParameters.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "core/Interfaces.h"
#include "core/LinkServices.h"
#include "core/Station.h"
#include "core/TextIds.h"
#include "link/Verbindung.h"

namespace telebench {

namespace {

bool ClientOrServer(int32_t fkt) { return fkt == fktClient || fkt == fktServer; }

// A whole number of the field, or nothing.
std::optional<int64_t> Number(const QString& text) {
  bool ok = false;
  // Surrounding blanks are ignored, and text that toLongLong does not take whole in base 10, the
  // empty field included, gives nothing.
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return int64_t(v);
}

struct Range {
  EndField field;
  int64_t min, max;
};

EndRefusal RangeRefusal(EndField f, int64_t min, int64_t max) {
  // The range travels as text, for example "0..65535" for the port.
  return {f, kTxtRefuseRange, QStringLiteral("%1..%2").arg(min).arg(max)};
}

}  // namespace

bool ParseDotted(const QString& text, uint32_t& out) {
  const QStringList parts = text.split(u'.');
  if (parts.size() != 4) return false;
  uint32_t ip = 0;
  for (int i = 0; i < 4; ++i) {
    const QString& p = parts[i];
    if (p.isEmpty() || p.size() > 3) return false;
    for (QChar c : p)
      if (c < u'0' || c > u'9') return false;
    const uint v = p.toUInt();
    if (v > 255) return false;
    ip |= uint32_t(v) << (8 * i);  // first octet in the lowest byte: network order in memory
  }
  out = ip;
  return true;
}

AddressRefusal ParseAddressField(const QString& text, int32_t fkt, AddressField& out) {
  const QString t = text.trimmed();
  QStringList parts;
  bool und = false;
  // An '&' marks an AND pair. An empty side then fails ParseDotted, so a passing AND field always
  // has two addresses.
  if (t.contains(u'&')) {
    parts = t.split(u'&');
    und = true;
    for (QString& p : parts) p = p.trimmed();
  } else {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    parts = t.split(blanks, Qt::SkipEmptyParts);
  }
  // Empty text splits into no parts and is refused, as is a third address.
  if (parts.isEmpty() || parts.size() > 2) return AddressRefusal::Malformed;
  AddressField f;
  f.und = und;
  // A second address needs a valid first one.
  if (!ParseDotted(parts[0], f.first)) return AddressRefusal::Malformed;
  if (parts.size() == 2 && !ParseDotted(parts[1], f.second)) return AddressRefusal::Malformed;
  const bool two = parts.size() == 2;
  // The checks run in order, so a malformed field is reported before any rule about the number or
  // value of its addresses.
  if (two && ClientOrServer(fkt)) return AddressRefusal::TwoAddresses;
  if (und && (f.first == 0 || f.second == 0)) return AddressRefusal::AndWithZero;
  if (fkt == fktClient && f.first == 0) return AddressRefusal::ClientZero;
  out = f;
  return AddressRefusal::None;
}

EndEdit EndEditOf(const T_BetriebsPar& bp) {
  EndEdit e;
  e.fkt = bp.fkt;
  e.anr = bp.anr;
  e.frtyp = bp.frtyp;
  e.address = bp.ipstr.str();
  e.port = QString::number(bp.ipa.port);
  e.timers = {QString::number(bp.t0), QString::number(bp.t1), QString::number(bp.t2), QString::number(bp.t3)};
  e.k = QString::number(bp.k);
  e.w = QString::number(bp.w);
  e.length = QString::number(bp.tlg);
  e.tolerance = QString::number(bp.BefTol);
  e.bcon = bp.bcon;
  e.btest = bp.btest;
  return e;
}

// The address is checked first, then the port, then the eight numeric fields in table order. The
// first failure is returned, and bp is written only after everything has passed.
EndRefusal TakeEndEdit(const EndEdit& e, T_BetriebsPar& bp) {
  AddressField a;
  switch (ParseAddressField(e.address, e.fkt, a)) {
    case AddressRefusal::None: break;
    case AddressRefusal::Malformed: return {EndField::Address, kTxtRefuseAddress, {}};
    case AddressRefusal::TwoAddresses: return {EndField::Address, kTxtRefuseTwoAddresses, {}};
    case AddressRefusal::AndWithZero: return {EndField::Address, kTxtRefuseAndZero, {}};
    case AddressRefusal::ClientZero: return {EndField::Address, kTxtRefuseClientZero, {}};
  }

  const auto port = Number(e.port);
  if (!port || *port < 0 || *port > 65535) return RangeRefusal(EndField::Port, 0, 65535);
  // Port 0 passes only for functions other than client and server.
  if (*port == 0 && ClientOrServer(e.fkt)) return {EndField::Port, kTxtRefusePortZero, {}};

  // ranges[i] checks *texts[i] and its value lands in values[i], so the two tables must keep the
  // same order.
  const Range ranges[] = {
      {EndField::T0, kTimerMin, kTimerMax},      {EndField::T1, kTimerMin, kTimerMax},
      {EndField::T2, kTimerMin, kTimerMax},      {EndField::T3, 0, kT3Max},
      {EndField::K, kWindowMin, kWindowMax},     {EndField::W, kWindowMin, kWindowMax},
      {EndField::Length, kApduLengthMin, kApduLengthMax}, {EndField::Tolerance, 0, kCommandToleranceMax},
  };
  const QString* texts[] = {&e.timers[0], &e.timers[1], &e.timers[2], &e.timers[3],
                            &e.k,         &e.w,         &e.length,    &e.tolerance};
  int64_t values[8];
  for (int i = 0; i < 8; ++i) {
    const auto v = Number(*texts[i]);
    if (!v || *v < ranges[i].min || *v > ranges[i].max) return RangeRefusal(ranges[i].field, ranges[i].min, ranges[i].max);
    values[i] = *v;
  }

  bp.fkt = e.fkt;
  // A negative anr becomes 0, and frtyp is clamped to 0..2.
  bp.anr = std::max(e.anr, 0);
  bp.frtyp = std::clamp(e.frtyp, 0, 2);
  bp.ipa.family = 2;  // IPv4
  bp.ipa.port = uint16_t(*port);
  bp.ipa.addr = a.first;
  bp.ipa2 = a.second;
  bp.und = a.und;
  bp.ipstr.set(e.address.trimmed());
  bp.t0 = uint32_t(values[0]);
  bp.t1 = uint32_t(values[1]);
  bp.t2 = uint32_t(values[2]);
  bp.t3 = uint32_t(values[3]);
  bp.k = uint16_t(values[4]);
  bp.w = uint16_t(values[5]);
  bp.tlg = int32_t(values[6]);
  bp.BefTol = int32_t(values[7]);
  bp.bcon = e.bcon;
  bp.btest = e.btest;
  return {};
}

// ---------------------------------------------------------------------------
// Applying

std::optional<EndParameterApply::Pending>& EndParameterApply::pending(const T_ComVar& end) {
  // Any end other than ES1 uses the ES2 slot.
  return &end == &st_.es1 ? es1_ : es2_;
}

const std::optional<EndParameterApply::Pending>& EndParameterApply::pending(const T_ComVar& end) const {
  return &end == &st_.es1 ? es1_ : es2_;
}

const T_BetriebsPar& EndParameterApply::Current(const T_ComVar& end) const {
  const auto& p = pending(end);
  return p ? p->bp : end.bp;
}

void EndParameterApply::Apply(T_ComVar& end, const T_BetriebsPar& bp) {
  T_AllgVar& av = st_.av;
  // The parameters travel in the log's header: the log writes it again when it closes.
  av.log.logsave = true;
  auto& p = pending(end);
  // A newer record replaces the waiting one but keeps its due tick.
  if (p) {
    // Closed already and waiting: the newer record replaces the waiting one.
    p->bp = bp;
    return;
  }
  if (av.online && end.open) {
    EndeSchliessen(end);
    const uint32_t ms = av.msjetick ? av.msjetick : 1;
    // msjetick 0 counts as 1 ms. For example, a wait of 500 ms at 55 ms per tick gives (500 + 54)
    // / 55 = 10 ticks, and the wait is never under one tick.
    const uint32_t ticks = std::max<uint32_t>(1, (kReopenWaitMs + ms - 1) / ms);
    p = Pending{bp, av.Tick + ticks};
    return;
  }
  TakeIn(end, bp);
}

void EndParameterApply::TakeIn(T_ComVar& end, const T_BetriebsPar& bp) {
  end.bp = bp;
  end.bp.lg = sizeof(T_BetriebsPar);
  NormaliseEndParameters(end.bp, &end == &st_.es1);
  // A monitor on this end switches ES2 off and discards any record waiting for it.
  if (end.bp.fkt == fktMonitor) {
    // The monitor watches both directions itself: ES2 is switched off.
    T_ComVar& es2 = st_.es2;
    es2_.reset();
    EndeSchliessen(es2);
    es2.bp.fkt = fktAus;
    EndeVorbereiten(es2);
    if (st_.connection) st_.connection->EndChanged(es2);
  }
  if (st_.av.online)
    EndeStarten(end);
  else
    EndeVorbereiten(end);
  if (st_.connection) st_.connection->EndChanged(end);
}

void EndParameterApply::Tick() {
  for (T_ComVar* end : {&st_.es1, &st_.es2}) {
    auto& p = pending(*end);
    // The signed difference keeps the due test right when Tick wraps around.
    if (!p || int32_t(st_.av.Tick - p->due) < 0) continue;
    const T_BetriebsPar bp = p->bp;
    // The record is copied and its slot cleared before TakeIn, which may itself reset the ES2
    // slot.
    p.reset();
    TakeIn(*end, bp);
  }
}

// Applies every waiting record at once, whatever its due tick.
void EndParameterApply::Flush() {
  for (T_ComVar* end : {&st_.es1, &st_.es2}) {
    auto& p = pending(*end);
    if (!p) continue;
    const T_BetriebsPar bp = p->bp;
    p.reset();
    TakeIn(*end, bp);
  }
}

bool EditEndParameters(Station& st, EndParameterApply& apply, T_ComVar& end,
                       const std::function<void()>& refreshAddresses,
                       const std::function<bool(T_BetriebsPar&)>& edit) {
  if (refreshAddresses) refreshAddresses();
  // ES1's function is read with its waiting record counted, so a monitor not yet taken in already
  // blocks ES2.
  if (&end == &st.es2 && apply.Current(st.es1).fkt == fktMonitor) {
    if (st.display) st.display->ShowMsg(st.av.GetText(kTxtEs2WhileMonitor), MsgKind::Warning);
    return false;
  }
  // The callback edits a copy, so when it declines, nothing changes and false is returned.
  T_BetriebsPar copy = apply.Current(end);
  if (!edit(copy)) return false;
  apply.Apply(end, copy);
  return true;
}

}  // namespace telebench
