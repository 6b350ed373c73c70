#pragma once
// Colour records: a foreground/background pair of palette indices, and the
// colour tables by type identification and by cause octet.
#include <cstdint>

#include "core/Pack.h"

namespace telebench {

#pragma pack(push, 1)
struct T_FarbIndex {
  uint8_t vg;  // foreground palette index
  uint8_t hg;  // background palette index
  bool gesetzt() const { return vg != 0 || hg != 0; }
};
static_assert(sizeof(T_FarbIndex) == 2);

struct T_TypUrsFarben {
  int32_t ilo;             // dialog focus position
  int32_t itu;             // entry selected last in the dialog
  T_FarbIndex frb[256];    // per type identification, or per whole cause octet
  int32_t lg;              // own length, 536
  uint8_t res[12];
};
#pragma pack(pop)
static_assert(sizeof(T_TypUrsFarben) == 536);
TB_ASSERT_OFFSET(T_TypUrsFarben, frb, 8);
TB_ASSERT_OFFSET(T_TypUrsFarben, lg, 520);

inline T_TypUrsFarben TypUrsFarbenDefault() {
  T_TypUrsFarben t{};
  t.lg = sizeof(T_TypUrsFarben);
  return t;
}

}  // namespace telebench
