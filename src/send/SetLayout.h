#pragma once
// The rules of the set editor that are logic rather than display: which
// fields a type shows, the qualifier kinds and their check-list bits, the
// ranges of the entry fields, and the raw hexadecimal field.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/AllgVar.h"
#include "send/SendRecords.h"

namespace telebench {

// Qualifier kinds of the set editor.
enum QualifierKind : int {
  qkNone = 0,
  qkQuality4 = 1,      // IV NT SB BL
  qkQuality5 = 2,      // IV NT SB BL OV (OV is bit 0)
  qkCounter = 3,       // check list and sequence number 0..31
  qkProtection = 4,    // check list
  qkCommand = 5,       // QU 0..31 and S/E
  qkSetpoint = 6,      // QL 0..127 and S/E
  qkCounterCall = 7,   // selection box, index at offset 111
  qkParameter = 8,     // check list and KPA 0..63
  qkFile = 9,          // file selection box
};

int QualifierKindOf(int typ);

// Entry ranges of the set editor.
struct Range {
  int lo = 0;
  int hi = 0;
};
constexpr Range kTriggerRange{0, 4};
constexpr Range kTriggerParRange{0, 255};    // triggers 0..2
constexpr Range kTriggerMinuteRange{0, 59};  // triggers 3 and 4
constexpr Range kCountRange{0, 100000};
constexpr Range kWaitRange{0, 1000000};
constexpr Range kEndDigitRange{0, 2};        // stored times 2
constexpr Range kOriginatorRange{0, 255};
constexpr Range kMillisRange{0, 65535};
constexpr Range kElapsedRange{0, 255};       // number of types 38 to 40
constexpr Range kObjectsPerPassRange{0, 100000};

// What the editor shows for a type, top to bottom.
struct SetFields {
  bool asdu = true;         // cause with Test/Neg, originator, common and object address
  bool value = false;
  int valueLabel = 0;       // text number of the value's label (after text 729)
  bool transient = false;   // types 5 and 32
  int qualifier = qkNone;
  int qualifierList = 0;    // text of the check list or selection box
  int qualifierColumns = 0;
  int qualifierLabel = 0;
  int qualifierHint = 0;
  Range qualifierNumber;    // the numeric part, when the kind has one
  bool hasQualifierNumber = false;
  bool timeRow = false;     // time, milliseconds, IV, SB
  bool dateRow = false;     // date, SU, WT
  bool elapsed = false;     // one more number (types 38 to 40)
  bool twoTimeTags = false; // type 127
  bool directory = false;   // type 126
  bool rawHex = false;      // types 131 and 132
  bool dataFile = false;    // type 133
};

SetFields SetFieldsOf(const T_AllgVar& av, int typ);

// The bit of the qualifier octet that check-list item `item` (0-based) sets.
int QualifierItemBit(int kind, int item);

// Raw bytes typed in hexadecimal: every two digits make an octet, any other
// character closes a pending single digit. At most 264 octets.
QByteArray ParseRawHex(const QString& text);
// Octets in hexadecimal, separated by blanks, 10 to a line.
QString RawHexText(const QByteArray& bytes);

// The editor's name for the sending end (0..2) and back.
int EndDigit(const T_SendHeader& h);
inline int32_t EndCodeOfDigit(int digit) { return digit * 2; }

// The first field of a set that the editor refuses on OK or Send; None
// when every field is in range. The value must fit its type's range, the
// cause (its six low bits) must be admissible for the type, the numeric
// qualifier the kind's range.
enum class SetField {
  None, Name, Trigger, TriggerPar, Count, Wait, End, Cause, Originator, Value, QualifierNumber, Elapsed, Millis,
};
SetField FirstBadField(const T_AllgVar& av, const T_SendSet& s);

// A type change in the set editor: the value is adapted to the new type and
// an inadmissible cause replaced (3, else the first admissible one).
void ChangeSetType(const T_AllgVar& av, T_SendSet& s, int typ);

// The list editor's cells. A type is typed as 1..113 and must be valid; a
// cause as 1..255 whose six low bits are admissible for the row's type.
bool RowTypeAccepted(int typ);
bool RowCauseAccepted(const T_AllgVar& av, int typ, int cause);
// A new type for a row: value adapted, cause replaced when inadmissible.
void ChangeRowType(const T_AllgVar& av, T_ListRow& row, int typ);

// Whether the stored set would change (focus, wait end and start request
// are left out).
bool SetsDiffer(const T_SendSet& a, const T_SendSet& b);

}  // namespace telebench
