// One whole station without a window, ES1 a server and ES2 its client over
// loopback TCP: commands sent by ES2's sets are answered by ES1 from a
// response table loaded with --responses (times from the log's stamps), and
// files go between the two ends in both directions.
#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "core/Time.h"
#include "decode/TypeIds.h"
#include "link/Sequenz.h"
#include "link/Verbindung.h"
#include "send/FileTransfer.h"
#include "send/SetFile.h"
#include "support/Aufzeichner.h"
#include "support/LogRecords.h"
#include "support/QtApp.h"

namespace telebench {

namespace {

constexpr double kTickMs = 54;

int FreePort() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// The station of one test: a data directory of its own, both ends talking.
class Loopback {
 public:
  QTemporaryDir base;
  QString data;
  AufzeichnungsAnzeige display;
  std::unique_ptr<StationRuntime> rt;

  Loopback() {
    CoreApp();
    qputenv("HOME", (base.path() + "/home").toUtf8());
    data = base.path() + "/data/";
    QDir().mkpath(data);
    rt = std::make_unique<StationRuntime>(display);
    EXPECT_EQ(rt->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), base.path()), -1);
  }
  Station& st() { return rt->station(); }
  T_AllgVar& av() { return rt->station().av; }

  // A set of the station saved as a single-set file, for --set.
  QStringList SetFile(int n, const T_SendSet& s) {
    const QString path = base.path() + QStringLiteral("/set%1.set").arg(n);
    EXPECT_TRUE(SaveSendTelegramText(av(), path, s));
    return {"--set", QStringLiteral("%1=%2").arg(n).arg(path)};
  }
  int port = 0;
  bool Start(const QStringList& options, bool timer, bool es2 = true) {
    port = FreePort();
    QStringList args = {data, "--es1", QStringLiteral("server:%1").arg(port), "--es2",
                        es2 ? QStringLiteral("client:127.0.0.1:%1").arg(port) : QStringLiteral("off")};
    args << options << "online";
    const KommandoZeile k = Kommandozeile(args, av(), &DirectoryWritable);
    EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
    if (!k.fehler.isEmpty()) return false;
    rt->Start(k, timer);
    return true;
  }
  // The station's own timer runs; waits until cond or ms pass.
  bool RunUntil(const std::function<bool()>& cond, int ms) {
    QDeadlineTimer end(ms);
    while (!cond()) {
      if (end.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
  }
  // Ticked by hand, the sockets served between the ticks.
  bool TickUntil(const std::function<bool()>& cond, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      if (cond()) return true;
      rt->Takt();
      for (int j = 0; j < 3; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return cond();
  }
  bool DataTransfer() { return st().es1.se.startdt && st().es2.se.startdt; }
  std::vector<T_Telegramm> Finish() {
    rt->Beenden();
    return LogRecords(data + "Telebench.lg4");
  }
  QByteArray Write(const QString& name, int n, uint32_t seed) {
    std::mt19937 r(seed);
    QByteArray b(n, 0);
    for (char& c : b) c = char(r());
    QFile f(data + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return b;
  }
  QByteArray Read(const QString& name) const {
    QFile f(data + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

T_SendSet Command(const T_AllgVar& av, int n, int typ, uint16_t ca, uint32_t oa, double time1 = 0) {
  T_SendSet s = DefaultSet(av, n);
  s.h.typ = uint8_t(typ);
  s.h.cot = 6;
  s.h.ca = ca;
  s.h.oa = oa;
  s.h.value = 1;  // ON
  s.h.endCode = ekS2;
  s.h.count = 1;
  s.h.time1 = time1;
  return s;
}

T_SendSet Offer(const T_AllgVar& av, int n, int end, const QString& file, uint16_t nof) {
  T_SendSet s = DefaultSet(av, n);
  s.h.typ = F_FR_NA_1;
  s.h.cot = 13;
  s.h.ca = 1;
  s.h.oa = 5;
  s.h.value = nof;
  s.h.endCode = end;
  s.h.count = 1;
  s.file.set(file);
  return s;
}

// A raw ASDU (kind 131) of a file-transfer telegram: header for NOF 12, then `fields`.
T_SendSet Raw(const T_AllgVar& av, int n, int typ, std::vector<uint8_t> fields, int count = 1) {
  T_SendSet s = DefaultSet(av, n);
  s.h.typ = 131;
  s.h.endCode = ekS2;
  s.h.count = count;
  std::vector<uint8_t> asdu = {uint8_t(typ), 1, 13, 0, 1, 0, 5, 0, 0, 12, 0};
  asdu.insert(asdu.end(), fields.begin(), fields.end());
  s.rawCount = int32_t(asdu.size());
  std::memcpy(s.raw, asdu.data(), asdu.size());
  return s;
}

bool Is(const T_Telegramm& te, uint8_t ek, int typ) { return te.ta == taI && te.ek == ek && te.typ == typ; }
uint32_t Oa(const T_Telegramm& te) { return uint32_t(te.b[12] | te.b[13] << 8 | te.b[14] << 16); }

int Find(const std::vector<T_Telegramm>& r, const std::function<bool(const T_Telegramm&)>& f, int from = 0) {
  for (size_t i = size_t(std::max(from, 0)); i < r.size(); ++i)
    if (f(r[i])) return int(i);
  return -1;
}
int Count(const std::vector<T_Telegramm>& r, const std::function<bool(const T_Telegramm&)>& f) {
  int n = 0;
  for (const T_Telegramm& te : r) n += f(te);
  return n;
}

// The local time of a CP56Time2a in ms since 1970 local.
int64_t TagMs(const uint8_t* t) {
  const QDate d(2000 + (t[6] & 0x7F), t[5] & 0x0F, t[4] & 0x1F);
  return (d.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400000LL + (t[3] & 0x1F) * 3600000LL +
         (t[2] & 0x3F) * 60000LL + (t[0] | t[1] << 8);
}
int64_t StampMs(const T_Telegramm& te) { return std::llround((te.dt - kDt1970) * 86400000.0); }

TEST(ResponsesEndToEnd, CommandsOfEs2AreAnsweredByEs1FromTheTable) {
  Loopback s;
  const QString table = s.base.path() + "/table.rsp";
  QFile f(table);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1;500;\r\n1;100;-1;1;1;1;100;31;\r\n1;103;-1;1;0;0;103;31;\r\n");
  f.close();
  const T_AllgVar& av = s.av();
  const double in2020 = MsToDt(QDate(1970, 1, 1).daysTo(QDate(2020, 1, 1)) * 86400000LL + 43200000);
  QStringList options = {"--responses", table};
  options << s.SetFile(1, Command(av, 1, C_SC_NA_1, 1, 100)) << s.SetFile(2, Command(av, 2, C_SC_NA_1, 1, 101))
          << s.SetFile(3, Command(av, 3, C_SC_NA_1, 2, 100)) << s.SetFile(4, Command(av, 4, C_SC_TA_1, 1, 100))
          << s.SetFile(5, Command(av, 5, C_SC_TA_1, 1, 103, in2020));
  ASSERT_TRUE(s.Start(options, true));
  EXPECT_EQ(s.rt->responses().block().wait, 500);
  T_ComVar& es1 = s.st().es1;
  es1.bp.btest = true;
  es1.bp.BefTol = 100;
  ASSERT_TRUE(s.RunUntil([&] { return s.DataTransfer(); }, 15000));

  Sender& sender = s.rt->sender();
  ASSERT_EQ(sender.SetStarten(1), StartResult::Started);
  s.RunUntil([] { return false; }, 1500);
  ASSERT_EQ(sender.SetStarten(2), StartResult::Started);
  // The automatic confirmation keeps one command: the next waits for it.
  s.RunUntil([] { return false; }, 300);
  ASSERT_EQ(sender.SetStarten(3), StartResult::Started);
  // A time tag two seconds old, the tolerance 100 ms.
  sender.set(4).h.time1 = MsToDt(Sender::SystemClock() - 2000);
  ASSERT_EQ(sender.SetStarten(4), StartResult::Started);
  s.RunUntil([] { return false; }, 800);
  // Without the test a command with an old tag is confirmed with the time now.
  es1.bp.btest = false;
  ASSERT_EQ(sender.SetStarten(5), StartResult::Started);
  s.RunUntil([] { return false; }, 800);
  const auto r = s.Finish();
  ASSERT_FALSE(r.empty());

  const auto of = [](uint8_t ek, int typ, uint16_t ca, uint32_t oa, int urs) {
    return [=](const T_Telegramm& te) { return Is(te, ek, typ) && te.ca == ca && Oa(te) == oa && te.urs == urs; };
  };
  // Confirmation at once, return information about 0.5 s later, termination.
  const int cmd = Find(r, of(ekE1, C_SC_NA_1, 1, 100, 6));
  const int con = Find(r, of(ekS1, C_SC_NA_1, 1, 100, 7), cmd);
  const int ret = Find(r, of(ekS1, M_DP_TB_1, 1, 100, 11), cmd);
  const int term = Find(r, of(ekS1, C_SC_NA_1, 1, 100, 10), ret);
  ASSERT_GE(cmd, 0);
  ASSERT_GT(con, cmd);
  ASSERT_GT(ret, con);
  ASSERT_GT(term, ret);
  EXPECT_LT(MsBetween(r[cmd], r[con]), 3 * kTickMs);
  EXPECT_NEAR(MsBetween(r[cmd], r[ret]), 500, 3 * kTickMs);
  EXPECT_LT(MsBetween(r[ret], r[term]), 3 * kTickMs);
  EXPECT_EQ(r[ret].b[15], 2);  // DPI on
  EXPECT_EQ(r[ret].stat, stOk);
  // The command ES2 got back is its own, confirmed.
  EXPECT_GE(Find(r, of(ekE2, C_SC_NA_1, 1, 100, 10)), 0);

  // Unknown object: cause 47 negative; unknown common address: 46 negative.
  const int neg47 = Find(r, of(ekS1, C_SC_NA_1, 1, 101, 0x40 | 47));
  const int neg46 = Find(r, of(ekS1, C_SC_NA_1, 2, 100, 0x40 | 46));
  ASSERT_GE(neg47, 0);
  ASSERT_GE(neg46, 0);
  EXPECT_EQ(r[neg47].stat, stNegBest);
  EXPECT_EQ(r[neg46].stat, stNegBest);

  // The stale tag: status 28, not answered.
  const int stale = Find(r, [](const T_Telegramm& te) { return Is(te, ekE1, C_SC_TA_1) && Oa(te) == 100; });
  ASSERT_GE(stale, 0);
  EXPECT_EQ(r[stale].stat, stBefehlZeit);
  EXPECT_EQ(Count(r, [](const T_Telegramm& te) { return Is(te, ekS1, C_SC_TA_1) && Oa(te) == 100; }), 0);

  // The 2020 tag comes back as the time of the confirmation.
  const int fresh = Find(r, of(ekS1, C_SC_TA_1, 1, 103, 7));
  ASSERT_GE(fresh, 0);
  EXPECT_LT(std::llabs(TagMs(r[fresh].b + 16) - StampMs(r[fresh])), 200);
  EXPECT_EQ(Count(r, [](const T_Telegramm& te) { return Is(te, ekS1, M_DP_TB_1) && Oa(te) == 103; }), 0);
  EXPECT_TRUE(s.display.meldungen.isEmpty()) << s.display.meldungen.join("|").toStdString();
}

TEST(FileTransferEndToEnd, FilesGoBothWaysBetweenTheEnds) {
  Loopback s;
  const QByteArray small = s.Write("a.bin", 12000, 1);
  const QByteArray big = s.Write("big.bin", 2000000, 2);
  const T_AllgVar& av = s.av();
  QStringList options;
  options << s.SetFile(1, Offer(av, 1, ekS1, "a.bin", 7)) << s.SetFile(2, Offer(av, 2, ekS2, "big.bin", 8))
          << s.SetFile(3, Offer(av, 3, ekS1, "a.bin", 9)) << s.SetFile(4, Offer(av, 4, ekS2, "a.bin", 10))
          << s.SetFile(5, Offer(av, 5, ekS1, "big.bin", 11));
  ASSERT_TRUE(s.Start(options, false));
  ASSERT_TRUE(s.TickUntil([&] { return s.DataTransfer(); }, 500));
  FileTransferService& ft = s.rt->fileTransfer();
  T_ComVar& es1 = s.st().es1;
  T_ComVar& es2 = s.st().es2;
  const auto idle = [&] {
    return ft.of(es1).fte.stat == 0 && ft.of(es1).fts.stat == 0 && ft.of(es2).fte.stat == 0 &&
           ft.of(es2).fts.stat == 0;
  };
  Sender& sender = s.rt->sender();

  // ES1 to ES2, then ES2 to ES1.
  ASSERT_EQ(sender.SetStarten(1), StartResult::Started);
  ASSERT_TRUE(s.TickUntil([&] { return QFile::exists(s.data + "7") && idle(); }, 3000));
  EXPECT_EQ(s.Read("7"), small);
  ASSERT_EQ(sender.SetStarten(2), StartResult::Started);
  ASSERT_TRUE(s.TickUntil([&] { return QFile::exists(s.data + "8") && idle(); }, 20000));
  EXPECT_EQ(s.Read("8"), big);

  // Checksums one too high (link-test switch 7) on the serving end, then on
  // the receiving end: negative acknowledgements, until going offline cuts
  // the transfer off.
  const auto checksumFault = [&](int set, bool onServer) {
    // ES1 serves set 3's file and receives set 4's.
    T_ComVar& e = es1;
    EXPECT_EQ(onServer, set == 3);
    e.se.lt[7] = true;
    EXPECT_EQ(sender.SetStarten(set), StartResult::Started);
    s.TickUntil([] { return false; }, 60);
    OnlineSetzen(s.st(), false);
    e.se.lt[7] = false;
    OnlineSetzen(s.st(), true);
    EXPECT_TRUE(s.TickUntil([&] { return s.DataTransfer(); }, 500));
  };
  checksumFault(3, true);
  checksumFault(4, false);
  EXPECT_FALSE(QFile::exists(s.data + "9"));
  EXPECT_FALSE(QFile::exists(s.data + "10"));

  // Cut off by closing the connection: reported on both ends, nothing kept.
  ASSERT_EQ(sender.SetStarten(5), StartResult::Started);
  ASSERT_TRUE(s.TickUntil([&] { return ft.of(es2).fte.ofs > 100000; }, 2000));
  SchliessenPlanen(es2);
  ASSERT_TRUE(s.TickUntil(idle, 200));
  EXPECT_FALSE(QFile::exists(s.data + "11"));

  const auto r = s.Finish();
  const QStringList left = QDir(s.data).entryList({"*.part*"}, QDir::Files);
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();

  const auto nof = [](const T_Telegramm& te) { return te.b[15] | te.b[16] << 8; };
  const auto los = [](const T_Telegramm& te) { return te.b[18] | te.b[19] << 8 | te.b[20] << 16; };
  std::vector<int> sections7;
  int sections8 = 0;
  for (const T_Telegramm& te : r) {
    if (Is(te, ekS1, F_SR_NA_1) && nof(te) == 7) sections7.push_back(los(te));
    if (Is(te, ekS2, F_SR_NA_1) && nof(te) == 8) ++sections8;
  }
  EXPECT_EQ(sections7, std::vector<int>({5000, 5000, 2000}));
  EXPECT_GT(sections8, 200);
  EXPECT_LE(sections8, 255);
  // Negative section acknowledgements: from ES2 for the checksums of ES1, and
  // from ES1 when it checks with switch 7 itself.
  const auto negative = [&](uint8_t ek, int n) {
    return Count(r, [&](const T_Telegramm& te) { return Is(te, ek, F_AF_NA_1) && nof(te) == n && te.b[18] == 0x24; });
  };
  EXPECT_GE(negative(ekS2, 9), 2);
  EXPECT_GE(negative(ekS1, 10), 2);
  EXPECT_EQ(Count(r, [&](const T_Telegramm& te) { return Is(te, ekS2, F_AF_NA_1) && nof(te) == 9 && te.b[18] == 3; }), 0);
  // Every file-transfer telegram on the wire was a correct ASDU.
  EXPECT_EQ(Count(r, [](const T_Telegramm& te) {
              return te.ta == taI && te.typ >= 120 && te.typ <= 127 && te.stat != stOk && te.stat != stOhneStartdt;
            }),
            0);
  // The cut-off transfer was reported on both ends (event 39).
  const auto cutOff = [&](uint8_t ek) {
    return Count(r, [&](const T_Telegramm& te) { return te.ta == taMeldung && te.stat == evDatei39 && te.ek == ek; });
  };
  EXPECT_GE(cutOff(ekS1), 3);
  EXPECT_GE(cutOff(ekS2), 3);
}

TEST(FileTransferEndToEnd, APeerCannotGrowAFilePastWhatItAnnounced) {
  Loopback s;
  const T_AllgVar& av = s.av();
  std::vector<uint8_t> segment = {1, 200};
  segment.resize(2 + 200, 0x5A);
  QStringList options;
  options << s.SetFile(1, Raw(av, 1, F_FR_NA_1, {0xE8, 0x03, 0x00, 0x00}))          // LOF 1000
          << s.SetFile(2, Raw(av, 2, F_SR_NA_1, {1, 100, 0, 0, 0}))                 // a section of 100
          << s.SetFile(3, Raw(av, 3, F_SG_NA_1, segment, 50))                       // 50 x 200 octets
          << s.SetFile(4, Raw(av, 4, F_LS_NA_1, {1, 3, 0}))
          << s.SetFile(5, Raw(av, 5, F_LS_NA_1, {0, 1, 0}));
  ASSERT_TRUE(s.Start(options, false));
  ASSERT_TRUE(s.TickUntil([&] { return s.DataTransfer(); }, 500));
  Sender& sender = s.rt->sender();
  const QString part = s.data + "12.part1";
  for (int set = 1; set <= 5; ++set) {
    ASSERT_EQ(sender.SetStarten(set), StartResult::Started);
    ASSERT_TRUE(s.TickUntil([&] { return !sender.Running(); }, 200));
    s.TickUntil([] { return false; }, 3);
    if (set < 5) {
      EXPECT_EQ(QFileInfo(part).size(), 1000) << set;
    }
  }
  s.TickUntil([] { return false; }, 5);
  EXPECT_FALSE(QFile::exists(part));
  EXPECT_FALSE(QFile::exists(s.data + "12"));
  const auto r = s.Finish();
  std::vector<int> acks;
  for (const T_Telegramm& te : r)
    if (Is(te, ekS1, F_AF_NA_1)) acks.push_back(te.b[18]);
  EXPECT_EQ(acks, std::vector<int>({0x34, 0x32}));
  EXPECT_EQ(Count(r, [](const T_Telegramm& te) { return Is(te, ekE1, F_SG_NA_1); }), 50);
}

// A scripted controlling station: exact frames out, the station's APDUs in,
// its I frames acknowledged by the N(R) of the next frame.
class ScriptedPeer {
 public:
  QTcpSocket sock;
  std::vector<QByteArray> asdus;  // the ASDUs of the station's I frames, in order
  std::vector<QByteArray> others; // its S and U frames

  void SendRaw(const QByteArray& apdu) {
    sock.write(apdu);
    sock.flush();
  }
  void SendAsdu(const QByteArray& asdu) {
    QByteArray f;
    f.append(char(0x68)).append(char(4 + asdu.size()));
    f.append(char((ns_ << 1) & 0xFF)).append(char(ns_ >> 7));
    f.append(char((nr_ << 1) & 0xFF)).append(char(nr_ >> 7));
    ++ns_;
    SendRaw(f + asdu);
  }
  // Splits what arrived into frames.
  void Read() {
    in_ += sock.readAll();
    while (in_.size() >= 2 && in_.size() >= 2 + uint8_t(in_[1])) {
      const int n = 2 + uint8_t(in_[1]);
      const QByteArray f = in_.left(n);
      in_.remove(0, n);
      if ((f[2] & 1) == 0) {
        asdus.push_back(f.mid(6));
        ++nr_;
      } else {
        others.push_back(f);
      }
    }
  }

 private:
  QByteArray in_;
  int ns_ = 0, nr_ = 0;
};

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }
// A file-transfer ASDU of type `typ`, CA 1, IOA 5, NOF 3, then `fields` (hex).
QByteArray FileAsdu(int typ, const char* fields) {
  return QByteArray(1, char(typ)) + Hex("010d000100050000 0300") + Hex(fields);
}

TEST(ScriptedPeerEndToEnd, CommandsAreMirroredAndAFileIsServedExactly) {
  Loopback s;
  const QByteArray file = s.Write("3", 600, 3);
  ASSERT_TRUE(s.Start({}, false, false));
  T_ComVar& es1 = s.st().es1;
  es1.bp.bcon = true;
  ScriptedPeer peer;
  const auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) {
      s.rt->Takt();
      for (int j = 0; j < 3; ++j) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      peer.Read();
    }
  };
  // The station opens its ends a few ticks after the start.
  tick(10);
  ASSERT_TRUE(s.av().online);
  peer.sock.connectToHost(QHostAddress::LocalHost, quint16(s.port));
  ASSERT_TRUE(peer.sock.waitForConnected(3000));
  peer.sock.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  ASSERT_TRUE(s.TickUntil([&] { return es1.connected; }, 200));
  peer.SendRaw(Hex("680407000000"));  // STARTDT act
  ASSERT_TRUE(s.TickUntil([&] { peer.Read(); return !peer.others.empty(); }, 100));
  EXPECT_EQ(peer.others[0].toHex(), "68040b000000");

  // The automatic confirmation: the command comes back with cause 7, and a
  // time-tagged one with a fresh tag.
  const auto next = [&](size_t i) {
    EXPECT_TRUE(s.TickUntil([&] { peer.Read(); return peer.asdus.size() > i; }, 100)) << i;
    return peer.asdus.size() > i ? peer.asdus[i].toHex() : QByteArray();
  };
  peer.SendAsdu(Hex("2d0106000100640000 01"));
  EXPECT_EQ(next(0), "2d0107000100640000" "01");
  peer.SendAsdu(Hex("2d0108000100640000 00"));
  EXPECT_EQ(next(1), "2d0109000100640000" "00");

  // F_SC_NA_1 select, request file, request section: ready, section, segments.
  peer.SendAsdu(FileAsdu(F_SC_NA_1, "00 01"));
  EXPECT_EQ(next(2), "78010d00010005000003005802" "0000");  // LOF 600, FRQ 0
  peer.SendAsdu(FileAsdu(F_SC_NA_1, "00 02"));
  EXPECT_EQ(next(3), "79010d0001000500000300" "01580200" "00");  // NOS 1, LOS 600, SRQ 0
  peer.SendAsdu(FileAsdu(F_SC_NA_1, "01 06"));
  QByteArray got;
  uint8_t sum = 0;
  for (char c : file) sum = uint8_t(sum + uint8_t(c));
  size_t i = 4;
  for (; i < 20; ++i) {
    const QByteArray a = QByteArray::fromHex(next(i));
    ASSERT_GE(a.size(), 13);
    if (uint8_t(a[0]) != F_SG_NA_1) break;
    EXPECT_EQ(a.mid(0, 12).toHex(), "7d010d000100050000030001");
    got += a.mid(13, uint8_t(a[12]));
  }
  EXPECT_EQ(got, file);
  // The section's end with its checksum.
  EXPECT_EQ(QByteArray::fromHex(next(i)), FileAsdu(F_LS_NA_1, "01 03") + char(sum));
  peer.SendAsdu(FileAsdu(F_AF_NA_1, "01 03"));
  EXPECT_EQ(QByteArray::fromHex(next(i + 1)), FileAsdu(F_LS_NA_1, "00 01") + char(sum));
  peer.SendAsdu(FileAsdu(F_AF_NA_1, "00 01"));
  FileTransferService& ft = s.rt->fileTransfer();
  EXPECT_TRUE(s.TickUntil([&] { return ft.of(es1).fts.stat == 0; }, 10));
  tick(3);
  EXPECT_EQ(peer.asdus.size(), i + 2);

  // A file the station does not have is announced as not ready.
  peer.SendAsdu(QByteArray(1, char(F_SC_NA_1)) + Hex("010d000100050000 0400 0001"));
  EXPECT_EQ(next(i + 2), "78010d00010005000004000000" "0080");
  tick(3);
  EXPECT_EQ(ft.of(es1).fts.stat, 0);

  const auto r = s.Finish();
  EXPECT_EQ(Count(r, [](const T_Telegramm& te) { return te.ta == taMeldung && te.stat == evDateiZeit43; }), 1);
  // Every frame the peer sent was taken as correct.
  EXPECT_EQ(Count(r, [](const T_Telegramm& te) { return te.ta == taI && te.ek == ekE1 && te.stat != stOk; }), 0);
}

}  // namespace

}  // namespace telebench
