#pragma once
// Where information object j of an ASDU lies: its address, its element, the
// quality octet inside the element and the time tag at its end. The one place
// that knows the layout; the catalogue, the views, the filters, the log view's
// quality colours, the process image, the response engine and the send lists
// all locate objects through it.
//
// Objects are numbered from 1. Under SQ = 0 every object is its address and
// its element; under SQ = 1 one address is followed by the elements back to
// back, object j having that address + j - 1.
#include <cstdint>

#include "core/Telegramm.h"

namespace telebench {

enum class TimeTagKind : uint8_t { None, CP24, CP56 };

// Octets of a time tag of that kind (0 for None).
constexpr int TimeTagLength(TimeTagKind k) { return k == TimeTagKind::CP56 ? 7 : k == TimeTagKind::CP24 ? 3 : 0; }

// The offsets of object j in b for a type and structure, without a telegram
// and without bounds: where a builder writes object j.
struct ObjectOffsets {
  int address;  // first of the three address octets (SQ = 1: always that of object 1)
  int element;  // first octet of the element
};
ObjectOffsets ObjectOffsetsOf(int typ, bool sq, int j);

// Object j of one telegram, located within the octets of its ASDU.
struct ObjectPlace {
  int j = 0;
  uint32_t address = 0;         // information object address (SQ = 1: first address + j - 1)
  int addressOffset = 0;        // the octets the address was read from
  int elementOffset = 0;        // first octet of the element
  int elementLength = 0;        // ElemLen of the type: value, quality and time tag
  int qualityOffset = -1;       // the quality octet; -1 when the type has none
  uint8_t qualityMask = 0;      // the bits of that octet that are quality flags
  TimeTagKind timeTag = TimeTagKind::None;
  int timeOffset = -1;          // first octet of the time tag; -1 when the type has none
  int end = 0;                  // octets of b that belong to the APDU: nothing at or past it is read

  // n octets from `offset` lie within the APDU.
  bool holds(int offset, int n = 1) const { return offset >= 0 && n >= 0 && offset + n <= end; }
  // The whole element is there.
  bool complete() const { return holds(elementOffset, elementLength); }
  // The quality octet masked with the type's quality bits; false when the
  // type has none or the octet lies beyond the APDU.
  bool Quality(const T_Telegramm& te, uint8_t& q) const;
  // The minute octet of the time tag (IV bit 7, SB bit 6 on top of the
  // minutes); false when the type has no tag or the octet is cut.
  bool TimeMinute(const T_Telegramm& te, uint8_t& minute) const;
};

// Octets of b that hold the APDU of a stored record: the record's valid
// octets without the connection identity appended behind the APDU.
int StoredApduLength(const T_Telegramm& te);

// Object j of the I-format telegram te whose APDU takes the first
// `apduLength` octets of b (a stored record: StoredApduLength(te)). An
// address that would not lie wholly inside, with at least one octet behind
// it, is read from the first object's place instead.
ObjectPlace LocateObject(const T_Telegramm& te, int j, int apduLength);

// Number of information objects the ASDU announces, and whether they form a sequence.
inline int ObjectCount(const T_Telegramm& te) { return te.struk & 0x7F; }
inline bool IsSequence(const T_Telegramm& te) { return (te.struk & 0x80) != 0; }

}  // namespace telebench
