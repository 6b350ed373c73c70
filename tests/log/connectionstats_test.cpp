// The connection statistics: the client side first whoever sent, instances
// after a pause, captured frames, the limit online and offline, the display
// copy and its sums-only view, and the texts: cells, summary, Copy, the
// messages of a save and the connection filter of a row-header click.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <vector>

#include "config/TextTable.h"
#include "core/Station.h"
#include "log/FilterDecision.h"
#include "log/StatsTexts.h"
#include "support/Aufzeichner.h"
#include "support/QtPrint.h"

namespace telebench {

namespace {

constexpr double kHour = 1.0 / 24;
constexpr double kT0 = 45358.5;  // 2024-03-07 12:00

// An address given as four octets, in the order of the stored identity.
uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return uint32_t(a) | b << 8 | c << 16 | uint32_t(d) << 24; }
uint16_t Port(uint16_t p) { return uint16_t(p >> 8 | p << 8); }

// A telegram of kind ta from source ek whose stored identity names the sender first.
T_Telegramm Logged(uint8_t ta, uint8_t ek, double dt, uint32_t sender, uint16_t senderPort, uint32_t receiver,
                   uint16_t receiverPort) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = ta;
  te.ek = ek;
  te.stat = stOk;
  te.dt = dt;
  te.strt = kStartByte;
  te.tlg = 4;
  te.lg = 6;
  const T_VId v{sender, receiver, Port(senderPort), Port(receiverPort)};
  std::memcpy(te.b + te.lg, &v, sizeof v);
  te.lg = int16_t(te.lg + 12);
  te.idm = 12;
  te.lga = uint16_t(24 + te.lg);
  return te;
}

// A captured Ethernet frame with IPv4 and TCP from src to dst.
T_Telegramm Frame(uint8_t ta, uint8_t stat, uint8_t ek, double dt, uint32_t src, uint16_t sport, uint32_t dst,
                  uint16_t dport, bool vlan = false, uint16_t etherType = 0x0800, uint8_t proto = 6) {
  T_Telegramm te;
  std::memset(&te, 0, sizeof te);
  te.ta = ta;
  te.stat = stat;
  te.ek = ek;
  te.dt = dt;
  std::vector<uint8_t> f;
  f.reserve(64);
  f.assign(12, 0x11);
  if (vlan)
    for (uint8_t b : {0x81, 0x00, 0x00, 0x05}) f.push_back(b);
  f.push_back(uint8_t(etherType >> 8));
  f.push_back(uint8_t(etherType));
  const size_t ip = f.size();
  f.resize(ip + 20 + 20, 0);
  f[ip] = 0x45;
  f[ip + 9] = proto;
  std::memcpy(&f[ip + 12], &src, 4);
  std::memcpy(&f[ip + 16], &dst, 4);
  f[ip + 20] = uint8_t(sport >> 8);
  f[ip + 21] = uint8_t(sport);
  f[ip + 22] = uint8_t(dport >> 8);
  f[ip + 23] = uint8_t(dport);
  std::copy(f.begin(), f.end(), te.b);  // also when empty
  te.lg = int16_t(f.size());
  te.lga = uint16_t(24 + te.lg);
  return te;
}

const uint32_t kClient = Ip(192, 168, 10, 1), kRtu = Ip(192, 168, 10, 20), kOther = Ip(10, 0, 0, 5);

class StatsTest : public ::testing::Test {
 protected:
  Station st;
  AufzeichnungsAnzeige display;
  ConnectionStats stats{st};
  void SetUp() override {
    st.display = &display;
    st.es1.bp.fkt = fktClient;
    st.es2.bp.fkt = fktServer;
    stats.SetOn(true);
  }
  // ES1, a client, and its server: sent and received.
  void Es1(double dt, uint16_t clientPort = 50123) {
    stats.VbUpdate(Logged(taI, ekS1, dt, kClient, clientPort, kRtu, 2404));
    stats.VbUpdate(Logged(taS, ekE1, dt, kRtu, 2404, kClient, clientPort));
  }
  const T_VbEl& At(int i) { return stats.table().vbt[size_t(i)]; }
};

}  // namespace

TEST_F(StatsTest, BothDirectionsOfBothEndsCountInOneEntryClientFirst) {
  Es1(kT0);
  // ES2 is the server: its own address is the server side.
  stats.VbUpdate(Logged(taU, ekS2, kT0 + 0.001, Ip(10, 0, 0, 1), 2404, kOther, 40000));
  stats.VbUpdate(Logged(taI, ekE2, kT0 + 0.002, kOther, 40000, Ip(10, 0, 0, 1), 2404));
  ASSERT_EQ(stats.anz(), 2);
  // Sorted by client address: 10.0.0.5 before 192.168.10.1.
  EXPECT_EQ(At(0).vid.ips, 0x0A000005u);
  EXPECT_EQ(At(0).vid.ipd, 0x0A000001u);
  EXPECT_EQ(At(0).vid.prts, 40000);
  EXPECT_EQ(At(0).vid.prtd, 2404);
  EXPECT_EQ(At(0).fzl, 2u);
  EXPECT_EQ(At(0).VbNr, 2u);
  EXPECT_EQ(At(1).vid.ips, 0xC0A80A01u);
  EXPECT_EQ(At(1).vid.prts, 50123);
  EXPECT_EQ(At(1).fzl, 2u);
  EXPECT_EQ(At(1).first, kT0);
  EXPECT_EQ(At(1).last, kT0);
  EXPECT_EQ(stats.table().start, kT0);
  EXPECT_EQ(stats.table().ende, kT0 + 0.002);
}

TEST_F(StatsTest, WhatIsCountedAndWhatIsNot) {
  T_Telegramm msg = Logged(taMeldung, ekE1, kT0, kRtu, 2404, kClient, 1);
  stats.VbUpdate(msg);
  EXPECT_EQ(stats.table().aend, 1);  // the clearing at construction
  T_Telegramm noId = Logged(taI, ekE1, kT0, kRtu, 2404, kClient, 1);
  noId.idm = 0;
  stats.VbUpdate(noId);
  EXPECT_EQ(stats.anz(), 0);
  EXPECT_EQ(stats.table().aend, 2);  // counted as a change, not as a connection
  stats.VbUpdate(Logged(taS, ekE1, kT0, kRtu, 2404, kClient, 1));
  EXPECT_EQ(stats.anz(), 1);
  stats.SetOn(false);
  stats.VbUpdate(Logged(taS, ekE1, kT0, kOther, 2404, kClient, 1));
  EXPECT_EQ(stats.anz(), 1);
}

TEST_F(StatsTest, APauseOfMoreThanTwoHoursStartsAnotherInstance) {
  Es1(kT0);
  Es1(kT0 + 1.5 * kHour);  // within the pause: same instance
  Es1(kT0 + 4.5 * kHour);  // three hours later
  Es1(kT0 + 8 * kHour);    // and again
  ASSERT_EQ(stats.anz(), 3);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(At(int(i)).subId, i);
    EXPECT_EQ(At(int(i)).VbNr, i + 1);
  }
  EXPECT_EQ(At(0).fzl, 4u);
  EXPECT_EQ(At(1).first, kT0 + 4.5 * kHour);

  StatsTexts t(st);
  const VbDisplay full = stats.Display(false);
  ASSERT_EQ(full.rows.size(), 3u);
  EXPECT_EQ(t.VbCellText(full, 3, 1), "50123");
  EXPECT_EQ(t.VbCellText(full, 3, 2), "50123-2");
  EXPECT_EQ(t.VbCellText(full, 3, 3), "50123-3");
  // The run length shows on the last row of the address pair.
  EXPECT_EQ(t.VbCellText(full, 1, 1), "");
  EXPECT_EQ(t.VbCellText(full, 1, 3), "3");
  EXPECT_EQ(stats.table().AnzUs, 1u);
  const VbDisplay sums = stats.Display(true);
  ASSERT_EQ(sums.rows.size(), 1u);
  EXPECT_EQ(t.VbCellText(sums, 1, 1), "3");
  EXPECT_EQ(t.VbCellText(sums, 3, 1), "50123");  // the pair's first instance
}

TEST_F(StatsTest, TheEleventhInstanceTakesEverythingAfter) {
  for (int i = 0; i < 13; ++i) Es1(kT0 + i * 3 * kHour);
  ASSERT_EQ(stats.anz(), 11);
  EXPECT_EQ(At(10).subId, 10u);
  EXPECT_EQ(At(10).fzl, 6u);
}

TEST_F(StatsTest, DisplayOrderIsClientServerServerPortNumber) {
  stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, 3000, kRtu, 2405));
  stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, 4000, kRtu, 2404));
  stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, 2000, kRtu, 2405));
  const VbDisplay d = stats.Display(false);
  ASSERT_EQ(d.rows.size(), 3u);
  EXPECT_EQ(d.rows[0].VbNr, 2u);  // server port 2404 first
  EXPECT_EQ(d.rows[1].VbNr, 1u);  // then 2405 by number
  EXPECT_EQ(d.rows[2].VbNr, 3u);
}

TEST_F(StatsTest, CapturedFramesOpeningsAndTheFramesNotCounted) {
  // ek 2: the frame's source is the client.
  stats.VbUpdate(Frame(taCapture3, 46, ekS1, kT0, kClient, 50000, kRtu, 2404));
  // ek 1: the server answering; source and destination swap places.
  stats.VbUpdate(Frame(taCapture3, 52, ekE1, kT0 + 0.0001, kRtu, 2404, kClient, 50000, true));
  stats.VbUpdate(Frame(taCapture1, 51, ekE1, kT0 + 0.0002, kRtu, 2404, kClient, 50000));
  stats.VbUpdate(Frame(taCapture3, 46, ekS1, kT0 + 0.0003, kClient, 50000, kRtu, 2404));
  ASSERT_EQ(stats.anz(), 1);
  EXPECT_EQ(At(0).vid.ips, 0xC0A80A01u);
  EXPECT_EQ(At(0).vid.prts, 50000);
  EXPECT_EQ(At(0).fzl, 4u);
  EXPECT_EQ(At(0).syn, 1u);  // the instance's first frame is not counted as an opening
  // Not counted: kind 5 with another status, kind 6, ARP, UDP, a frame cut short.
  stats.VbUpdate(Frame(taCapture1, 52, ekE1, kT0, kOther, 1, kRtu, 2));
  stats.VbUpdate(Frame(taCapture2, 54, ekE1, kT0, kOther, 1, kRtu, 2));
  stats.VbUpdate(Frame(taCapture3, 55, ekE1, kT0, kOther, 1, kRtu, 2, false, 0x0806));
  stats.VbUpdate(Frame(taCapture3, 46, ekE1, kT0, kOther, 1, kRtu, 2, false, 0x0800, 17));
  T_Telegramm cut = Frame(taCapture3, 46, ekE1, kT0, kOther, 1, kRtu, 2);
  cut.lg = 14 + 20 + 2;
  stats.VbUpdate(cut);
  EXPECT_EQ(stats.anz(), 1);
}

TEST_F(StatsTest, TheLimitOnlineClearsAndDropsTheTelegram) {
  st.av.files.VbMax = 5000;
  st.av.online = true;
  for (uint16_t p = 1; p <= 4999; ++p) stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, p, kRtu, 2404));
  EXPECT_EQ(stats.anz(), 4999);
  stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, 6000, kRtu, 2404));
  EXPECT_EQ(stats.anz(), 0);
  EXPECT_TRUE(display.meldungen.isEmpty());
  stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, 6001, kRtu, 2404));
  EXPECT_EQ(stats.anz(), 1);
}

TEST_F(StatsTest, TheLimitOfflineAsksAndYesSavesThenClears) {
  st.av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
  ASSERT_TRUE(LoadTextTable(st.av, 1, nullptr));
  st.av.files.VbMax = 5000;
  for (uint16_t p = 1; p <= 4999; ++p) stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, p, kRtu, 2404));
  display.antwort = false;
  stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, 7000, kRtu, 2404));
  ASSERT_EQ(display.meldungen.size(), 1);
  EXPECT_TRUE(display.meldungen[0].startsWith(QStringLiteral("5000 connections: the limit")));
  EXPECT_EQ(stats.anz(), 5000);  // No: it goes on
  EXPECT_TRUE(stats.TakePending().isEmpty());
  display.antwort = true;
  for (uint16_t p = 7001; p <= 16000 && stats.anz() > 0; ++p)
    stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, p, kRtu, 2404));
  EXPECT_EQ(display.meldungen.size(), 2);  // asked again at the next multiple
  EXPECT_EQ(stats.anz(), 0);
  // The compact save: the summary, the heading and the pair's one counted row.
  const QStringList saved = stats.TakePending();
  ASSERT_EQ(saved.size(), 3);
  EXPECT_TRUE(saved[0].startsWith(QStringLiteral("9999 connections, 1 address pairs")));
  EXPECT_TRUE(saved[2].startsWith(QStringLiteral("9999: 9999  192.168.10.1:")));
}

// ---- texts

namespace {
class StatsTextsTest : public StatsTest {
 protected:
  void SetUp() override {
    StatsTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    st.av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
    ASSERT_TRUE(LoadTextTable(st.av, 1, nullptr));
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};
}  // namespace

TEST_F(StatsTextsTest, CellsSummaryCopyAndSave) {
  Es1(kT0);
  Es1(kT0 + 1.0 + 2 * kHour / 2 + 0.5 / 86400);  // a day, an hour and half a second later: a new instance
  StatsTexts t(st);
  const VbDisplay d = stats.Display(false);
  EXPECT_EQ(VbColumnCount(st.av), 11);
  EXPECT_EQ(VbColumnWidth(st.av, 2), 16);
  const QStringList header = {"No", "Cnt", "Client", "Port", "Server", "Port", "SYN", "Telegr.", "first", "last", "Duration"};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(t.VbCellText(d, c, 0), header[c]);
  const QStringList row2 = {"2", "2", " 192.168.10.1", "50123-2", " 192.168.10.20", " 2404", "   0", "       2",
                            "3/8/24  1:00:00 PM", "1:00:00 PM", "   00:00:00"};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(t.VbCellText(d, c, 2), row2[c]) << c;
  EXPECT_EQ(t.Summary(stats),
            "2 connections, 1 address pairs, 3/7/24 12:00:00 PM to 3/8/24 1:00:00 PM, duration 1d 01:00:00");
  const QStringList copy = t.Copy(d, stats).split(QStringLiteral("\r\n"));
  ASSERT_EQ(copy.size(), 5);
  EXPECT_EQ(copy[0], header.join(u'\t') + u'\t');
  EXPECT_EQ(copy[3], t.Summary(stats));

  const QStringList all = VbSaveTexts(st, stats, false, false);
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(all[2], "1:   192.168.10.1:50123 -> 192.168.10.20:2404  SYN 0  tel. 2  12:00:00 PM - 12:00:00 PM (00:00:00)");
  EXPECT_EQ(VbSaveTexts(st, stats, false, true).size(), 3);  // only the row with the count
  stats.VbClear();
  EXPECT_TRUE(VbSaveTexts(st, stats, false, false).isEmpty());
}

TEST_F(StatsTextsTest, RowHeaderClickFiltersOnTheClientAddressAndPort) {
  Es1(kT0);
  stats.VbUpdate(Logged(taS, ekS1, kT0, kClient, 50999, kRtu, 2404));
  const VbDisplay d = stats.Display(false);
  VbRowFilter(st.av, d.rows[0]);
  const T_FilterEx& f = st.av.log.afi;
  EXPECT_TRUE(f.ein);
  EXPECT_EQ(f.ip.ae, 1);
  EXPECT_EQ(uint32_t(f.ip.w1), kClient);
  EXPECT_EQ(f.prt.w1, 50123);
  const StationFilters filters(st.av);
  EXPECT_TRUE(filters.OutputFilterTest(Logged(taI, ekS1, kT0, kClient, 50123, kRtu, 2404)));
  EXPECT_TRUE(filters.OutputFilterTest(Logged(taI, ekE1, kT0, kRtu, 2404, kClient, 50123)));
  EXPECT_FALSE(filters.OutputFilterTest(Logged(taI, ekS1, kT0, kClient, 50999, kRtu, 2404)));
  EXPECT_FALSE(filters.OutputFilterTest(Logged(taI, ekS1, kT0, kOther, 50123, kRtu, 2404)));
}

}  // namespace telebench
