// The reader: stepping both ways over blocks, following the writer, filtered
// and large moves, jumps, and corrupt records in the file.
#include "LogTestHilfe.h"
#include "support/Packed.h"

namespace telebench {

class LogReaderTest : public LogTest {
 protected:
  std::vector<int32_t> Vorwaerts() {
    std::vector<int32_t> nrs{rd().Current().nr};
    while (rd().LogStepForward()) nrs.push_back(Unpacked(rd().Current().nr));
    return nrs;
  }
  static std::vector<int32_t> Folge(int32_t von, int32_t bis) {
    std::vector<int32_t> v;
    for (int32_t i = von; i <= bis; ++i) v.push_back(i);
    return v;
  }
};

TEST_F(LogReaderTest, StepsBothWaysAcrossBlocksAndFollowsWriter) {
  log->LogOpen(Pfad("schritt.lg4"), false);
  for (int i = 0; i < 600; ++i) Anhaengen(IRahmen(6 + (i * 37) % 265));
  ASSERT_GE(log->ring().akt, 2);
  rd().LogReaderOpen(true);
  EXPECT_EQ(rd().Current().nr, 600);
  std::vector<int32_t> rueck{600};
  while (rd().LogStepBack()) rueck.push_back(Unpacked(rd().Current().nr));
  std::vector<int32_t> soll = Folge(1, 600);
  std::reverse(soll.begin(), soll.end());
  EXPECT_EQ(rueck, soll);
  EXPECT_FALSE(rd().LogStepBack());
  EXPECT_EQ(rd().Current().nr, 1);

  EXPECT_EQ(Vorwaerts(), Folge(1, 600));
  EXPECT_FALSE(rd().LogStepForward());
  // A new telegram, in the same block and then in a new one.
  Fuellen(1, 20);
  ASSERT_TRUE(rd().LogStepForward());
  EXPECT_EQ(Unpacked(rd().Current().nr), 601);
  const int32_t blk = log->ring().akt;
  while (log->ring().akt == blk) Fuellen(1, 270);
  EXPECT_EQ(Vorwaerts().back(), log->ring().nrneu);
}

TEST_F(LogReaderTest, EmptyLogYieldsFirstTelegramWhenItArrives) {
  log->LogOpen(Pfad("leer.lg4"), false);
  rd().LogReaderOpen(true);
  EXPECT_EQ(rd().Current().lga, 0);
  EXPECT_FALSE(rd().LogStepForward());
  EXPECT_FALSE(rd().LogStepBack());
  Fuellen(1);
  ASSERT_TRUE(rd().LogStepForward());
  EXPECT_EQ(rd().Current().nr, 1);
}

TEST_F(LogReaderTest, SmallMovesCountOnlyShownRecords) {
  TestFilter filter;
  filter.versteckTa = taS;
  log->SetFilter(&filter);
  log->LogOpen(Pfad("filter.lg4"), false);
  // S, I, S, I, ... : odd numbers hidden.
  for (int i = 0; i < 40; ++i) {
    T_Telegramm te = IRahmen(10);
    if (i % 2 == 0) te.ta = taS;
    Anhaengen(te);
  }
  rd().LogReaderOpen(false);
  EXPECT_EQ(rd().Current().nr, 1);
  rd().LogMoveBy(3);
  EXPECT_EQ(Unpacked(rd().Current().nr), 6);
  rd().LogMoveBy(-2);
  EXPECT_EQ(Unpacked(rd().Current().nr), 2);
  rd().LogMoveBy(100);
  EXPECT_EQ(Unpacked(rd().Current().nr), 40);
  // Back to the start: the hidden first record is left for the first shown one.
  filter.mitLink = false;
  rd().LogMoveBy(-100);
  EXPECT_EQ(Unpacked(rd().Current().nr), 2);
  filter.mitLink = true;
  rd().LogMoveBy(-1);
  EXPECT_EQ(rd().Current().nr, 1);
}

TEST_F(LogReaderTest, JumpsAndLargeMovesLandOnTheRightRecord) {
  for (int32_t maxLog : {1, 0}) {
    SCOPED_TRACE(maxLog);
    st.av.ap.MaxLog = maxLog;
    log->LogOpen(Pfad(QStringLiteral("sprung%1.lg4").arg(maxLog)), false);
    Fuellen(40000, 6);  // 30-byte records; the one-block ring and the 32-block ring both wrap
    rd().LogReaderOpen(true);
    const int64_t gesamt = rd().Total();
    const int32_t erst = log->ring().nralt;
    ASSERT_GT(gesamt, 0);
    ASSERT_GT(erst, 1);
    for (int64_t i : {int64_t(0), int64_t(1), int64_t(1089), int64_t(1090), gesamt / 2, gesamt - 1,
                      gesamt + 5, int64_t(-5)}) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(rd().JumpTo(i));
      const int64_t z = std::clamp<int64_t>(i, 0, gesamt - 1);
      EXPECT_EQ(Unpacked(rd().Current().nr), erst + z);
      EXPECT_EQ(rd().Position(), z);
    }
    if (gesamt > 20000) {
      rd().JumpTo(100);
      rd().LogMoveBy(6000);
      EXPECT_EQ(rd().Position(), 6100);
      rd().LogMoveBy(-7000);
      EXPECT_EQ(rd().Position(), 0);
      rd().JumpTo(gesamt - 100);
      rd().LogMoveBy(10000);
      EXPECT_EQ(rd().Position(), gesamt - 1);
      // A jump leaves the reader able to step on in both directions.
      rd().JumpTo(5000);
      EXPECT_TRUE(rd().LogStepBack());
      EXPECT_EQ(Unpacked(rd().Current().nr), erst + 4999);
      EXPECT_EQ(int64_t(Vorwaerts().size()), gesamt - 4999);
    }
    log->LogClose();
  }
}

TEST_F(LogReaderTest, WriterOvertakingShownBlockIsCounted) {
  st.av.ap.MaxLog = 0;
  log->LogOpen(Pfad("ueberholt.lg4"), false);
  Fuellen(10, 270);
  rd().LogReaderOpen(true);
  Fuellen(200, 270);  // overwrites the one block once
  EXPECT_EQ(log->TakeOvertaken(), 0);  // the online display was shown
  log->SetViewReader(&rd());
  Fuellen(111, 270);
  EXPECT_EQ(log->TakeOvertaken(), 1);
  EXPECT_EQ(log->TakeOvertaken(), 0);
}

// Records read from the file are checked: a corrupt one ends the walk of its
// block with one error message, and the reader goes on with the next block.
TEST_F(LogReaderTest, CorruptRecordEndsItsBlock) {
  struct Fall {
    const char* name;
    int feld;    // offset inside record 5 of block 0, or -1 for the block head
    int breite;  // 2 or 4 bytes
    int32_t wert;
    int32_t letztesGutes;  // last number read from block 0
  } faelle[] = {
      {"lg zu gross", 6, 2, 300, 5},
      {"lg negativ", 6, 2, -1, 5},
      {"lga falsch", 2, 2, 100, 5},
      {"lga null", 2, 2, 0, 5},
      {"lgv falsch", 0, 2, 10, 5},
      {"lg passt nicht zu lga", 6, 2, 4, 5},
      {"letzter Satz jenseits", -1, 4, 40000, 111},
  };
  int i = 0;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    const QString pfad = Pfad(QStringLiteral("kaputt%1.lg4").arg(i++));
    log->LogOpen(pfad, false);
    Fuellen(250, 270);  // blocks 0 and 1 full (111 each), 28 in block 2
    log->LogClose();
    {
      QFile d(pfad);
      ASSERT_TRUE(d.open(QIODevice::ReadWrite));
      d.seek(f.feld < 0 ? 2128 + 4 : 2128 + 64 + 5 * 294 + f.feld);
      d.write(reinterpret_cast<const char*>(&f.wert), f.breite);
    }
    anzeige.meldungen.clear();
    log->LogOpen(pfad, false);
    rd().LogReaderOpen(false);
    std::vector<int32_t> soll = Folge(1, f.letztesGutes);
    const std::vector<int32_t> rest = Folge(112, 250);
    soll.insert(soll.end(), rest.begin(), rest.end());
    EXPECT_EQ(Vorwaerts(), soll);
    // Back from the second block onto the last good record of the first.
    rd().JumpTo(111);
    ASSERT_EQ(rd().Current().nr, 112);
    ASSERT_TRUE(rd().LogStepBack());
    EXPECT_EQ(rd().Current().nr, f.letztesGutes);
    EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Lesefehler ") + pfad});
    log->LogClose();
  }
}

TEST_F(LogReaderTest, CorruptRecordInBlockBeingWrittenIsCutOff) {
  const QString pfad = Pfad("schreibblock.lg4");
  log->LogOpen(pfad, false);
  Fuellen(250, 270);
  log->LogClose();
  {
    QFile d(pfad);
    ASSERT_TRUE(d.open(QIODevice::ReadWrite));
    const int16_t lg = 300;
    d.seek(2128 + 2 * 32768 + 64 + 3 * 294 + 6);  // record 226
    d.write(reinterpret_cast<const char*>(&lg), 2);
  }
  log->LogOpen(pfad, false);
  EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Lesefehler ") + pfad});
  // Numbering goes on from the last record kept, so the block stays one run
  // of numbers and what is appended now survives the next open.
  Fuellen(2, 270);
  rd().LogReaderOpen(true);
  EXPECT_EQ(rd().Current().nr, 227);
  ASSERT_TRUE(rd().LogStepBack());
  ASSERT_TRUE(rd().LogStepBack());
  EXPECT_EQ(rd().Current().nr, 225);
  EXPECT_EQ(rd().Current().lga, 294);
  log->LogClose();
  anzeige.meldungen.clear();
  log->LogOpen(pfad, false);
  EXPECT_TRUE(anzeige.meldungen.isEmpty());
  EXPECT_EQ(log->ring().nrneu, 227);
  rd().LogReaderOpen(false);
  EXPECT_EQ(Vorwaerts(), Folge(1, 227));
}

TEST_F(LogReaderTest, UnreadableBlockBeingWrittenStartsEmpty) {
  const QString pfad = Pfad("kurz.lg4");
  log->LogOpen(pfad, false);
  Fuellen(250, 270);
  log->LogClose();
  ASSERT_TRUE(QFile::resize(pfad, 2128 + 2 * 32768));  // block 2 lost
  log->LogOpen(pfad, false);
  EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Lesefehler ") + pfad});
  Fuellen(1, 270);
  rd().LogReaderOpen(false);
  std::vector<int32_t> soll = Folge(1, 222);
  soll.push_back(251);
  EXPECT_EQ(Vorwaerts(), soll);
}

// Every user owns its reader: cursors do not move each other, the replay of
// the views leaves the view's place alone, and a log opened anew closes
// every reader on the old one.
TEST_F(LogReaderTest, ReadersAreIndependentAndCloseWithTheirLog) {
  TestAbnehmer ab;
  log->SetConsumer(&ab);
  log->LogOpen(Pfad("eigen.lg4"), false);
  Fuellen(300, 200);
  ASSERT_GE(log->ring().akt, 1);
  const std::unique_ptr<LogReader> view = log->NewReader();
  const std::unique_ptr<LogReader> other = log->NewReader();
  view->LogReaderOpen(false);
  other->LogReaderOpen(true);
  view->LogMoveBy(10);
  EXPECT_EQ(view->Current().nr, 11);
  EXPECT_EQ(other->Current().nr, 300);
  other->JumpTo(150);
  EXPECT_EQ(view->Current().nr, 11);
  log->LogRebuildViews();
  EXPECT_EQ(ab.abbild, 600);  // 300 appended, 300 replayed
  EXPECT_EQ(view->Current().nr, 11);
  EXPECT_EQ(view->Position(), 10);

  log->LogOpen(Pfad("anderes.lg4"), false);
  EXPECT_FALSE(view->LogAusg());
  EXPECT_EQ(view->Current().lga, 0);
  EXPECT_FALSE(view->LogStepForward());
  Fuellen(2);
  view->LogReaderOpen(false);
  EXPECT_EQ(view->Current().nr, 1);
  EXPECT_TRUE(view->LogStepForward());
  EXPECT_EQ(Unpacked(view->Current().nr), 2);
}

}  // namespace telebench
