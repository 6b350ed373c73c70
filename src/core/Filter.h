#pragma once
// Filter records: the output filter (what is shown) and the log filter (what
// is stored). Stored whole in filter files and in part in file headers, so
// the layout is fixed. Header-only because T_AllgVar holds two of them.
#include <cstdint>
#include <cstring>

#include "core/Pack.h"

namespace telebench {

constexpr uint16_t kFilterLaenge = 768;
constexpr uint16_t kFilterLaengeAlt = 348;  // older filter files: only the `flt` part
constexpr int kFilterFltTeil = 348;         // the part copied into file headers

#pragma pack(push, 1)
// One comparison criterion.
struct T_VonBisVar {
  int32_t id;   // criterion number
  int32_t ae;   // 0 off, 1 must match, 2 must not match
  int32_t w1;   // first value
  int32_t bis;  // 0 equal w1; 1 equal w1 or w2; else range w1..w2 (wrapping when w1 > w2)
  int32_t w2;   // second value
};

struct T_FilterEx {
  uint16_t akt;           // the filter restricts anything (computed)
  uint16_t id;            // record length marker: 768 (older files 348)
  int32_t ilo;            // dialog focus position
  uint16_t ken;           // sources, bit ek-1; 0 = all
  uint16_t ta;            // telegram kind bits; 0 = all
  double dtvon;           // lower time bound
  double dtbis;           // upper time bound
  int32_t anzvbakt;       // not used
  int32_t anzvb;          // criterion rows in vg (computed)
  T_VonBisVar vg[14];     // criterion rows
  T_VonBisVar ip;         // IPv4 address criterion
  uint8_t ioavb;          // 1-based row of the first active IOA component, 0 none (computed)
  int8_t fltInd;          // named filter set in the dialog's list, -1 none
  uint8_t f1[2];
  bool ein;               // switched on
  bool von;               // lower time bound active
  bool bis;               // upper time bound active
  bool ok;                // pass telegrams without fault
  bool err;               // pass faulty telegrams
  bool vgdata;            // an active row needs ASDU contents (computed)
  uint8_t qua1;           // quality bits of which at least one must be set
  uint8_t qua0;           // quality bits none of which may be set
  T_VonBisVar prt;        // TCP port criterion
  uint8_t f2[400];
};
#pragma pack(pop)

static_assert(sizeof(T_VonBisVar) == 20);
TB_ASSERT_OFFSET(T_VonBisVar, ae, 4);
TB_ASSERT_OFFSET(T_VonBisVar, w1, 8);
TB_ASSERT_OFFSET(T_VonBisVar, bis, 12);
TB_ASSERT_OFFSET(T_VonBisVar, w2, 16);
static_assert(sizeof(T_FilterEx) == kFilterLaenge);
TB_ASSERT_OFFSET(T_FilterEx, id, 2);
TB_ASSERT_OFFSET(T_FilterEx, ilo, 4);
TB_ASSERT_OFFSET(T_FilterEx, ken, 8);
TB_ASSERT_OFFSET(T_FilterEx, ta, 10);
TB_ASSERT_OFFSET(T_FilterEx, dtvon, 12);
TB_ASSERT_OFFSET(T_FilterEx, dtbis, 20);
TB_ASSERT_OFFSET(T_FilterEx, anzvbakt, 28);
TB_ASSERT_OFFSET(T_FilterEx, anzvb, 32);
TB_ASSERT_OFFSET(T_FilterEx, vg, 36);
TB_ASSERT_OFFSET(T_FilterEx, ip, 316);
TB_ASSERT_OFFSET(T_FilterEx, ioavb, 336);
TB_ASSERT_OFFSET(T_FilterEx, fltInd, 337);
TB_ASSERT_OFFSET(T_FilterEx, f1, 338);
TB_ASSERT_OFFSET(T_FilterEx, ein, 340);
TB_ASSERT_OFFSET(T_FilterEx, von, 341);
TB_ASSERT_OFFSET(T_FilterEx, bis, 342);
TB_ASSERT_OFFSET(T_FilterEx, ok, 343);
TB_ASSERT_OFFSET(T_FilterEx, err, 344);
TB_ASSERT_OFFSET(T_FilterEx, vgdata, 345);
TB_ASSERT_OFFSET(T_FilterEx, qua1, 346);
TB_ASSERT_OFFSET(T_FilterEx, qua0, 347);
TB_ASSERT_OFFSET(T_FilterEx, prt, kFilterFltTeil);
TB_ASSERT_OFFSET(T_FilterEx, f2, 368);

// The reset filter: all zero, no named set selected.
inline T_FilterEx FilterExDefault() {
  T_FilterEx f;
  std::memset(&f, 0, sizeof f);
  f.fltInd = -1;
  return f;
}

}  // namespace telebench
