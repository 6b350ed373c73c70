// The set editor's rules: the fields of a type, the qualifier check lists,
// the raw hexadecimal field and what counts as a change.
#include <gtest/gtest.h>

#include "SendTestSupport.h"
#include "core/TextIds.h"
#include "send/SendValue.h"
#include "send/SetLayout.h"

namespace telebench {

namespace {

// Each test starts from a fresh T_AllgVar with the texts loaded, so label and list ids can be
// checked against real wordings through GetText.
class Layout : public ::testing::Test {
 protected:
  T_AllgVar av;
  void SetUp() override { sendtest::LoadTexts(av); }
};

TEST_F(Layout, FieldsByType) {
  const SetFields sp = SetFieldsOf(av, 30);
  EXPECT_TRUE(sp.value);
  // valueLabel is an offset from kTxtValueLabelFirst, so +10 is the eleventh entry of the pick
  // list.
  EXPECT_EQ(sp.valueLabel, kTxtValueLabelFirst + 10);  // position 11 in the pick list
  EXPECT_EQ(sp.qualifier, qkQuality4);
  EXPECT_EQ(sp.qualifierColumns, 4);
  EXPECT_TRUE(sp.timeRow);
  EXPECT_TRUE(sp.dateRow);
  EXPECT_FALSE(sp.transient);

  EXPECT_TRUE(SetFieldsOf(av, 32).transient);
  // The upper bound of the qualifier number differs by type: 31 for types 37 and 45, 127 for 62,
  // 63 for 112.
  EXPECT_EQ(SetFieldsOf(av, 37).qualifierNumber.hi, 31);
  EXPECT_TRUE(SetFieldsOf(av, 39).elapsed);
  EXPECT_EQ(SetFieldsOf(av, 45).qualifierNumber.hi, 31);   // QU
  EXPECT_EQ(SetFieldsOf(av, 62).qualifierNumber.hi, 127);  // QL
  EXPECT_EQ(SetFieldsOf(av, 112).qualifierNumber.hi, 63);  // KPA
  EXPECT_EQ(SetFieldsOf(av, 101).qualifierList, kTxtCounterQualifier);
  EXPECT_EQ(SetFieldsOf(av, 120).qualifier, qkFile);
  EXPECT_FALSE(SetFieldsOf(av, 102).value);  // no value to send
  EXPECT_FALSE(SetFieldsOf(av, 103).value);
  EXPECT_TRUE(SetFieldsOf(av, 103).dateRow);
  EXPECT_TRUE(SetFieldsOf(av, 127).twoTimeTags);
  EXPECT_TRUE(SetFieldsOf(av, 126).directory);
  EXPECT_FALSE(SetFieldsOf(av, 129).asdu);
  EXPECT_TRUE(SetFieldsOf(av, 131).rawHex);
  EXPECT_TRUE(SetFieldsOf(av, 133).dataFile);
  EXPECT_FALSE(SetFieldsOf(av, 1).timeRow);
  // Every field label the editor shows has a wording.
  for (int t = 0; t < 134; ++t) {
    const SetFields f = SetFieldsOf(av, t);
    EXPECT_TRUE(!f.value || !av.GetText(f.valueLabel).isEmpty()) << t;
    EXPECT_TRUE(!f.qualifierList || !av.GetText(f.qualifierList).isEmpty()) << t;
    EXPECT_TRUE(!f.qualifierHint || !av.GetText(f.qualifierHint).isEmpty()) << t;
  }
}

// QualifierItemBit maps a check-list row to its bit, counting down from the top: row 0 of the
// four-item quality list is bit 7, row 3 is bit 4.
TEST_F(Layout, CheckListItemsFromTheTopBit) {
  EXPECT_EQ(QualifierItemBit(qkQuality4, 0), 7);  // IV
  EXPECT_EQ(QualifierItemBit(qkQuality4, 3), 4);  // BL
  EXPECT_EQ(QualifierItemBit(qkQuality5, 4), 0);  // OV
  EXPECT_EQ(QualifierItemBit(qkCounter, 2), 5);
}

TEST_F(Layout, RawHexField) {
  // Digits pair up from the left, so an odd one out stands alone: "123" gives 12 and 03. Anything
  // not a hex digit separates, as the comma, semicolon, newline and "x" below show.
  EXPECT_EQ(ParseRawHex(QStringLiteral("1 2 3")).toHex(' '), "01 02 03");
  EXPECT_EQ(ParseRawHex(QStringLiteral("123")).toHex(' '), "12 03");
  EXPECT_EQ(ParseRawHex(QStringLiteral("68,4;a\nFFx")).toHex(' '), "68 04 0a ff");
  // 600 digits would make 300 octets; the parser stops at kRawMax.
  EXPECT_EQ(ParseRawHex(QString(600, u'7')).size(), kRawMax);
  QByteArray b;
  for (int i = 0; i < 12; ++i) b.append(char(i * 17));
  // RawHexText puts ten octets on a line in upper case, and its text parses back to the same
  // bytes.
  EXPECT_EQ(RawHexText(b), "00 11 22 33 44 55 66 77 88 99\nAA BB");
  EXPECT_EQ(ParseRawHex(RawHexText(b)), b);
}

TEST_F(Layout, EndDigitAndChanges) {
  T_SendSet a = DefaultSet(av, 1);
  EXPECT_EQ(EndDigit(a.h), 1);
  a.h.endCode = 0;
  EXPECT_EQ(EndDigit(a.h), 0);
  // An end code of 0 yields send code 2, the same as digit 1; digit 2 yields 4.
  EXPECT_EQ(SendCodeOf(a.h), 2);  // 0 also addresses ES1
  a.h.endCode = EndCodeOfDigit(2);
  EXPECT_EQ(SendCodeOf(a.h), 4);

  T_SendSet b = a;
  b.h.focus = 9;
  b.h.state = rsWaiting;
  b.h.waitEnd = 77;
  // Focus, run state and waiting end are not part of what counts as a change. Raw octets and ms2
  // are.
  EXPECT_FALSE(SetsDiffer(a, b));
  b.raw[263] = 1;
  EXPECT_TRUE(SetsDiffer(a, b));
  b = a;
  b.h.ms2 = 1;
  EXPECT_TRUE(SetsDiffer(a, b));
}

}  // namespace

namespace {

TEST_F(Layout, WhatTheEditorsRefuse) {
  T_SendSet s = DefaultSet(av, 1);
  // FirstBadField reports the first field the editor would refuse, or None when every field
  // passes.
  EXPECT_EQ(FirstBadField(av, s), SetField::None);
  s.h.value = 2;  // a single point is 0 or 1
  EXPECT_EQ(FirstBadField(av, s), SetField::Value);
  s.h.value = 1;
  s.h.cot = 6;
  EXPECT_EQ(FirstBadField(av, s), SetField::Cause);
  s.h.cot = 3;
  s.h.trigger = trMinute;
  s.h.trigMinute = 60;  // the file takes it, the editor does not
  EXPECT_EQ(FirstBadField(av, s), SetField::TriggerPar);
  s.h.trigMinute = 59;
  s.h.wait = 1000001;
  EXPECT_EQ(FirstBadField(av, s), SetField::Wait);
  s.h.wait = 0;
  s.h.endCode = 3;
  EXPECT_EQ(FirstBadField(av, s), SetField::End);
  s.h.endCode = 4;

  // Type 11 accepts qualifier numbers up to 31 only.
  T_SendSet c = DefaultSet(av, 11);  // C_SC_TA_1
  c.h.numQual = 32;
  EXPECT_EQ(FirstBadField(av, c), SetField::QualifierNumber);
  c.h.numQual = 31;
  EXPECT_EQ(FirstBadField(av, c), SetField::None);

  // A type change adapts value and cause.
  ChangeSetType(av, s, 45);
  // Cause 3 is not accepted for type 45 (see the row check below), so the type change moves it to
  // 6. Type 13 sets a float value of 10000.
  EXPECT_EQ(s.h.cot, 6);
  EXPECT_EQ(FirstBadField(av, s), SetField::None);
  ChangeSetType(av, s, 13);
  EXPECT_EQ(ValueAsFloat(s.h.value), 10000.0f);

  T_ListRow r = DefaultRow();
  ChangeRowType(av, r, 45);  // entering type 45 in a row with cause 3
  EXPECT_EQ(r.cot, 6);
  EXPECT_TRUE(RowTypeAccepted(45));
  // Types outside 1..113 are refused, and so is 22 inside that range.
  EXPECT_FALSE(RowTypeAccepted(120));  // typed as 1..113
  EXPECT_FALSE(RowTypeAccepted(22));
  EXPECT_TRUE(RowCauseAccepted(av, 45, 0x46));
  EXPECT_FALSE(RowCauseAccepted(av, 45, 3));
  // A cause of 256 does not fit the octet and is refused like any unlisted cause.
  EXPECT_FALSE(RowCauseAccepted(av, 45, 256));
}

}  // namespace

}  // namespace telebench
