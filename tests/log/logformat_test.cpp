// The log file byte for byte: header, ring header, block head and records.
#include "LogTestHilfe.h"
#include "support/Packed.h"

namespace telebench {

namespace {
QByteArray Hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// The three telegrams of the golden file: a sent TESTFR act, a received
// single command with its connection identity, and a text message of odd length.
void GoldeneTelegramme(int64_t& uhr, const std::function<void(T_Telegramm)>& add) {
  T_Telegramm u = Leer();
  u.ta = taU;
  u.stat = stOk;
  u.ek = ekS1;
  u.lg = 6;
  const uint8_t ub[] = {0x68, 0x04, 0x43, 0x00, 0x00, 0x00};
  std::memcpy(u.b, ub, sizeof ub);
  add(u);

  uhr += 250;
  T_Telegramm i = Leer();
  i.ta = taI;
  i.stat = stOk;
  i.ek = ekE1;
  i.idm = 12;
  i.lg = 28;
  const QByteArray ib = Hex("68 0E 02 00 04 00 2D 01 06 00 01 00 01 00 00 01 C0 A8 00 01 C0 A8 00 02 09 64 C3 50");
  std::memcpy(i.b, ib.constData(), size_t(ib.size()));
  add(i);

  uhr += 250;
  T_Telegramm m = Leer();
  m.ta = taMeldung;
  m.stat = msInfo;
  m.ek = ekE1;
  m.s0.set(QStringLiteral("Hi!!"));
  m.lg = 5;
  add(m);
}
}  // namespace

class LogFormatTest : public LogTest {};

TEST_F(LogFormatTest, FinalisedFileIsByteExact) {
  st.av.ap.MaxLog = 0;
  st.av.log.afi.ein = true;
  st.av.log.lfi.ken = 3;
  st.av.log.lfi.prt = {0, 1, 2404, 0, 0};
  const QString pfad = Pfad("gold.lg4");
  log->LogOpen(pfad, false);
  GoldeneTelegramme(uhr, [&](T_Telegramm te) { log->LogAppend(te); });
  log->LogClose();

  const QByteArray d = DateiInhalt(pfad);
  ASSERT_EQ(d.size(), 2128 + 32768);
  // File header: magic, used length, finalised state, filters and both ends' parameters.
  EXPECT_EQ(d.mid(0, 20), Hex("01 04 00 51 50 88 00 00 D0 07 00 00 00 00 00 00 E8 03 00 00"));
  EXPECT_EQ(d.mid(16 + 72, 4), Hex("00 00 00 00"));                 // MaxLog
  EXPECT_EQ(d.mid(96 + 340, 1), Hex("01"));                         // afi.ein
  EXPECT_EQ(d.mid(444 + 8, 2), Hex("03 00"));                       // lfi.ken
  EXPECT_EQ(d.mid(824, 20), Hex("00000000 01000000 64090000 00000000 00000000"));  // lfi.prt
  EXPECT_EQ(d.mid(1016, 4), Hex("EC 01 00 00"));
  EXPECT_EQ(d.mid(1016 + 40, 4), Hex("02 00 00 00"));               // ES1 server
  EXPECT_EQ(d.mid(1508, 4), Hex("EC 01 00 00"));

  // Ring header.
  EXPECT_EQ(d.mid(2000, 128),
            Hex("80000000 01000000 00000000 00000000 01000000 01000000 03000000"
                "e4388ee3d125e640 c85b9ae3d125e640 00000000 00000000") +
                QByteArray(76, '\0'));
  // Block head: last record at 64 + 82, numbers 1..3, times, count.
  EXPECT_EQ(d.mid(2128, 64), Hex("00000000 52000000 01000000 03000000"
                                 "e4388ee3d125e640 c85b9ae3d125e640 03000000") +
                                 QByteArray(28, '\0'));
  // Records chained both ways: lgv, lga, stat, ta, lg, dt, nr, ek, idm, then lg + 2 bytes (+1 when odd).
  EXPECT_EQ(d.mid(2128 + 64, 30), Hex("0000 1E00 28 03 0600 e4388ee3d125e640 01000000 02 00"
                                      "68 04 43 00 00 00 00 00"));
  EXPECT_EQ(d.mid(2128 + 94, 52),
            Hex("1E00 3400 28 01 1C00 564a94e3d125e640 02000000 01 0C"
                "68 0E 02 00 04 00 2D 01 06 00 01 00 01 00 00 01 C0 A8 00 01 C0 A8 00 02 09 64 C3 50 00 00"));
  EXPECT_EQ(d.mid(2128 + 146, 30), Hex("3400 1E00 3C 04 0500 c85b9ae3d125e640 03000000 01 00"
                                       "04 48 69 21 21 00 00 00"));
  EXPECT_EQ(d.mid(2128 + 176), QByteArray(32768 - 176, '\0'));
}

TEST_F(LogFormatTest, NewLogIsHeaderAndRingHeaderBeingWritten) {
  st.av.ap.MaxLog = 200;
  const QString pfad = Pfad("neu.lg4");
  log->LogOpen(pfad, false);
  const QByteArray d = DateiInhalt(pfad);
  ASSERT_EQ(d.size(), 2128);
  EXPECT_EQ(d.mid(0, 16), Hex("01 04 00 51 50 08 00 00 50 08 00 00 00 00 00 00"));
  // 200 units: floor(200 * 31.25) + 1 = 6251 blocks.
  EXPECT_EQ(d.mid(2000, 128), Hex("80000000 6B180000") + QByteArray(120, '\0'));
}

TEST(LogFormat, RingCapacity) {
  struct Fall {
    int32_t maxLog, bloecke;
  } faelle[] = {{0, 1}, {1, 32}, {2, 63}, {200, 6251}, {2000, 62501}, {-3, 1}, {5000, 62501}};
  for (const auto& f : faelle) EXPECT_EQ(RingBlocks(f.maxLog), f.bloecke) << f.maxLog;
}

// A record that would end at block offset 32,768 starts the next block; one
// ending at 32,766 still fits.
TEST_F(LogFormatTest, RecordEndingAtBlockEndStartsNextBlock) {
  struct Fall {
    int lg;
    bool naechsterBlock;
  } faelle[] = {{268, false}, {269, true}, {270, true}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.lg);
    log->LogOpen(Pfad(QStringLiteral("grenze%1.lg4").arg(f.lg)), false);
    // 110 records of 294 bytes and one of 70 put the next record at 32,474.
    Fuellen(110, 270);
    Fuellen(1, 46);
    T_Telegramm te = IRahmen(f.lg);
    log->LogAppend(te);
    EXPECT_EQ(log->ring().akt, f.naechsterBlock ? 1 : 0);
    const T_LogBlock& b = log->file().block();
    if (f.naechsterBlock) {
      EXPECT_EQ(te.lgv, 0);
      EXPECT_EQ(b.k.nrerst, 112);
      EXPECT_EQ(b.k.letzt, 0u);
      // The closed block on disk: last record at 32,404, numbers 1..111.
      log->LogFlush();
      const QByteArray d = DateiInhalt(st.av.log.dtlog);
      EXPECT_EQ(LiesBei<uint32_t>(d, 2128 + 4), 32404u - 64);
      EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 12), 111);
      EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 32), 111);
    } else {
      EXPECT_EQ(te.lgv, 70);
      EXPECT_EQ(b.k.letzt, 32474u - 64);
    }
    log->LogClose();
  }
}

TEST_F(LogFormatTest, OneBlockRingOverwritesItself) {
  st.av.ap.MaxLog = 0;
  log->LogOpen(Pfad("ring0.lg4"), false);
  // 111 records of 294 bytes fill the block (64 + 111 * 294 = 32698).
  Fuellen(111, 270);
  EXPECT_EQ(log->ring().nralt, 1);
  Fuellen(1, 270);  // overwrites the only block
  const T_LogRing& r = log->ring();
  EXPECT_EQ(r.anz, 1);
  EXPECT_EQ(r.alt, 0);
  EXPECT_EQ(r.akt, 0);
  EXPECT_EQ(r.nralt, 112);  // last number of the overwritten block + 1
  EXPECT_EQ(r.nrneu, 112);
  Fuellen(5, 270);
  rd().LogReaderOpen(false);
  EXPECT_EQ(rd().Current().nr, 112);
  int n = 1;
  while (rd().LogStepForward()) ++n;
  EXPECT_EQ(n, 6);
  EXPECT_EQ(rd().Total(), 6);
}

TEST_F(LogFormatTest, RingWrapMovesOldestBlock) {
  log->LogOpen(Pfad("ring.lg4"), false);  // 32 blocks of 111 records
  Fuellen(32 * 111 + 3 * 111 + 1, 270);
  const T_LogRing& r = log->ring();
  EXPECT_EQ(r.akt, 3);
  EXPECT_EQ(r.alt, 4);
  EXPECT_EQ(r.nralt, 4 * 111 + 1);
  rd().LogReaderOpen(false);
  EXPECT_EQ(rd().Current().nr, r.nralt);
  int64_t n = 1;
  int32_t vor = rd().Current().nr;
  while (rd().LogStepForward()) {
    ASSERT_EQ(Unpacked(rd().Current().nr), vor + 1);
    vor = rd().Current().nr;
    ++n;
  }
  EXPECT_EQ(vor, r.nrneu);
  EXPECT_EQ(n, rd().Total());
  EXPECT_EQ(n, 31 * 111 + 1);
}

// Numbers wrap from 0x7FFFFFFF to 0, across a reopen of the file.
TEST_F(LogFormatTest, NumbersWrapAt31Bits) {
  const QString pfad = Pfad("wrap.lg4");
  log->LogOpen(pfad, false);
  log->LogClose();
  {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const int32_t nr = 0x7FFFFFFD;
    f.seek(2000 + 24);
    f.write(reinterpret_cast<const char*>(&nr), 4);
  }
  log->LogOpen(pfad, false);
  Fuellen(110, 270);
  Fuellen(4, 270);  // three of them into the second block
  EXPECT_EQ(log->ring().nralt, 0x7FFFFFFE);
  EXPECT_EQ(log->ring().nrneu, 111);
  log->LogFlush();
  const QByteArray d = DateiInhalt(pfad);
  EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 8), 0x7FFFFFFE);
  EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 32), 111);  // count across the wrap
  EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 64 + 16), 0x7FFFFFFE);
  EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 64 + 294 + 16), 0x7FFFFFFF);
  EXPECT_EQ(LiesBei<int32_t>(d, 2128 + 64 + 2 * 294 + 16), 0);

  rd().LogReaderOpen(false);
  EXPECT_EQ(rd().Total(), 114);
  ASSERT_TRUE(rd().JumpTo(2));
  EXPECT_EQ(rd().Current().nr, 0);
  ASSERT_TRUE(rd().JumpTo(112));
  EXPECT_EQ(Unpacked(rd().Current().nr), 110);
  EXPECT_EQ(rd().Position(), 112);
}

TEST_F(LogFormatTest, HeaderRestoresSettingsWithFiltersOff) {
  const QString pfad = Pfad("kopf.lg4");
  st.av.ap.mw100 = 1234;
  st.av.log.afi.ein = true;
  st.av.log.afi.ken = 5;
  st.av.log.lfi.ein = true;
  st.av.log.lfi.prt.w1 = 2405;
  st.es1.bp.t1 = 33;
  st.es2.bp.k = 7;
  log->LogOpen(pfad, false);
  Fuellen(1);
  log->LogClose();

  st.av.ap = AllgParDefault();
  st.av.log.afi = FilterExDefault();
  st.av.log.lfi = FilterExDefault();
  st.es1.bp = BetriebsParDefault();
  st.es2.bp = BetriebsParDefault();
  log->LogOpen(pfad, false);
  EXPECT_EQ(Unpacked(st.av.ap.mw100), 1234);
  EXPECT_EQ(st.av.log.afi.ken, 5);
  EXPECT_FALSE(st.av.log.afi.ein);
  EXPECT_FALSE(st.av.log.lfi.ein);
  EXPECT_EQ(st.av.log.lfi.prt.w1, 2405);
  EXPECT_EQ(st.es1.bp.t1, 33u);
  EXPECT_EQ(st.es2.bp.k, 7);
}

// A crafted header with end parameters no dialog can choose: each takes its
// default, so an end with k = 0 in its log can still send.
TEST_F(LogFormatTest, HeaderEndParametersOutsideTheirRangesTakeTheirDefaults) {
  const QString pfad = Pfad("k0.lg4");
  log->LogOpen(pfad, false);
  Fuellen(1);
  log->LogClose();
  QByteArray roh = DateiInhalt(pfad);
  T_DateiKopf k;
  std::memcpy(&k, roh.constData(), sizeof k);
  k.bp1.k = 0;
  k.bp1.w = 1001;
  k.bp1.t1 = 0;
  k.bp1.t3 = 10001;
  k.bp1.tlg = 39;
  k.bp1.t2 = 33;           // in range: kept
  k.bp2.fkt = fktMonitor;  // ES2 is never a monitor
  std::memcpy(roh.data(), &k, sizeof k);
  DateiSchreibenTest(pfad, roh);

  log->LogOpen(pfad, false);
  const T_BetriebsPar d = BetriebsParDefault();
  EXPECT_EQ(st.es1.bp.k, d.k);
  EXPECT_EQ(st.es1.bp.w, d.w);
  EXPECT_EQ(st.es1.bp.t1, d.t1);
  EXPECT_EQ(st.es1.bp.t3, d.t3);
  EXPECT_EQ(st.es1.bp.tlg, d.tlg);
  EXPECT_EQ(st.es1.bp.t2, 33u);
  EXPECT_EQ(st.es2.bp.fkt, fktAus);
}

TEST(LogFormat, OlderHeaderLayouts) {
  Station st;
  T_DateiKopf k = DateiKopfBilden(st);
  k.ap.lg = 788;
  k.ap.mw100 = 777;
  std::memset(k.ap.afi, 0xFF, sizeof k.ap.afi);
  k.bp1.lg = 248;
  k.bp1.t1 = 44;
  T_BetriebsPar zweiter = BetriebsParDefault();
  zweiter.t1 = 55;
  std::memcpy(reinterpret_cast<uint8_t*>(&k) + 1016 + 248, &zweiter, 248);
  st.av.log.afi.ken = 9;
  DateiKopfLaden(st, k);
  EXPECT_EQ(Unpacked(st.av.ap.mw100), 777);
  EXPECT_EQ(st.av.log.afi.ken, 9);  // filters untouched by the older layout
  EXPECT_EQ(st.es1.bp.t1, 44u);
  EXPECT_EQ(st.es2.bp.t1, 55u);

  // Unknown lengths leave everything as it was.
  k.ap.lg = 999;
  k.ap.mw100 = 1;
  k.bp1.lg = 100;
  k.bp1.t1 = 1;
  DateiKopfLaden(st, k);
  EXPECT_EQ(Unpacked(st.av.ap.mw100), 777);
  EXPECT_EQ(st.es1.bp.t1, 44u);
}

}  // namespace telebench
