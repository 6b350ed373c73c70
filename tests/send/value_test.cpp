// The value and qualifier grammar of sets and list rows.
#include <gtest/gtest.h>

#include "SendTestSupport.h"
#include "send/SendRecords.h"
#include "send/SendValue.h"

namespace telebench {

namespace {

// Every value function takes the general variable block, whose loaded language table supplies the
// kinds and ranges per type.
class Values : public ::testing::Test {
 protected:
  T_AllgVar av;
  void SetUp() override { sendtest::LoadTexts(av); }
};

TEST_F(Values, KindsAndRangesComeFromTheLanguageTable) {
  // Type 1 is a plain decimal limited to the two states 0 and 1; type 5 is signed, from -64 to 63.
  const ValueKind sp = ValueKindOf(av, 1);
  EXPECT_EQ(sp.kind, vkDecimal);
  EXPECT_EQ(sp.min, 0);
  EXPECT_EQ(sp.max, 1);
  const ValueKind st = ValueKindOf(av, 5);
  EXPECT_EQ(st.min, -64);
  EXPECT_EQ(st.max, 63);
  EXPECT_EQ(ValueKindOf(av, 13).kind, vkFloat);
  EXPECT_EQ(ValueKindOf(av, 107).kind, vkHex);
  EXPECT_EQ(ValueKindOf(av, 107).max, 65535);
  EXPECT_EQ(ValueKindOf(av, 7).kind, vkBits);
  // A bit pattern has no range, so any 32-bit value is accepted.
  EXPECT_FALSE(ValueKindOf(av, 7).ranged());
  EXPECT_EQ(ValueKindOf(av, 102).kind, vkNone);
  EXPECT_EQ(ValueKindOf(av, 22).kind, vkNone);  // not in the pick list
}

TEST_F(Values, Display) {
  // State names follow a space and the number; a value outside the named states, as 7 for type 1,
  // shows only the number.
  EXPECT_EQ(ValueText(av, 1, 1), " 1=ON");
  EXPECT_EQ(ValueText(av, 58, 0), " 0=OFF");
  EXPECT_EQ(ValueText(av, 31, 2), " 2=ON");
  EXPECT_EQ(ValueText(av, 59, 3), " 3=indeterminate");
  EXPECT_EQ(ValueText(av, 47, 1), " 1=LOWER");
  EXPECT_EQ(ValueText(av, 1, 7), " 7");  // no name outside the states
  EXPECT_EQ(ValueText(av, 107, 0x55AA), "$55AA");
  // Bits print in binary without leading zeros, so 5 is 101 and 0 a single 0.
  EXPECT_EQ(ValueText(av, 7, 5), "101");
  EXPECT_EQ(ValueText(av, 7, 0), "0");
  EXPECT_EQ(ValueText(av, 13, FloatAsValue(1234.5f)), "1234.5");
  EXPECT_EQ(ValueText(av, 9, -5), "-5");
}

TEST_F(Values, Reading) {
  struct Case {
    int typ;
    const char* text;
    bool ok;
    int32_t value;
  };
  // Hex takes $ or 0x, decimal D or #, and bits B or b, where x counts as 1 and - as 0, so bx-x is
  // 101 = 5; empty text reads as 0.
  const Case cases[] = {
      {1, " 1=ON", true, 1},        {1, "2", false, 0},           {1, "", true, 0},
      {107, "$55AA", true, 0x55AA}, {107, "0x55aa", true, 0x55AA}, {107, "$10000", false, 0},
      {7, "B101", true, 5},         {7, "bx-x", true, 5},          {7, "B102", false, 0},
      {7, "$FFFFFFFF", true, -1},   {9, "D12", true, 12},          {9, "#-12", true, -12},
      {9, "-40000", false, 0},      {9, "12a", false, 0},          {15, "-2147483648", true, INT32_MIN},
      {15, "2147483648", false, 0}, {31, "=2", false, 0},
  };
  for (const Case& c : cases) {
    // Starting at 99 shows that a refused text sets the output to 0 instead of leaving it.
    int32_t v = 99;
    EXPECT_EQ(ParseValue(av, c.typ, QString::fromUtf8(c.text), v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  int32_t f = 0;
  // Floats accept a decimal comma, surrounding spaces and an exponent; 1e60 is beyond float range
  // and refused.
  ASSERT_TRUE(ParseValue(av, 13, QStringLiteral("1,5"), f));
  EXPECT_EQ(ValueAsFloat(f), 1.5f);
  ASSERT_TRUE(ParseValue(av, 36, QStringLiteral(" -2.25e3 "), f));
  EXPECT_EQ(ValueAsFloat(f), -2250.0f);
  EXPECT_FALSE(ParseValue(av, 13, QStringLiteral("x"), f));
  EXPECT_FALSE(ParseValue(av, 13, QStringLiteral("1e60"), f));
}

TEST_F(Values, TypeChangeAdaptsTheValue) {
  // Integer bits read as a float give a tiny number, so they are replaced by 10000, while a real
  // float is kept.
  EXPECT_EQ(ValueAsFloat(AdaptValue(av, 13, 1)), 10000.0f);  // integer bits are a tiny float
  EXPECT_EQ(ValueAsFloat(AdaptValue(av, 13, 0)), 10000.0f);
  EXPECT_EQ(AdaptValue(av, 13, FloatAsValue(-3.5f)), FloatAsValue(-3.5f));
  // Out of range, type 1 (0..1) gets 1 and types 9 and 107 get 10000; an in-range or unranged
  // value stays.
  EXPECT_EQ(AdaptValue(av, 1, FloatAsValue(10000.0f)), 1);
  EXPECT_EQ(AdaptValue(av, 9, 40000), 10000);  // maximum above 20000
  EXPECT_EQ(AdaptValue(av, 107, -1), 10000);
  EXPECT_EQ(AdaptValue(av, 3, 2), 2);
  EXPECT_EQ(AdaptValue(av, 7, -77), -77);  // no range
}

TEST_F(Values, QualifierColumn) {
  struct Case {
    const char* text;
    bool ok;
    uint8_t q;
  };
  // Bit text fills from the top bit, so B1 is 0x80; more than eight bits, values above 255, empty
  // text and a minus sign are refused.
  const Case cases[] = {
      {"128", true, 128},    {"D5", true, 5},        {"$1F", true, 31},      {"0x10", true, 16},
      {"B1", true, 0x80},    {"b10000001", true, 0x81}, {"BX", true, 0x80}, {"B1234", false, 0},
      {"256", false, 0},     {"B111111111", false, 0}, {"", false, 0},      {"-1", false, 0},
  };
  for (const Case& c : cases) {
    uint8_t q = 0;
    EXPECT_EQ(ParseQualifier(av, QString::fromUtf8(c.text), q), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(q, c.q) << c.text;
    }
  }
}

TEST_F(Values, CauseFollowsTheType) {
  // A cause the type does not admit is replaced by the type's first admissible one; an admissible
  // cause stays.
  EXPECT_EQ(CauseForType(av, 45, 3), 6);   // 3 is no cause of a single command: its first is 6
  EXPECT_EQ(CauseForType(av, 1, 6), 3);    // back to spontaneous
  EXPECT_EQ(CauseForType(av, 1, 20), 20);  // admissible stays
  // Only the six low bits are compared: 0x86 & 0x3F = 6, an admissible cause of type 45.
  EXPECT_TRUE(CauseFits(av, 45, 0x86));    // the six low bits count
  EXPECT_FALSE(CauseFits(av, 45, 3));
}

}  // namespace

}  // namespace telebench
