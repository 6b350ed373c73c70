/*
 * Turns one telegram into the LogNeu and Export views, one line per call. The first call builds
 * the header line, and each later call gives the next information object or a dump of up to 16
 * remaining octets. All calls share the context's read position pb: the element readers advance
 * it, and once it reaches te.lg the telegram ends. ExportErste keeps the repeating header fields
 * in ExpStr for the later object lines. Text fields go through CsvField, so separators, quotes and
 * line breaks never split one Export record.
 */
#include "decode/OneLineViews.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "core/Text.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Element.h"
#include "decode/Catalogue.h"
#include "decode/ShortTypeNames.h"
#include "decode/ObjectTexts.h"
#include "decode/TypeIds.h"
#include "decode/LineGenerator.h"

namespace telebench {

// Example with tz ';': a"b;c becomes "a""b;c". A CR LF pair becomes a single blank, because the
// pair is replaced before the lone breaks.
QString CsvField(const QString& t, QChar tz) {
  QString f = t;
  if (f.contains(u'\n') || f.contains(u'\r')) {
    f.replace(QLatin1String("\r\n"), QLatin1String(" "));
    f.replace(u'\n', u' ');
    f.replace(u'\r', u' ');
  }
  if (!f.contains(tz) && !f.contains(u'"')) return f;
  f.replace(QLatin1String("\""), QLatin1String("\"\""));
  return u'"' + f + u'"';
}

void AppendCsvField(QString& s, const QString& t, QChar tz) {
  // Most fields need no quoting: one look at each character, no copy.
  for (const QChar c : t)
    if (c == tz || c == u'"' || c == u'\n' || c == u'\r') {
      // CsvField scans again and copies, but only for the rare field that needs it.
      s += CsvField(t, tz);
      return;
    }
  s += t;
}

namespace {

// A context without station variables reads from one shared empty set, so the formatters need no
// null test on av.
const T_AllgVar& Av(const T_TeleAusgabe& c) {
  static const T_AllgVar leer;  // no texts: every word is empty
  return c.av ? *c.av : leer;
}

// Left-aligned in at least w characters and followed by at least one blank.
QString Spalte(const QString& s, int w) { return s.size() < w ? s.leftJustified(w) : s + u' '; }

// ---- LogNeu ----

// The connection of the telegram, our side first: A the destination, B the
// source, each "name:port".
QString AdrPaar(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  QString a, b;
  if (te.stat == 55) {  // ARP: the addresses asked for and asking, without ports
    b = IpText(av, TeIp(te, ctx.pfrd + 14));
    a = IpText(av, TeIp(te, ctx.pfrd + 24));
  } else if (te.ta == taCapture1 || te.ta == taCapture3) {
    b = AdrPort(av, TeIp(te, ctx.pfrd + 12), TeBe16(te, ctx.ptcp));
    a = AdrPort(av, TeIp(te, ctx.pfrd + 16), TeBe16(te, ctx.ptcp + 2));
  } else if (HasIdentity(ctx)) {
    // Telegrams with an identity keep it behind their lg octets: source IP, destination IP, then
    // source and destination port.
    const int o = te.lg;
    b = AdrPort(av, TeIp(te, o), TeBe16(te, o + 8));
    a = AdrPort(av, TeIp(te, o + 4), TeBe16(te, o + 10));
  } else {
    return {};
  }
  // Each side is padded to 21 characters, so the arrow keeps its column. Received telegrams put A
  // on the left, sent ones put B on the left.
  if (EkEmpfangen(te.ek)) return a.leftJustified(21) + u'<' + b.rightJustified(21);
  return b.leftJustified(21) + u'>' + a.rightJustified(21);
}

QString Anfang(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  // Source, the number grouped to width 5 and, when shown, the time in milliseconds, each followed
  // by two blanks.
  QString s = SourceText(ctx) + QLatin1String("  ") + ctx.texts.Thousands(ctx.te.nr, 5) + QLatin1String("  ");
  if (MitZeit(av)) s += ctx.texts.TimeMs(ctx.te.dt) + QLatin1String("  ");
  return s;
}

QString UrsachenFeld(const T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const uint8_t u = ctx.te.urs;
  QString s;
  // The two top bits of the cause octet are flags, shown as prefix texts. The lower six bits are
  // the cause itself.
  if (u & 0x80) s += av.GetText(kTxtLogNeuTestBit);
  if (u & 0x40) s += av.GetText(kTxtLogNeuPnBit);
  const QString name = UrsText(av.texts, u & 0x3F, viewLogNeu);
  // When UrsText only returns the generic name text, the cause is written by number instead. For
  // example, u = 0xC3 shows both flag texts followed by the text for cause 3.
  s += name == av.GetText(kTxtCauseName) ? av.GetText(kTxtLogNeuCauseNumber) + QString::number(u & 0x3F) : name;
  return Spalte(s, 6) + Spalte(av.GetText(kTxtLogNeuOriginator) + QString::number(ctx.te.ori), 5);
}

QString LogNeuErste(T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  // S and U frames get a line only when the link column is shown or their status is an error.
  // Otherwise the empty first line ends the telegram.
  const bool su = te.ta == taS || te.ta == taU;
  if (!MitLink(av) && su && !StatFehler(te.stat)) return {};
  QString s = Anfang(ctx);
  s.reserve(160);
  if (te.ta == taMeldung) {
    s += MessageText(ctx);
    // Setting pb to lg leaves nothing for further lines.
    ctx.pb = te.lg;
    ctx.znr = 6;
    return s;
  }
  if (MitLink(av))
    s += AdrPaar(ctx) + QLatin1String("  ") + av.GetText(kTxtKindName + std::min<int>(te.ta, taCapture3)) + ApciText(ctx) +
         QLatin1String("  ");
  if (!su) {
    // When no object can be located, the telegram gets no line at all.
    if (!NextObject(ctx)) return {};
    const int ende = ApduEnd(te);
    // ende counts the octets the ASDU holds. Below 10 no header field is written; at 12 the common
    // address, type and cause are shown but no object; at 14 or more the first object follows as
    // well.
    if (ende < 10) {
      ctx.pb = te.lg;
    } else {
      // A common address that is cut is left blank rather than read from what follows.
      s += ende > 11 ? Spalte(CommonAddressText(ctx), av.addresses.lgcastr) : QString(av.addresses.lgcastr + 1, u' ');
      s += ShortTypName(av, te.typ) + UrsachenFeld(ctx);
      if (ende < 14) {
        ctx.pb = te.lg;
      } else {
        // Continuation lines are indented by this amount: the width before the object less 12, and
        // never below 0.
        ctx.lgztlk = std::max<int>(0, int(s.size()) - 12);
        s += ObjectContent(ctx);
      }
    }
  }
  ctx.znr = 6;
  if (!s.endsWith(u' ')) s += QLatin1String("  ");  // some elements end without a blank
  s += StatusText(av, te.stat);
  return s;
}

// ---- Export ----


class Felder {
 public:
  // Reads element fields at ctx.pb and appends each one as a number or text ended by tz. Every
  // reader first checks with da that its octets end within te.lg. If not, it returns false, writes
  // nothing and leaves pb alone, so a chain joined with && stops at the first cut field.
  Felder(T_TeleAusgabe& c, QString& s) : c_(c), s_(s), tz_(Av(c).texts.tz) {}
  // A negative pb means nothing is left. With pb 10 and lg 12, n may be at most 2.
  bool da(int n) const { return c_.pb >= 0 && c_.pb + n <= c_.te.lg; }
  void zahl(long long x) {
    AppendNumber(s_, x);
    s_ += tz_;
  }
  bool u8() {
    if (!da(1)) return false;
    zahl(c_.te.b[c_.pb++]);
    return true;
  }
  bool u16() {
    if (!da(2)) return false;
    // Low octet first: 0x34 0x12 gives 4660.
    zahl(c_.te.b[c_.pb] | c_.te.b[c_.pb + 1] << 8);
    c_.pb += 2;
    return true;
  }
  bool s16() {
    if (!da(2)) return false;
    // The same order, read as signed: 0xFF 0xFF gives -1.
    zahl(int16_t(c_.te.b[c_.pb] | c_.te.b[c_.pb + 1] << 8));
    c_.pb += 2;
    return true;
  }
  bool u24() {
    if (!da(3)) return false;
    zahl(TeAdr24(c_.te, c_.pb));
    c_.pb += 3;
    return true;
  }
  void text(const QString& t) {
    AppendCsvField(s_, t, tz_);
    s_ += tz_;
  }
  bool i32() {
    if (!da(4)) return false;
    zahl(int32_t(TeIp(c_.te, c_.pb)));
    c_.pb += 4;
    return true;
  }
  bool r32() {
    if (!da(4)) return false;
    // The four octets, read as in i32, are reinterpreted bit for bit as a float.
    const float f = std::bit_cast<float>(TeIp(c_.te, c_.pb));
    c_.pb += 4;
    // Written in place; quoted afterwards in the rare case it needs it.
    const qsizetype start = s_.size();
    AppendFloatText(s_, f, c_.texts.DecimalText());
    const QStringView v = QStringView(s_).mid(start);
    // With a decimal comma and tz ',', the number itself holds the separator. Only then is it cut
    // off and appended again through the quoting path.
    if (v.contains(tz_) || v.contains(u'"')) {
      const QString t = v.toString();
      s_.truncate(start);
      AppendCsvField(s_, t, tz_);
    }
    s_ += tz_;
    return true;
  }
  // The first octet masked with m and with not m.
  bool maske(uint8_t m) {
    // Example with m = 3 and the octet 0x82: it writes 2 and then 128.
    if (!da(1)) return false;
    const uint8_t a = c_.te.b[c_.pb++];
    zahl(a & m);
    zahl(a & uint8_t(~m));
    return true;
  }

 private:
  T_TeleAusgabe& c_;
  QString& s_;
  QChar tz_;
};

// Writes two fields, the object address and its text, then the element fields, and counts one more
// object line.
void AppendObjektFelder(T_TeleAusgabe& ctx, QString& s) {
  const AddressTexts& at = Av(ctx).addresses;
  const QChar tz = Av(ctx).texts.tz;
  const T_Telegramm& te = ctx.te;
  const int pbVorher = ctx.pb;
  SeekObject(ctx);
  // An address that is itself cut is left empty: ObjAddr would name another object.
  if (ctx.pb <= te.lg) {
    AppendNumber(s, uint32_t(ctx.oa));
    s += tz;
    AppendCsvField(s, ObjText(at, ctx.obji), tz);
  } else {
    s += tz;
  }
  s += tz;
  AppendElementFields(ctx, s);
  ++ctx.objzl;
  // Without this, a call that moved pb nowhere on the last object would repeat that object
  // forever. Setting pb to lg makes the caller stop.
  if (ctx.pb <= pbVorher && ctx.objnr >= ctx.objanz) ctx.pb = te.lg;  // no progress: done
}

QString ExportErste(T_TeleAusgabe& ctx) {
  const T_AllgVar& av = Av(ctx);
  const T_Telegramm& te = ctx.te;
  const QChar tz = av.texts.tz;
  // ExportLine numbers dump lines znr - 3, so the first dump line after this one is numbered 1.
  ctx.znr = 3;
  const TimeParts z = SplitTime(te.dt);
  QString s;
  s.reserve(256);
  auto zahl = [&](int64_t x) {
    AppendNumber(s, x);
    s += tz;
  };
  auto text = [&](const QString& t) {
    AppendCsvField(s, t, tz);
    s += tz;
  };
  zahl(te.nr);
  // This column holds the object count: 0 on the header line, objzl on the object lines.
  zahl(0);
  text(SourceText(ctx));
  text(ctx.texts.Date(z.day));
  text(ctx.texts.Time(z));
  // Only the part within the second, so 12345 ms gives 345.
  zahl(z.ms % 1000);
  zahl(te.ta);
  if (te.ta == taMeldung) {
    ctx.pb = te.lg;
    text(MessageText(ctx));
    return s;
  }
  text(StatusText(av, te.stat));
  zahl(te.snr);
  zahl(te.rnr);
  if (te.ta != taI || te.lg <= 11) {
    ctx.pb = te.lg;  // no objects follow
  }
  if (te.ta != taI) return s;
  // Each header field only as far as the ASDU holds it; else the field stays empty.
  const int ende = ApduEnd(te);
  auto feld = [&](int n, int64_t x) {
    if (ende >= n) AppendNumber(s, x);
    s += tz;
  };
  // Every column is written even when its octets are missing. For example, ende 9 fills type text,
  // type, structure and cause, and leaves originator, common address and station text empty.
  if (ende >= 7) AppendCsvField(s, TypText(av.texts, te.typ, viewExport), tz);
  s += tz;
  feld(7, te.typ);
  feld(8, te.struk);
  feld(9, te.urs);
  feld(10, te.ori);
  feld(12, te.ca);
  if (ende >= 12) AppendCsvField(s, StationText(av.addresses, te.ca), tz);
  s += tz;
  if (te.lg > 11) {
    // Everything but the telegram number and the line number repeats on every object line.
    const qsizetype zweites = s.indexOf(tz, s.indexOf(tz) + 1);
    ctx.ExpStr.resize(0);  // keeps its capacity for the next telegram
    ctx.ExpStr += QStringView(s).mid(zweites + 1);
    AppendObjektFelder(ctx, s);
  }
  return s;
}

}  // namespace

QString ElementFields(T_TeleAusgabe& ctx) {
  QString s;
  AppendElementFields(ctx, s);
  return s;
}

void AppendElementFields(T_TeleAusgabe& ctx, QString& s) {
  const int t = ctx.te.typ;
  // Invalid types write no element fields.
  if (!TypValid(t)) return;
  const int start = ctx.pb;
  const int L = ElemLen(t);
  Felder f(ctx, s);
  switch (t) {
    case M_ST_NA_1: case M_ST_TB_1:
      f.u8() && f.u8();
      break;
    case M_BO_NA_1: case M_IT_NA_1: case M_PS_NA_1: case M_BO_TB_1: case M_IT_TB_1:
      f.i32() && f.u8();
      break;
    case M_ME_NA_1: case M_ME_TA_1: case M_ME_NB_1: case M_ME_TD_1: case M_ME_TE_1: case C_SE_NA_1: case C_SE_NB_1: case C_SE_TA_1: case C_SE_TB_1: case P_ME_NA_1: case P_ME_NB_1:
      f.s16() && f.u8();
      break;
    case M_ME_NC_1: case M_ME_TF_1: case C_SE_NC_1: case C_SE_TC_1: case P_ME_NC_1:
      f.r32() && f.u8();
      break;
    case M_ME_ND_1:
      f.s16();
      break;
    case M_EP_TE_1: case M_EP_TF_1:
      f.u8() && f.u8() && f.u16();
      break;
    case C_BO_NA_1: case C_BO_TA_1:
      f.i32();
      break;
    case C_IC_NA_1: case C_CI_NA_1: case C_RP_NA_1:
      f.u8();
      break;
    case C_RD_NA_1: case C_CS_NA_1:
      break;
    case C_TS_TA_1:
      f.u16();
      break;
    case F_FR_NA_1: case F_DR_TA_1:
      f.u16() && f.u24() && f.u8();
      break;
    case F_SR_NA_1:
      f.u16() && f.u8() && f.u24() && f.u8();
      break;
    case F_SC_NA_1: case F_AF_NA_1: case F_SG_NA_1:
      f.u16() && f.u8() && f.u8();
      break;
    case F_LS_NA_1:
      f.u16() && f.u8() && f.u8() && f.u8();
      break;
    default: {
      // All remaining valid types show their first octet split in two: with mask 1 for single
      // points and single commands, and with mask 3 for all others.
      const bool ok = f.maske((t == M_SP_NA_1 || t == M_SP_TA_1 || t == M_SP_TB_1 || t == C_SC_NA_1) ? 1 : 3);
      // After the split octet, M_EP_TD_1 adds a 16-bit value.
      if (ok && t == M_EP_TD_1) f.u16();
      break;
    }
  }
  if (TypHasTime(t)) {
    // The tag closes the element; its octets as stored, with their flag bits.
    const int zl = TypHasCP56(t) ? 7 : 3;
    // The tag is read from the element's last 3 or 7 octets, so fields skipped above do not shift
    // it. For example, ElemLen 8 with a seven-octet tag reads from start + 1.
    if (L >= zl) ctx.pb = start + L - zl;
    // The loop body is empty on purpose: f.u8() writes each of the four octets and stops the loop
    // at the first one missing.
    if (f.u16() && f.u8() && zl == 7)
      for (int i = 0; i < 4 && f.u8(); ++i) {
      }
  }
  // Types whose objects are located one by one skip what their fields leave
  // out; the file-transfer types go on with dump lines from here, so those
  // show it (the time tag of a directory entry).
  if (!(t >= F_FR_NA_1 && t <= F_DR_TA_1) && start + L > ctx.pb)
    ctx.pb = std::min<int>(start + L, std::max<int>(ctx.te.lg, start));
}

QString LogNeuLine(T_TeleAusgabe& ctx) {
  // Later calls give one object line each, or dump lines for invalid types and F_SG_NA_1.
  if (ctx.znr == 1) return LogNeuErste(ctx);
  const T_Telegramm& te = ctx.te;
  if (ctx.pb >= te.lg) return {};
  QString s;
  if (TypValid(te.typ) && te.typ != F_SG_NA_1) {
    if (!NextObject(ctx)) return {};
    s = ObjectLine(ctx);
  } else {
    s = RestDumpLine(ctx);
  }
  if (s.isEmpty()) return s;
  // Each line is indented by the width that the first line recorded in lgztlk.
  return QString(ctx.lgztlk, u' ') + s;
}

QString LogNeuFrameLine(T_TeleAusgabe& ctx) {
  const T_Telegramm& te = ctx.te;
  if (te.ta != taCapture3 && te.stat != 51) return {};
  return Anfang(ctx) + AdrPaar(ctx) + QLatin1String("  ") + StatusText(Av(ctx), te.stat) + TcpFlagsText(ctx);
}

QString ExportLine(T_TeleAusgabe& ctx) {
  const T_Telegramm& te = ctx.te;
  if (te.ta == taI && !NextObject(ctx)) return {};
  if (ctx.znr == 1) return ExportErste(ctx);
  if (ctx.pb >= te.lg || te.ta == taMeldung) return {};
  const T_AllgVar& av = Av(ctx);
  const QChar tz = av.texts.tz;
  QString s;
  s.reserve(ctx.ExpStr.size() + 96);
  AppendNumber(s, te.nr);
  s += tz;
  // Object lines repeat ExpStr between their own two numbers and the object fields. File-transfer
  // and invalid types get dump lines instead.
  if (TypValid(te.typ) && !(te.typ >= F_FR_NA_1 && te.typ <= F_DR_TA_1)) {
    AppendNumber(s, ctx.objzl);
    s += tz;
    s += ctx.ExpStr;
    AppendObjektFelder(ctx, s);
    return s;
  }
  const int r = std::min(16, te.lg - ctx.pb);
  if (r <= 0 || ctx.pb < 0) return {};
  // Valid types get 18 empty fields before the dump and invalid types 15. For example, 40 octets
  // left at pb give dump lines of 16, 16 and 8 octets.
  s += QString::number(ctx.znr - 3) + tz + QString(TypValid(te.typ) ? 18 : 15, tz) + CsvField(DumpField(te.b + ctx.pb, r), tz);
  ctx.pb += r;
  return s;
}

}  // namespace telebench
