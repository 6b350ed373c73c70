// The single-set text file: its lines, every refusal, and the round trip.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cstring>

#include "SendTestSupport.h"
#include "send/SendRecords.h"
#include "send/SetFile.h"
#include "support/Packed.h"

namespace telebench {

namespace {

// Each test gets its own general variable block with the texts loaded, because set defaults and
// the text form are built from that block.
class SetFile : public ::testing::Test {
 protected:
  T_AllgVar av;
  void SetUp() override {
    // Pins Qt's default locale to C so that numbers formatted or read through a default QLocale do
    // not depend on the machine running the tests.
    QLocale::setDefault(QLocale::c());
    sendtest::LoadTexts(av);
  }
  // Compares every byte of the two sets, padding included, so a round trip only passes if nothing
  // in the set changes at all.
  static bool Same(const T_SendSet& a, const T_SendSet& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  SetLoadResult Read(const QString& text, T_SendSet& s) { return ReadSetText(av, text, s); }
};

// Three lines, each ended by CR LF: a header of sixteen fields, an extension line of twelve with
// the empty file name as its eighth, and the raw line holding only its byte count 0.
TEST_F(SetFile, LinesOfTheDefaultTestCommand) {
  EXPECT_EQ(SetFileText(av, DefaultSet(av, 10)),
            "C_TS_TA_1;0;0;1;2;0;0;0;0;107;6;0;0;0;21930;0;\r\n"
            "0;0;0;0;0;0;0;;0;0;0;0;\r\n"
            "0;\r\n");
}

// The target starts as the next default set, wrapping from kSets back to set 1, so any field the
// reader failed to write would keep a different value and fail the byte comparison.
TEST_F(SetFile, EveryDefaultSetComesBackAsItWas) {
  for (int i = 1; i <= kSets; ++i) {
    const T_SendSet want = DefaultSet(av, i);
    T_SendSet s = DefaultSet(av, i % kSets + 1);
    ASSERT_EQ(Read(SetFileText(av, want), s), SetLoadResult::Ok) << i;
    EXPECT_TRUE(Same(s, want)) << "set " << i;
  }
}

TEST_F(SetFile, EverythingTheFileCarriesComesBack) {
  T_SendSet a = DefaultSet(av, 1);
  // Written out, the semicolon becomes a space, because it would otherwise split the header into
  // one field too many.
  a.h.name.set(QStringLiteral("Breaker 7; feeder"));  // the separator cannot stay in a name
  a.h.trigger = trMinute;
  a.h.trigMinute = 45;
  a.h.count = 0;
  a.h.endCode = 4;
  a.h.linePos = 17;
  // Wait, common and object address sit at the top of what the header accepts; 100001 and a 24-bit
  // overflow are refused below.
  a.h.wait = 100000;
  a.h.typ = 61;
  a.h.cot = 7;
  a.h.ori = 200;
  a.h.ca = 65535;
  a.h.oa = 0xFFFFFF;
  a.h.value = -123456;
  a.h.qual = 0x80;
  a.h.cotExt = 0xC0;
  a.h.ms1 = 59999;
  a.h.numQual = 127;
  a.h.flags1 = 15;
  a.h.transient = 0x80;
  a.h.time1 = sendtest::DateTimeNumber(QDate(2024, 2, 29), QTime(13, 14, 15, 250));
  a.h.flags2 = 5;
  a.h.ms2 = 12;
  a.h.time2 = 45000.125;
  a.file.set(QStringLiteral("data.csv"));
  a.rawCount = 5;
  // The raw bytes include 0xFF, the highest value a raw field may hold.
  std::memcpy(a.raw, "\x68\x04\x43\x00\xFF", 5);
  T_SendSet b = DefaultSet(av, 2);
  ASSERT_EQ(Read(SetFileText(av, a), b), SetLoadResult::Ok);
  // Only the name is expected to differ, with the semicolon turned into a space; every other byte
  // must survive the text form.
  a.h.name.set(QStringLiteral("Breaker 7  feeder"));
  EXPECT_TRUE(Same(a, b));
}

TEST_F(SetFile, AHeaderThatDoesNotReadLeavesTheSetUnchanged) {
  const T_SendSet before = DefaultSet(av, 3);
  const char* bad[] = {
      "x;5;0;1;2;0;0;0;0;30;3;0;0;0;1;0;",       // trigger 5
      "x;1;258;1;2;0;0;0;0;30;3;0;0;0;1;0;",     // n above 257
      "x;0;0;100001;2;0;0;0;0;30;3;0;0;0;1;0;",  // number
      "x;0;0;1;0;0;0;0;0;30;3;0;0;0;1;0;",       // end 0
      "x;0;0;1;5;0;0;0;0;30;3;0;0;0;1;0;",       // end 5
      "x;0;0;1;2;100001;0;0;0;30;3;0;0;0;1;0;",  // offset 24
      "x;0;0;1;2;0;100001;0;0;30;3;0;0;0;1;0;",  // wait
      "x;0;0;1;2;0;0;3;0;30;3;0;0;0;1;0;",       // first 0
      "x;0;0;1;2;0;0;0;65536;30;3;0;0;0;1;0;",   // second 0
      "x;0;0;1;2;0;0;0;0;256;3;0;0;0;1;0;",      // type
      "x;0;0;1;2;0;0;0;0;30;3;256;0;0;1;0;",     // originator
      "x;0;0;1;2;0;0;0;0;30;3;0;0;0;1;256;",     // quality
      "x;0;0;1;2;0;0;0;0;30;3;",                 // 11 separators
      "x;zero;0;1;2;0;0;0;0;30;3;0;0;0;1;0;",
  };
  // Each header is followed by a valid second line, so the refusal comes from the header alone,
  // and the set must be untouched, with no field half-read.
  for (const char* h : bad) {
    T_SendSet s = before;
    EXPECT_EQ(Read(QString::fromUtf8(h) + "\r\n0;0;0;0;0;0;0;\r\n", s), SetLoadResult::BadHeader) << h;
    EXPECT_TRUE(Same(s, before)) << h;
  }
  T_SendSet s = before;
  // A header without a second line is too short, and so is empty text; neither changes the set.
  EXPECT_EQ(Read(QStringLiteral("x;0;0;1;2;0;0;0;0;30;3;0;0;0;1;0;\r\n"), s), SetLoadResult::TooShort);
  EXPECT_EQ(Read(QString(), s), SetLoadResult::TooShort);
  EXPECT_TRUE(Same(s, before));
}

TEST_F(SetFile, WhatTheHeaderAccepts) {
  T_SendSet s = DefaultSet(av, 1);
  // Minute 60 passes the file's range although the editor stops at 59;
  // unreadable addresses become 0, an unreadable value 0.
  ASSERT_EQ(Read(QStringLiteral("m;3;60;5;4;0;0;2;65535;31;20;1;1-2-3;x;v;4;\r\n0;\r\n"), s), SetLoadResult::Ok);
  EXPECT_EQ(s.h.trigger, trMinute);
  EXPECT_EQ(s.h.trigMinute, 60);
  EXPECT_EQ(s.h.endCode, 4);
  EXPECT_EQ(s.h.ca, 0u);
  EXPECT_EQ(s.h.oa, 0u);
  EXPECT_EQ(s.h.value, 0);
  EXPECT_EQ(s.h.qual, 4);
  // Twelve separators: the later fields keep what the set had.
  s.h.ca = 9;
  // Twelve fields are the fewest a header may have; with trigger 1, the number after it lands in
  // trigPar, where trigger 3 put it in trigMinute.
  ASSERT_EQ(Read(QStringLiteral("n;1;45;1;2;0;0;0;0;45;6;0;\r\n0;\r\n"), s), SetLoadResult::Ok);
  EXPECT_EQ(s.h.trigPar, 45);
  EXPECT_EQ(s.h.ca, 9u);
  EXPECT_EQ(s.h.name.str(), "n");
}

TEST_F(SetFile, ExtensionAndRawLinesReadUpToTheirFirstBadField) {
  T_SendSet s = DefaultSet(av, 1);
  ASSERT_EQ(Read(QStringLiteral("n;0;0;1;2;0;0;0;0;30;3;0;0;0;1;0;\r\n"
                                "128;60000;7;1;0;0;0;f;1;\r\n"
                                "4;1;2;300;4;\r\n"),
                 s),
            SetLoadResult::Ok);
  EXPECT_EQ(s.h.cotExt, 128);
  EXPECT_EQ(s.h.ms1, 0);      // 60000 is out of range: reading stops there
  EXPECT_EQ(s.h.numQual, 0);
  EXPECT_TRUE(s.file.str().isEmpty());
  EXPECT_EQ(s.rawCount, 2);   // up to the byte out of range
  EXPECT_EQ(s.raw[1], 2);

  // Four separators are too few for an extension line; the time tags take
  // a decimal comma as well.
  ASSERT_EQ(Read(QStringLiteral("n;0;0;1;2;0;0;0;0;30;3;0;0;0;1;0;\r\n1;2;3;4;\r\n"), s), SetLoadResult::Ok);
  // The four-field line is ignored as a whole, so cotExt still holds 128 from the previous read.
  EXPECT_EQ(s.h.cotExt, 128);
  ASSERT_EQ(Read(QStringLiteral("n;0;0;1;2;0;0;0;0;30;3;0;0;0;1;0;\r\n0;0;0;0;0;0;0;f.csv;45000,5;3;7;nan;\r\n"), s),
            SetLoadResult::Ok);
  // The decimal comma in 45000,5 is read as 45000.5; the time tag is stored packed and unpacked
  // here for comparison.
  EXPECT_EQ(Unpacked(s.h.time1), 45000.5);
  EXPECT_EQ(s.h.flags2, 3);
  EXPECT_EQ(s.h.ms2, 7);
  // The unreadable second time tag becomes 0 while the fields before it are kept.
  EXPECT_EQ(Unpacked(s.h.time2), 0.0);
  EXPECT_EQ(s.file.str(), "f.csv");
}

TEST_F(SetFile, FilesOnDisk) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("set.set"));
  T_SendSet a = DefaultSet(av, 9);
  a.h.oa = 77;
  QString error;
  ASSERT_TRUE(SaveSendTelegramText(av, path, a, &error)) << error.toStdString();
  T_SendSet b = DefaultSet(av, 1);
  ASSERT_EQ(LoadSendTelegramText(av, path, b), SetLoadResult::Ok);
  EXPECT_TRUE(Same(a, b));

  // A missing file is reported as unreadable rather than as a bad header.
  EXPECT_EQ(LoadSendTelegramText(av, dir.filePath(QStringLiteral("none.set")), b), SetLoadResult::Unreadable);
  // Saving into a directory that does not exist fails and leaves a message in the error text.
  EXPECT_FALSE(SaveSendTelegramText(av, dir.filePath(QStringLiteral("no/such/dir.set")), a, &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace

}  // namespace telebench
