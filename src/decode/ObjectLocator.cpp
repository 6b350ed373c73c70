#include "decode/ObjectLocator.h"

#include <algorithm>

#include "decode/Catalogue.h"
#include "decode/TypeIds.h"

namespace telebench {

namespace {

// Where the quality octet of a monitored type lies inside its element, and
// which of its bits are quality flags. BCR keeps only IV: its CA and CY bits
// sit where NT and SB would be but mean something else. M_ME_ND_1 has no
// quality octet and counts as good (mask 0).
struct QualityPlace {
  int8_t offset;  // -1: the type has no quality octet
  uint8_t mask;
};

constexpr QualityPlace QualityPlaceOf(int typ) {
  switch (typ) {
    case M_SP_NA_1: case M_SP_TA_1: case M_DP_NA_1: case M_DP_TA_1: case M_SP_TB_1: case M_DP_TB_1:
      return {0, 0xF0};  // SIQ, DIQ
    case M_ST_NA_1: case M_ST_TA_1: case M_ST_TB_1:
      return {1, 0xF1};  // VTI + QDS
    case M_BO_NA_1: case M_BO_TA_1: case M_BO_TB_1: case M_PS_NA_1:
      return {4, 0xF1};  // BSI or SCD + QDS
    case M_ME_NA_1: case M_ME_TA_1: case M_ME_NB_1: case M_ME_TB_1: case M_ME_TD_1: case M_ME_TE_1:
      return {2, 0xF1};  // NVA, SVA + QDS
    case M_ME_NC_1: case M_ME_TC_1: case M_ME_TF_1:
      return {4, 0xF1};  // float + QDS
    case M_IT_NA_1: case M_IT_TA_1: case M_IT_TB_1:
      return {4, 0x80};  // BCR
    case M_EP_TA_1: case M_EP_TD_1:
      return {0, 0xF8};  // SEP
    case M_EP_TB_1: case M_EP_TC_1: case M_EP_TE_1: case M_EP_TF_1:
      return {1, 0xF8};  // QDP
    case M_ME_ND_1:
      return {0, 0x00};  // NVA without quality
    default:
      return {-1, 0};
  }
}

TimeTagKind TimeTagOf(int typ) {
  if (TypHasCP56(typ)) return TimeTagKind::CP56;
  if (TypHasTime(typ)) return TimeTagKind::CP24;
  return TimeTagKind::None;
}

}  // namespace

ObjectOffsets ObjectOffsetsOf(int typ, bool sq, int j) {
  const int L = ElemLen(typ);
  const int address = (j < 2 || sq || typ >= 128) ? kOfsOa : kOfsOa + (j - 1) * (L + 3);
  // A type the catalogue does not know has no element length: its elements
  // are counted as one octet each.
  const int e = L == 0 && !TypValid(typ) ? 1 : L;
  const int element = sq ? kOfsElem + (j - 1) * e : kOfsElem + (j - 1) * (e + 3);
  return {address, element};
}

int StoredApduLength(const T_Telegramm& te) {
  const int lg = std::clamp<int>(te.lg, 0, kTeBytes);
  return lg - std::min<int>(te.idm, lg);
}

ObjectPlace LocateObject(const T_Telegramm& te, int j, int apduLength) {
  ObjectPlace p;
  p.j = j;
  p.end = std::clamp(apduLength, 0, kTeBytes);
  const ObjectOffsets o = ObjectOffsetsOf(te.typ, IsSequence(te), j);
  p.addressOffset = o.address + 3 < p.end ? o.address : kOfsOa;
  p.address = TeAdr24(te, p.addressOffset);
  if (j > 1 && IsSequence(te) && ObjectCount(te) >= 2) p.address += uint32_t(j - 1);
  p.elementOffset = o.element;
  p.elementLength = ElemLen(te.typ);
  if (j < 1) return p;
  const QualityPlace q = QualityPlaceOf(te.typ);
  if (q.offset >= 0) {
    p.qualityOffset = p.elementOffset + q.offset;
    p.qualityMask = q.mask;
  }
  p.timeTag = TimeTagOf(te.typ);
  if (p.timeTag != TimeTagKind::None) p.timeOffset = p.elementOffset + p.elementLength - TimeTagLength(p.timeTag);
  return p;
}

bool ObjectPlace::Quality(const T_Telegramm& te, uint8_t& q) const {
  if (qualityOffset < 0 || !holds(qualityOffset)) return false;
  q = te.b[qualityOffset] & qualityMask;
  return true;
}

bool ObjectPlace::TimeMinute(const T_Telegramm& te, uint8_t& minute) const {
  const int m = timeOffset + 2;  // behind the two millisecond octets
  if (timeOffset < 0 || m < kOfsElem || !holds(m)) return false;
  minute = te.b[m];
  return true;
}

}  // namespace telebench
