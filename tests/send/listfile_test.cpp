// List rows as lines, the clipboard of the list editor, and the list file
// with its continuation into the next list.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "SendTestSupport.h"
#include "send/ListFile.h"
#include "send/ListRows.h"
#include "send/SendRecords.h"
#include "send/SetFile.h"

namespace telebench {

namespace {

class Lists : public ::testing::Test {
 protected:
  T_AllgVar av;
  std::unique_ptr<SendDefinitions> d;
  void SetUp() override {
    sendtest::LoadTexts(av);
    d = DefaultDefinitions(av);
  }
  LineKind Read(const QString& line, T_ListRow& r, T_RowSide& s) { return ReadListRow(av, line, r, s); }
  T_SendList& L(int i) { return d->lists[size_t(i - 1)]; }
  RowSides& S(int i) { return d->sides[size_t(i - 1)]; }
};

// A log export line of a single object (fields 1 to 21 and the time fields).
QString ExportLine(int typ, const char* cause, const char* ca, const char* oa, const char* value, const char* q) {
  return QStringLiteral("12;0;E1;15.03.2024;10:20:30;456;1;correct;0;0;Name;%1;1;%2;7;%3; ;%4;obj;%5;%6;")
      .arg(typ)
      .arg(QString::fromUtf8(cause), QString::fromUtf8(ca), QString::fromUtf8(oa), QString::fromUtf8(value),
           QString::fromUtf8(q));
}

TEST_F(Lists, LineForms) {
  T_ListRow r;
  T_RowSide s;
  // Four fields: common address, object address, type, cause; active, value 0.
  ASSERT_EQ(Read(QStringLiteral("5;100;13;3;"), r, s), LineKind::Row);
  EXPECT_EQ(s.ca, 5);
  EXPECT_EQ(r.oa, 100u);
  EXPECT_EQ(r.typ, 13);
  EXPECT_EQ(r.cot, 3);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.qual, 0);
  // Eight fields, also without the last separator.
  ASSERT_EQ(Read(QStringLiteral("0;6;200;9;20;33;-1234;128"), r, s), LineKind::Row);
  EXPECT_EQ(r.active, 0);
  EXPECT_EQ(s.ca, 6);
  EXPECT_EQ(s.ori, 33);
  EXPECT_EQ(r.value, -1234);
  EXPECT_EQ(r.qual, 128);
  // Six fields: active, object address, type, cause, value, quality.
  ASSERT_EQ(Read(QStringLiteral("1;300;1;3;1;0;\r\n"), r, s), LineKind::Row);
  EXPECT_EQ(r.oa, 300u);
  EXPECT_EQ(s.ca, 0);
  ASSERT_EQ(Read(QStringLiteral("1;301;13;3;2.5;"), r, s), LineKind::Row);  // a float typed as such
  EXPECT_EQ(ValueAsFloat(r.value), 2.5f);
  // An export line of the log.
  ASSERT_EQ(Read(ExportLine(13, "3", "1", "1000", "1234", "0"), r, s), LineKind::Row);
  EXPECT_EQ(r.typ, 13);
  EXPECT_EQ(ValueAsFloat(r.value), 1234.0f);
  EXPECT_EQ(r.oa, 1000u);
  EXPECT_EQ(s.ca, 1);
  EXPECT_EQ(s.ori, 7);
  EXPECT_EQ(r.active, 1);
  ASSERT_EQ(Read(ExportLine(9, "131", "2", "3", "x", ""), r, s), LineKind::Row);
  EXPECT_EQ(r.cot, 131);  // the test bit stays
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.qual, 0);
  // The header line of a definition is no row.
  EXPECT_EQ(Read(QStringLiteral("n;0;0;1;2;0;0;0;0;30;3;0;0;0;1;0;"), r, s), LineKind::Header);

  const char* rejected[] = {
      "",  "x;1;1;3;",  "2;1;1;3;1;0;",  "1;1;256;3;1;0;",  "1;1;1;3;1;256;",  "0;70000;1;1;3;0;1;0;",
      "1;2;3;4;5;6;7;8;9;",  "1;16777216;1;3;",  "0;1;1;1;3;256;1;0;",  "1;1;1;3;1.5;0;",
  };
  for (const char* line : rejected) EXPECT_EQ(Read(QString::fromUtf8(line), r, s), LineKind::Rejected) << line;
  EXPECT_EQ(Read(ExportLine(22, "3", "1", "1", "1", "0"), r, s), LineKind::Rejected);  // no valid type
  EXPECT_EQ(Read(ExportLine(1, "3", "x", "1", "1", "0"), r, s), LineKind::Rejected);
}

TEST_F(Lists, RowLinesComeBackExactly) {
  const T_ListRow rows[] = {{0xFFFFFF, FloatAsValue(-0.1f), 1, 36, 20, 0xC0}, {0, INT32_MIN, 0, 255, 255, 255}};
  for (const T_ListRow& row : rows) {
    const T_RowSide side{65535, 255, 0};
    const QString line = WriteListRow(av, row, side);
    T_ListRow r;
    T_RowSide s;
    ASSERT_EQ(Read(line, r, s), LineKind::Row) << line.toStdString();
    EXPECT_EQ(std::memcmp(&r, &row, sizeof r), 0) << line.toStdString();
    EXPECT_EQ(s.ca, side.ca);
    EXPECT_EQ(s.ori, side.ori);
  }
  EXPECT_EQ(WriteListRow(av, DefaultRow(), T_RowSide{}), "0;0;0;30;3;0;1;0;");
}

TEST_F(Lists, PasteInsertsAndCutRemovesWithTheSideEntries) {
  T_SendList& l = L(1);
  RowSides& s = S(1);
  for (int r = 1; r <= 3; ++r) {
    l.rows[r - 1] = T_ListRow{uint32_t(r), r, 1, 1, 3, 0};
    s[size_t(r - 1)].ca = uint16_t(10 + r);
  }
  // Two four-field lines and a line that is no row, pasted at row 2.
  EXPECT_EQ(PasteRows(av, l, s, 2, QStringLiteral("7;500;13;3;\r\njunk\r\n8;501;13;3;\r\n")), 2);
  EXPECT_EQ(l.rows[1].oa, 500u);
  EXPECT_EQ(s[1].ca, 7);
  EXPECT_EQ(l.rows[2].oa, 501u);
  EXPECT_EQ(l.rows[3].oa, 2u);
  EXPECT_EQ(s[3].ca, 12);  // moved down with its row
  EXPECT_EQ(l.rows[4].oa, 3u);
  EXPECT_EQ(s[4].ca, 13);

  // Copy and cut rows 2 and 3: the rest moves up with its side entries.
  const QString copied = CopyRows(av, l, s, 2, 3);
  EXPECT_EQ(copied, "1;7;500;13;3;0;0;0;\r\n1;8;501;13;3;0;0;0;\r\n");
  EXPECT_EQ(CutRows(av, l, s, 2, 3), copied);
  EXPECT_EQ(l.rows[1].oa, 2u);
  EXPECT_EQ(s[1].ca, 12);
  EXPECT_EQ(l.rows[2].oa, 3u);
  EXPECT_EQ(s[2].ca, 13);
  EXPECT_TRUE(IsDefaultRow(l.rows[2999]));
  EXPECT_EQ(s[2999].ca, 0);

  // Rows pushed beyond 3000 are lost; a paste at the last row takes one row.
  l.rows[2999] = T_ListRow{9999, 1, 1, 1, 3, 0};
  EXPECT_EQ(PasteRows(av, l, s, 3000, copied), 1);
  EXPECT_EQ(l.rows[2999].oa, 500u);
  EXPECT_TRUE(HasRowLine(av, copied));
  EXPECT_FALSE(HasRowLine(av, QStringLiteral("nothing\nhere")));
}

TEST_F(Lists, CountsFollowTheActiveFlags) {
  T_SendList& l = L(2);
  UpdateCounts(l);
  EXPECT_EQ(l.highestActive, 0);
  EXPECT_EQ(l.activeCount, 0);
  l.rows[4].active = 1;
  l.rows[9].active = 1;
  l.rows[2999].active = 1;
  UpdateCounts(l);
  EXPECT_EQ(l.highestActive, 3000);
  EXPECT_EQ(l.activeCount, 3);
}

TEST_F(Lists, SavingWritesTheHeaderAndTheRowsUpToTheLastUsedOne) {
  T_SendList& l = L(4);
  l.rows[9] = T_ListRow{10, 5, 0, 30, 3, 0};  // row 10 differs from the default, inactive
  const QString text = ListFileText(av, *d, 4, {});
  const QStringList lines = TextLines(text);
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines[0], HeaderLine(av, l.h));
  EXPECT_EQ(lines[1], "0;0;0;30;3;0;1;0;");
  EXPECT_EQ(lines[10], "0;0;10;30;3;0;5;0;");

  // Read back into another list: rows, header and counts.
  ASSERT_TRUE(ReadListText(av, text, QStringLiteral("f"), *d, 5, {}).ok);
  EXPECT_EQ(std::memcmp(L(5).rows, l.rows, sizeof l.rows), 0);
  EXPECT_EQ(L(5).h.name.str(), "List 4");
}

TEST_F(Lists, ALongFileContinuesIntoTheNextListWhenAsked) {
  QString text;
  for (int r = 1; r <= 3500; ++r) text += QStringLiteral("1;%1;1;3;1;0;\r\n").arg(r);
  std::vector<std::pair<int, int>> asked;
  const auto yes = [&](int from, int to) {
    asked.emplace_back(from, to);
    return true;
  };
  const ListLoadOutcome o = ReadListText(av, text, QStringLiteral("Feeder"), *d, 12, yes);
  ASSERT_TRUE(o.ok);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(12, 1));  // list 12 is followed by list 1
  EXPECT_EQ(o.first, 12);
  EXPECT_EQ(o.last, 1);
  EXPECT_EQ(o.objects, 3500);
  EXPECT_EQ(L(12).activeCount, 3000);
  EXPECT_EQ(L(1).activeCount, 500);
  EXPECT_EQ(L(1).rows[0].oa, 3001u);
  EXPECT_EQ(L(12).h.name.str(), "Feeder 1");  // named after the file: no header line
  EXPECT_EQ(L(1).h.name.str(), "Feeder 2");
  EXPECT_EQ(ListLoadedText(av, o), "Send list 12-1 loaded, objects: 3500");

  // Declined: the first list alone, the next one untouched.
  auto before = std::make_unique<T_SendList>(L(3));
  const ListLoadOutcome no = ReadListText(av, text, QStringLiteral("x"), *d, 2, [](int, int) { return false; });
  EXPECT_EQ(no.objects, 3000);
  EXPECT_EQ(no.lists, 1);
  EXPECT_EQ(std::memcmp(before.get(), &L(3), sizeof(T_SendList)), 0);

  // Saving a full list asks to append the next one.
  asked.clear();
  const QStringList saved = TextLines(ListFileText(av, *d, 12, yes));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(saved.size(), 1 + 3000 + 500);
}

TEST_F(Lists, FileOnDiskAndAFailedLoad) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Station A.lst"));
  L(6).rows[0] = T_ListRow{42, 1, 1, 1, 3, 0};
  ASSERT_TRUE(SaveSendListFile(av, path, *d, 6, {}));
  auto keep = std::make_unique<T_SendList>(L(7));
  EXPECT_FALSE(LoadSendListFile(av, dir.filePath(QStringLiteral("none.lst")), *d, 7, {}).ok);
  EXPECT_EQ(std::memcmp(keep.get(), &L(7), sizeof(T_SendList)), 0);
  ASSERT_TRUE(LoadSendListFile(av, path, *d, 7, {}).ok);
  EXPECT_EQ(L(7).rows[0].oa, 42u);
  EXPECT_EQ(L(7).activeCount, 1);

  // Without a header line the list is named after the file.
  QFile f(dir.filePath(QStringLiteral("Rows.txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1;5;1;3;\n");
  f.close();
  ASSERT_TRUE(LoadSendListFile(av, f.fileName(), *d, 8, {}).ok);
  EXPECT_EQ(L(8).h.name.str(), "Rows");
  EXPECT_EQ(L(8).activeCount, 1);
}

}  // namespace

}  // namespace telebench
