/*
 * Turns one logged telegram, held in a T_TeleAusgabe context, into display text, one line group
 * per NextLine call. PrepareOutput attaches a station once, InitAusgabe loads and bounds each
 * record and resets the per-telegram cursors, and then every NextLine call advances znr and lets
 * AnyViewLine pick the line for that slot: header, identification and link, type, cause, common
 * address, object lines or hex dump lines. Captured network frames go through RahmenZeile instead,
 * and Export and LogNeu lines come from ExportLineInto and LogNeuLine. State shared between calls
 * lives in the context: znr for the slot, pb for the octet position, objnr and objanz for the
 * object cursor, oa_alt and obji for the cached object text, and dtalt and ekalt for the delta
 * time. TelegramText repeats NextLine until the first empty result.
 */
#include "decode/LineGenerator.h"

#include "core/Meldung.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Meldung.h"
#include "core/Station.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "core/Time.h"
#include "decode/Addresses.h"
#include "decode/OneLineViews.h"
#include "decode/Element.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "decode/TypeIds.h"
#include "decode/ShortTypeNames.h"
#include "decode/ObjectTexts.h"

namespace telebench {

namespace {

// AnyViewLine compares the slot number with this before doing anything else, so the 600th call
// returns an empty line and ends the group.
constexpr int kZeilenMax = 600;    // a telegram never needs more calls; ends any runaway
// InitAusgabe sets dt to 0 beyond this limit or when dt is not finite, and AppendDelta treats a
// previous time of 0 as having no previous telegram.
constexpr double kDtLimit = 1e7;  // time stamps beyond this many days are not dates
const QString kCrLf = QStringLiteral("\r\n");

const T_AllgVar& Av(const T_TeleAusgabe& c) {
  static const T_AllgVar leer;  // no texts: every word is empty
  // Before PrepareOutput has set av, every lookup goes to the shared empty instance, so callers
  // need no null check.
  return c.av ? *c.av : leer;
}
// Text n by reference: GetText's copy costs two atomic counts on every word.
const QString& T(const T_AllgVar& av, int n) {
  static const QString kNone;
  const QStringList& l = av.texts.TxtList;
  // An id outside the list, negative ones included, gives the static empty string rather than an
  // out-of-range access.
  return n >= 0 && n < l.size() ? l[n] : kNone;
}

// x in decimal, right-aligned in w (w <= 10): cheaper than number() and justify.
void Rechts(QString& s, unsigned x, int w) {
  QChar d[10];
  int n = 0;
  // Digits are written backwards from d[9]; ten slots hold the largest 32-bit value. Example:
  // x=42, w=5 appends "   42", and w=0 adds no padding.
  do {
    d[9 - n++] = QChar(u'0' + x % 10);
    x /= 10;
  } while (x != 0 && n < 10);
  for (int i = n; i < w; ++i) s += u' ';
  s.append(d + 10 - n, n);
}

// The name of an IPv4 address (IpText), or its dotted form when none is
// known, appended to s.
void AppendIpName(QString& s, const T_AllgVar& av, uint32_t ip) {
  const std::vector<T_Element>& a = av.addresses.ipTexts.a;
  // The binary search requires ipTexts.a to be sorted by id in ascending order.
  const auto it =
      std::lower_bound(a.begin(), a.end(), ip, [](const T_Element& e, uint32_t k) { return e.id < k; });
  if (it != a.end() && it->id == ip) {
    s += it->s0;
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (i > 0) s += u'.';
    Rechts(s, (ip >> (8 * i)) & 0xFF, 0);
  }
}

// An address and port as AdrPort writes them, appended to s.
void AppendAdrPort(QString& s, const T_AllgVar& av, uint32_t ip, uint16_t port) {
  AppendIpName(s, av, ip);
  s += u':';
  // The port is right-aligned in five columns, so port 80 becomes "   80".
  Rechts(s, port, 5);
}

uint8_t B(const T_Telegramm& te, int o) { return TeOctet(te, o); }
uint16_t Be16(const T_Telegramm& te, int o) { return TeBe16(te, o); }
uint32_t Be32(const T_Telegramm& te, int o) { return TeBe32(te, o); }
uint32_t Ip(const T_Telegramm& te, int o) { return TeIp(te, o); }
// Reads the same four little-endian octets as Ip, but signed, so FF FF FF FF is -1.
int32_t Le32(const T_Telegramm& te, int o) { return int32_t(TeIp(te, o)); }

QString Punkte(const T_Telegramm& te, int o) {
  // Unlike AppendIpName, this looks up no name and prints the octets in stored order, starting
  // with octet o.
  return QStringLiteral("%1.%2.%3.%4").arg(B(te, o)).arg(B(te, o + 1)).arg(B(te, o + 2)).arg(B(te, o + 3));
}

// Statuses shown entirely as dump lines.
bool NurDump(int stat) { return stat <= 11 || stat == stRoh || stat == 49; }

// ---- header line ----

// The time since the previous telegram of this context.
void AppendDelta(QString& out, T_TeleAusgabe& ctx) {
  const double vor = ctx.dtalt;
  // Ten blanks stand for no delta when there is no previous time, or when the time and the source
  // both repeat.
  if (vor == 0 || (ctx.te.dt == vor && ctx.te.ek == ctx.ekalt)) {
    out += QLatin1String("          ");
  } else {
    const double d = (ctx.te.dt - vor) * 86400.0;
    // The number of decimals keeps about four significant digits: 0.5 s gives "d=0.500s  ", 12.3 s
    // gives "d=12.30s  " and 1234 s gives "d=1234s  ". A negative d fails every test and gets 3.
    const int stellen = d > 999.9 ? 0 : d > 99.99 ? 1 : d > 9.999 ? 2 : 3;
    char buf[64];
    // to_chars with a precision writes what printf writes in the C locale, at
    // a fraction of its cost; printf stays for what is no plausible time.
    if (std::fabs(d) < 1e15) {
      buf[0] = 'd';
      buf[1] = '=';
      // The end passed to to_chars holds back four bytes, so that "s  " and its terminating NUL
      // always fit. The copied NUL is what makes QLatin1String(buf) stop there.
      char* e = std::to_chars(buf + 2, buf + sizeof buf - 4, d, std::chars_format::fixed, stellen).ptr;
      std::memcpy(e, "s  ", 4);
    } else {
      std::snprintf(buf, sizeof buf, "d=%1.*fs  ", stellen, d);
    }
    // Only the part appended here has its dots replaced, so dots already in out, for example in a
    // source text, stay as they are.
    const qsizetype start = out.size();
    out += QLatin1String(buf);
    const QChar dp = ctx.texts.DecimalPoint();
    if (dp != u'.')
      for (qsizetype i = start; i < out.size(); ++i)
        if (out[i] == u'.') out[i] = dp;
  }
  // Updated even when blanks were written, so the next telegram is measured from this one.
  ctx.dtalt = ctx.te.dt;
  ctx.ekalt = ctx.te.ek;
}

// Builds the header from the relative number padded to 12 columns, the source, the time with
// milliseconds, the delta, and the message text for messages or the status text for everything
// else.
QString KopfZeile(T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  QString s;
  s.reserve(112);
  s += ctx.texts.Thousands(ctx.te.nr, 2);
  while (s.size() < 12) s += u' ';
  s += SourceText(ctx);
  s += T(av, kTxtAfterSource);
  ctx.texts.AppendTimeMs(s, ctx.te.dt);
  s += QLatin1String("  ");
  AppendDelta(s, ctx);
  s += ctx.te.ta == taMeldung ? MessageText(ctx) : StatusText(av, ctx.te.stat);
  return s;
}

// ---- identification of a connection ----

int PortEnde1(const T_TeleAusgabe& ctx) {
  // Without a station, the IEC 104 port constant counts as end 1's port.
  return ctx.pcv && ctx.pcv->st ? EffektiverPort(ctx.pcv->st->es1.bp) : kIec104Port;
}

// The connection as text 1335 and text 1336 or 1337: the side of end 1's
// port (the server) is named second.
QString Verbindung(const T_TeleAusgabe& ctx, uint32_t ipQ, int portQ, uint32_t ipZ, int portZ) {
  const T_AllgVar& av = Av(ctx);
  QString s;
  s.reserve(128);  // room for the link line that usually follows
  s += T(av, kTxtConnection);
  // True when the sender is the server, that is, when the source port is end 1's port.
  const bool server = portQ == PortEnde1(ctx);
  // Text 1336 takes source and destination, text 1337 destination and source.
  AppendFormat(s, T(av, server ? kTxtDirectionServer : kTxtDirection), 2, [&](int k) {
    // With server set, placeholder 0 gets the destination and placeholder 1 the source. Otherwise
    // the source comes first. Either way the server is named second.
    if ((k == 0) != server)
      AppendAdrPort(s, av, ipQ, uint16_t(portQ));
    else
      AppendAdrPort(s, av, ipZ, uint16_t(portZ));
  });
  return s;
}

// ---- lines of the views Logisch and Kompakt ----

QString LinkZeile(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  QString s = IdentityLine(ctx);
  if (MitLink(av)) {
    // CR LF separates the two parts only when an identification line is present, so the group
    // never starts with an empty line.
    if (!s.isEmpty()) s += kCrLf;
    AppendLabel(s, av, kTxtLabelLink);
    AppendApciText(s, ctx);
    s += QLatin1String("  ");
  }
  return s;
}

QString TypZeile(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  QString s = Label(av, kTxtLabelType);
  // In Kompakt the cause and the common address join the type line, and AnyViewLine then skips
  // slots 4 and 5.
  if (ctx.v == viewKompakt) {
    s += ShortTypName(av, te.typ).trimmed() + u'=' + QString::number(te.typ);
    // Cause and common address only as far as the ASDU holds them.
    if (ApduEnd(te) > 9) s += QLatin1String("  ") + CauseText(ctx);
    if (ApduEnd(te) > 11) s += QLatin1String("  ") + CommonAddressText(ctx);
    return s;
  }
  s += TypText(av.texts, te.typ, viewLogisch);
  s += u'=';
  AppendNumber(s, te.typ);
  // The object count and the SQ text (bit 7 of struk) appear only when there is more than one
  // object.
  if (ctx.objanz > 1) {
    s += QLatin1String(", ");
    AppendNumber(s, ctx.objanz);
    s += T(av, (te.struk & 0x80) ? kTxtSq1 : kTxtSq0);
  }
  return s;
}

// ---- captured network frames ----

QString Mac(const T_TeleAusgabe& ctx, int o) {
  QStringList o6;
  for (int i = 0; i < 6; ++i) o6 << Hex2(B(ctx.te, o + i));
  return FormatText(T(Av(ctx), kTxtMacAddress), o6);
}

QString MacZeile(const T_TeleAusgabe& ctx) {
  const T_Telegramm& te = ctx.te;
  // The source MAC sits at offset 6 and the destination MAC at 0, as in an Ethernet header. The
  // EtherType at 12 follows in hex.
  QString q = Mac(ctx, 6), z = Mac(ctx, 0);
  // For received frames of kind taCapture3 or status 51, the two addresses trade places in the
  // line.
  if ((te.ta == taCapture3 || te.stat == 51) && EkEmpfangen(te.ek)) std::swap(q, z);
  return FormatText(T(Av(ctx), kTxtMacLine), {q, z, Av(ctx).texts.khex + Hex4(Be16(te, 12))});
}

// Payload length of the IPv4 packet (without the TCP header for kinds 5 and 7).
int Nutzlaenge(const T_TeleAusgabe& ctx) {
  const T_Telegramm& te = ctx.te;
  // The IPv4 total length minus IHL×4, minus the TCP data offset for TCP kinds. Example: total 60,
  // IHL 5 and data offset 5 give 60−20−20 = 20.
  int n = Be16(te, ctx.pfrd + 2) - (B(te, ctx.pfrd) & 0x0F) * 4;
  if (te.ta == taCapture1 || te.ta == taCapture3) n -= (B(te, ctx.ptcp + 12) >> 4) * 4;
  return n;
}

QString Folgenummer(uint32_t x) {
  // Leading zeros of the low part kept, so 100005 and 150000 read differently.
  char buf[32];
  // Example: 123456789 becomes " 1234.56789".
  std::snprintf(buf, sizeof buf, "%5u.%05u", x / 100000u, x % 100000u);
  return QString::fromLatin1(buf);
}

QString TcpZeile(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  const int p = ctx.pfrd, t = ctx.ptcp;
  // Addresses are taken from IP offsets 12 and 16, and the source and destination ports from TCP
  // offsets 0 and 2.
  QString s = Verbindung(ctx, Ip(te, p + 12), Be16(te, t), Ip(te, p + 16), Be16(te, t + 2));
  if (ctx.v == viewKompakt) s += QLatin1String("  dlg=") + QString::number(Nutzlaenge(ctx));
  QString a = FormatText(T(av, kTxtTcpSeq), {Folgenummer(Be32(te, t + 4))});
  // The acknowledgement number is shown only when the ACK flag (0x10 in TCP octet 13) is set. For
  // received frames the sequence and acknowledgement fields trade places.
  QString b = (B(te, t + 13) & 0x10) ? FormatText(T(av, kTxtTcpAck), {Folgenummer(Be32(te, t + 8))}) : QString();
  if (EkEmpfangen(te.ek)) std::swap(a, b);
  return s + QLatin1String("  ") + FormatText(T(av, kTxtTcpLine), {a, b, QString::number(Be16(te, t + 14))});
}

QString IpZeile(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  const int p = ctx.pfrd;
  const int dlg = Nutzlaenge(ctx);
  const uint16_t fl = Be16(te, p + 6);
  // Fields, in order: identification, a length formed from the payload and lg, the payload,
  // protocol, TOS, TTL, the DF and MF bits, and the 13-bit fragment offset.
  return QString(9, u' ') +
         FormatText(T(av, kTxtIpLine),
                    {ctx.texts.Thousands(Be16(te, p + 4), 0), QString::number(dlg + te.lg), QString::number(dlg),
                     QString::number(B(te, p + 9)), QString::number(B(te, p + 1)), QString::number(B(te, p + 8)),
                     QString::number((fl >> 14) & 1), QString::number((fl >> 13) & 1),
                     QString::number(fl & 0x1FFF)});
}

QString ArpZeile(const T_TeleAusgabe& ctx, int zeile) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  const int p = ctx.pfrd;
  // Only slots 3 to 5 carry ARP lines. Any other slot returns empty, which ends the group.
  switch (zeile) {
    case 3:
      return T(av, kTxtArpHardware) + QString::number(Be16(te, p)) + T(av, kTxtArpProtocol) + Hex4(Be16(te, p + 2)) +
             T(av, kTxtArpHlen) + QString::number(B(te, p + 4)) + T(av, kTxtArpPlen) + QString::number(B(te, p + 5)) +
             T(av, kTxtArpOperation) + QString::number(Be16(te, p + 6));
    // Sender MAC at offset 8 and IP at 14, target MAC at 18 and IP at 24, in the ARP layout for
    // Ethernet and IPv4.
    case 4: return T(av, kTxtArpSender) + Mac(ctx, p + 8) + T(av, kTxtArpSenderIp) + Punkte(te, p + 14);
    case 5: return T(av, kTxtArpTarget) + Mac(ctx, p + 18) + T(av, kTxtArpTargetIp) + Punkte(te, p + 24);
    default: return {};
  }
}

// n is the slot before AnyViewLine's increment, so ctx.znr is already n+1 in here. Setting znr
// skips slots, and the skip persists for later calls.
QString RahmenZeile(T_TeleAusgabe& ctx, int n) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  if (ctx.v == viewLogNeu) return n == 0 ? LogNeuFrameLine(ctx) : QString();
  if (n == 0) {
    if (MitZeit(av) || StatFehler(te.stat)) {
      QString s = KopfZeile(ctx);
      if (te.ta == taCapture1 || te.ta == taCapture3) s += TcpFlagsText(ctx);
      return s;
    }
    // With no header, slot 2 is produced in this same call.
    ++ctx.znr;  // no header: the first frame line at once
  }
  if (ctx.v == viewByteSer) return DumpLine(ctx, ctx.znr - 2, te.lg);
  if (ctx.znr == 2) {
    if (ctx.v == viewLogisch && MitLink(av)) return MacZeile(ctx);
    ctx.znr = 3;
  }
  switch (te.stat) {
    case 46: case 51: case 52: case 54:
      if (ctx.znr == 3) return TcpZeile(ctx);
      if (ctx.znr == 4) {
        if (ctx.v == viewLogisch && MitLink(av)) return IpZeile(ctx);
        ctx.znr = 5;
      }
      // For taCapture3 or status 51 (but not 54), the group ends after the IP line, without a
      // dump.
      if (te.stat != 54 && (te.ta == taCapture3 || te.stat == 51)) return {};
      return DumpLine(ctx, ctx.znr - 5, te.lg);
    case 55:
      return ArpZeile(ctx, ctx.znr);
    case 56: case 23:
      // Without the link column, only the first dump line is shown.
      if (!MitLink(av) && ctx.znr > 3) return {};
      return DumpLine(ctx, ctx.znr - 3, te.lg);
    default:
      // Default statuses show the IP pair at slot 3, then the IP line and the dump only with the
      // link column.
      if (ctx.znr == 3) return FormatText(T(av, kTxtIpPair), {Punkte(te, ctx.pfrd + 12), Punkte(te, ctx.pfrd + 16)});
      if (!MitLink(av)) return {};
      if (ctx.znr == 4) return IpZeile(ctx);
      return DumpLine(ctx, ctx.znr - 5, te.lg);
  }
}

}  // namespace

// ---- settings ----

void ViewCommand(T_ParamRec& p, int tag) {
  // Tags 1 and 2 toggle a column, except in Export, where both columns are kept on.
  if (tag == 1 || tag == 2) {
    if (p.logView != viewExport) {
      uint8_t& f = p.flag(tag == 1 ? kFlagTimeColumn : kFlagLinkColumn);
      f = f ? 0 : 1;
    }
    return;
  }
  if (tag < viewLogisch || tag > viewExport) return;
  p.logView = tag;
  // Leaving Export later does not clear the two flags again.
  if (tag == viewExport) {
    p.flag(kFlagTimeColumn) = 1;
    p.flag(kFlagLinkColumn) = 1;
  }
}

bool MitZeit(const T_AllgVar& av) { return av.files.paramRec.flag(kFlagTimeColumn) != 0; }
bool MitLink(const T_AllgVar& av) { return av.files.paramRec.flag(kFlagLinkColumn) != 0; }
bool IdentityHidden(const T_AllgVar& av) { return av.files.paramRec.options[13] != 0; }

QString ModeLine(const T_AllgVar& av, bool onlineDisplay, int view) {
  // An unknown view falls back to Logisch. The view names must be consecutive texts in view order.
  if (view < viewLogisch || view > viewExport) view = viewLogisch;
  const bool filter = av.log.afi.ein || (onlineDisplay && av.log.lfi.ein);
  QString s = av.GetText(onlineDisplay ? kTxtOnlineDisplay : kTxtLogDisplay);
  s += av.GetText(filter ? kTxtFilterOn : kTxtFilterOff);
  s += av.GetText(kTxtViewNameFirst + view - viewLogisch);
  s += av.GetText(MitZeit(av) ? kTxtWithTime : kTxtWithoutTime);
  s += av.GetText(MitLink(av) ? kTxtWithLink : kTxtWithoutLink);
  // leftJustified pads to 80 but does not cut a longer line.
  return s.leftJustified(80);
}
bool HasIdentity(const T_TeleAusgabe& ctx) {
  // lg has already had the identification subtracted by InitAusgabe, so the T_VId lies at b[lg],
  // and it must still fit within kTeBytes.
  return ctx.te.idm == sizeof(T_VId) && ctx.te.lg + int(sizeof(T_VId)) <= kTeBytes && !IdentityHidden(Av(ctx));
}

// ---- texts ----

QString StatusText(const T_AllgVar& av, int stat) {
  // Statuses 0..60 map to consecutive texts; any other status gives an empty string.
  return stat >= 0 && stat <= kStatusTextMax ? av.GetText(kTxtStatus + stat) : QString();
}

QString SourceText(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  if (ctx.te.ta == taMeldung) return av.GetText(kTxtSource);
  return ctx.te.ek <= 6 ? av.GetText(kTxtSource + ctx.te.ek) : QString();
}

QString MessageText(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  const int stat = te.stat;
  // The first four octets, little-endian and signed, are the value most messages show.
  const int32_t wert = Le32(te, 0);
  switch (stat) {
    case 13: case 17:
      return StatusText(av, stat) + QString::number(wert);
    case 16: {
      // The system's own wording when the record carries it; older records
      // name the error by its number.
      const int tl = te.lg > kEreignisText ? std::min<int>(te.b[kEreignisText], te.lg - kEreignisText - 1) : 0;
      if (tl > 0)
        return StatusText(av, stat) + FromCp1252(reinterpret_cast<const char*>(te.b + kEreignisText + 1), tl);
      // Socket errors 10035..10071 map to consecutive texts. Any other number uses text id 0.
      const int n = wert >= kSocketErrorFirst && wert <= kSocketErrorLast ? kTxtSocketErrorFirst + (wert - kSocketErrorFirst) : 0;
      return av.GetText(n) + QLatin1String("  ") + StatusText(av, stat) + QString::number(wert);
    }
    case 30: case 50: case 60: {
      // The stored string, never longer than the record holds.
      const int n = std::min<int>(te.b[0], std::max(0, te.lg - 1));
      return FromCp1252(reinterpret_cast<const char*>(te.b + 1), n);
    }
    case 31: case 32:
      return StatusText(av, stat) + Punkte(te, 0);
    case stEndeOffen: case stEndeZu: {
      QString s = StatusText(av, stat);
      // Layout: two pairs of 32-bit counters at 0..15, the function at 16, and five parameters at
      // 20..39 for client and server.
      if (te.lg >= 20) {
        const int32_t k = Le32(te, 16);
        if (k >= fktAus && k <= fktMonitor) s += QLatin1String("  ") + av.GetText(kTxtFunctionName + k);
        if ((k == fktClient || k == fktServer) && te.lg >= 40) {
          QStringList p;
          for (int i = 0; i < 5; ++i) p << QString::number(Le32(te, 20 + 4 * i));
          s += FormatText(av.GetText(kTxtEndParameters), p);
        }
      }
      if (te.lg >= 16) {
        for (int i = 0; i < 2; ++i) {
          // Counters belong to sources ek and ek+1. A source outside 1..6 gets no name.
          const int q = te.ek + i;
          s += FormatText(av.GetText(kTxtCounters),
                          {q >= 1 && q <= 6 ? av.GetText(kTxtSource + q) : QString(),
                           ctx.texts.Thousands(Le32(te, 8 * i), 0), ctx.texts.Thousands(Le32(te, 8 * i + 4), 0)});
        }
      }
      return s;
    }
    default:
      return StatusText(av, stat);
  }
}

QString ApciText(const T_TeleAusgabe& ctx) {
  QString s;
  AppendApciText(s, ctx);
  return s;
}

namespace {
// x in decimal, left-aligned in w.
void AppendLeft(QString& s, unsigned x, int w) {
  const qsizetype start = s.size();
  Rechts(s, x, 0);
  // Example: 7 in width 5 gives "7    ". A wider number is not cut.
  if (s.size() - start < w) s.resize(start + w, u' ');
}
}  // namespace

void AppendApciText(QString& s, const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  switch (te.ta) {
    case taI:
      // The stored snr and rnr hold the sequence number above bit 0, so each is shifted right by
      // one.
      AppendFormat(s, T(av, kTxtApciI), 2, [&](int k) { AppendLeft(s, unsigned(k == 0 ? te.snr : te.rnr) >> 1, 5); });
      return;
    case taS:
      AppendFormat(s, T(av, kTxtApciS), 1, [&](int) { AppendLeft(s, unsigned(te.rnr) >> 1, 5); });
      return;
    case taU: {
      const unsigned f = te.snr >> 2;
      if (f == 0) {
        s += T(av, kTxtUFormatNone);
        return;
      }
      // Only the lowest set function bit counts: f=0x04 selects function text 2, and bits above 5
      // fall back to the "none" text.
      const int i = std::countr_zero(f);
      s += T(av, i <= 5 ? kTxtUFunctionFirst + i : kTxtUFormatNone);
      return;
    }
    default:
      return;
  }
}

QString AdrPort(const T_AllgVar& av, uint32_t ip, uint16_t port) {
  QString s;
  s.reserve(21);
  AppendAdrPort(s, av, ip, port);
  return s;
}

QString IdentityLine(const T_TeleAusgabe& ctx) {
  if (!HasIdentity(ctx)) return {};
  const T_Telegramm& te = ctx.te;
  const int o = te.lg;  // T_VId behind the APDU
  // T_VId layout: source IP at +0, destination IP at +4, then big-endian source and destination
  // ports at +8 and +10.
  return Verbindung(ctx, Ip(te, o), Be16(te, o + 8), Ip(te, o + 4), Be16(te, o + 10));
}

QString Label(const T_AllgVar& av, int text, int nr) {
  QString s;
  s.reserve(112);  // room for the rest of a usual line
  AppendLabel(s, av, text, nr);
  return s;
}

void AppendLabel(QString& s, const T_AllgVar& av, int text, int nr) {
  const qsizetype start = s.size();
  s += T(av, text);
  // The optional number is right-aligned in 3, and the label is padded to 9 columns but never cut.
  // Example: a 6-letter text with nr 12 fills exactly 9 columns before ":  ".
  if (nr >= 0) Rechts(s, unsigned(nr), 3);
  if (s.size() - start < 9) s.resize(start + 9, u' ');
  s += QLatin1String(":  ");
}

QString CauseText(const T_TeleAusgabe& ctx) {
  QString s;
  AppendCauseText(s, ctx);
  return s;
}

void AppendCauseText(QString& s, const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const uint8_t u = ctx.te.urs;
  // Bit 7 is the test bit, bit 6 is P/N, and the low six bits are the cause shown by text and
  // number.
  if (u & 0x80) s += av.GetText(kTxtTestBit);
  if (u & 0x40) s += av.GetText(kTxtPnBit);
  s += UrsText(av.texts, u & 0x3F, ctx.v);
  s += u'=';
  AppendNumber(s, u & 0x3F);
  s += av.GetText(kTxtOriginator);
  AppendNumber(s, ctx.te.ori);
}

QString CommonAddressText(const T_TeleAusgabe& ctx) {
  QString s;
  AppendCommonAddressText(s, ctx);
  return s;
}

void AppendCommonAddressText(QString& s, const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  AppendAdrFormat(s, av, AdrKind::Common, ctx.te.ca);
  s += StationText(av.addresses, ctx.te.ca);
}

QString TcpFlagsText(const T_TeleAusgabe& ctx) {
  // ptcp is negative for kinds other than captures.
  if (ctx.ptcp < 0 || ctx.te.stat == 55) return {};  // an ARP frame has no TCP header
  const T_AllgVar& av = Av(ctx);
  const uint8_t f = B(ctx.te, ctx.ptcp + 13);
  QString s;
  // Each bit i chooses text 2i or 2i+1. Prepending puts bit 5 leftmost and bit 0 rightmost.
  for (int i = 0; i < 6; ++i) s = av.GetText(kTxtTcpFlagFirst + 2 * i + ((f >> i) & 1)) + s;
  return s;
}

// ---- numbers ----

void AppendNumber(QString& s, int64_t x) {
  char16_t d[20];
  // The digits of |x| end at d+20; 20 slots hold the 19 digits of any int64 magnitude. The sign is
  // added separately.
  const char16_t* digits = MagnitudeDigits(x, d + 20);
  if (x < 0) s += u'-';
  s.append(reinterpret_cast<const QChar*>(digits), d + 20 - digits);
}

// ---- objects and dumps ----

bool NextObject(T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  // The first call starts at obja when it is set, and otherwise at the next object.
  int j = (ctx.objnr == 0 && ctx.obja > 0) ? ctx.obja : ctx.objnr + 1;
  if (av.log.afi.ein && ctx.objectFilter && ctx.te.ta == taI) {
    while (j <= ctx.objanz && !ctx.objectFilter->ObjectShown(ctx.te, ObjectAt(ctx, j))) ++j;
    if (j > ctx.objanz) return false;
  }
  ctx.objnr = j;
  return true;
}

ObjectPlace ObjectAt(const T_TeleAusgabe& ctx, int j) { return LocateObject(ctx.te, j, ctx.te.lg); }

void SeekObject(T_TeleAusgabe& ctx) {
  const T_Telegramm& te = ctx.te;
  const ObjectPlace o = ObjectAt(ctx, ctx.objnr);
  ctx.oa = int32_t(o.address);
  ctx.pb = o.elementOffset;
  // The object-text lookup runs only when the address changes. InitAusgabe sets oa_alt to -1, so
  // the first object of each telegram always looks it up.
  if (ctx.oa != ctx.oa_alt) {
    ctx.obji = ObjTextIndex(Av(ctx).addresses, uint32_t(ctx.oa), te.ca);
    ctx.oa_alt = ctx.oa;
  }
}

QString ObjectContent(T_TeleAusgabe& ctx) {
  QString s;
  AppendObjectContent(ctx, s);
  return s;
}

void AppendObjectContent(T_TeleAusgabe& ctx, QString& s) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  const int pbVorher = ctx.pb;
  SeekObject(ctx);
  // r is the number of octets from the element position to the end of the APDU. It is negative
  // when the address itself reaches past lg.
  const int r = te.lg - ctx.pb;
  // An address that is itself cut is not shown: ObjAddr would name another object.
  if (r < 0)
    s += QString(av.addresses.lgoastr + 1, u' ');
  else
    AppendObjAddrField(s, av, uint32_t(ctx.oa), ObjText(av.addresses, ctx.obji));
  // Unknown types have L=0, so any r ≥ 0 formats the element.
  const int L = te.typ < kTypAttrAnzahl ? ElemLen(te.typ) : 0;
  if (r >= L) {
    AppendFmtElement(ctx, s);
  } else if (r < 0) {
    // Even the address is cut: show what there is of it.
    ctx.pb -= 3;
    const int n = r + 3;
    if (n > 0) s += DumpPrefix(0, n - 1) + DumpField(te.b + ctx.pb, n);
    ctx.pb = te.lg;
  } else {
    if (r > 0) s += DumpField(te.b + ctx.pb, r);
    // Setting pb to lg after a cut element makes AnyViewLine end the group on its next call.
    ctx.pb = te.lg;
  }
  ++ctx.objzl;
  // Objects beyond the announced number are shown only while they make progress.
  if (ctx.pb <= pbVorher && ctx.objnr >= ctx.objanz) ctx.pb = te.lg;
}

QString ObjectLine(T_TeleAusgabe& ctx) {
  QString s;
  AppendObjectLine(ctx, s);
  return s;
}

void AppendObjectLine(T_TeleAusgabe& ctx, QString& s) {
  // The object number appears in the label only when there is more than one object.
  AppendLabel(s, Av(ctx), kTxtLabelObject, ctx.objanz > 1 ? ctx.objnr : -1);
  AppendObjectContent(ctx, s);
}

QString RestDumpLine(T_TeleAusgabe& ctx) {
  const int n = std::min(16, ctx.te.lg - ctx.pb);
  if (n <= 0 || ctx.pb < 0) return {};
  // Numbering is relative to the rest dump and not to pb: slot 7 is labelled 1-16 whatever pb is.
  const int basis = (ctx.znr - 7) * 16;
  QString s = DumpPrefix(basis, basis + n - 1) + DumpField(ctx.te.b + ctx.pb, n);
  ctx.pb += n;
  return s;
}

QString DumpLine(const T_TeleAusgabe& ctx, int k, int n) {
  n = std::min(n, kTeBytes);
  // Example: n=40 gives 1-16 for k=0, 17-32 for k=1, 33-40 for k=2 and empty for k=3.
  if (k < 0 || 16 * k >= n) return {};
  const int erst = 16 * k;
  const int letzt = std::min(erst + 15, n - 1);
  return DumpPrefix(erst, letzt) + DumpField(ctx.te.b + erst, letzt - erst + 1);
}

QString DumpPrefix(int erst, int letzt) {
  // rightJustified pads to 12 and does not cut longer prefixes.
  return (QString::number(erst + 1) + u'-' + QString::number(letzt + 1) + QLatin1String(":  ")).rightJustified(12);
}

QString DumpField(const uint8_t* p, int n) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  QString f(70, u' ');
  QChar* d = f.data();
  n = std::min(n, 16);
  for (int i = 0; i < n; ++i) {
    const uint8_t o = p[i];
    // One extra blank follows every four octets: octet 4 starts at column 13, octet 15 ends at
    // column 49, and the characters start at column 52.
    const int sp = 3 * i + i / 4;
    d[sp] = QChar(kHex[o >> 4]);
    d[sp + 1] = QChar(kHex[o & 15]);
    // Control characters (also DEL and the codes Windows-1252 leaves unused) as ".".
    QChar c = u'.';
    if (o >= 0x20 && o != 0x7F) {
      if (o >= 0x80 && o < 0xA0) {
        const char ch = char(o);
        const QString z = FromCp1252(&ch, 1);
        if (z[0].unicode() >= 0xA0) c = z[0];
      } else {
        // Codes 0x20..0x7E and 0xA0..0xFF are the same in Windows-1252 and Unicode.
        c = QChar(char16_t(o));
      }
    }
    d[52 + i] = c;
  }
  return f;
}

// ---- the generator ----

void PrepareOutput(T_TeleAusgabe& ctx, Station& st, int view) {
  ctx.av = &st.av;
  // End 1 is only the start; InitAusgabe picks the end for each telegram.
  ctx.pcv = &st.es1;
  ctx.v = view;
}

void InitAusgabe(T_TeleAusgabe& ctx, const T_Telegramm& t, int32_t nrAlt) {
  ctx.texts.Follow();
  if (&t != &ctx.te) ctx.te = t;  // a caller may have filled ctx.te itself
  T_Telegramm& te = ctx.te;
  // A corrupt record: lengths bounded, nothing behind the valid octets.
  if (te.lg < 0) te.lg = 0;
  if (te.lg > kTeBytes) te.lg = kTeBytes;
  if (te.idm > te.lg || (te.idm != 0 && te.idm != sizeof(T_VId))) te.idm = 0;  // all octets shown
  if (te.ta > taCapture3) {
    te.ta = taRoh;  // an unknown kind: its octets as a dump
    te.stat = 0;
  }
  // ctx.te is reused for every telegram, so zeroing behind lg keeps reads of a shorter record from
  // seeing the previous one's octets.
  std::memset(te.b + te.lg, 0, size_t(kTeBytes - te.lg));
  if (!std::isfinite(te.dt) || std::fabs(te.dt) > kDtLimit) te.dt = 0;

  if (ctx.pcv && ctx.pcv->st) ctx.pcv = (te.ek == ekE2 || te.ek == ekS2) ? &ctx.pcv->st->es2 : &ctx.pcv->st->es1;
  const T_AllgVar& av = Av(ctx);
  const T_FarbIndex* rollen = av.files.paramRec.colours.roles;
  // Messages use role 6 and sources 1..6 use roles 0..5. Errors and any other source use role 5.
  if (!StatFehler(te.stat) && te.ek >= 1 && te.ek <= 6)
    ctx.tcl = te.ta == taMeldung ? rollen[6] : rollen[te.ek - 1];
  else
    ctx.tcl = rollen[5];

  ctx.oa_alt = -1;
  ctx.obji = -1;
  ctx.oa = 0;
  // Example: nr=105 and nrAlt=100 give 6. The 31-bit mask keeps a wrapped counter positive.
  te.nr = int32_t((uint32_t(te.nr) - uint32_t(nrAlt) + 1u) & 0x7FFFFFFFu);
  ctx.znr = ctx.objnr = ctx.objzl = ctx.objanz = 0;
  // The low seven bits of struk are the object count; bit 7 is the SQ bit.
  if (te.ta == taI) ctx.objanz = te.struk & 0x7F;
  ++ctx.tjs;
  // From here lg is the APDU length and the identification lies at b[lg].
  te.lg = int16_t(te.lg - te.idm);
  ctx.pb = kOfsTyp;
  ctx.lgztlk = 0;
  ctx.ExpStr.resize(0);  // keeps its capacity
  ctx.pfrd = ctx.ptcp = -1;
  if (te.ta >= taCapture1 && te.ta <= taCapture3) {
    ctx.pfrd = (te.b[12] | te.b[13] << 8) == 129 ? 18 : 14;  // VLAN tag 0x8100
    // The TCP header starts after the IP header, whose length is IHL×4 from the low nibble of its
    // first octet.
    ctx.ptcp = ctx.pfrd + (te.b[ctx.pfrd] & 0x0F) * 4;
  }
}

namespace {
void AnyViewLine(T_TeleAusgabe& ctx, QString& s);
}  // namespace

void NextLine(T_TeleAusgabe& ctx, QString& line) {
  line.resize(0);  // keeps its capacity
  AnyViewLine(ctx, line);
  const T_Telegramm& te = ctx.te;
  const bool csv = ctx.v == viewExport && (te.ta == taRoh || (te.ta >= taCapture1 && te.ta <= taCapture3));
  if (!csv || line.isEmpty()) return;
  // Raw octets and captured frames keep their dump lines in the Export view
  // too; each line is one CSV field there, so a spreadsheet reads it whole.
  const QChar tz = Av(ctx).texts.tz;
  // Every line of a multi-line group becomes a CSV field of its own.
  QStringList zeilen = line.split(kCrLf);
  for (QString& z : zeilen) z = CsvField(z, tz);
  line = zeilen.join(kCrLf);
}

QString NextLine(T_TeleAusgabe& ctx) {
  QString s;
  NextLine(ctx, s);
  return s;
}

namespace {
// The next line into s (empty on entry): object lines and Export lines, most
// of what a log shows, are appended in place; the rarer lines are assigned.
void AnyViewLine(T_TeleAusgabe& ctx, QString& s) {
  // znr is one past n from here on. Slot 1 is the header, 2 the identification and link, 3 the
  // type, 4 the cause, 5 the common address, and 6 on the objects.
  const int n = ctx.znr++;
  if (n >= kZeilenMax) return;
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;

  if (te.ta >= taCapture1 && te.ta <= taCapture3) {
    s = RahmenZeile(ctx, n);
    return;
  }
  if (ctx.v == viewExport && te.ta != taRoh) return ExportLineInto(ctx, s);
  if (ctx.v == viewLogNeu && te.stat > 11) {
    s = LogNeuLine(ctx);
    return;
  }

  if (n == 0) {
    if (te.ta == taI) {
      ctx.oa = int32_t(ObjectAt(ctx, 1).address);
      ctx.obji = ObjTextIndex(av.addresses, uint32_t(ctx.oa), te.ca);
    }
    if (te.ta == taMeldung || StatFehler(te.stat) || (MitZeit(av) && (MitLink(av) || te.ta == taI))) {
      s = KopfZeile(ctx);
      return;
    }
    ++ctx.znr;  // no header line
  }

  if (NurDump(te.stat)) {
    QString d = DumpLine(ctx, ctx.znr - 2, te.lg);
    // The identification line goes before the first dump line, joined to it with CR LF.
    if (ctx.znr == 2 && !d.isEmpty()) {
      const QString id = IdentityLine(ctx);
      if (!id.isEmpty()) d = id + kCrLf + d;
    }
    s = d;
    return;
  }
  if (te.ta == taMeldung) return;

  if (ctx.znr == 2 && !MitLink(av)) {
    if (te.ta != taI) return;  // S and U frames are shown only with the link column
    if (!HasIdentity(ctx)) ++ctx.znr;
  }

  if (ctx.v == viewByteSer) {
    if (ctx.znr == 2) {
      const QString id = IdentityLine(ctx);
      if (!id.isEmpty()) {
        s = id;
        return;
      }
      ++ctx.znr;  // without identification the dump follows at once
    }
    s = DumpLine(ctx, ctx.znr - 3, te.lg);
    return;
  }

  // Once pb reaches lg after slot 2, the group ends. A record no longer than kOfsTyp therefore
  // ends at slot 3.
  if (ctx.znr > 2 && ctx.pb >= te.lg) return;
  if (ctx.v == viewKompakt && ctx.znr == 4) ctx.znr = 6;
  // The length octet decides which lines follow (bounded by the stored length).
  const int ende = ApduEnd(te);
  switch (ctx.znr) {
    case 2:
      s = LinkZeile(ctx);
      return;
    case 3:
      if (ende > 7) s = TypZeile(ctx);
      return;
    case 4:
      if (ende > 9) {
        AppendLabel(s, av, kTxtLabelCause);
        AppendCauseText(s, ctx);
      }
      return;
    case 5:
      if (ende > 11) {
        AppendLabel(s, av, kTxtLabelStation);
        AppendCommonAddressText(s, ctx);
      }
      return;
    default:
      // From slot 7 on, F_SG_NA_1 and invalid types show the rest of the octets as a dump instead
      // of further objects.
      if (ctx.znr >= 7 && (te.typ == F_SG_NA_1 || !TypValid(te.typ))) {
        s = RestDumpLine(ctx);
        return;
      }
      if (ende <= 13 || !NextObject(ctx)) return;
      AppendObjectLine(ctx, s);
      return;
  }
}
}  // namespace

void TelegramText(T_TeleAusgabe& ctx) {
  ctx.TxtStr.clear();
  ctx.anztxt = 0;
  for (;;) {
    const QString s = NextLine(ctx);
    if (s.isEmpty()) break;
    ctx.TxtStr += s;
    ctx.TxtStr += kCrLf;
    // Lines joined inside a group are counted one by one, so anztxt is the number of text lines,
    // not of groups.
    ctx.anztxt += int(s.count(kCrLf)) + 1;
  }
}

}  // namespace telebench
