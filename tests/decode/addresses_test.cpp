/*
 * Tests the conversion between common or object addresses and their text, as driven by bit
 * structures. RebuildAddressFormats derives field widths and printf-style formats from the
 * structures in av.ap, AdrFormat renders a value through them, and AdrParse, AdrParseFewer and
 * StructParse read text back. WithStructures builds a T_AllgVar with a 30-entry text list whose
 * entry 26 is the separator used by StructText, sets both structures and rebuilds, so that every
 * test starts from consistent derived values. Damaged structures must fall back to one-field
 * defaults both before and after a rebuild.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "decode/Addresses.h"
#include "support/Packed.h"

namespace telebench {

namespace {
// Fills the fields in order and leaves the rest zero; anz is the number of widths given, even when
// that is zero, so invalid structures can be built as well.
T_AdrStruktur Struct(std::initializer_list<int> widths) {
  T_AdrStruktur s{};
  s.anz = int32_t(widths.size());
  int i = 0;
  for (int w : widths) s.fd[i++] = w;
  return s;
}

// A station with the given bit structures, derived values rebuilt.
T_AllgVar WithStructures(std::initializer_list<int> ca, std::initializer_list<int> oa) {
  // The text list must exist up to entry 26 before the rebuild, because entry 26 supplies the
  // separator.
  T_AllgVar av;
  for (int n = 0; n < 30; ++n) av.texts.TxtList.append(QString());
  av.texts.TxtList[26] = QStringLiteral("-");
  av.ap.adrca = Struct(ca);
  av.ap.adrioa = Struct(oa);
  RebuildAddressFormats(av);
  return av;
}

uint32_t ParseOr(const T_AllgVar& av, AdrKind k, const char* text, uint32_t fail = 0xDEADBEEF) {
  uint32_t v = 0;
  // Returns the parsed value, or the marker when AdrParse refuses the text, so refusal and value
  // compare in one EXPECT_EQ.
  return AdrParse(av, k, QString::fromUtf8(text), v) ? v : fail;
}
}  // namespace

TEST(Addresses, DefaultsMatchARebuild) {
  T_AllgVar fresh;
  T_AllgVar rebuilt;
  RebuildAddressFormats(rebuilt);
  EXPECT_EQ(fresh.addresses.lgcastr, rebuilt.addresses.lgcastr);
  EXPECT_EQ(fresh.addresses.lgoastr, rebuilt.addresses.lgoastr);
  EXPECT_EQ(fresh.addresses.cafmt, rebuilt.addresses.cafmt);
  EXPECT_EQ(fresh.addresses.oafmt, rebuilt.addresses.oafmt);
  EXPECT_EQ(fresh.addresses.cabrt.anz, rebuilt.addresses.cabrt.anz);
  EXPECT_EQ(fresh.addresses.cabrt.fd[0], rebuilt.addresses.cabrt.fd[0]);
  EXPECT_EQ(fresh.addresses.oabrt.fd[0], rebuilt.addresses.oabrt.fd[0]);
  // The default common address is one field of 16 bits, five digits wide, so 1 is padded to "
  // 1".
  EXPECT_EQ(AdrFormat(fresh, AdrKind::Common, 1), QStringLiteral("    1"));
}

TEST(Addresses, DerivedWidthsAndFormatting) {
  struct Case {
    std::initializer_list<int> ca, oa;
    int lgca, lgoa;
    const char *cafmt, *oafmt;
    uint32_t caValue, oaValue;
    const char *caText, *oaText;
  };
  // Worked example: {16} reaches 65535, five digits, so lgca = 5 + 1 = 6. {8, 8} gives two
  // three-digit fields joined by '-', seven characters, so lgca = 8, and 0x0102 prints as "  1-
  // 2" with the high field first.
  const Case cases[] = {
      {{16}, {24}, 6, 9, "%*d", "%*d", 65535, 66051, "65535", "   66051"},
      {{8, 8}, {8, 8, 8}, 8, 12, "%*d-%*d", "%*d-%*d-%*d", 0x0102, 66051, "  1-  2", "  1-  2-  3"},
      {{4, 12}, {1, 7, 16}, 8, 12, "%*d-%*d", "%*d-%*d-%*d", 0xF123, 0xFFFFFF, "15- 291", "1-127-65535"},
      {{8, 4, 4}, {8, 16}, 10, 10, "%*d-%*d-%*d", "%*d-%*d", 0, 0, "  0- 0- 0", "  0-    0"},
      {{4, 4, 4, 2, 2}, {16, 8}, 13, 10, "%*d-%*d-%*d-%*d-%*d", "%*d-%*d", 0xABCD, 0x123456, "10-11-12-3-1",
       " 4660- 86"},
  };
  for (const Case& c : cases) {
    const T_AllgVar av = WithStructures(c.ca, c.oa);
    SCOPED_TRACE(c.oaText);
    EXPECT_EQ(av.addresses.lgcastr, c.lgca);
    EXPECT_EQ(av.addresses.lgoastr, c.lgoa);
    EXPECT_EQ(av.addresses.cafmt, QString::fromLatin1(c.cafmt));
    EXPECT_EQ(av.addresses.oafmt, QString::fromLatin1(c.oafmt));
    // Fields take bits from the most significant end: {4, 12} splits 0xF123 into 15 and 291. {4,
    // 4, 4, 2, 2} splits 0xABCD into 10, 11, 12, 3 and 1.
    const QString ca = AdrFormat(av, AdrKind::Common, c.caValue);
    const QString oa = AdrFormat(av, AdrKind::Object, c.oaValue);
    EXPECT_EQ(ca, QString::fromLatin1(c.caText));
    EXPECT_EQ(oa, QString::fromLatin1(c.oaText));
    // The total width leaves one column beyond the text.
    EXPECT_EQ(ca.size() + 1, av.addresses.lgcastr);
    EXPECT_EQ(oa.size() + 1, av.addresses.lgoastr);
  }
}

TEST(Addresses, FormatAndParseRoundTrip) {
  // The structures include uneven and five-field layouts; the values cross the field boundaries,
  // for example 0x7FFFFF and 0x800000, and reach the 24-bit maximum.
  const std::initializer_list<int> oaStructs[] = {{24}, {8, 8, 8}, {1, 7, 16}, {4, 4, 4, 4, 8}, {16, 8}};
  const uint32_t values[] = {0, 1, 255, 256, 66051, 0x7FFFFF, 0x800000, 0xABCDEF, 0xFFFFFF};
  for (const auto& oa : oaStructs) {
    const T_AllgVar av = WithStructures({8, 8}, oa);
    for (uint32_t v : values) {
      const QString t = AdrFormat(av, AdrKind::Object, v);
      EXPECT_EQ(ParseOr(av, AdrKind::Object, t.toUtf8().constData()), v) << t.toStdString();
    }
    for (uint32_t v : {0u, 0x0102u, 0xFFFFu}) {
      const QString t = AdrFormat(av, AdrKind::Common, v);
      EXPECT_EQ(ParseOr(av, AdrKind::Common, t.toUtf8().constData()), v) << t.toStdString();
    }
  }
}

TEST(Addresses, ParseStructuredPlainAndHexadecimal) {
  // The marker lies outside every valid address range, so it can never be mistaken for a parsed
  // value.
  const uint32_t F = 0xDEADBEEF;
  const T_AllgVar av = WithStructures({8, 8}, {8, 8, 8});
  struct Case {
    AdrKind kind;
    const char* text;
    uint32_t value;  // F: refused
  };
  const Case cases[] = {
      {AdrKind::Object, "1-2-3", 66051},
      {AdrKind::Object, "66051", 66051},            // a plain number under a structure
      {AdrKind::Object, "  1 / 2 .3  ", 66051},     // any non-digit separates
      {AdrKind::Object, "$01-$2-$03", 66051},
      {AdrKind::Object, "$10203", 66051},           // plain hexadecimal
      {AdrKind::Object, "255-255-255", 0xFFFFFF},
      {AdrKind::Object, "16777215", 0xFFFFFF},
      {AdrKind::Object, "16777216", F},             // plain, out of range
      {AdrKind::Object, "1-256-3", F},              // field out of range
      {AdrKind::Object, "1-2", F},                  // too few fields
      {AdrKind::Object, "1-2-3-4", F},              // too many fields
      {AdrKind::Object, "1-2-3-4-5-6", F},
      {AdrKind::Object, "-5", F},                   // negative, not the field 5
      {AdrKind::Object, "", F},
      {AdrKind::Object, "FF", F},                   // hexadecimal needs the marker
      {AdrKind::Object, "1-2$-3", F},               // a run that does not convert ends the scan
      {AdrKind::Object, "$", F},
      {AdrKind::Object, "99999999999999999999", F}, // overflow
      {AdrKind::Common, "1-2", 0x0102},
      {AdrKind::Common, "65535", 65535},
      {AdrKind::Common, "$FFFF", 65535},
      {AdrKind::Common, "65536", F},
      {AdrKind::Common, "1-2-3", F},
      {AdrKind::Ip, "192.168.0.1", 0xC0A80001},
      {AdrKind::Ip, "$C0.$A8.0.1", 0xC0A80001},
      {AdrKind::Ip, "192.168.0", F},
      {AdrKind::Ip, "256.0.0.1", F},
      {AdrKind::Ip, "3232235521", F},               // only the dotted form
  };
  for (const Case& c : cases) EXPECT_EQ(ParseOr(av, c.kind, c.text, F), c.value) << c.text;

  // The hexadecimal marker comes from the text table.
  T_AllgVar hash = av;
  hash.texts.khex = u'#';
  EXPECT_EQ(ParseOr(hash, AdrKind::Common, "#FF-#10"), 0xFF10u);
  // Once khex is '#', '$' is no longer a marker and the text is refused.
  EXPECT_EQ(ParseOr(hash, AdrKind::Common, "$FF-$10"), F);
}

TEST(Addresses, ParseFewerFillsTheLastFields) {
  // Common address {16} and object structure {8, 8, 8}: only the object structure is parsed below.
  const T_AllgVar av = WithStructures({16}, {8, 8, 8});
  const uint32_t F = 0xDEADBEEF;
  const std::pair<const char*, uint32_t> cases[] = {
      {"5-7", 0x000507}, {"1-2-3", 0x010203}, {"1234", 1234}, {"5-256", F}, {"1-2-3-4", F}, {"", F}};
  for (const auto& [text, value] : cases) {
    uint32_t v = 0;
    // AdrParseFewer fills the structure from the right: "5-7" under {8, 8, 8} becomes 0, 5, 7,
    // that is 0x000507, whereas AdrParse refuses the same text.
    EXPECT_EQ(AdrParseFewer(av, AdrKind::Object, QString::fromLatin1(text), v) ? v : F, value) << text;
  }
  uint32_t v = 0;
  EXPECT_FALSE(AdrParse(av, AdrKind::Object, u"5-7", v));
}

TEST(Addresses, StructParse) {
  struct Case {
    const char* text;
    int total;
    bool ok;
  };
  // A structure is accepted only with one to five fields, each at least 1, that add up exactly to
  // the given total: "4-4" fails against 16 because 8 ≠ 16, and "8-0-8" fails because of its zero
  // field.
  const Case cases[] = {
      {"8-8-8", 24, true},  {"16", 16, true},      {"24", 24, true},   {"12 12", 24, true},
      {"$8-$10", 24, true}, {"8-7", 16, false},    {"8-0-8", 16, false}, {"4-4", 16, false},
      {"", 16, false},      {"16", 24, false},     {"x", 16, false},
      {"4-4-4-4-4-4", 24, false},
      {"8-4-4-4-4-4", 24, false},  // six fields, even though the first five add up
      {"1-1-1-1-12", 16, true},
  };
  for (const Case& c : cases) {
    // The structure is preset to 99 so that any write made on refusal shows up.
    T_AdrStruktur out = Struct({99});
    EXPECT_EQ(StructParse(QString::fromLatin1(c.text), u'$', c.total, out), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(out.fd[0], 99) << "a refused text leaves the structure alone";
    }
  }
  T_AdrStruktur s{};
  // Blanks around the numbers are allowed, and the fields beyond anz are left zero.
  ASSERT_TRUE(StructParse(u" 8 - 8 - 8 ", u'$', 24, s));
  EXPECT_EQ(s.anz, 3);
  EXPECT_EQ(s.fd[2], 8);
  EXPECT_EQ(s.fd[3], 0);

  T_AllgVar av = WithStructures({16}, {24});
  av.texts.TxtList[26] = QStringLiteral(" / ");
  EXPECT_EQ(StructText(av, s), QStringLiteral("8 / 8 / 8"));
  // Each field shows its range 0..2^w−1, joined by " - " with a leading blank.
  EXPECT_EQ(StructRangeText(s), QStringLiteral(" 0..255 - 0..255 - 0..255"));
  EXPECT_EQ(StructRangeText(Struct({1, 7, 16})), QStringLiteral(" 0..1 - 0..127 - 0..65535"));
}

TEST(Addresses, DamagedStructuresFallBackToOneField) {
  // A bit structure from a damaged file header must neither be used nor read
  // beyond its five fields.
  const T_AdrStruktur bad[] = {Struct({}), Struct({8, 8, 7}), Struct({8, 0, 16}), Struct({24, 8, -8}),
                               T_AdrStruktur{1000, {24, 0, 0, 0, 0}}, T_AdrStruktur{-3, {24}},
                               Struct({64, -40})};
  // The bad structures cover an empty one, a wrong sum, a zero field, a negative field, a count of
  // 1000, a negative count, and widths that add up to 24 only through a negative field.
  for (const T_AdrStruktur& b : bad) {
    T_AllgVar av;
    av.ap.adrioa = b;
    av.ap.adrca = b;
    // Even before a rebuild, formatting and parsing treat a damaged structure as one 24-bit field
    // and give the same text as {24}.
    EXPECT_EQ(AdrFormat(av, AdrKind::Object, 66051), QStringLiteral("   66051")) << "before a rebuild";
    uint32_t v = 0;
    EXPECT_TRUE(AdrParse(av, AdrKind::Object, u"66051", v));
    RebuildAddressFormats(av);
    // The rebuild replaces the object structure with {24} and the common structure with {16}, with
    // the derived widths 9 and 6; Unpacked reads the packed fields.
    EXPECT_EQ(Unpacked(av.ap.adrioa.anz), 1);
    EXPECT_EQ(Unpacked(av.ap.adrioa.fd[0]), 24);
    EXPECT_EQ(Unpacked(av.ap.adrca.fd[0]), 16);
    EXPECT_EQ(av.addresses.lgoastr, 9);
    EXPECT_EQ(av.addresses.lgcastr, 6);
  }
}

}  // namespace telebench
