#pragma once
// On-disk layout of log files: the 2000-byte file header (shared with the
// send-definition file), the 128-byte ring header and the ring of 32 KiB
// blocks holding the telegram records back to back.
#include <cstdint>
#include <vector>

#include "core/AllgPar.h"
#include "core/BetriebsPar.h"
#include "core/Pack.h"
#include "core/Telegramm.h"

namespace telebench {

struct Station;

constexpr uint32_t kLogMagic = 0x51000401;
constexpr uint32_t kHeaderLength = 2000;       // file header; also the state of a finalised file
constexpr uint32_t kRingLength = 128;
constexpr uint32_t kBlockStart = 2128;       // first block; also the state of a file being written
constexpr uint32_t kBlockLength = 32768;
constexpr uint32_t kBlockHeadLength = 64;    // records start here inside a block
constexpr uint32_t kBlockUsableEnd = 32767;   // a record must end before this offset
constexpr int32_t kNrMask = 0x7FFFFFFF;     // running numbers wrap to 0 after this
constexpr int32_t kMaxBlocks = (kMaxLogGrenze * 1024000 + 32768) / 32768;

#pragma pack(push, 1)
struct T_DateiKopf {
  uint32_t magic;        // 0x51000401
  uint32_t lgdatei;      // used length: 2128 + blocks in use * 32768
  uint32_t zustand;      // 2000 finalised, 2128 while being written
  uint32_t null12;
  T_AllgPar ap;          // general parameters with the four filter areas
  T_BetriebsPar bp1;     // operating parameters of ES1
  T_BetriebsPar bp2;     // operating parameters of ES2
};

struct T_LogRing {
  uint32_t lg;           // 128
  int32_t anz;           // blocks in the ring
  int32_t alt;           // index of the oldest block
  int32_t akt;           // index of the block being written
  int32_t belegt;        // blocks in use (set when finalised)
  int32_t nralt;         // number of the oldest telegram still in the file
  int32_t nrneu;         // number of the newest telegram (the running counter)
  double dtalt;          // time of the oldest telegram
  double dtneu;          // time of the newest telegram
  uint32_t f44;          // not used
  int32_t ueberholt;     // times the writer moved onto the block the log view shows
  uint8_t res[76];
};

struct T_LogBlockKopf {
  uint32_t adr;          // no meaning in the file
  uint32_t letzt;        // offset of the last record, counted from block offset 64
  int32_t nrerst;        // number of the first telegram
  int32_t nrletzt;       // number of the last telegram (when closed)
  double dterst;         // time of the first telegram
  double dtletzt;        // time of the last telegram (when closed)
  int32_t anz;           // telegrams in the block (when closed)
  uint8_t res[28];
};

union T_LogBlock {
  T_LogBlockKopf k;
  uint8_t b[kBlockLength];
};
#pragma pack(pop)

static_assert(sizeof(T_DateiKopf) == kHeaderLength);
TB_ASSERT_OFFSET(T_DateiKopf, lgdatei, 4);
TB_ASSERT_OFFSET(T_DateiKopf, zustand, 8);
TB_ASSERT_OFFSET(T_DateiKopf, null12, 12);
TB_ASSERT_OFFSET(T_DateiKopf, ap, 16);
TB_ASSERT_OFFSET(T_DateiKopf, ap.afi, 96);
TB_ASSERT_OFFSET(T_DateiKopf, ap.lfi, 444);
TB_ASSERT_OFFSET(T_DateiKopf, ap.afiprt, 804);
TB_ASSERT_OFFSET(T_DateiKopf, ap.lfiprt, 824);
TB_ASSERT_OFFSET(T_DateiKopf, bp1, 1016);
TB_ASSERT_OFFSET(T_DateiKopf, bp2, 1508);

static_assert(sizeof(T_LogRing) == kRingLength);
TB_ASSERT_OFFSET(T_LogRing, anz, 4);
TB_ASSERT_OFFSET(T_LogRing, alt, 8);
TB_ASSERT_OFFSET(T_LogRing, akt, 12);
TB_ASSERT_OFFSET(T_LogRing, belegt, 16);
TB_ASSERT_OFFSET(T_LogRing, nralt, 20);
TB_ASSERT_OFFSET(T_LogRing, nrneu, 24);
TB_ASSERT_OFFSET(T_LogRing, dtalt, 28);
TB_ASSERT_OFFSET(T_LogRing, dtneu, 36);
TB_ASSERT_OFFSET(T_LogRing, f44, 44);
TB_ASSERT_OFFSET(T_LogRing, ueberholt, 48);
TB_ASSERT_OFFSET(T_LogRing, res, 52);

static_assert(sizeof(T_LogBlockKopf) == kBlockHeadLength);
TB_ASSERT_OFFSET(T_LogBlockKopf, letzt, 4);
TB_ASSERT_OFFSET(T_LogBlockKopf, nrerst, 8);
TB_ASSERT_OFFSET(T_LogBlockKopf, nrletzt, 12);
TB_ASSERT_OFFSET(T_LogBlockKopf, dterst, 16);
TB_ASSERT_OFFSET(T_LogBlockKopf, dtletzt, 24);
TB_ASSERT_OFFSET(T_LogBlockKopf, anz, 32);
TB_ASSERT_OFFSET(T_LogBlockKopf, res, 36);
static_assert(sizeof(T_LogBlock) == kBlockLength);

// Running numbers: the number n places after `nr`, and how many places `neu`
// lies after `alt`, both modulo 2^31 (computed unsigned: numbers read from a
// file may be anything).
inline int32_t NrAfter(int32_t nr, int32_t n = 1) { return int32_t((uint32_t(nr) + uint32_t(n)) & uint32_t(kNrMask)); }
inline int32_t NrDistance(int32_t neu, int32_t alt) { return int32_t((uint32_t(neu) - uint32_t(alt)) & uint32_t(kNrMask)); }

// File offset of block i; 64-bit because a full ring reaches 2 GB.
inline int64_t BlockOffset(int32_t i) { return int64_t(kBlockStart) + int64_t(i) * kBlockLength; }

// Blocks of a ring of capacity MaxLog (units of 1,024,000 bytes); MaxLog 0 gives one block.
int32_t RingBlocks(int32_t maxLog);

// Record length of a telegram of `lg` valid bytes: 24 + lg, rounded up to even.
inline uint16_t RecordLength(int lg) { return uint16_t(24 + lg + (lg & 1)); }

// The header built from the current settings (state 2000, used length 0).
T_DateiKopf DateiKopfBilden(const Station& st);
// Restores the settings a header carries. Both filters end up switched off.
// A send-definition file keeps the current MaxLog (`mitMaxLog` false).
void DateiKopfLaden(Station& st, const T_DateiKopf& k, bool mitMaxLog = true);

// Checked walk of the records of one block: every record must have
// idm <= lg <= 270, lga = 24 + lg rounded up to even, lie wholly inside the
// block and name its predecessor's length in lgv.
struct BlockChain {
  std::vector<uint16_t> pos;  // offsets of the valid records, in order
  bool corrupt = false;       // the walk ended on a corrupt record
  uint32_t last() const { return pos.empty() ? kBlockHeadLength : pos.back(); }
};
// Walks up to the record the head names as last (stops early at an empty or
// corrupt record; stopping short of the named last record counts as corrupt).
// `folgeNr` additionally requires consecutive numbers and ignores the head's
// last-record offset: the longest chain that continues the block's first
// number, as used when recovering a log that was not finalised.
void CheckChain(const T_LogBlock& blk, BlockChain& kette, bool folgeNr = false);

}  // namespace telebench
