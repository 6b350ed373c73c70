#pragma once
// Building APDUs from send definitions: the data unit identifier, the
// information elements of every type the station sends, the time tags, and
// the packing of list rows into one ASDU.
#include <cstdint>

#include "core/BetriebsPar.h"
#include "core/Telegramm.h"
#include "send/SendRecords.h"

namespace telebench {

constexpr int kMaxLengthOctet = 253;  // length octet of the longest APDU (255 octets in all)
constexpr int kMaxObjects = 127;
constexpr int kHeadOctets = 12;       // start, length, control field, data unit identifier

// What one information element is made of. V1..V4 are the value's octets
// (low first), N1 and N2 those of the numeric qualifier.
struct ElementInput {
  int32_t value = 0;
  uint8_t q = 0;           // quality or qualifier octet
  uint16_t n = 0;          // numeric qualifier (QU, QL, KPA, elapsed time, sequence)
  uint8_t transient = 0;   // 0x80 for a transient step position
  uint8_t qualIndex = 0;   // qualifier selection of type 101
};

// The element of type typ (without time tag) into p; returns its octets.
int BildeElement(uint8_t* p, int typ, const ElementInput& in);

// A time tag from a date-time number dt with its milliseconds: a date part
// of 0 takes today, a time part of 0 the current time of day (nowMs: local
// milliseconds since 1970-01-01 00:00); otherwise the time of day is taken
// to the second and the milliseconds ms added. CP56Time2a (7 octets) or
// CP24Time2a (3). Returns its octets.
int BildeZeit(uint8_t* p, bool cp56, double dt, uint16_t ms, uint8_t flags, int64_t nowMs);

// Octets after the object address of one object of typ: element and time tag.
int ObjectOctets(int typ);

// A zeroed I-format telegram, status 40, with start byte, type, variable
// structure qualifier, cause (with its extension bits), originator and
// common address of the header: 12 octets.
void BildeKopf(T_Telegramm& te, const T_SendHeader& h);
// Sets the length octet and the stored length after `octets` octets of te.b.
void SetLength(T_Telegramm& te, int octets);

// The longest length octet an end allows when objects are packed.
inline int MaxLengthOctet(const T_BetriebsPar& bp) { return bp.tlg < 13 ? 13 : bp.tlg > kMaxLengthOctet ? kMaxLengthOctet : bp.tlg; }

// What packing needs besides the list.
struct PackInput {
  int maxLengthOctet = 250;
  bool ownAddress = false;   // option 8: rows carry their own common address and originator
  bool countUp = false;      // option 9: integrated totals advance on every send
  int64_t nowMs = 0;
  uint8_t timeFlags = 0;     // SU and SB of the lists' time tags
};

// Packs active rows from the list's current row into te, at most maxObjects
// of them: one type, cause and common address, SQ = 1 while the addresses
// run on, never longer than the end allows. The current row moves past the
// packed rows. Returns the number of objects; 0 when the list has no active
// row.
int PackList(T_SendList& l, const RowSides& sides, int maxObjects, const PackInput& in, T_Telegramm& te);

}  // namespace telebench
