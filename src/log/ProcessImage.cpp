/*
 * Keeps a table of information objects keyed by (cax, oax) and sorted ascending, filled from
 * telegrams that ObjUpdate accepts. Each object is located, its element decoded by
 * DecodeObjElement, and its entry found or created, then overwritten by Update. New keys go into
 * the sorted side list fresh_ rather than the table. Settle merges them in one pass when that list
 * is full and before every read through table(), entry() or Find, so an index or pointer into
 * either vector holds only until the next Settle or ObjUpdate.
 */
#include "log/ProcessImage.h"

#include <algorithm>
#include <cstring>

#include "core/Station.h"
#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"

namespace telebench {

namespace {

// Octet o of the APDU, 0 at or beyond its end.
uint8_t At(const T_Telegramm& te, const ObjectPlace& p, int o) { return p.holds(o) ? te.b[o] : 0; }

// For these types two more octets precede the time tag, and they are kept with it in zt.
bool Protection(int t) { return (t >= 17 && t <= 19) || (t >= 38 && t <= 40); }

bool Key(const T_Obj& e, uint32_t cax, uint32_t oax) { return e.cax < cax || (e.cax == cax && e.oax < oax); }

bool Before(const T_Obj& a, const T_Obj& b) { return Key(a, b.cax, b.oax); }

// The entry (cax, oax) of a sorted range, or the end.
template <typename It>
It Lookup(It first, It last, const T_Obj& k) {
  const It it = std::lower_bound(first, last, k, Before);
  return it != last && it->cax == k.cax && it->oax == k.oax ? it : last;
}

// New objects gathered before a merge: large enough that merges are rare,
// small enough that inserting into the side list stays cheap.
constexpr size_t kFreshMax = 1024;

}  // namespace

int TypeClass(int typ) {
  // Types with and without a time tag share a class: 2 becomes 1, 16 becomes 15, 30 becomes 1 and
  // 37 becomes 15. Other types keep their number.
  if (typ >= 2 && typ <= 16 && typ % 2 == 0) return typ - 1;
  if (typ >= 30 && typ <= 37) return (typ - 30) * 2 + 1;
  return typ;
}

int CauseClass(uint8_t urs) {
  // Only the low six cause bits count, so the test and P/N bits are ignored: 0x47 is cause 7 and
  // lands in class 6.
  const int c = urs & 0x3F;
  switch (c) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    case 6: case 8: return 5;
    case 7: case 9: case 11: case 12: return 6;
    case 10: return 7;
    default: return c >= 20 && c <= 41 ? 4 : 8;
  }
}

void DecodeObjElement(const T_Telegramm& te, const ObjectPlace& o, T_Obj& e) {
  e.inf = 0;
  e.qua = 0;
  std::memset(e.zt, 0, sizeof e.zt);
  // An element that would start beyond the APDU is read from the first one's place.
  const int at = o.elementOffset < o.end ? o.elementOffset : 15;
  const uint8_t c = At(te, o, at);
  auto d = [&](int i) { return At(te, o, at + i); };
  // le32 reads four octets least significant first, and s16 reads two as a signed value, so 0xFF
  // 0xFF gives -1. Octets past the APDU read as 0.
  auto le32 = [&] { return int32_t(uint32_t(c) | uint32_t(d(1)) << 8 | uint32_t(d(2)) << 16 | uint32_t(d(3)) << 24); };
  auto s16 = [&] { return int32_t(int16_t(uint16_t(c | d(1) << 8))); };
  const int t = te.typ;
  switch (t) {
    case 1: case 2: case 30: case 45: case 58:
      e.inf = c & 1;
      e.qua = c & 0xFE;
      break;
    case 3: case 4: case 31: case 17: case 38: case 46: case 47: case 59: case 60:
      e.inf = c & 3;
      e.qua = c & 0xFC;
      break;
    case 5: case 6: case 32: case 18: case 19: case 39: case 40:
      e.inf = c;
      e.qua = d(1);
      break;
    case 7: case 8: case 13: case 14: case 15: case 16: case 20: case 33: case 36: case 37: case 50: case 63:
    case 112:
      e.inf = le32();
      e.qua = d(4);
      break;
    case 9: case 10: case 11: case 12: case 34: case 35: case 48: case 49: case 61: case 62: case 110: case 111:
      e.inf = s16();
      e.qua = d(2);
      break;
    case 21:
      e.inf = s16();
      break;
    case 51: case 64:
      e.inf = le32();
      break;
    case 70: case 100: case 101: case 113:
      e.qua = c;
      break;
    case 102: case 103:
      break;
    case 104: case 107: case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 127:
      e.inf = int32_t(c | d(1) << 8);
      break;
    case 105:
      e.inf = c;
      break;
    default:  // first octet most significant
      e.inf = int32_t(uint32_t(c) << 24 | uint32_t(d(1)) << 16 | uint32_t(d(2)) << 8 | d(3));
      break;
  }
  if (!TypHasTime(t) || o.timeOffset < 0) return;
  const int elapsed = Protection(t) ? 2 : 0;
  const int n = elapsed + TimeTagLength(o.timeTag);
  const int from = o.timeOffset - elapsed;
  for (int i = 0; i < n && i < int(sizeof e.zt); ++i) e.zt[i] = At(te, o, from + i);
}

ProcessImage::ProcessImage(const Station& st) : station_(st) { ObjClear(); }

void ProcessImage::ObjClear() {
  st_.anz = 0;
  fresh_.clear();
  st_.ot.clear();
  st_.ot.shrink_to_fit();
  st_.ot.reserve(size_t(kObjStep));
  st_.hi = kObjStep - 1;
  st_.start = 0;
  st_.ende = 0;
  // Counting the clearing as a change makes the window refresh the now empty table.
  ++st_.aend;
  refusals_ = 0;
  reported_ = false;
}

int ProcessImage::Find(uint32_t cax, uint32_t oax) const {
  Settle();
  T_Obj k;
  k.cax = cax;
  k.oax = oax;
  const auto it = Lookup(st_.ot.begin(), st_.ot.end(), k);
  return it != st_.ot.end() ? int(it - st_.ot.begin()) : -1;
}

void ProcessImage::Settle() const {
  if (fresh_.empty()) return;
  const size_t old = st_.ot.size();
  // hi+1 is at least the entry count, because ObjUpdate raises hi before an insertion would pass
  // it. One reserve therefore covers the whole merge.
  if (st_.ot.capacity() < old + fresh_.size()) st_.ot.reserve(size_t(st_.hi) + 1);
  st_.ot.insert(st_.ot.end(), fresh_.begin(), fresh_.end());
  // Both parts are sorted, so one merge restores order. No key is in both, since ObjUpdate looks
  // in the table before adding to fresh_.
  std::inplace_merge(st_.ot.begin(), st_.ot.begin() + ptrdiff_t(old), st_.ot.end(), Before);
  fresh_.clear();
}

void ProcessImage::Update(T_Obj& e, const T_Obj& tpl) {
  if (st_.start == 0) st_.start = tpl.dt;
  st_.ende = tpl.dt;
  if (e.typneu == 0) {
    e.typneu = tpl.typneu;
  } else if (e.typneu != tpl.typneu) {
    e.typalt = e.typneu;
    e.typneu = tpl.typneu;
  }
  e.urs = tpl.urs;
  e.hk = tpl.hk;
  e.inf = tpl.inf;
  e.qua = tpl.qua;
  e.dt = tpl.dt;
  std::memcpy(e.zt, tpl.zt, sizeof e.zt);
  ++e.uz[CauseClass(tpl.urs)];
}

void ProcessImage::ObjUpdate(const T_Telegramm& te) {
  if (!on_ || te.ta != taI || StatFehler(te.stat)) return;
  T_Obj tpl;
  std::memset(&tpl, 0, sizeof tpl);
  tpl.cax = uint32_t(te.ca) << 8;
  tpl.typneu = te.typ;
  tpl.urs = te.urs;
  tpl.hk = te.ori;
  tpl.dt = te.dt;
  const int apdu = StoredApduLength(te);
  const int n = ObjectCount(te);
  const int32_t limit = station_.av.files.AbbMax;
  for (int j = 1; j <= n; ++j) {
    const ObjectPlace o = LocateObject(te, j, apdu);
    // The object address goes above the type class, so variants of one type that share a class
    // update the same entry.
    tpl.oax = (o.address << 8) | uint32_t(TypeClass(te.typ) & 0xFF);
    DecodeObjElement(te, o, tpl);
    T_Obj* e = nullptr;
    if (const auto it = Lookup(st_.ot.begin(), st_.ot.end(), tpl); it != st_.ot.end()) {
      e = &*it;
    } else if (const auto f = Lookup(fresh_.begin(), fresh_.end(), tpl); f != fresh_.end()) {
      e = &*f;
    } else {
      // Objects already in the table keep being updated at the limit. Only new objects are
      // refused, and they are counted.
      if (st_.anz > limit) {
        ++refusals_;
        continue;
      }
      // Room grows in steps, as the table always has.
      if (st_.anz > st_.hi) st_.hi += kObjStep;
      // A full side list is merged first, so the upper_bound insertion never shifts more than
      // kFreshMax entries.
      if (fresh_.size() >= kFreshMax) Settle();
      e = &*fresh_.insert(std::upper_bound(fresh_.begin(), fresh_.end(), tpl, Before), tpl);
      ++st_.anz;
    }
    Update(*e, tpl);
  }
  ++st_.aend;
}

bool ProcessImage::TakeRefusal() {
  // Later refusals still add to refusals_, but only ObjClear re-arms the report.
  if (refusals_ == 0 || reported_) return false;
  reported_ = true;
  return true;
}

}  // namespace telebench
