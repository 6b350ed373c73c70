#pragma once
// The general parameter record: 1000 bytes that travel in the header of every
// log file and send-definition file. Header-only because T_AllgVar holds one.
#include <cstdint>
#include <cstring>

#include "core/Pack.h"

namespace telebench {

constexpr uint32_t kAllgParLaenge = 1000;
// Older headers carried only the first 788 bytes and no filters.
constexpr uint32_t kAllgParLaengeAlt = 788;
constexpr int32_t kMaxLogGrenze = 2000;  // largest log capacity, in units of 1,024,000 bytes

#pragma pack(push, 1)
// Structure of a common address or information object address: number of
// fields 1..5, then one value per field, the first field the most significant.
// As a bit structure the values are widths in bits; as display widths they are
// the decimal digits of each field's largest value. (Defined here because the
// general parameter record stores it; decode/AdrTypes.h builds on it.)
struct T_AdrStruktur {
  int32_t anz;
  int32_t fd[5];
};

struct T_AllgPar {
  uint32_t lg;            // own length, 1000
  int32_t ilo;            // dialog focus position
  T_AdrStruktur adrca;    // structure of the common address (16 bits)
  T_AdrStruktur adrioa;   // structure of the information object address (24 bits)
  int32_t datadr;         // index of the data address selection
  int32_t timeout;        // file-transfer time-out, seconds, 3..255
  int32_t abruf;          // index of the call selection
  int32_t idx;            // index of the index-file selection
  int32_t MaxLog;         // log capacity in units of 1,024,000 bytes, 0..2000
  int32_t mw100;          // value shown as 100 % for normalised measurands, 100..32767
  uint8_t afi[348];       // output filter area (first 348 bytes of T_FilterEx)
  uint8_t lfi[348];       // log filter area
  uint8_t szt;            // time tags of send lists carry SU
  uint8_t duplex;         // telegrams sent on ES1 are mirrored on ES2
  uint8_t gen;            // time tags of send lists carry SB
  uint8_t res779[9];
  uint8_t afiprt[20];     // output filter port criterion (T_VonBisVar)
  uint8_t lfiprt[20];     // log filter port criterion
  uint8_t res828[172];
};
#pragma pack(pop)

static_assert(sizeof(T_AdrStruktur) == 24);

static_assert(sizeof(T_AllgPar) == kAllgParLaenge);
TB_ASSERT_OFFSET(T_AllgPar, ilo, 4);
TB_ASSERT_OFFSET(T_AllgPar, adrca, 8);
TB_ASSERT_OFFSET(T_AllgPar, adrioa, 32);
TB_ASSERT_OFFSET(T_AllgPar, datadr, 56);
TB_ASSERT_OFFSET(T_AllgPar, timeout, 60);
TB_ASSERT_OFFSET(T_AllgPar, abruf, 64);
TB_ASSERT_OFFSET(T_AllgPar, idx, 68);
TB_ASSERT_OFFSET(T_AllgPar, MaxLog, 72);
TB_ASSERT_OFFSET(T_AllgPar, mw100, 76);
TB_ASSERT_OFFSET(T_AllgPar, afi, 80);
TB_ASSERT_OFFSET(T_AllgPar, lfi, 428);
TB_ASSERT_OFFSET(T_AllgPar, szt, 776);
TB_ASSERT_OFFSET(T_AllgPar, duplex, 777);
TB_ASSERT_OFFSET(T_AllgPar, gen, 778);
TB_ASSERT_OFFSET(T_AllgPar, res779, 779);
TB_ASSERT_OFFSET(T_AllgPar, afiprt, 788);
TB_ASSERT_OFFSET(T_AllgPar, lfiprt, 808);
TB_ASSERT_OFFSET(T_AllgPar, res828, 828);

inline T_AllgPar AllgParDefault() {
  T_AllgPar p;
  std::memset(&p, 0, sizeof p);
  p.lg = kAllgParLaenge;
  p.adrca.anz = 1;
  p.adrca.fd[0] = 16;
  p.adrioa.anz = 1;
  p.adrioa.fd[0] = 24;
  p.timeout = 20;
  p.MaxLog = 200;
  p.mw100 = 32000;
  return p;
}

}  // namespace telebench
