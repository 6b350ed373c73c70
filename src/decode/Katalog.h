#pragma once
// Fixed knowledge about IEC 60870-5-104 ASDUs: the type attribute table, type
// and cause names, the pick list of types, the causes admissible per type and
// the validation of a received I-format ASDU.
#include <QString>
#include <array>
#include <cstdint>

#include "core/AllgVar.h"
#include "core/Telegramm.h"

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
    {1, 0xE001},   {2, 0x5204},   {3, 0xE001},   {4, 0x5204},   {5, 0xE002},   {6, 0x5205},
    {7, 0xE005},   {8, 0x5208},   {9, 0xE003},   {10, 0x5206},  {11, 0xE003},  {12, 0x5206},
    {13, 0xE005},  {14, 0x5208},  {15, 0xE005},  {16, 0x5208},  {17, 0x5206},  {18, 0x1207},
    {19, 0x1207},  {20, 0xE005},  {21, 0xE002},  {30, 0xC808},  {31, 0xC808},  {32, 0xC809},
    {33, 0xC80C},  {34, 0xC80A},  {35, 0xC80A},  {36, 0xC80C},  {37, 0xC80C},  {38, 0xC80A},
    {39, 0x880B},  {40, 0x880B},  {45, 0x8401},  {46, 0x8401},  {47, 0x8401},  {48, 0x8403},
    {49, 0x8403},  {50, 0x8405},  {51, 0x8404},  {58, 0x8C08},  {59, 0x8C08},  {60, 0x8C08},
    {61, 0x8C0A},  {62, 0x8C0A},  {63, 0x8C0C},  {64, 0x8C0B},  {70, 0x8001},  {100, 0x8401},
    {101, 0x8401}, {102, 0x8000}, {103, 0x8C07}, {104, 0x0602}, {105, 0x8401}, {107, 0x8C09},
    {110, 0x8403}, {111, 0x8403}, {112, 0x8405}, {113, 0x8401}, {120, 0x8006}, {121, 0x8007},
    {122, 0x8004}, {123, 0x8005}, {124, 0x8004}, {125, 0x8000}, {126, 0xA00D}, {127, 0x8810},
    {128, kPick},  {129, kPick},  {130, kPick},  {131, kPick},  {132, kPick},  {133, kPick},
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
int PickType(const T_AllgVar& av, int p);
int PickPos(const T_AllgVar& av, int t);
bool CauseAllowed(const T_AllgVar& av, int p, int c);

// Names for view v (3 Logisch takes the part after the two blanks).
QString TypText(const T_AllgVar& av, int t, int v);
QString UrsText(const T_AllgVar& av, int c, int v);

// Information object k (1-based) of a telegram.
uint32_t ObjAddr(int k, const T_Telegramm& te);
int ObjElem(int k, const T_Telegramm& te);

// Validates the ASDU of an I-format telegram and sets `stat`; true when 40.
bool CheckAsdu(T_Telegramm& te, const T_AllgVar& av);

}  // namespace telebench
