#include "log/FilterDecision.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "core/Station.h"
#include "core/TextIds.h"
#include "decode/Addresses.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "log/LogFormat.h"
#include "log/LogStore.h"

namespace telebench {

namespace {

// Capacity of vg. RowCount bounds anzvb to it, because the count may come from a file.
constexpr int kRows = int(sizeof(T_FilterEx::vg) / sizeof(T_VonBisVar));

// Fields of packed records are copied before a reference binds to them.
int RowCount(const T_FilterEx& f) { return std::clamp(int32_t(f.anzvb), 0, kRows); }

// Valid bytes of b, whatever a damaged record claims.
int ValidBytes(const T_Telegramm& te) { return std::clamp<int>(te.lg, 0, kTeBytes); }

// A stored bool that holds something other than 0 or 1 (a filter area copied
// from a file) is made 0 or 1 before it is read as bool.
void NormaliseFlags(T_FilterEx& f) {
  auto* p = reinterpret_cast<unsigned char*>(&f);
  // Every byte from ein through vgdata becomes 0 or 1, so only one-byte flags may lie in that
  // range.
  for (size_t o = offsetof(T_FilterEx, ein); o <= offsetof(T_FilterEx, vgdata); ++o) p[o] = p[o] != 0;
}

uint16_t KindBit(const T_Telegramm& te) {
  switch (te.ta) {
    case taRoh:
    case taCapture1:
    case taCapture2:
      return fkFrame;
    case taCapture3:
      return fkFrame104;
    case taI:
      return fkData;
    case taS:
      return fkAck;
    case taU:
      // Either of the two top bits of b[2] gives fkTest; neither gives fkStart.
      return (te.b[2] & 0xC0) ? fkTest : fkStart;
    default:
      return 0;
  }
}

// Puts the first byte lowest. Identity and frame addresses are both read this way, so one filter
// value compares the same way on both paths.
int32_t Le32(const T_Telegramm& te, int o) {
  return int32_t(uint32_t(te.b[o]) | uint32_t(te.b[o + 1]) << 8 | uint32_t(te.b[o + 2]) << 16 |
                 uint32_t(te.b[o + 3]) << 24);
}
int32_t Be16(const T_Telegramm& te, int o) { return int32_t(te.b[o]) << 8 | te.b[o + 1]; }

// Offset in b of the appended connection identity, -1 when there is none.
int IdentityOffset(const T_Telegramm& te) {
  const int lg = ValidBytes(te);
  // The identity must hold at least a T_VId and fit inside the valid bytes, else there is none.
  if (te.idm < int(sizeof(T_VId)) || te.idm > lg) return -1;
  return lg - te.idm;
}

// Offset in b of the IPv4 header of a captured Ethernet frame.
int IpHeaderOffset(const T_Telegramm& te) {
  return te.b[12] == 0x81 && te.b[13] == 0x00 ? 18 : 14;
}

// Skip means the criterion does not apply: callers reject only on Reject, so a telegram without an
// identity passes that step.
enum class Check { Pass, Reject, Skip };

Check IpCriterion(const T_FilterEx& f, const T_Telegramm& te) {
  int a;
  switch (te.ta) {
    case taI:
    case taS:
    case taU:
      a = IdentityOffset(te);
      if (a < 0) return Check::Skip;
      break;
    case taCapture2:
      // taCapture2 frames take part only with stat 53 or 54. Other stats, and every non-listed
      // kind, are rejected.
      if (te.stat != 53 && te.stat != 54) return Check::Reject;
      [[fallthrough]];
    case taCapture1:
    case taCapture3:
      a = IpHeaderOffset(te) + 12;
      // a + 8 covers both the source and the destination address.
      if (a + 8 > ValidBytes(te)) return Check::Reject;  // frame too short to hold the addresses
      break;
    default:
      return Check::Reject;
  }
  // One matching end is enough: either the source or the destination address may satisfy the row.
  return FilterRowMatch(f.ip, Le32(te, a)) || FilterRowMatch(f.ip, Le32(te, a + 4)) ? Check::Pass
                                                                                   : Check::Reject;
}

Check PortCriterion(const T_FilterEx& f, const T_Telegramm& te) {
  int a;
  switch (te.ta) {
    case taI:
    case taS:
    case taU:
      a = IdentityOffset(te);
      if (a < 0) return Check::Skip;
      // The ports follow the two addresses, 8 bytes into the identity.
      a += 8;
      break;
    case taCapture1:
    case taCapture3: {
      const int ip = IpHeaderOffset(te);
      // The TCP ports follow an IP header of the length given by its low nibble. taCapture2 has no
      // case here and is rejected when a port row is set.
      a = ip + (te.b[ip] & 0x0F) * 4;
      if (a + 4 > ValidBytes(te)) return Check::Reject;
      break;
    }
    default:
      return Check::Reject;
  }
  return FilterRowMatch(f.prt, Be16(te, a)) || FilterRowMatch(f.prt, Be16(te, a + 2)) ? Check::Pass
                                                                                     : Check::Reject;
}

int32_t Component(const T_AdrStruktur& s, uint32_t value, int k) {
  // k counts from 1; a component outside 1..kAdrFieldsMax reads as 0.
  if (k < 1 || k > kAdrFieldsMax) return 0;
  uint32_t f[kAdrFieldsMax] = {};
  AdrSplit(s, value, f);
  return int32_t(f[k - 1]);
}

T_AdrStruktur Structure(const FilterContext& c, AdrKind kind) {
  // Without av, the kind's bit width is used as a single field.
  return c.av ? BitStructure(*c.av, kind) : AdrStrukturSingle(AdrBits(kind));
}

// The value a header row (ids 8..14) compares.
int32_t HeaderValue(const T_Telegramm& te, int32_t id, const T_AdrStruktur& ca) {
  switch (id) {
    case fcType:
      return te.typ;
    case fcCause:
      // The top bit is masked off, so values 0..127 are compared.
      return te.urs & 0x7F;
    case fcOriginator:
      return te.ori;
    default:
      // Ids fcCa1..fcCa1+3 select components 1..4 of the common address.
      if (id >= fcCa1 && id < fcIoa1)
        return Component(ca, te.ca, id - fcCa1 + 1);
      return 0;
  }
}

bool IoaTest(const T_FilterEx& f, const ObjectPlace& o, const T_AdrStruktur& s) {
  const int n = RowCount(f);
  uint32_t comp[kAdrFieldsMax] = {};
  AdrSplit(s, o.address, comp);
  bool ok = true;
  // Starts at ioavb, the first active object-address row, and requires every active row up to n to
  // match.
  for (int r = f.ioavb; r <= n && ok; ++r) {
    const T_VonBisVar& v = f.vg[r - 1];
    if (v.ae == 0) continue;
    const int64_t k = int64_t(v.id) - fcIoa1;  // the id comes from a file: any value
    // A row whose id is not an object-address component compares against 0.
    ok = FilterRowMatch(v, k >= 0 && k < kAdrFieldsMax ? int32_t(comp[size_t(k)]) : 0);
  }
  return ok;
}

bool QualityTest(const T_FilterEx& f, const T_Telegramm& te, const ObjectPlace& o) {
  uint8_t q;
  // An object without a quality byte fails whenever a quality criterion is set.
  if (!o.Quality(te, q)) return false;
  // qua1 needs at least one of its bits set, and qua0 rejects when any of its bits is set. For
  // example qua1 = fqIV | fqNT passes invalid or not-topical objects, and qua0 = fqBL drops
  // blocked ones.
  if (f.qua1 && !(q & f.qua1)) return false;
  if (f.qua0 && (q & f.qua0)) return false;
  return true;
}

bool ObjectMatches(const T_FilterEx& f, const T_Telegramm& te, const ObjectPlace& o, const T_AdrStruktur& s) {
  // ioavb 0, or a value beyond the rows, means there are no object-address rows to test.
  const bool ioaRows = f.ioavb >= 1 && f.ioavb <= RowCount(f);
  if (ioaRows && !IoaTest(f, o, s)) return false;
  if ((f.qua1 || f.qua0) && !QualityTest(f, te, o)) return false;
  return true;
}

}  // namespace

bool FilterRowMatch(const T_VonBisVar& v, int32_t x) {
  bool r;
  // bis 0 compares one value and bis 1 either of two. Otherwise w1..w2 is an inclusive range that
  // wraps when w1 > w2: w1 250 and w2 5 match 250 and up, and 5 and down. ae 2 inverts the result;
  // inactive rows (ae 0) are skipped by the callers.
  if (v.bis == 0)
    r = x == v.w1;
  else if (v.bis == 1)
    r = x == v.w1 || x == v.w2;
  else if (v.w1 <= v.w2)
    r = v.w1 <= x && x <= v.w2;
  else
    r = x >= v.w1 || x <= v.w2;
  return v.ae == 2 ? !r : r;
}

void FilterPrepare(T_FilterEx& f, const T_AllgVar& av) {
  NormaliseFlags(f);
  // Only components the current structures define get rows. With 2 common and 3 object fields, ids
  // 6..12 and 15..17 make 10 rows. Rows are renumbered by position, so each row keeps its stored
  // values under its new id.
  const int caFields = BitStructure(av, AdrKind::Common).anz;
  const int ioaFields = BitStructure(av, AdrKind::Object).anz;
  f.anzvb = 0;
  for (int32_t id = fcNumber; id <= fcLast; ++id) {
    if (id >= fcCa1 && id < fcIoa1 && id - fcCa1 >= caFields) continue;
    if (id >= fcIoa1 && id - fcIoa1 >= ioaFields) continue;
    f.vg[f.anzvb++].id = id;
  }
  // With neither good nor faulty chosen, both are taken.
  if (!f.ok && !f.err) f.ok = f.err = true;
  if (f.ken == 0) f.ken = kFilterAllSources;
  if (f.ta == 0) f.ta = fkAll;
  // akt is set when any criterion differs from its default; active rows set it below as well.
  const bool akt = f.von || f.bis || f.ok != f.err || f.ken != kFilterAllSources || f.qua1 != 0 ||
                   f.qua0 != 0 || f.ip.ae != 0 || f.prt.ae != 0 || f.ta != fkAll;
  f.akt = akt ? 1 : 0;
  f.ioavb = 0;
  f.vgdata = false;
  // Stops at the first active object-address row and records its 1-based index in ioavb. Rows are
  // in ascending id order, so vgdata has already been settled by then.
  for (int r = 1; r <= f.anzvb; ++r) {
    const T_VonBisVar& v = f.vg[r - 1];
    if (v.ae == 0) continue;
    f.akt = 1;
    if (v.id >= fcType) f.vgdata = true;
    if (v.id >= fcIoa1) {
      f.ioavb = uint8_t(r);
      break;
    }
  }
}

bool FilterTest(const T_FilterEx& f, const T_Telegramm& te, const FilterContext& c) {
  const int n = RowCount(f);
  // 1. Telegram number
  if (n >= 1 && f.vg[0].ae != 0) {
    // Counts from the oldest telegram, which gets 1. For example oldest 100 and te.nr 105 give 6.
    // The mask keeps a wrapped numbering positive.
    const int32_t nr = int32_t((int64_t(te.nr) - c.oldestNr + 1) & kNrMask);
    if (!FilterRowMatch(f.vg[0], nr)) return false;
  }
  // 2. Time bounds, both inclusive
  if (f.von && te.dt < f.dtvon) return false;
  if (f.bis && te.dt > f.dtbis) return false;
  // 3. Status, when only one of good / faulty is wanted
  const bool faulty = StatFehler(te.stat);
  // With only good wanted faulty telegrams fail, and with only faulty wanted good ones fail.
  if (f.ok != f.err && (f.ok ? faulty : !faulty)) return false;
  // 4. Internal messages know no kind, source, address or contents
  if (te.ta == taMeldung) return true;
  // 5. Length
  if (n >= 2 && f.vg[1].ae != 0 && !FilterRowMatch(f.vg[1], te.lg)) return false;
  // 6. Source
  if (te.ek < 1 || te.ek > 16 || !((f.ken >> (te.ek - 1)) & 1)) return false;
  // 7. Kind
  if (!(f.ta & KindBit(te))) return false;
  // 8., 9. Network identity
  if (f.ip.ae != 0 && IpCriterion(f, te) == Check::Reject) return false;
  if (f.prt.ae != 0 && PortCriterion(f, te) == Check::Reject) return false;
  // 10. Faulty telegrams are not looked into
  if (faulty) return true;
  // 11. Link frames are hidden with the link display option off
  if (c.output && !c.mitLink &&
      (te.ta == taS || te.ta == taU || te.ta == taCapture1 || te.ta == taCapture2 || te.ta == taCapture3))
    return false;
  // 12.-14. ASDU header rows
  if (!f.vgdata && f.qua1 == 0 && f.qua0 == 0) return true;
  // When header, object or quality criteria exist, only I-format telegrams can pass them.
  if (te.ta != taI) return false;
  const T_AdrStruktur ca = Structure(c, AdrKind::Common);
  // Header rows start at row 3, after number and length, and end at the first object-address id.
  for (int r = 3; r <= n; ++r) {
    const T_VonBisVar& v = f.vg[r - 1];
    if (v.id >= fcIoa1) break;
    if (v.ae != 0 && !FilterRowMatch(v, HeaderValue(te, v.id, ca))) return false;
  }
  // 15., 16. Per object: address rows and quality
  if (f.ioavb == 0 && f.qua1 == 0 && f.qua0 == 0) return true;
  const int objects = ObjectCount(te);
  // Passes when any object passes. A telegram with no objects passes as well.
  if (objects == 0) return true;
  const T_AdrStruktur s = Structure(c, AdrKind::Object);
  const int apdu = StoredApduLength(te);
  for (int j = 1; j <= objects; ++j)
    if (ObjectMatches(f, te, LocateObject(te, j, apdu), s)) return true;
  return false;
}

bool FilterObjectTest(const T_FilterEx& f, const T_Telegramm& te, const ObjectPlace& o, const T_AllgVar& av) {
  return ObjectMatches(f, te, o, BitStructure(av, AdrKind::Object));
}

bool OutputFilterTest(const T_Telegramm& te, const FilterContext& c) {
  // A telegram with lga 0 is never shown.
  if (te.lga == 0) return false;
  if (c.av && c.av->log.afi.ein) {
    // Testing as output makes link kinds follow the link display option.
    FilterContext o = c;
    o.output = true;
    return FilterTest(c.av->log.afi, te, o);
  }
  if (te.ta == taMeldung || StatFehler(te.stat)) return true;
  const bool link = te.ta == taS || te.ta == taU || te.ta == taCapture1 || te.ta == taCapture2 ||
                    te.ta == taCapture3;
  if (!c.mitLink && link) return false;
  // View 5 also hides taRoh and taCapture2 frames, and taCapture1 frames other than stat 51.
  if (c.view == 5) {
    if (te.ta == taRoh || te.ta == taCapture2) return false;
    if (te.ta == taCapture1 && te.stat != 51) return false;
  }
  return true;
}

T_FilterEx FilterReset(const T_AllgVar& av) {
  T_FilterEx f = FilterExDefault();
  FilterPrepare(f, av);
  return f;
}

void FilterTakeOver(T_FilterEx& live, T_FilterEx copy) {
  // After the dialog the filter is on exactly when it restricts something.
  copy.ein = copy.akt != 0;
  live = copy;
}

bool OutputFilterToggle(T_AllgVar& av) {
  // With nothing restricted, the output filter cannot be switched in either direction.
  if (av.log.afi.akt == 0) return false;
  av.log.afi.ein = !av.log.afi.ein;
  return true;
}

int32_t CriterionLimit(const T_AllgVar& av, int32_t id) {
  switch (id) {
    case fcNumber: return std::numeric_limits<int32_t>::max();
    case fcLength: return 261;
    case fcType:
    case fcCause:
    case fcOriginator: return 255;
    default: break;
  }
  const bool object = id >= fcIoa1;
  const int k = object ? id - fcIoa1 : id - fcCa1;
  const T_AdrStruktur s = BitStructure(av, object ? AdrKind::Object : AdrKind::Common);
  // Ids below fcCa1 or above fcLast, and components beyond the structure, give 0.
  if (id < fcCa1 || id > fcLast || k >= s.anz) return 0;
  return int32_t(FieldMax(s.fd[k]));
}

bool SameCriteria(const T_FilterEx& a, const T_FilterEx& b) {
  auto equal = [](const T_VonBisVar& x, const T_VonBisVar& y) {
    return x.ae == y.ae && x.w1 == y.w1 && x.bis == y.bis && x.w2 == y.w2;
  };
  if (a.ken != b.ken || a.ta != b.ta || a.von != b.von || a.bis != b.bis || a.ok != b.ok || a.err != b.err ||
      a.qua1 != b.qua1 || a.qua0 != b.qua0 || !equal(a.ip, b.ip) || !equal(a.prt, b.prt))
    return false;
  // Bound times are compared only when the bound is switched on.
  if ((a.von && a.dtvon != b.dtvon) || (a.bis && a.dtbis != b.dtbis)) return false;
  // Compares the first 14 rows, whatever anzvb says.
  for (int i = 0; i < 14; ++i)
    if (!equal(a.vg[i], b.vg[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------

bool OutputFilterSwitch(Station& st) {
  if (OutputFilterToggle(st.av)) return true;
  if (st.display) st.display->ShowMsg(st.av.GetText(kTxtNoOutputFilter), MsgKind::Info);
  return false;
}

bool LogFilterToggle(T_AllgVar& av) {
  // Unlike the output filter, an enabled log filter can always be switched off; it is switched on
  // only when akt is set.
  if (!av.log.lfi.ein && av.log.lfi.akt == 0) return false;
  av.log.lfi.ein = !av.log.lfi.ein;
  return true;
}

bool LogFilterSwitch(Station& st) {
  if (LogFilterToggle(st.av)) return true;
  if (st.display) st.display->ShowMsg(st.av.GetText(kTxtNoLogFilter), MsgKind::Info);
  return false;
}

// ---------------------------------------------------------------------------

FilterContext StationFilters::Context(const T_Telegramm& te, bool output) const {
  FilterContext c;
  c.av = &av_;
  c.output = output;
  c.mitLink = MitLink();
  c.view = av_.files.paramRec.logView;
  // A non-empty ring (nrneu or nralt nonzero) supplies its oldest number instead.
  c.oldestNr = te.nr;  // an empty log: this telegram is the oldest
  if (file_) {
    const T_LogRing& r = file_->ring;
    if (r.nrneu != 0 || r.nralt != 0) c.oldestNr = r.nralt;
  }
  return c;
}

// Keeps a pointer to the log's file, so the log must outlive this object or be detached.
void StationFilters::SetLog(const LogStore* log) { file_ = log ? &log->file() : nullptr; }

bool StationFilters::LogFilterTest(const T_Telegramm& te) const { return FilterTest(av_.log.lfi, te, Context(te, false)); }

bool StationFilters::OutputFilterTest(const T_Telegramm& te) const { return telebench::OutputFilterTest(te, Context(te, true)); }

bool StationFilters::OutputFilterOn() const { return av_.log.afi.ein; }

bool StationFilters::ObjectShown(const T_Telegramm& te, const ObjectPlace& o) const {
  // With the output filter off every object is shown.
  return !av_.log.afi.ein || FilterObjectTest(av_.log.afi, te, o, av_);
}

bool StationFilters::MitLink() const { return av_.files.paramRec.flag(kFlagLinkColumn) != 0; }

}  // namespace telebench
