#pragma once
// Common addresses (16 bits) and information object addresses (24 bits) as
// plain numbers or split into up to five fields by a bit structure, e.g.
// 8-8-8 for station, area and bay.
#include <QString>
#include <QStringView>
#include <cstdint>

#include "core/AllgVar.h"

namespace telebench {

enum class AdrKind {
  Common,  // common address, bit structure ap.adrca
  Object,  // information object address, bit structure ap.adrioa
  Ip,      // IPv4 address, fixed structure 8-8-8-8, first octet most significant
};

// Largest value of a field `width` bits wide (0 for widths outside 1..32).
uint32_t FieldMax(int width);
// Decimal digits of v.
int DecimalDigits(uint32_t v);

// The bit structure of a kind (IPv4: the fixed 8-8-8-8).
T_AdrStruktur BitStructure(const T_AllgVar& av, AdrKind kind);
// Address width in bits: 16, 24 or 32.
int AdrBits(AdrKind kind);
// 1..5 fields, none 0 or negative, adding up to `total`, a multiple of 8.
bool StructValid(const T_AdrStruktur& s, int total);

// Rebuilds display widths, format strings and total widths of both kinds from
// the bit structures; called at every connection (re)initialisation and after
// the general parameters change. A bit structure that is not valid (a damaged
// file header) is put back to its default single field first.
void RebuildAddressFormats(T_AllgVar& av);

// Splits value into the fields of s, the last field taking the lowest bits;
// returns the number of fields written to f.
int AdrSplit(const T_AdrStruktur& s, uint32_t value, uint32_t f[kAdrFieldsMax]);

// The structured text of an address: fields right-aligned in their digit
// counts, joined by "-". IPv4: dotted, first octet first, no padding.
QString AdrFormat(const T_AllgVar& av, AdrKind kind, uint32_t value);
void AppendAdrFormat(QString& s, const T_AllgVar& av, AdrKind kind, uint32_t value);  // AdrFormat, appended to s

// Numbers of a text: maximal runs of 0-9, A-F, a-f and khex, decimal or
// hexadecimal after khex. The scan ends at a run that does not convert.
// Returns how many were taken (at most 5), or 6 when a sixth run follows.
int AdrTokens(QStringView text, QChar khex, uint32_t out[kAdrFieldsMax]);
// One run converted as above; false when it is not a number or exceeds 2^31-1.
bool TokenValue(QStringView token, QChar khex, uint32_t& out);

// A plain number in the kind's range, or exactly as many numbers as the bit
// structure has fields, each within its field's range.
bool AdrParse(const T_AllgVar& av, AdrKind kind, QStringView text, uint32_t& out);
// As AdrParse, but fewer numbers than fields fill the last fields (table
// editors: "5-7" under 8-8-8 is 0-5-7).
bool AdrParseFewer(const T_AllgVar& av, AdrKind kind, QStringView text, uint32_t& out);

// A bit-structure text (field widths) for an address of `total` bits (16 or 24).
bool StructParse(QStringView text, QChar khex, int total, T_AdrStruktur& out);
// The widths joined by text 26, as the general-parameters dialog shows them.
QString StructText(const T_AllgVar& av, const T_AdrStruktur& s);
// The value ranges: " 0..255 - 0..255 - 0..255" for 8-8-8.
QString StructRangeText(const T_AdrStruktur& s);

}  // namespace telebench
