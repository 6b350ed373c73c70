// Where object j of an ASDU lies, for every type identification with SQ = 0
// and SQ = 1: address, element, quality octet and time tag, bounded by the
// stored length.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "decode/Catalogue.h"
#include "decode/ObjectLocator.h"
#include "decode/TypeIds.h"

namespace telebench {

namespace {

// The quality octet of the monitored types as the standard lays out their
// elements: its place inside the element and the bits that are quality flags.
struct Quality {
  int offset;
  uint8_t mask;
};
const std::map<int, Quality> kQuality = {
    {M_SP_NA_1, {0, 0xF0}}, {M_SP_TA_1, {0, 0xF0}}, {M_DP_NA_1, {0, 0xF0}}, {M_DP_TA_1, {0, 0xF0}},
    {M_ST_NA_1, {1, 0xF1}}, {M_ST_TA_1, {1, 0xF1}}, {M_BO_NA_1, {4, 0xF1}}, {M_BO_TA_1, {4, 0xF1}},
    {M_ME_NA_1, {2, 0xF1}}, {M_ME_TA_1, {2, 0xF1}}, {M_ME_NB_1, {2, 0xF1}}, {M_ME_TB_1, {2, 0xF1}},
    {M_ME_NC_1, {4, 0xF1}}, {M_ME_TC_1, {4, 0xF1}}, {M_IT_NA_1, {4, 0x80}}, {M_IT_TA_1, {4, 0x80}},
    {M_EP_TA_1, {0, 0xF8}}, {M_EP_TB_1, {1, 0xF8}}, {M_EP_TC_1, {1, 0xF8}}, {M_PS_NA_1, {4, 0xF1}},
    {M_ME_ND_1, {0, 0x00}}, {M_SP_TB_1, {0, 0xF0}}, {M_DP_TB_1, {0, 0xF0}}, {M_ST_TB_1, {1, 0xF1}},
    {M_BO_TB_1, {4, 0xF1}}, {M_ME_TD_1, {2, 0xF1}}, {M_ME_TE_1, {2, 0xF1}}, {M_ME_TF_1, {4, 0xF1}},
    {M_IT_TB_1, {4, 0x80}}, {M_EP_TD_1, {0, 0xF8}}, {M_EP_TE_1, {1, 0xF8}}, {M_EP_TF_1, {1, 0xF8}},
};

constexpr int kObjects = 3;
constexpr uint32_t kFirst = 0x030201;

// Type t with three objects, every octet of b numbered, the addresses set:
// SQ = 0 one address per object (kFirst + 0x10 * (j - 1)), SQ = 1 one address.
T_Telegramm Telegram(int t, bool sq) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = taI;
  te.typ = uint8_t(t);
  te.struk = uint8_t(kObjects | (sq ? 0x80 : 0));
  for (int i = 15; i < kTeBytes; ++i) te.b[i] = uint8_t(i);
  const int L = ElemLen(t);
  const int e = L == 0 && !TypValid(t) ? 1 : L;
  for (int j = 1; j <= (sq ? 1 : kObjects); ++j) {
    const int a = 12 + (j - 1) * (L + 3);
    const uint32_t v = kFirst + 0x10 * uint32_t(j - 1);
    te.b[a] = uint8_t(v);
    te.b[a + 1] = uint8_t(v >> 8);
    te.b[a + 2] = uint8_t(v >> 16);
  }
  te.lg = int16_t(sq ? 15 + kObjects * e : 12 + kObjects * (e + 3));
  return te;
}

}  // namespace

TEST(ObjectLocator, EveryTypeWithBothStructures) {
  for (int t = 0; t < 256; ++t) {
    for (const bool sq : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "type " << t << (sq ? " SQ=1" : " SQ=0"));
      const T_Telegramm te = Telegram(t, sq);
      const int L = ElemLen(t);
      const int e = L == 0 && !TypValid(t) ? 1 : L;  // elements of unknown types count one octet
      const auto q = kQuality.find(t);
      const bool cp56 = TypHasCP56(t), cp24 = TypHasTime(t) && !cp56;
      for (int j = 1; j <= kObjects; ++j) {
        const ObjectPlace o = LocateObject(te, j, te.lg);
        EXPECT_EQ(o.j, j);
        EXPECT_EQ(o.end, te.lg);
        EXPECT_EQ(o.elementLength, L);
        const ObjectOffsets w = ObjectOffsetsOf(t, sq, j);
        EXPECT_EQ(w.element, o.elementOffset);
        if (sq) {
          EXPECT_EQ(o.addressOffset, 12);
          EXPECT_EQ(o.address, kFirst + uint32_t(j - 1));
          EXPECT_EQ(o.elementOffset, 15 + (j - 1) * e);
        } else {
          const int a = t >= 128 ? 12 : 12 + (j - 1) * (L + 3);
          // The last object's address needs an octet behind it, else the first stands in.
          const int read = a + 3 < te.lg ? a : 12;
          EXPECT_EQ(o.addressOffset, read);
          EXPECT_EQ(o.address, read == 12 ? kFirst : kFirst + 0x10 * uint32_t(j - 1));
          EXPECT_EQ(o.elementOffset, 15 + (j - 1) * (e + 3));
        }
        if (q != kQuality.end()) {
          EXPECT_EQ(o.qualityOffset, o.elementOffset + q->second.offset);
          EXPECT_EQ(o.qualityMask, q->second.mask);
          uint8_t bits = 0;
          ASSERT_TRUE(o.Quality(te, bits));
          EXPECT_EQ(bits, te.b[o.qualityOffset] & q->second.mask);
        } else {
          uint8_t bits = 0;
          EXPECT_EQ(o.qualityOffset, -1);
          EXPECT_FALSE(o.Quality(te, bits));
        }
        const TimeTagKind kind = cp56 ? TimeTagKind::CP56 : cp24 ? TimeTagKind::CP24 : TimeTagKind::None;
        EXPECT_EQ(o.timeTag, kind);
        uint8_t minute = 0;
        if (kind == TimeTagKind::None) {
          EXPECT_EQ(o.timeOffset, -1);
          EXPECT_FALSE(o.TimeMinute(te, minute));
        } else {
          EXPECT_EQ(o.timeOffset, o.elementOffset + L - TimeTagLength(kind));
          ASSERT_TRUE(o.TimeMinute(te, minute));
          EXPECT_EQ(minute, te.b[o.timeOffset + 2]);
        }
        EXPECT_TRUE(o.complete());
      }
    }
  }
}

TEST(ObjectLocator, NothingIsReadBeyondTheApdu) {
  // M_ME_TF_1 (float, QDS, CP56): the third object cut in its time tag.
  T_Telegramm te = Telegram(M_ME_TF_1, false);
  const ObjectPlace whole = LocateObject(te, 3, te.lg);
  const ObjectPlace cut = LocateObject(te, 3, whole.timeOffset + 2);  // the minute octet is gone
  uint8_t b = 0;
  EXPECT_FALSE(cut.complete());
  EXPECT_TRUE(cut.Quality(te, b));
  EXPECT_FALSE(cut.TimeMinute(te, b));
  EXPECT_FALSE(LocateObject(te, 3, whole.qualityOffset).Quality(te, b));
  // Its address cut too: the first object's address stands in.
  EXPECT_EQ(LocateObject(te, 3, whole.addressOffset + 2).address, kFirst);
  // Identity octets behind a stored APDU are not part of it.
  te.lg = int16_t(te.lg + 12);
  te.idm = 12;
  EXPECT_EQ(StoredApduLength(te), whole.end);
  te.idm = 200;  // a damaged count
  EXPECT_EQ(StoredApduLength(te), 0);
  te.lg = 400;
  te.idm = 0;
  EXPECT_EQ(StoredApduLength(te), kTeBytes);
}

TEST(ObjectLocator, BuildersGetTheSameOffsetsWithoutATelegram) {
  // A send list writes object 2 of a M_ME_NC_1 at these octets.
  EXPECT_EQ(ObjectOffsetsOf(M_ME_NC_1, false, 2).address, 12 + 8);
  EXPECT_EQ(ObjectOffsetsOf(M_ME_NC_1, false, 2).element, 15 + 8);
  EXPECT_EQ(ObjectOffsetsOf(M_ME_NC_1, true, 2).address, 12);
  EXPECT_EQ(ObjectOffsetsOf(M_ME_NC_1, true, 2).element, 15 + 5);
}

}  // namespace telebench
