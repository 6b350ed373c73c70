#pragma once
// Fixed knowledge about IEC 60870-5-104 ASDUs: the type attribute table, type
// and cause names, the pick list of types, the causes admissible per type and
// the validation of a received I-format ASDU.
#include <QString>
#include <array>
#include <cstdint>

#include "core/AllgVar.h"
#include "core/Telegramm.h"
#include "decode/TypeIds.h"

namespace telebench {

// Bits of a type attribute word.
enum TypAttrBits : uint16_t {
  taLenMask = 0x00FF,  // length of one information element without the address
  ta101 = 0x0200,      // IEC 60870-5-101 only
  taCmd = 0x0400,      // command or parameter type of the control direction
  taT56 = 0x0800,      // element ends in CP56Time2a
  taT24 = 0x1000,      // element ends in CP24Time2a
  taSeq = 0x2000,      // SQ = 1 admissible
  taMulti = 0x4000,    // more than one object with SQ = 0 admissible
  taIec104 = 0x8000,   // admissible in IEC 60870-5-104; member of the pick list
};

constexpr int kTypAttrAnzahl = 134;  // type identifications 0..133
namespace katalog_detail {
constexpr uint16_t kPick = 0x8000;  // entries 128..133 exist only for the pick list
struct Zeile {
  int typ;
  uint16_t wort;
};
constexpr Zeile kZeilen[] = {
    {M_SP_NA_1, 0xE001},
    {M_SP_TA_1, 0x5204},
    {M_DP_NA_1, 0xE001},
    {M_DP_TA_1, 0x5204},
    {M_ST_NA_1, 0xE002},
    {M_ST_TA_1, 0x5205},
    {M_BO_NA_1, 0xE005},
    {M_BO_TA_1, 0x5208},
    {M_ME_NA_1, 0xE003},
    {M_ME_TA_1, 0x5206},
    {M_ME_NB_1, 0xE003},
    {M_ME_TB_1, 0x5206},
    {M_ME_NC_1, 0xE005},
    {M_ME_TC_1, 0x5208},
    {M_IT_NA_1, 0xE005},
    {M_IT_TA_1, 0x5208},
    {M_EP_TA_1, 0x5206},
    {M_EP_TB_1, 0x1207},
    {M_EP_TC_1, 0x1207},
    {M_PS_NA_1, 0xE005},
    {M_ME_ND_1, 0xE002},
    {M_SP_TB_1, 0xC808},
    {M_DP_TB_1, 0xC808},
    {M_ST_TB_1, 0xC809},
    {M_BO_TB_1, 0xC80C},
    {M_ME_TD_1, 0xC80A},
    {M_ME_TE_1, 0xC80A},
    {M_ME_TF_1, 0xC80C},
    {M_IT_TB_1, 0xC80C},
    {M_EP_TD_1, 0xC80A},
    {M_EP_TE_1, 0x880B},
    {M_EP_TF_1, 0x880B},
    {C_SC_NA_1, 0x8401},
    {C_DC_NA_1, 0x8401},
    {C_RC_NA_1, 0x8401},
    {C_SE_NA_1, 0x8403},
    {C_SE_NB_1, 0x8403},
    {C_SE_NC_1, 0x8405},
    {C_BO_NA_1, 0x8404},
    {C_SC_TA_1, 0x8C08},
    {C_DC_TA_1, 0x8C08},
    {C_RC_TA_1, 0x8C08},
    {C_SE_TA_1, 0x8C0A},
    {C_SE_TB_1, 0x8C0A},
    {C_SE_TC_1, 0x8C0C},
    {C_BO_TA_1, 0x8C0B},
    {M_EI_NA_1, 0x8001},
    {C_IC_NA_1, 0x8401},
    {C_CI_NA_1, 0x8401},
    {C_RD_NA_1, 0x8000},
    {C_CS_NA_1, 0x8C07},
    {C_TS_NA_1, 0x0602},
    {C_RP_NA_1, 0x8401},
    {C_TS_TA_1, 0x8C09},
    {P_ME_NA_1, 0x8403},
    {P_ME_NB_1, 0x8403},
    {P_ME_NC_1, 0x8405},
    {P_AC_NA_1, 0x8401},
    {F_FR_NA_1, 0x8006},
    {F_SR_NA_1, 0x8007},
    {F_SC_NA_1, 0x8004},
    {F_LS_NA_1, 0x8005},
    {F_AF_NA_1, 0x8004},
    {F_SG_NA_1, 0x8000},
    {F_DR_TA_1, 0xA00D},
    {F_SC_NB_1, 0x8810},
    {128, kPick},
    {129, kPick},
    {130, kPick},
    {131, kPick},
    {132, kPick},
    {133, kPick},
};
constexpr std::array<uint16_t, 134> Baue() {
  std::array<uint16_t, 134> w{};
  for (const Zeile& z : kZeilen) w[size_t(z.typ)] = z.wort;
  return w;
}
}  // namespace katalog_detail

// The type attribute words, indexed by type identification 0..133; 0 = unknown.
inline constexpr std::array<uint16_t, kTypAttrAnzahl> TypAttr = katalog_detail::Baue();
static_assert(TypAttr[1] == 0xE001 && TypAttr[22] == 0 && TypAttr[104] == 0x0602 && TypAttr[133] == 0x8000);

// Octet offsets inside b of an APDU.
constexpr int kOfsTyp = 6;
constexpr int kOfsOa = 12;     // first information object address
constexpr int kOfsElem = 15;   // first information element

inline uint16_t TypAttrWort(int t) { return t >= 0 && t < kTypAttrAnzahl ? TypAttr[size_t(t)] : 0; }
bool TypValid(int t);
bool TypHasTime(int t);
bool TypHasCP56(int t);
int ElemLen(int t);

// Pick list (filled by the text table's settings step from the table above).
QString BaueTypStr();
int PickType(const TextSettings& texts, int p);
int PickPos(const TextSettings& texts, int t);
bool CauseAllowed(const TextSettings& texts, int p, int c);

// Names for view v (3 Logisch takes the part after the two blanks).
QString TypText(const TextSettings& texts, int t, int v);
QString UrsText(const TextSettings& texts, int c, int v);

// Information object k (1-based) of a telegram whose stored length `lg` is
// that of its APDU (as in the output context). Both read through the object
// locator (decode/ObjectLocator.h), which callers with more to ask use directly.
uint32_t ObjAddr(int k, const T_Telegramm& te);
int ObjElem(int k, const T_Telegramm& te);

// Validates the ASDU of an I-format telegram and sets `stat`; true when 40.
bool CheckAsdu(T_Telegramm& te, const T_AllgVar& av);

}  // namespace telebench
