#pragma once
// The value and qualifier grammar shared by the set editor, the list editor
// and the list rows: how a type's value is shown, read, kept in range, and
// which cause a type takes.
#include <QString>
#include <cstdint>

#include "core/AllgVar.h"

namespace telebench {

// Kinds of value (first digit of text 936 + pick position).
enum ValueKindCode : int { vkNone = 0, vkDecimal = 1, vkHex = 2, vkBits = 3, vkFloat = 5 };

struct ValueKind {
  int kind = vkNone;
  int32_t min = 0;
  int32_t max = 0;
  bool ranged() const { return min != max && (kind == vkDecimal || kind == vkHex || kind == vkBits); }
};

// The kind and range of type typ's value.
ValueKind ValueKindOf(const T_AllgVar& av, int typ);

// The value as the editors show it.
QString ValueText(const T_AllgVar& av, int typ, int32_t value);

// Reads a typed value. False when the text is not a value of the type;
// value is then 0.
bool ParseValue(const T_AllgVar& av, int typ, const QString& text, int32_t& value);

// The value kept after the type changed to typ: a float too small or too
// large becomes 10000.0; an integer outside the range becomes 1 (10000
// when the maximum is above 20000).
int32_t AdaptValue(const T_AllgVar& av, int typ, int32_t value);

// Reads the qualifier column of a list: decimal 0..255 (optionally after a
// decimal marker), an integer in "$", "0x" or decimal syntax after the
// integer marks, or an 8-character bit string after a bit-string mark.
bool ParseQualifier(const T_AllgVar& av, const QString& text, uint8_t& q);

// Whether the cause octet's six low bits are admissible for typ.
bool CauseFits(const T_AllgVar& av, int typ, int cause);
// The cause a row keeps after its type changed to typ: its own when
// admissible, else 3 when admissible, else the first admissible cause.
int CauseForType(const T_AllgVar& av, int typ, int cause);

}  // namespace telebench
