#pragma once
// The parameter record: 4360 bytes written and read as one block in the
// parameter file. Header-only because T_AllgVar holds one.
#include <cstdint>
#include <cstring>

#include "core/Farben.h"
#include "core/Pack.h"
#include "core/ShortString.h"

namespace telebench {

constexpr uint32_t kParamMagic = 0x51000401;
constexpr uint32_t kParamFormat = 16;      // a file is accepted only with this mark
constexpr uint16_t kParamLayout = 2;       // current layout version of the colours and size block
constexpr int kMruMax = 8;                 // recent-file slots

#pragma pack(push, 1)
// Window placement: state 0 nothing stored yet, 1 normal, 3 maximised.
struct T_Placement {
  int32_t top;
  int32_t left;
  int32_t height;
  int32_t width;
  int32_t state;
};

// Telegram colours and size block (36 bytes at offset 80 of the record).
struct T_FarbGroesse {
  int32_t LogFontSize;          // font size of the telegram lines
  uint16_t layoutVersion;       // layout version of the whole record
  uint8_t QualityColourFlags;   // bit 7 IV, 6 NT, 5 SB, 4 BL, 3 EI, 2 OV, 1 IV and 0 SB of the time tag
  uint8_t res7;
  int32_t focus;                // focus position of the colours dialog
  int32_t TelegramSpacing;      // gap after each telegram, percent of the line height
  T_FarbIndex roles[8];         // receiver 1, sender 1, receiver 2, sender 2, headings,
                                // error messages, program messages, objects with a quality flag
  uint8_t res32[4];
};

struct T_ParamRec {
  uint32_t magic;               // 0
  uint32_t size;                // 4
  uint32_t format;              // 8
  uint32_t res12;               // 12
  int32_t logView;              // 16: 3 Logisch, 4 Kompakt, 5 LogNeu, 6 ByteSer, 7 Export
  int32_t sendListWidth;        // 20
  int32_t language;             // 24: 0 German, 1 English
  uint8_t options[16];          // 28: option k of the options list
  int32_t printOutput;          // 44
  int32_t printerIndex;         // 48
  uint8_t res52[4];             // 52
  int32_t legacyMruCount;       // 56: read only for migration
  T_Placement mainPlacement;    // 60
  T_FarbGroesse colours;        // 80..115
  int32_t responseWidth;        // 116
  T_Placement imagePlacement;   // 120
  T_Placement statsPlacement;   // 140
  uint8_t imageColsMark;        // 160: 'Z' when imageCols holds widths
  uint8_t imageCols[36];        // 161: process image column widths, halved
  uint8_t flags[11];            // 197: flag k (36..46) at 161 + k, see flag()
  ShortString<256> legacyDataPath;        // 208: read only for migration
  uint8_t res464[256];                    // 464
  ShortString<256> legacyMru[kMruMax];    // 720: read only for migration
  uint8_t res2768[512];                   // 2768
  T_TypUrsFarben pft;                     // 3280: colours by type identification
  T_TypUrsFarben pfu;                     // 3816: colours by cause octet
  uint8_t res4352[8];                     // 4352

  // Flags are numbered as bytes after offset 161, k from 36 to 46.
  uint8_t& flag(int k) { return flags[k - 36]; }
  uint8_t flag(int k) const { return flags[k - 36]; }
};
#pragma pack(pop)

// Flag numbers of T_ParamRec::flag.
enum ParamFlag : int {
  kFlagStatsSumsOnly = 36,
  kFlagLogNameDate = 37,
  kFlagImageOpen = 38,
  kFlagStatsOpen = 39,
  kFlagNewLogEvery = 40,
  kFlagLogHours = 41,
  kFlagImageAuto = 42,
  kFlagOnline = 43,
  kFlagFollowLive = 44,
  kFlagTimeColumn = 45,
  kFlagLinkColumn = 46,
};

static_assert(sizeof(T_Placement) == 20);
static_assert(sizeof(T_FarbGroesse) == 36);
TB_ASSERT_OFFSET(T_FarbGroesse, layoutVersion, 4);
TB_ASSERT_OFFSET(T_FarbGroesse, QualityColourFlags, 6);
TB_ASSERT_OFFSET(T_FarbGroesse, focus, 8);
TB_ASSERT_OFFSET(T_FarbGroesse, TelegramSpacing, 12);
TB_ASSERT_OFFSET(T_FarbGroesse, roles, 16);
TB_ASSERT_OFFSET(T_FarbGroesse, res32, 32);

static_assert(sizeof(T_ParamRec) == 4360);
TB_ASSERT_OFFSET(T_ParamRec, magic, 0);
TB_ASSERT_OFFSET(T_ParamRec, size, 4);
TB_ASSERT_OFFSET(T_ParamRec, format, 8);
TB_ASSERT_OFFSET(T_ParamRec, res12, 12);
TB_ASSERT_OFFSET(T_ParamRec, logView, 16);
TB_ASSERT_OFFSET(T_ParamRec, sendListWidth, 20);
TB_ASSERT_OFFSET(T_ParamRec, language, 24);
TB_ASSERT_OFFSET(T_ParamRec, options, 28);
TB_ASSERT_OFFSET(T_ParamRec, printOutput, 44);
TB_ASSERT_OFFSET(T_ParamRec, printerIndex, 48);
TB_ASSERT_OFFSET(T_ParamRec, legacyMruCount, 56);
TB_ASSERT_OFFSET(T_ParamRec, mainPlacement, 60);
TB_ASSERT_OFFSET(T_ParamRec, colours, 80);
TB_ASSERT_OFFSET(T_ParamRec, responseWidth, 116);
TB_ASSERT_OFFSET(T_ParamRec, imagePlacement, 120);
TB_ASSERT_OFFSET(T_ParamRec, statsPlacement, 140);
TB_ASSERT_OFFSET(T_ParamRec, imageColsMark, 160);
TB_ASSERT_OFFSET(T_ParamRec, imageCols, 161);
TB_ASSERT_OFFSET(T_ParamRec, flags, 197);
TB_ASSERT_OFFSET(T_ParamRec, legacyDataPath, 208);
TB_ASSERT_OFFSET(T_ParamRec, res464, 464);
TB_ASSERT_OFFSET(T_ParamRec, legacyMru, 720);
TB_ASSERT_OFFSET(T_ParamRec, res2768, 2768);
TB_ASSERT_OFFSET(T_ParamRec, pft, 3280);
TB_ASSERT_OFFSET(T_ParamRec, pfu, 3816);
TB_ASSERT_OFFSET(T_ParamRec, res4352, 4352);

inline T_FarbGroesse FarbGroesseDefault() {
  T_FarbGroesse b;
  std::memset(&b, 0, sizeof b);
  b.LogFontSize = 9;
  b.layoutVersion = kParamLayout;
  b.QualityColourFlags = 255;
  b.TelegramSpacing = 50;
  static constexpr T_FarbIndex kRoles[8] = {{2, 15}, {1, 15}, {4, 15}, {7, 15},
                                            {16, 15}, {1, 12}, {3, 15}, {1, 6}};
  for (int i = 0; i < 8; ++i) b.roles[i] = kRoles[i];
  return b;
}

inline T_ParamRec ParamRecDefault() {
  T_ParamRec r;
  std::memset(&r, 0, sizeof r);
  r.magic = kParamMagic;
  r.size = sizeof(T_ParamRec);
  r.format = kParamFormat;
  r.logView = 3;
  r.options[0] = 1;
  r.options[1] = 1;
  r.options[10] = 1;
  r.colours = FarbGroesseDefault();
  r.flag(kFlagLogHours) = 24;
  r.flag(kFlagFollowLive) = 1;
  r.flag(kFlagTimeColumn) = 1;
  r.flag(kFlagLinkColumn) = 1;
  r.pft = TypUrsFarbenDefault();
  r.pfu = TypUrsFarbenDefault();
  return r;
}

}  // namespace telebench
