/*
 * Converts between the station's settings and the log file header, sizes the ring, and checks the
 * record chain of a block. DateiKopfBilden copies the general and operating parameters and the log
 * filter areas into a zeroed header. DateiKopfLaden copies them back, accepting current and older
 * layouts by their length fields. CheckChain walks records from offset 64, either up to the last
 * record the head names or, for recovery, as far as the numbers run on.
 */
#include "log/LogFormat.h"

#include <cstring>

#include "core/Station.h"

namespace telebench {

int32_t RingBlocks(int32_t maxLog) {
  if (maxLog < 0) maxLog = 0;
  if (maxLog > kMaxLogGrenze) maxLog = kMaxLogGrenze;
  // Clamped to 0..kMaxLogGrenze: MaxLog 0 gives (0+32768)/32768 = 1 block, MaxLog 1 gives
  // 1056768/32768 = 32 blocks, one more than the capacity divided down.
  return (maxLog * 1024000 + int32_t(kBlockLength)) / int32_t(kBlockLength);
}

T_DateiKopf DateiKopfBilden(const Station& st) {
  const T_AllgVar& av = st.av;
  T_DateiKopf k;
  // Zeroing first leaves every unset and reserved byte of the header 0, including lgdatei.
  std::memset(&k, 0, sizeof k);
  k.magic = kLogMagic;
  k.zustand = kHeaderLength;
  k.ap = av.ap;
  k.ap.lg = kAllgParLaenge;
  std::memcpy(k.ap.afi, &av.log.afi, kFilterFltTeil);
  std::memcpy(k.ap.lfi, &av.log.lfi, kFilterFltTeil);
  std::memcpy(k.ap.afiprt, &av.log.afi.prt, sizeof(T_VonBisVar));
  std::memcpy(k.ap.lfiprt, &av.log.lfi.prt, sizeof(T_VonBisVar));
  k.bp1 = st.es1.bp;
  k.bp1.lg = sizeof(T_BetriebsPar);
  k.bp2 = st.es2.bp;
  k.bp2.lg = sizeof(T_BetriebsPar);
  return k;
}

void DateiKopfLaden(Station& st, const T_DateiKopf& k, bool mitMaxLog) {
  T_AllgVar& av = st.av;
  // Kept so that loading without `mitMaxLog` restores the current value.
  const int32_t maxLog = av.ap.MaxLog;
  // A header whose parameter length matches neither layout leaves the current general parameters
  // and filters unchanged.
  if (k.ap.lg == kAllgParLaenge) {
    av.ap = k.ap;
    std::memcpy(&av.log.afi, k.ap.afi, kFilterFltTeil);
    std::memcpy(&av.log.lfi, k.ap.lfi, kFilterFltTeil);
    std::memcpy(&av.log.afi.prt, k.ap.afiprt, sizeof(T_VonBisVar));
    std::memcpy(&av.log.lfi.prt, k.ap.lfiprt, sizeof(T_VonBisVar));
    av.log.afi.ein = false;
    av.log.lfi.ein = false;
  } else if (k.ap.lg == kAllgParLaengeAlt) {
    // An older header overwrites only its shorter prefix; the rest of av.ap and both filters keep
    // their current contents.
    std::memcpy(&av.ap, &k.ap, kAllgParLaengeAlt);
  }
  if (!mitMaxLog) av.ap.MaxLog = maxLog;

  constexpr int kAlt = 248;  // older headers: two 248-byte records
  const auto* roh = reinterpret_cast<const uint8_t*>(&k);
  // ES2 is taken only when its own length matches too; when bp1 matches neither form, both keep
  // their current parameters.
  if (k.bp1.lg == int32_t(sizeof(T_BetriebsPar))) {
    st.es1.bp = k.bp1;
    if (k.bp2.lg == int32_t(sizeof(T_BetriebsPar))) st.es2.bp = k.bp2;
  } else if (k.bp1.lg == kAlt) {
    // The two old records lie back to back from bp1's offset, so ES2's comes 248 bytes further on.
    std::memcpy(&st.es1.bp, roh + offsetof(T_DateiKopf, bp1), kAlt);
    std::memcpy(&st.es2.bp, roh + offsetof(T_DateiKopf, bp1) + kAlt, kAlt);
    st.es1.bp.lg = sizeof(T_BetriebsPar);
    st.es2.bp.lg = sizeof(T_BetriebsPar);
  }
  NormaliseEndParameters(st.es1.bp);
  NormaliseEndParameters(st.es2.bp, false);
}

void CheckChain(const T_LogBlock& blk, BlockChain& kette, bool folgeNr) {
  kette.pos.clear();
  kette.corrupt = false;
  // With `folgeNr` the target is the block length, a place no record can reach, so only the
  // chain's own end stops the walk; otherwise letzt 0 targets offset 64, the first record.
  const uint64_t soll = folgeNr ? kBlockLength : uint64_t(kBlockHeadLength) + blk.k.letzt;
  uint32_t p = kBlockHeadLength;
  uint16_t vorLga = 0;
  int32_t nr = blk.k.nrerst;
  for (;;) {
    if (p + kTeKopf > kBlockLength) break;  // no room for another record
    T_Telegramm h;
    std::memcpy(&h, blk.b + p, kTeKopf);
    if (h.lga == 0) break;  // end of the records
    // The first record must have lgv 0, since vorLga starts at 0.
    const bool gut = h.lgv == vorLga && h.lg >= 0 && h.lg <= kTeBytes && h.idm <= h.lg &&
                     h.lga == RecordLength(h.lg) && p + h.lga <= kBlockLength;
    if (!gut) {
      // In recovery a bad record just ends the chain; it is not reported as corrupt.
      kette.corrupt = !folgeNr;
      break;
    }
    if (folgeNr && h.nr != nr) break;
    if (p > soll) {  // the named last record is not on the chain
      kette.corrupt = true;
      break;
    }
    kette.pos.push_back(uint16_t(p));
    // The record at the target offset is included, and the walk ends there.
    if (p >= soll) break;
    nr = NrAfter(nr);
    vorLga = h.lga;
    p += h.lga;
  }
  // The head names a last record the chain never reached.
  if (!folgeNr && !kette.corrupt && kette.last() < soll) kette.corrupt = true;
}

}  // namespace telebench
