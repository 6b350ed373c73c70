#pragma once
// The stored forms of the twelve send telegram sets and the twelve send
// lists: packed little-endian records that the send-definition file holds
// verbatim, their defaults and their blocks.
#include <QByteArray>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "core/AllgVar.h"
#include "core/Pack.h"
#include "core/ShortString.h"

namespace telebench {

constexpr int kSets = 12;
constexpr int kLists = 12;
constexpr int kRows = 3000;
constexpr int kNameMax = 27;
constexpr int kRawMax = 264;

constexpr uint32_t kSetBlockLength = 6532;     // u32 length + 12 sets
constexpr uint32_t kListBlockLength = 434116;  // u32 length + 12 lists
constexpr uint32_t kSideBlockLength = 144004;  // u32 length + 12 x 3000 side entries

// Run states of a definition (offset 40).
enum RunState : int32_t { rsIdle = 0, rsSendNow = 1, rsStepDone = 2, rsWaiting = 3 };

// Triggers (offset 8).
enum Trigger : int32_t {
  trOperator = 0,
  trReceivedType = 1,
  trDataTransfer = 2,
  trMinute = 3,
  trCycle = 4,
};

// Flag bits of a time tag (offsets 57 and 59).
enum TimeFlags : uint8_t { tfIV = 0x01, tfSB = 0x02, tfSU = 0x04, tfWeekday = 0x08 };

#pragma pack(push, 1)

// The definition header: offsets 4 to 143 of a set, and of a list at the
// same offsets. Comments give the offsets within the whole record.
struct T_SendHeader {
  int32_t focus;        // 4: editor focus position
  int32_t trigger;      // 8: 0..4
  uint16_t trigPar;     // 12: n of triggers 0..2 (a type identification for trigger 1)
  uint16_t trigMinute;  // 14: n of triggers 3 and 4 (minute)
  int32_t count;        // 16: sets: telegrams per start; lists: passes per start; 0 = no limit
  int32_t endCode;      // 20: send code of the sending end, 2 ES1, 4 ES2 (0 also ES1)
  int32_t linePos;      // 24: sets: next data-file line; lists: objects per pass (0 = all)
  int32_t sent;         // 28: telegrams (sets) or passes (lists) in the current start
  int32_t wait;         // 32: wait in milliseconds
  int32_t waitEnd;      // 36: tick at which the wait ends
  int32_t state;        // 40: RunState
  uint8_t res44[8];
  uint32_t lines;       // 52: run-time handle of data lines; always 0 here, the sender keeps them
  uint8_t ori;          // 56: originator address
  uint8_t flags2;       // 57: TimeFlags of time tag 2
  uint8_t vsq;          // 58: variable structure qualifier of a set's telegram
  uint8_t flags1;       // 59: TimeFlags of time tag 1
  uint32_t ca;          // 60: common address
  uint32_t oa;          // 64: information object address
  int32_t value;        // 68: value (a float's bits for the floating-point kind)
  uint8_t res72;        // 72
  uint8_t typ;          // 73: type identification
  uint8_t cot;          // 74: cause of transmission
  uint8_t qual;         // 75: quality or qualifier octet
  double time1;         // 76: days since 1899-12-30, fraction = time of day
  double time2;         // 84
  uint16_t ms1;         // 92: milliseconds of time tag 1
  uint16_t ms2;         // 94
  int32_t numQual;      // 96: numeric qualifier part (QU, QL, KPA, elapsed time, sequence)
  uint8_t res100[8];
  uint8_t runState;     // 108
  uint8_t dirIndex;     // 109: chosen directory entry (type 126)
  uint8_t res110;
  uint8_t qualIndex;    // 111: chosen qualifier entry (type 101)
  uint8_t cotExt;       // 112: 0x80 test, 0x40 negative confirmation
  uint8_t transient;    // 113: 0x80 transient bit of a step position
  uint8_t res114[2];
  ShortString<28> name; // 116
};

// One send telegram set.
struct T_SendSet {
  uint32_t res0;          // 0
  T_SendHeader h;         // 4
  int32_t fileIndex;      // 144: chosen entry of the file selection box
  ShortString<128> file;  // 148: file name (types 120 and 133)
  int32_t rawCount;       // 276: raw bytes (types 131, 132), at most 264
  uint8_t raw[kRawMax];   // 280
};

// One row of a send list.
struct T_ListRow {
  uint32_t oa;     // information object address
  int32_t value;   // integer, or the bits of a float for the floating-point types
  uint8_t active;  // 1 sent, 0 skipped
  uint8_t typ;
  uint8_t cot;
  uint8_t qual;
};

// The row's own common address and originator, used with option 8.
struct T_RowSide {
  uint16_t ca;
  uint8_t ori;
  uint8_t res;
};

// One send list.
struct T_SendList {
  uint32_t res0;          // 0
  T_SendHeader h;         // 4
  int32_t activeRow;      // 144: editor's active row, 1-based
  int32_t activeCol;      // 148
  int32_t activeCount;    // 152: rows with the active flag up to the highest (computed)
  int32_t highestActive;  // 156: highest active row (computed)
  int32_t curRow;         // 160: run time: current row, 1-based
  int32_t sentInPass;     // 164: run time: objects sent in the current pass
  int32_t setting168;     // 168
  int32_t setting172;     // 172
  T_ListRow rows[kRows];  // 176
};

#pragma pack(pop)

static_assert(sizeof(T_SendHeader) == 140);
static_assert(sizeof(T_SendSet) == 544);
static_assert(sizeof(T_ListRow) == 12);
static_assert(sizeof(T_RowSide) == 4);
static_assert(sizeof(T_SendList) == 36176);
static_assert(4 + kSets * sizeof(T_SendSet) == kSetBlockLength);
static_assert(4 + kLists * sizeof(T_SendList) == kListBlockLength);
static_assert(4 + kLists * kRows * sizeof(T_RowSide) == kSideBlockLength);

// Header offsets as seen from the start of the record (the header sits at 4).
#define TB_ASSERT_HDR(f, o) static_assert(4 + offsetof(T_SendHeader, f) == (o), "T_SendHeader." #f)
TB_ASSERT_HDR(focus, 4);
TB_ASSERT_HDR(trigger, 8);
TB_ASSERT_HDR(trigPar, 12);
TB_ASSERT_HDR(trigMinute, 14);
TB_ASSERT_HDR(count, 16);
TB_ASSERT_HDR(endCode, 20);
TB_ASSERT_HDR(linePos, 24);
TB_ASSERT_HDR(sent, 28);
TB_ASSERT_HDR(wait, 32);
TB_ASSERT_HDR(waitEnd, 36);
TB_ASSERT_HDR(state, 40);
TB_ASSERT_HDR(res44, 44);
TB_ASSERT_HDR(lines, 52);
TB_ASSERT_HDR(ori, 56);
TB_ASSERT_HDR(flags2, 57);
TB_ASSERT_HDR(vsq, 58);
TB_ASSERT_HDR(flags1, 59);
TB_ASSERT_HDR(ca, 60);
TB_ASSERT_HDR(oa, 64);
TB_ASSERT_HDR(value, 68);
TB_ASSERT_HDR(res72, 72);
TB_ASSERT_HDR(typ, 73);
TB_ASSERT_HDR(cot, 74);
TB_ASSERT_HDR(qual, 75);
TB_ASSERT_HDR(time1, 76);
TB_ASSERT_HDR(time2, 84);
TB_ASSERT_HDR(ms1, 92);
TB_ASSERT_HDR(ms2, 94);
TB_ASSERT_HDR(numQual, 96);
TB_ASSERT_HDR(res100, 100);
TB_ASSERT_HDR(runState, 108);
TB_ASSERT_HDR(dirIndex, 109);
TB_ASSERT_HDR(res110, 110);
TB_ASSERT_HDR(qualIndex, 111);
TB_ASSERT_HDR(cotExt, 112);
TB_ASSERT_HDR(transient, 113);
TB_ASSERT_HDR(res114, 114);
TB_ASSERT_HDR(name, 116);
#undef TB_ASSERT_HDR
TB_ASSERT_OFFSET(T_SendSet, h, 4);
TB_ASSERT_OFFSET(T_SendSet, fileIndex, 144);
TB_ASSERT_OFFSET(T_SendSet, file, 148);
TB_ASSERT_OFFSET(T_SendSet, rawCount, 276);
TB_ASSERT_OFFSET(T_SendSet, raw, 280);
TB_ASSERT_OFFSET(T_ListRow, oa, 0);
TB_ASSERT_OFFSET(T_ListRow, value, 4);
TB_ASSERT_OFFSET(T_ListRow, active, 8);
TB_ASSERT_OFFSET(T_ListRow, typ, 9);
TB_ASSERT_OFFSET(T_ListRow, cot, 10);
TB_ASSERT_OFFSET(T_ListRow, qual, 11);
TB_ASSERT_OFFSET(T_RowSide, ca, 0);
TB_ASSERT_OFFSET(T_RowSide, ori, 2);
TB_ASSERT_OFFSET(T_SendList, h, 4);
TB_ASSERT_OFFSET(T_SendList, activeRow, 144);
TB_ASSERT_OFFSET(T_SendList, activeCol, 148);
TB_ASSERT_OFFSET(T_SendList, activeCount, 152);
TB_ASSERT_OFFSET(T_SendList, highestActive, 156);
TB_ASSERT_OFFSET(T_SendList, curRow, 160);
TB_ASSERT_OFFSET(T_SendList, sentInPass, 164);
TB_ASSERT_OFFSET(T_SendList, setting168, 168);
TB_ASSERT_OFFSET(T_SendList, setting172, 172);
TB_ASSERT_OFFSET(T_SendList, rows, 176);

using RowSides = std::array<T_RowSide, kRows>;

// Everything the operator defines for sending.
struct SendDefinitions {
  std::array<T_SendSet, kSets> sets;
  std::array<T_SendList, kLists> lists;
  std::array<RowSides, kLists> sides;
};

// Floating-point types whose values are stored as float bits.
inline bool IsFloatType(int typ) { return typ == 13 || typ == 36 || typ == 50 || typ == 63 || typ == 112; }
inline float ValueAsFloat(int32_t v) { return std::bit_cast<float>(v); }
inline int32_t FloatAsValue(float f) { return std::bit_cast<int32_t>(f); }

// The header every definition starts from.
T_SendHeader DefaultHeader();
// Set i (1..12) as it is without a send-definition file.
T_SendSet DefaultSet(const T_AllgVar& av, int i);
// The default row: address 0, value 1, inactive, type 30, cause 3, quality 0.
T_ListRow DefaultRow();
bool IsDefaultRow(const T_ListRow& r);
// List i (1..12) with its default name (text 1187 and the number) and rows.
void DefaultList(const T_AllgVar& av, int i, T_SendList& out);
// All sets, lists and side entries at their defaults.
std::unique_ptr<SendDefinitions> DefaultDefinitions(const T_AllgVar& av);

// Short name of a type: the part of its name text before two blanks, or
// text 70 and the number for a type without a name.
QString TypeShortName(const T_AllgVar& av, int typ);

// The send code (2 or 4) of the end a definition names.
inline uint8_t SendCodeOf(const T_SendHeader& h) { return h.endCode >= 3 ? 4 : 2; }

// Clears the run state: counter, start request, a set's qualifier 1, and
// for lists the current row 1 and the objects of the pass.
void ResetRun(T_SendHeader& h);
void ResetRun(T_SendList& l);

// Whether two headers differ in what the operator edits (focus, wait end
// and start request are left out).
bool HeaderDiffers(const T_SendHeader& a, const T_SendHeader& b);

// The stored blocks: a u32 length and the records. A reader takes a block
// only with the expected length and size; it then replaces what it reads.
QByteArray SetBlock(const SendDefinitions& d);
QByteArray ListBlock(const SendDefinitions& d);
QByteArray SideBlock(const SendDefinitions& d);
bool ReadSetBlock(const QByteArray& b, SendDefinitions& d);
bool ReadListBlock(const QByteArray& b, SendDefinitions& d);
bool ReadSideBlock(const QByteArray& b, SendDefinitions& d);

}  // namespace telebench
