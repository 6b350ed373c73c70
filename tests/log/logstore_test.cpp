// The live log: durability, recovery, foreign files, counters, filters, the
// recent ring, the date check and the export store.
#include "LogTestHilfe.h"
#include "support/Packed.h"

#include <QFileInfo>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace telebench {

class LogStoreTest : public LogTest {
 protected:
  // A second station opening a file the first one left behind.
  struct Zweite {
    Station st;
    AufzeichnungsAnzeige anzeige;
    int64_t uhr;
    std::unique_ptr<LogStore> log;
    explicit Zweite(const LogTest& t, const T_AllgVar& av, int64_t u) : uhr(u) {
      (void)t;
      st.av.texts.TxtList = av.texts.TxtList;
      st.av.files.DataDir = av.files.DataDir;
      st.av.ap.MaxLog = av.ap.MaxLog;
      st.display = &anzeige;
      log = std::make_unique<LogStore>(st, [this] { return uhr; });
      st.log = log.get();
    }
    std::unique_ptr<LogReader> reader;
    LogReader& rd() {
      if (!reader) reader = log->NewReader();
      return *reader;
    }
  };
};

TEST_F(LogStoreTest, ReopenContinuesNumbering) {
  const QString pfad = Pfad("weiter.lg4");
  log->LogOpen(pfad, false);
  Fuellen(200, 100);
  log->LogClose();
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(pfad), 8), 2000u);

  NeuerStore();
  log->LogOpen(pfad, false);
  EXPECT_TRUE(anzeige.meldungen.isEmpty());
  EXPECT_FALSE(st.av.log.logsave);
  EXPECT_EQ(log->ring().nrneu, 200);
  T_Telegramm te = IRahmen(20);
  log->LogAppend(te);
  EXPECT_EQ(te.nr, 201);
  rd().LogReaderOpen(false);
  int32_t n = 1;
  while (rd().LogStepForward()) ASSERT_EQ(rd().Current().nr, ++n);
  EXPECT_EQ(n, 201);
}

// Pending records reach the disk within the save interval, by the next
// append or by the tick, and a finalised file is marked as being written again.
TEST_F(LogStoreTest, PendingBlockIsSavedWithinInterval) {
  const QString pfad = Pfad("takt.lg4");
  log->LogOpen(pfad, false);
  Fuellen(3);
  uhr += 999;
  Fuellen(1);
  log->LogTick(uhr);
  EXPECT_EQ(DateiInhalt(pfad).size(), 2128);  // nothing yet
  uhr += 1;
  log->LogTick(uhr);
  QByteArray d = DateiInhalt(pfad);
  ASSERT_EQ(d.size(), 2128 + 32768);
  EXPECT_EQ(LiesBei<int32_t>(d, 2000 + 24), 4);       // ring header: newest number
  EXPECT_EQ(LiesBei<uint32_t>(d, 2128 + 4), 3u * 54);  // block head: last record
  EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 12), 4);
  EXPECT_EQ(LiesBei<uint32_t>(d, 8), 2128u);

  // Appending keeps saving without the tick.
  Fuellen(1);
  uhr += 1000;
  Fuellen(1);
  EXPECT_EQ(LiesBei<int32_t>(DateiInhalt(pfad), 2000 + 24), 6);

  log->LogClose();
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(pfad), 8), 2000u);
  log->LogOpen(pfad, false);
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(pfad), 8), 2000u);
  Fuellen(1);  // the first new record marks the file as being written
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(pfad), 8), 2128u);
  uhr += 1000;
  log->LogTick(uhr);
  EXPECT_EQ(LiesBei<int32_t>(DateiInhalt(pfad), 2000 + 24), 7);
}

// A finalised log reopened and appended to, then lost before the first save
// of its ring header: the blocks written meanwhile are still found.
TEST_F(LogStoreTest, CrashAfterReopeningFinalisedLogIsRecovered) {
  const QString pfad = Pfad("wieder.lg4");
  log->LogOpen(pfad, false);
  Fuellen(100, 270);
  log->LogClose();
  log->LogOpen(pfad, false);
  Fuellen(20, 270);  // block 0 fills and is written; nothing saved since
  const QString absturz = Pfad("wieder_absturz.lg4");
  ASSERT_TRUE(QFile::copy(pfad, absturz));
  Zweite z(*this, st.av, uhr);
  z.log->LogOpen(absturz, false);
  EXPECT_EQ(z.log->ring().nrneu, 111);
  T_Telegramm te = IRahmen(20);
  z.log->LogAppend(te);
  EXPECT_EQ(te.nr, 112);
}

// A copy of the file taken while the log runs (as after a crash) opens,
// recovers everything saved, and goes on appending.
TEST_F(LogStoreTest, UnfinalisedLogIsRecovered) {
  struct Fall {
    int32_t maxLog;
    int gesichert, ungesichert;  // records appended before and after the last save
    int32_t nrneu, akt, alt, nralt;
  } faelle[] = {
      {1, 100, 5, 100, 0, 0, 1},             // pending block saved in place
      {1, 100, 20, 111, 0, 0, 1},            // block closed after the save, next one lost
      {1, 100, 131, 222, 1, 0, 1},           // a whole block more than the ring header knows
      {1, 33 * 111 + 10, 222, 3885, 2, 3, 334},  // the same across the ring's wrap
      {0, 50, 0, 50, 0, 0, 1},
  };
  int i = 0;
  for (const auto& f : faelle) {
    SCOPED_TRACE(i);
    st.av.ap.MaxLog = f.maxLog;
    const QString pfad = Pfad(QStringLiteral("live%1.lg4").arg(i));
    const QString absturz = Pfad(QStringLiteral("absturz%1.lg4").arg(i++));
    log->LogOpen(pfad, false);
    Fuellen(f.gesichert, 270);
    uhr += 1000;
    log->LogTick(uhr);
    Fuellen(f.ungesichert, 270);
    ASSERT_TRUE(QFile::copy(pfad, absturz));
    ASSERT_EQ(LiesBei<uint32_t>(DateiInhalt(absturz), 8), 2128u);

    Zweite z(*this, st.av, uhr);
    z.log->LogOpen(absturz, false);
    EXPECT_TRUE(z.anzeige.meldungen.isEmpty()) << z.anzeige.meldungen.join(u'|').toStdString();
    EXPECT_EQ(z.st.av.log.dtlog, absturz);
    const T_LogRing& r = z.log->ring();
    EXPECT_EQ(r.nrneu, f.nrneu);
    EXPECT_EQ(r.akt, f.akt);
    EXPECT_EQ(r.alt, f.alt);
    EXPECT_EQ(r.nralt, f.nralt);

    T_Telegramm te = IRahmen(270);
    z.log->LogAppend(te);
    EXPECT_EQ(te.nr, f.nrneu + 1);
    z.rd().LogReaderOpen(false);
    int32_t nr = z.rd().Current().nr;
    int64_t n = 1;
    while (z.rd().LogStepForward()) {
      ASSERT_EQ(Unpacked(z.rd().Current().nr), nr + 1);
      nr = z.rd().Current().nr;
      ++n;
    }
    EXPECT_EQ(nr, f.nrneu + 1);
    EXPECT_EQ(n, z.rd().Total());
    z.log->LogClose();
    EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(absturz), 8), 2000u);
    log->LogClose();
  }
}

// Live logs of other versions: their ring header is the one written when the
// log was new (state 2128) or at a finalisation when going online (state
// 2000), and the blocks written after it are on disk. All of them are found,
// also across a wrap, and numbering goes on after the newest.
TEST_F(LogStoreTest, BlocksBeyondAnOutdatedRingHeaderAreFound) {
  struct Fall {
    int vorher, nachher;  // records before the header was last written, and after
    int32_t alt, akt, nralt, nrneu;
  } faelle[] = {
      {0, 35 * 111, 3, 2, 334, 3885},  // header of the new log, ring wrapped since
      {100, 150, 0, 2, 1, 250},        // finalised, then appended to
      {0, 250, 0, 2, 1, 250},
  };
  int i = 0;
  for (const auto& f : faelle) {
    SCOPED_TRACE(i);
    const QString pfad = Pfad(QStringLiteral("fremd%1.lg4").arg(i++));
    log->LogOpen(pfad, false);
    Fuellen(f.vorher, 270);
    if (f.vorher > 0) log->LogClose();
    const QByteArray kopf = DateiInhalt(pfad).left(2128);
    if (f.vorher > 0) log->LogOpen(pfad, false);
    Fuellen(f.nachher, 270);
    log->LogClose();
    {
      QFile d(pfad);
      ASSERT_TRUE(d.open(QIODevice::ReadWrite));
      d.write(kopf);
    }

    log->LogOpen(pfad, false);
    EXPECT_TRUE(anzeige.meldungen.isEmpty()) << anzeige.meldungen.join(u'|').toStdString();
    const T_LogRing& r = log->ring();
    EXPECT_EQ(r.alt, f.alt);
    EXPECT_EQ(r.akt, f.akt);
    EXPECT_EQ(r.nralt, f.nralt);
    EXPECT_EQ(r.nrneu, f.nrneu);
    T_Telegramm te = IRahmen(270);
    log->LogAppend(te);
    EXPECT_EQ(te.nr, f.nrneu + 1);
    rd().LogReaderOpen(false);
    int32_t nr = rd().Current().nr;
    EXPECT_EQ(nr, r.nralt);
    int64_t n = 1;
    while (rd().LogStepForward()) {
      ASSERT_EQ(Unpacked(rd().Current().nr), nr + 1);
      nr = rd().Current().nr;
      ++n;
    }
    EXPECT_EQ(nr, f.nrneu + 1);
    EXPECT_EQ(n, rd().Total());
    log->LogClose();
  }
}

// A file that is not a log stays untouched; the log goes on under the usual
// name, or a numbered variant when the usual name is the foreign file.
TEST_F(LogStoreTest, ForeignFileIsNeverTruncated) {
  QByteArray kaputt(2128, '\0');
  const uint32_t kopf[] = {0x51000401, 2128, 2000, 0};
  std::memcpy(kaputt.data(), kopf, sizeof kopf);  // ring header length 0
  QByteArray unfertig = kaputt;
  const uint32_t ring[] = {128, 0};                // ring of no blocks
  std::memcpy(unfertig.data() + 2000, ring, sizeof ring);
  struct Fall {
    QString name;
    QByteArray inhalt;
    QString ersatz;
  } faelle[] = {
      {QStringLiteral("mitschnitt.pcap"), QByteArray::fromHex("d4c3b2a102000400"), QStringLiteral("QorxLog.lg4")},
      {QStringLiteral("notiz.lg4"), QByteArray(), QStringLiteral("QorxLog.lg4")},
      {QStringLiteral("kaputt.lg4"), kaputt, QStringLiteral("QorxLog.lg4")},
      {QStringLiteral("unfertig.lg4"), unfertig, QStringLiteral("QorxLog.lg4")},
      {QStringLiteral("QorxLog.lg4"), QByteArray("keine Logdatei\n"), QStringLiteral("QorxLog_1.lg4")},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name.toStdString());
    const QString pfad = Pfad(f.name);
    DateiSchreibenTest(pfad, f.inhalt);
    anzeige.meldungen.clear();
    log->LogOpen(pfad, false);
    EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Keine Logdatei: ") + pfad});
    EXPECT_EQ(st.av.log.dtlog, Pfad(f.ersatz));
    Fuellen(3);
    log->LogClose();
    EXPECT_EQ(DateiInhalt(pfad), f.inhalt);
    EXPECT_EQ(LogFile::Probe(st.av.log.dtlog), LogFile::Found::Log);
    QFile::remove(Pfad(QStringLiteral("QorxLog.lg4")));
    QFile::remove(Pfad(QStringLiteral("QorxLog_1.lg4")));
  }
}

TEST_F(LogStoreTest, ExistingLogUnderUsualNameIsContinuedNotTruncated) {
  log->LogOpen(Pfad("QorxLog.lg4"), false);
  Fuellen(10);
  log->LogClose();
  DateiSchreibenTest(Pfad("fremd.lg4"), "fremd");
  log->LogOpen(Pfad("fremd.lg4"), false);
  EXPECT_EQ(st.av.log.dtlog, Pfad("QorxLog.lg4"));
  EXPECT_EQ(log->ring().nrneu, 10);
}

TEST_F(LogStoreTest, CountersAndLogFilter) {
  TestFilter filter;
  log->SetFilter(&filter);
  log->LogOpen(Pfad("zaehler.lg4"), false);
  st.av.log.lfi.ein = true;
  Anhaengen(IRahmen(20, ekE1, stOk));
  Anhaengen(IRahmen(20, ekE1, stNs));
  T_Telegramm s = IRahmen(6, ekS1, 46);
  s.ta = taS;
  Anhaengen(s);
  Anhaengen(IRahmen(20, ekE2, 49));
  T_Telegramm m = Leer();
  m.ta = taMeldung;
  m.ek = ekE1;
  m.stat = msFehler;
  m.lg = 8;
  Anhaengen(m);
  filter.logDurch = false;
  T_Telegramm weg = IRahmen(20, ekS2, stOk);
  EXPECT_FALSE(log->Append(weg));
  filter.logDurch = true;
  T_Telegramm naechstes = IRahmen(20, ekS2, stOk);
  EXPECT_TRUE(log->Append(naechstes));

  EXPECT_EQ(weg.nr, 6);
  EXPECT_EQ(naechstes.nr, 6);  // the dropped telegram used no number
  struct Z {
    uint8_t ek;
    int32_t alle, fehler;
  } erwartet[] = {{1, 2, 1}, {2, 1, 1}, {3, 1, 1}, {4, 2, 0}};
  for (const auto& z : erwartet) {
    EXPECT_EQ(log->Count(z.ek, false), z.alle) << int(z.ek);
    EXPECT_EQ(log->Count(z.ek, true), z.fehler) << int(z.ek);
  }
  log->ClearCounters();
  EXPECT_EQ(log->Count(1, false), 0);
}

TEST_F(LogStoreTest, ImpossibleLengthIsStoredWithinBounds) {
  log->LogOpen(Pfad("laenge.lg4"), false);
  struct Fall {
    int16_t lg;
    uint8_t idm;
    int16_t lgNeu;
    uint16_t lga;
    uint8_t idmNeu;
  } faelle[] = {{4000, 12, 270, 294, 12}, {-5, 12, 0, 24, 0}, {20, 30, 20, 44, 0}};
  for (const auto& f : faelle) {
    T_Telegramm te = IRahmen(20);
    te.lg = f.lg;
    te.idm = f.idm;
    log->LogAppend(te);
    EXPECT_EQ(te.lg, f.lgNeu);
    EXPECT_EQ(te.lga, f.lga);
    EXPECT_EQ(te.idm, f.idmNeu);
  }
}

TEST_F(LogStoreTest, MonitorModeTakesCallersTime) {
  log->LogOpen(Pfad("monitor.lg4"), false);
  st.es1.bp.fkt = fktMonitor;
  st.av.log.dt = 45000.25;
  T_Telegramm i = IRahmen(20);
  log->LogAppend(i);
  T_Telegramm m = Leer();
  m.ta = taMeldung;
  m.lg = 8;
  log->LogAppend(m);
  EXPECT_EQ(i.dt, 45000.25);
  EXPECT_EQ(m.dt, MsToDt(uhr));
}

TEST_F(LogStoreTest, RecentRingDropsOldestSixteenWhenFull) {
  TestFilter filter;
  filter.versteckTa = taS;
  log->SetFilter(&filter);
  log->LogOpen(Pfad("ring.lg4"), false);
  T_Telegramm s = IRahmen(6);
  s.ta = taS;
  Anhaengen(s);  // hidden by the output filter: not handed to the live view
  for (int i = 0; i < 50; ++i) Anhaengen(IRahmen(10 + i % 7));
  RecentRing& r = log->recent();
  T_Telegramm te;
  std::vector<int32_t> nrs;
  while (r.Get(te)) nrs.push_back(te.nr);
  ASSERT_EQ(nrs.size(), 34u);
  EXPECT_EQ(nrs.front(), 2 + 16);
  EXPECT_EQ(nrs.back(), 51);
  EXPECT_EQ(te.lga, RecordLength(te.lg));

  Fuellen(3);
  r.Clear();
  EXPECT_FALSE(r.Get(te));
}

TEST_F(LogStoreTest, DateCheckReplacesStaleLog) {
  struct Fall {
    int tage;
    bool pruefen, neu;
  } faelle[] = {{1, true, false}, {2, true, true}, {2, false, false}, {-2, true, true}};
  int i = 0;
  for (const auto& f : faelle) {
    SCOPED_TRACE(i);
    uhr = kT0;
    const QString pfad = Pfad(QStringLiteral("datum%1.lg4").arg(i++));
    log->LogOpen(pfad, false);
    Fuellen(3);
    log->LogClose();
    uhr = kT0 + f.tage * 86400000LL;
    log->LogOpen(pfad, f.pruefen);
    EXPECT_EQ(log->ring().nrneu, f.neu ? 0 : 3);
    EXPECT_EQ(st.av.log.dtlog, pfad);
    log->LogClose();
  }
}

TEST_F(LogStoreTest, ExportRenumbersAndFinalises) {
  const QString ziel = Pfad("export.lg4");
  LogFile ex;
  ASSERT_TRUE(LogNew(st, ex, ziel));
  for (int32_t nr : {17, 18, 40}) {
    T_Telegramm te = IRahmen(20);
    te.nr = nr;
    te.dt = 45000.0 + nr;
    LogExportAppend(ex, te);
  }
  ASSERT_TRUE(LogFinalize(st, ex));

  Zweite z(*this, st.av, uhr);
  ASSERT_TRUE(z.log->LogOpenReadOnly(ziel));
  z.rd().LogReaderOpen(false);
  std::vector<int32_t> nrs{z.rd().Current().nr};
  while (z.rd().LogStepForward()) nrs.push_back(z.rd().Current().nr);
  EXPECT_EQ(nrs, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Unpacked(z.log->ring().dtneu), 45040.0);

  // An empty export is still a finalised log.
  const QString leer = Pfad("leer.lg4");
  ASSERT_TRUE(LogNew(st, ex, leer));
  ASSERT_TRUE(LogFinalize(st, ex));
  ASSERT_TRUE(z.log->LogOpenReadOnly(leer));
  EXPECT_EQ(LiesBei<uint32_t>(DateiInhalt(leer), 8), 2000u);
  z.rd().LogReaderOpen(true);
  EXPECT_EQ(z.rd().Current().lga, 0);
  EXPECT_FALSE(z.rd().LogStepForward());
}

TEST_F(LogStoreTest, ReadOnlyOpenNeverWrites) {
  const QString pfad = Pfad("nurlesen.lg4");
  log->LogOpen(pfad, false);
  Fuellen(5);
  log->LogClose();
  const QByteArray vorher = DateiInhalt(pfad);
  ASSERT_TRUE(log->LogOpenReadOnly(pfad));
  T_Telegramm te = IRahmen(20);
  EXPECT_FALSE(log->Append(te));
  log->LogClose();
  EXPECT_EQ(DateiInhalt(pfad), vorher);
  EXPECT_FALSE(log->LogOpenReadOnly(Pfad("gibtsnicht.lg4")));
  EXPECT_FALSE(QFile::exists(Pfad("gibtsnicht.lg4")));
}

// A log that cannot store (opened for reading only, or its file could not be
// created) still hands every telegram to the views, and says once that the
// log is not being written.
TEST_F(LogStoreTest, TelegramsTheLogCannotStoreStillReachTheViews) {
  const QString pfad = Pfad("nurlesen.lg4");
  log->LogOpen(pfad, false);
  Fuellen(5);
  log->LogClose();
  for (bool lesbar : {true, false}) {
    SCOPED_TRACE(lesbar);
    TestAbnehmer ab;
    log->SetConsumer(&ab);
    log->recent().Clear();
    if (lesbar) {
      ASSERT_TRUE(log->LogOpenReadOnly(pfad));
    } else {
      log->LogOpen(Pfad("fehlt/neu.lg4"), false);
      EXPECT_TRUE(st.av.log.logerr);  // the file could not be created
      st.av.log.logerr = false;
    }
    for (int i = 0; i < 3; ++i) {
      T_Telegramm te = IRahmen(20);
      EXPECT_FALSE(log->Append(te));
      EXPECT_EQ(st.av.log.logerr, lesbar && i == 0);
      st.av.log.logerr = false;
    }
    EXPECT_EQ(ab.statistik, 3);
    EXPECT_EQ(ab.abbild, 3);
    T_Telegramm te;
    int n = 0;
    while (log->recent().Get(te)) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(te.lga, RecordLength(20));
    log->LogClose();
    log->SetConsumer(nullptr);
  }
  EXPECT_EQ(LiesBei<int32_t>(DateiInhalt(pfad), 2000 + 24), 5);
}

TEST_F(LogStoreTest, AppendFeedsViewsAndRebuildReplaysThem) {
  TestAbnehmer ab;
  log->SetConsumer(&ab);
  log->LogOpen(Pfad("ansicht.lg4"), false);
  for (uint8_t ta : {taI, taS, taU, taMeldung, taI}) {
    T_Telegramm te = IRahmen(10);
    te.ta = ta;
    Anhaengen(te);
  }
  EXPECT_EQ(ab.abbild, 5);  // the receivers see every stored telegram
  EXPECT_EQ(ab.statistik, 5);
  ab.abbild = ab.statistik = 0;
  log->LogRebuildViews();
  EXPECT_EQ(ab.abbild, 2);
  EXPECT_EQ(ab.statistik, 4);
  EXPECT_FALSE(rd().LogAusg());

  st.av.online = true;
  log->LogRebuildViews();
  EXPECT_EQ(ab.abbild, 2);
}

TEST_F(LogStoreTest, WriteFailureIsReportedOnce) {
  log->LogOpen(Pfad("fehl.lg4"), false);
  EXPECT_FALSE(log->ReportWriteError());
  st.av.log.logerr = true;
  EXPECT_TRUE(log->ReportWriteError());
  EXPECT_EQ(anzeige.meldungen, QStringList{QStringLiteral("Schreibfehler ") + Pfad("fehl.lg4")});
  EXPECT_FALSE(log->ReportWriteError());
}

// A full disk: the blocks that cannot be written leave a gap in the
// numbering, one message says how many telegrams were lost once writing works
// again, and a record cut by the full disk is never read as a telegram.
TEST_F(LogStoreTest, AFullDiskLeavesAToldGapAndNoCutRecord) {
  st.av.PutText(1207, QStringLiteral("%s nicht gespeichert"));
  const QString pfad = Pfad("voll.lg4");
  log->LogOpen(pfad, false);
  Fuellen(10, 200);
  log->LogFlush();
  rlimit alt{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &alt), 0);
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit voll = alt;
  voll.rlim_cur = rlim_t(QFileInfo(pfad).size() + 5000);  // the next block is cut within its records
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &voll), 0);
  Fuellen(600, 200);
  log->LogFlush();
  EXPECT_TRUE(st.av.log.logerr);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &alt), 0);
  std::signal(SIGXFSZ, handler);
  Fuellen(10, 200);
  log->LogFlush();
  log->LogClose();

  NeuerStore();
  ASSERT_TRUE(log->LogOpenReadOnly(pfad));
  rd().LogReaderOpen(false);
  std::vector<T_Telegramm> r;
  do {
    const T_Telegramm& te = rd().Current();
    if (te.lga == 0) break;
    r.push_back(te);
  } while (rd().LogStepForward());
  int meldungen = 0;
  int32_t luecke = 0, gesagt = -1;
  for (size_t i = 0; i < r.size(); ++i) {
    const T_Telegramm& te = r[i];
    if (te.ta == taMeldung) {
      ++meldungen;
      gesagt = te.s0.str().section(u' ', 0, 0).toInt();
      EXPECT_TRUE(te.s0.str().endsWith(QStringLiteral(" nicht gespeichert"))) << te.s0.str().toStdString();
      continue;
    }
    // Every telegram read is one that was stored whole.
    EXPECT_EQ(te.ta, taI) << "record " << te.nr;
    EXPECT_EQ(te.lg, 200) << "record " << te.nr;
    if (i > 0) luecke += te.nr - r[i - 1].nr - 1;
  }
  EXPECT_EQ(meldungen, 1);
  EXPECT_GT(luecke, 0);
  EXPECT_EQ(gesagt, luecke);
  EXPECT_EQ(Unpacked(r.back().nr), 10 + 600 + 1 + 10);
}

}  // namespace telebench
