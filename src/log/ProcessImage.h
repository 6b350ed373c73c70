#pragma once
// The process image: one entry per information object seen in the stored
// I-format telegrams without fault, with its latest value, quality, cause,
// originator, time tag and type, and counters of its arrivals per class of
// cause. It lives in memory only; the log feeds it (ObjUpdate) and the
// window TfmObj shows it. Objects are located only through the object
// locator, and nothing is read beyond a telegram's stored APDU.
#include <cstdint>
#include <vector>

#include "core/Pack.h"
#include "core/Telegramm.h"

namespace telebench {

struct Station;
struct ObjectPlace;

#pragma pack(push, 1)
// One entry.
struct T_Obj {
  uint32_t cax;     // common address * 256 (low byte 0)
  uint32_t oax;     // object address * 256 + type class (low byte)
  double dt;        // time of the telegram that last updated the entry
  uint8_t typneu;   // type of the latest telegram
  uint8_t typalt;   // the type before the latest change of type; 0 if it never changed
  uint8_t urs;      // cause octet of the latest telegram, test and P/N bits included
  uint8_t hk;       // originator address of the latest telegram
  uint8_t qua;      // quality or qualifier octet of the latest value
  uint8_t f1[3];    // zero
  int32_t inf;      // value of the latest element
  uint32_t uz[9];   // uz1 .. uz9: arrivals per cause class
  uint8_t zt[12];   // the octets after the value: elapsed time and time tag, as received
};
#pragma pack(pop)

static_assert(sizeof(T_Obj) == 76);
TB_ASSERT_OFFSET(T_Obj, oax, 4);
TB_ASSERT_OFFSET(T_Obj, dt, 8);
TB_ASSERT_OFFSET(T_Obj, typneu, 16);
TB_ASSERT_OFFSET(T_Obj, typalt, 17);
TB_ASSERT_OFFSET(T_Obj, urs, 18);
TB_ASSERT_OFFSET(T_Obj, hk, 19);
TB_ASSERT_OFFSET(T_Obj, qua, 20);
TB_ASSERT_OFFSET(T_Obj, f1, 21);
TB_ASSERT_OFFSET(T_Obj, inf, 24);
TB_ASSERT_OFFSET(T_Obj, uz, 28);
TB_ASSERT_OFFSET(T_Obj, zt, 64);

// The table. The entries are sorted ascending by (cax, oax) as unsigned numbers.
struct T_StVar {
  int32_t anz = 0;    // entries
  int32_t aend = 0;   // telegrams that updated the table (and clearings) since the last refresh
  uint32_t tick = 0;  // tick of the last refresh
  int32_t hi = 0;     // highest index of the room allocated
  double start = 0;   // time of the first telegram since clearing (0: none)
  double ende = 0;    // time of the latest telegram
  std::vector<T_Obj> ot;
};

// Room is allocated in steps of this many entries.
constexpr int32_t kObjStep = 1696;

// The type class (low byte of oax): variants of a type with and without a
// time tag share one entry.
int TypeClass(int typ);
// The counter uz1 .. uz9 (0 .. 8) a cause octet is counted in.
int CauseClass(uint8_t urs);
// Value, quality and time-tag octets of object j's element, as the entry
// holds them (the other fields of `e` are left alone; inf, qua and zt are
// zeroed first).
void DecodeObjElement(const T_Telegramm& te, const ObjectPlace& o, T_Obj& e);

class ProcessImage {
 public:
  explicit ProcessImage(const Station& st);

  // The process-image option: while it is off, ObjUpdate does nothing.
  void SetOn(bool on) { on_ = on; }
  bool on() const { return on_; }

  // One logged telegram: I format without fault, every object of it.
  void ObjUpdate(const T_Telegramm& te);
  // Empties the table (room for one step of entries again).
  void ObjClear();

  // The table, sorted. Readers see every object taken so far: new objects
  // wait in a small sorted side list and are merged in before any read.
  const T_StVar& table() const {
    Settle();
    return st_;
  }
  int32_t anz() const { return st_.anz; }
  const T_Obj& entry(int i) const {
    Settle();
    return st_.ot[size_t(i)];
  }
  // Index of the entry (cax, oax), or -1.
  int Find(uint32_t cax, uint32_t oax) const;

  // The window's refresh: a change is pending.
  bool Changed() const { return st_.aend != 0; }
  void Refreshed(uint32_t tick) {
    st_.aend = 0;
    st_.tick = tick;
  }

  // New objects refused at the limit since the table was cleared.
  int32_t refusals() const { return refusals_; }
  // True once after the first refusal since the table was cleared: the
  // refusal is then logged as a failure message by whoever takes it (never
  // from inside an append), and later refusals are not logged again.
  bool TakeRefusal();

 private:
  void Update(T_Obj& e, const T_Obj& tpl);
  // Merges the new objects into the table.
  void Settle() const;

  const Station& station_;
  // A new object shifting the whole tail of a large table made building
  // one with many objects quadratic; new objects are therefore gathered in
  // `fresh_` (sorted, at most kFreshMax) and merged in one pass.
  mutable T_StVar st_;
  mutable std::vector<T_Obj> fresh_;
  bool on_ = false;
  int32_t refusals_ = 0;
  bool reported_ = false;
};

}  // namespace telebench
