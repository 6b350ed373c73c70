#pragma once
// Information elements as text: values, quality descriptors, qualifiers,
// file-transfer fields and time tags, and the dispatcher `FmtElement` that
// picks them by type identification.
//
// The reading formatters read te.b at ctx.pb and advance pb by what they
// consume. They never read at or past the stored length te.lg (nor past the
// 270 octets of b): a field that is cut is not consumed, and the text stops
// before it, so a caller can dump what is left from pb.
#include <QString>
#include <cstdint>

#include "core/AllgVar.h"
#include "decode/OutputContext.h"

namespace telebench {

// Building blocks.
QString LabelNum(const T_AllgVar& av, int n, long long x);  // text n + decimal x
QString FlagNum(const T_AllgVar& av, int n, long long x);   // empty for 0, else text n, x, blank
QString AddBlank(const QString& s);                         // s + blank unless empty
QString FmtSecMs(uint16_t ms);                              // 1234 -> "01,234"
QString Hex2(unsigned x);
QString Hex4(unsigned x);
QString Bin8(const T_AllgVar& av, uint8_t x);               // bits MSB first in av.bitz
QString Thousands(long long x, int w);                      // locale grouping, right-aligned in w

// Value texts of octets already read.
QString FmtNormalised(const T_TeleAusgabe& ctx, int16_t x);  // "%6d=%6.*f%%  "
QString FmtScaled(int16_t x);                                // "%6d  "
QString FloatText(float f);                                  // "%.7g" with the locale's decimal point; NaN, +Inf, -Inf
void AppendFloatText(QString& s, float f, const QString& decimalPoint);  // FloatText, appended
QString FmtFloat(float f);                                   // FloatText and two blanks
QString FmtQual(const T_TeleAusgabe& ctx, uint8_t q, int r);  // IV NT SB BL and reserved bits r
QString FmtQds(const T_TeleAusgabe& ctx, uint8_t q);

// Readers of time tags; empty and nothing consumed when the tag is cut.
QString FmtCP16(T_TeleAusgabe& ctx, uint8_t q);  // q: the octet holding EI (bit 3)
QString FmtCP24(T_TeleAusgabe& ctx);
QString FmtCP56(T_TeleAusgabe& ctx);

// The element of the object starting at pb, time tag included.
QString FmtElement(T_TeleAusgabe& ctx);

}  // namespace telebench
