// Capture files as logs: opened from File > Open log, the recent files and the
// command line they are decoded into a log of their own beside the data
// directory's logs, the capture and the live log untouched; --dump prints a
// capture, --pcap writes a log as one and both read their input only.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/CaptureImport.h"
#include "app/StationRuntime.h"
#include "config/Settings.h"
#include "config/TextTable.h"
#include "core/CaptureClock.h"
#include "core/Meldung.h"
#include "core/Text.h"
#include "core/TextIds.h"
#include "link/CaptureDecoder.h"
#include "log/LogCommands.h"
#include "log/LogFile.h"
#include "log/LogStore.h"
#include "support/Aufzeichner.h"
#include "support/CaptureBuilder.h"
#include "support/LogRecords.h"
#include "support/QtApp.h"
#include "support/Packed.h"

namespace telebench {

namespace {

using namespace test;

constexpr int64_t kT = 1718000000000000;  // 2024-06-10

std::string Hex(const T_Telegramm& te, int from, int n) {
  return QByteArray(reinterpret_cast<const char*>(te.b) + from, n).toHex().toUpper().toStdString();
}

std::string Describe(const T_Telegramm& te) {
  std::string s = std::to_string(te.ek) + " " + std::to_string(te.ta) + "/" + std::to_string(te.stat);
  if (te.ta <= taU) s += " " + Hex(te, 0, te.lg);  // identity included
  return s;
}

QByteArray Content(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& b) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(b);
}

// Two IEC 104 connections on port 2405 and one on 2404, interleaved.
QByteArray TwoPortsCapture() {
  PcapFile f;
  int64_t t = kT;
  Conversation a, b, c;
  a.serverPort = b.serverPort = 2405;
  b.clientPort = 50001;
  c.clientIp = 0x0A000003;
  f.Add(Ethernet(a.Client({}, kSyn)), t += 1000);
  f.Add(Ethernet(a.Server({}, kSyn | kAck)), t += 1000);
  f.Add(Ethernet(a.Client(StartdtAct())), t += 1000);
  f.Add(Ethernet(b.Client(StartdtAct())), t += 1000);
  f.Add(Ethernet(c.Client(StartdtAct())), t += 1000);  // port 2404
  f.Add(Ethernet(a.Server(StartdtCon() + I(0, 0, 100, 1))), t += 1000);
  f.Add(Ethernet(b.Server(StartdtCon())), t += 1000);
  f.Add(Ethernet(b.Server(I(0, 0, 200, 0))), t += 1000);
  f.Add(Ethernet(a.Client(S(1))), t += 1000);
  f.Add(Ethernet(b.Client(TestfrAct())), t += 1000);
  f.Add(Ethernet(b.Server(TestfrCon())), t += 1000);
  f.Add(Ethernet(a.Client({}, kFin | kAck)), t += 1000);
  return f.bytes();
}

// The records a capture decodes to, straight from the decoder.
std::vector<T_Telegramm> Decoded(const QString& capture, int port) {
  Station st;
  st.av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
  EXPECT_TRUE(LoadTextTable(st.av, 0, nullptr));
  AufzeichnungsLog log;
  CaptureOptions opt;
  opt.port = port;
  EXPECT_TRUE(ReadCaptureFile(capture, st, log, opt).ok);
  return log.records;
}

std::vector<std::string> Described(const std::vector<T_Telegramm>& v) {
  std::vector<std::string> out;
  for (const T_Telegramm& te : v) out.push_back(Describe(te));
  return out;
}

class CaptureImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreApp();
    qputenv("HOME", (basis.path() + "/home").toUtf8());
    data = basis.path() + QStringLiteral("/data/");
    QDir().mkpath(data);
    capture = basis.filePath(QStringLiteral("trace.pcap"));
    Write(capture, TwoPortsCapture());
  }

  // A station started offline on the data directory with `args`.
  std::unique_ptr<StationRuntime> Start(QStringList args) {
    auto lauf = std::make_unique<StationRuntime>(display);
    EXPECT_EQ(lauf->UnitStart(QStringLiteral(TELEBENCH_BINARY_DIR "/"), basis.path()), -1);
    args.prepend(data);
    args << QStringLiteral("offline");
    const KommandoZeile k = Kommandozeile(args, lauf->station().av, &DirectoryWritable);
    EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
    lauf->Start(k, false);
    return lauf;
  }

  QTemporaryDir basis;
  QString data, capture;
  AufzeichnungsAnzeige display;
};

}  // namespace

TEST_F(CaptureImportTest, OpenedAsALogOfItsOwnLeavingCaptureAndLiveLogAlone) {
  const auto lauf = Start({QStringLiteral("--port"), QStringLiteral("2405")});
  Station& st = lauf->station();
  const QString live = st.av.log.dtlog;
  MeldeText(st.es1, QStringLiteral("before the capture"), msVerbindung);
  lauf->log().LogFlush();
  const std::vector<std::string> liveBefore = Described(LogRecords(live));
  const QByteArray captureBefore = Content(capture);

  ASSERT_TRUE(LogOpenCommand(lauf->log(), capture));
  EXPECT_EQ(st.av.log.dtlog, data + "trace.pcap.lg4");
  EXPECT_EQ(Content(capture), captureBefore);
  EXPECT_EQ(Described(LogRecords(live)), liveBefore);
  // Both connections on the port, each with its own identity; nothing of 2404.
  const std::vector<T_Telegramm> want = Decoded(capture, 2405);
  EXPECT_EQ(want.size(), 12u);
  std::vector<T_Telegramm> opened;
  const std::unique_ptr<LogReader> r = lauf->log().NewReader();
  r->LogReaderOpen(false);
  do {
    if (r->Current().lga) opened.push_back(r->Current());
  } while (r->LogStepForward());
  EXPECT_EQ(Described(opened), Described(want));
  for (size_t i = 0; i < std::min(opened.size(), want.size()); ++i) EXPECT_EQ(Unpacked(opened[i].dt), Unpacked(want[i].dt));
  std::set<std::string> identities;
  for (const T_Telegramm& te : opened)
    if (te.idm) identities.insert(Hex(te, te.lg - te.idm, te.idm));
  EXPECT_EQ(identities.size(), 4u);  // two connections, two directions

  // Opened again, from the recent files: a second log, the first kept.
  EXPECT_EQ(LogOpenRecent(lauf->log(), capture), RecentOpenResult::Opened);
  EXPECT_EQ(st.av.log.dtlog, data + "trace.pcap_1.lg4");
  EXPECT_TRUE(QFile::exists(data + "trace.pcap.lg4"));
  EXPECT_TRUE(display.meldungen.isEmpty()) << display.meldungen.join(u'|').toStdString();
}

TEST_F(CaptureImportTest, AnUnreadableCaptureIsReportedAndNothingChanges) {
  const auto lauf = Start({});
  Station& st = lauf->station();
  const QString live = st.av.log.dtlog;
  const QString bad = basis.filePath(QStringLiteral("bad.pcapng"));
  Write(bad, QByteArray("this is no capture file at all"));

  EXPECT_FALSE(LogOpenCommand(lauf->log(), bad));
  EXPECT_EQ(st.av.log.dtlog, live);
  EXPECT_TRUE(lauf->log().LogIsOpen());
  EXPECT_FALSE(QFile::exists(data + "bad.pcapng.lg4"));
  ASSERT_EQ(display.meldungen.size(), 1);
  const QString lead = FormatText(st.av.GetText(kTxtCaptureUnreadable), {bad, QString()});
  EXPECT_TRUE(display.meldungen[0].startsWith(lead)) << display.meldungen[0].toStdString();

  // A capture cut off part way: what was read is opened, and the operator told.
  const QByteArray whole = TwoPortsCapture();
  const QString cut = basis.filePath(QStringLiteral("cut.pcap"));
  Write(cut, whole.left(whole.size() - 20));
  ASSERT_TRUE(LogOpenCommand(lauf->log(), cut));
  EXPECT_EQ(st.av.log.dtlog, data + "cut.pcap.lg4");
  EXPECT_EQ(display.meldungen.size(), 2);
  EXPECT_FALSE(LogRecords(st.av.log.dtlog).empty());

  // A recent entry whose capture has gone.
  EXPECT_EQ(LogOpenRecent(lauf->log(), basis.filePath(QStringLiteral("gone.pcapng"))), RecentOpenResult::Missing);
}

TEST_F(CaptureImportTest, OnTheCommandLineTheDecodedLogIsOpened) {
  const auto lauf = Start({capture, QStringLiteral("--port"), QStringLiteral("2405")});
  Station& st = lauf->station();
  EXPECT_EQ(st.av.log.dtlog, data + "trace.pcap.lg4");
  EXPECT_TRUE(lauf->log().LogIsOpen());
  EXPECT_EQ(Described(LogRecords(st.av.log.dtlog)), Described(Decoded(capture, 2405)));
}

// The program itself: --dump of a pcapng, and a log through --pcap and back.
TEST_F(CaptureImportTest, DumpAndPcapThroughTheCommandLine) {
  const QString exe = QStringLiteral(TELEBENCH_BINARY_DIR "/telebench");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", basis.path() + "/home");
  env.insert("LANG", "C");
  auto run = [&](const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
  };

  // A log of the capture's 2405 connections, and two telegrams without identity.
  Station st;
  st.av.files.ProgDir = QStringLiteral(TELEBENCH_BINARY_DIR "/");
  ASSERT_TRUE(LoadTextTable(st.av, 0, nullptr));
  const QString log = basis.filePath(QStringLiteral("monitor.log"));
  {
    LogFile file;
    ASSERT_TRUE(LogNew(st, file, log));
    LocalClock clock;
    for (T_Telegramm te : Decoded(capture, 2405)) LogExportAppend(file, te);
    for (const QByteArray& apdu : {I(5, 1, 300, 1), S(6)}) {
      T_Telegramm te{};
      te.ta = apdu.size() > 6 ? taI : taS;
      te.stat = 40;
      te.ek = apdu.size() > 6 ? ekE1 : ekS1;
      te.lg = int16_t(apdu.size());
      std::memcpy(te.b, apdu.constData(), size_t(apdu.size()));
      te.dt = clock.DtFromCapture(kT + 900000);
      LogExportAppend(file, te);
    }
    ASSERT_TRUE(LogFinalize(st, file));
  }
  const QByteArray logBefore = Content(log);
  const std::vector<T_Telegramm> records = LogRecords(log);
  ASSERT_EQ(records.size(), 14u);

  // --pcap: the log is only read; every telegram comes back with its source,
  // bytes, identity and time to the microsecond.
  const QString out = basis.filePath(QStringLiteral("out.pcapng"));
  QString err;
  ASSERT_EQ(run({"--pcap", log, out, "--port", "2405"}, nullptr, &err), 0) << err.toStdString();
  EXPECT_EQ(Content(log), logBefore);
  const std::vector<T_Telegramm> back = Decoded(out, 2405);
  ASSERT_EQ(back.size(), records.size());
  LocalClock clock;
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const T_Telegramm& a = records[i];
    const T_Telegramm& b = back[i];
    EXPECT_EQ(a.ek, b.ek);
    EXPECT_EQ(a.ta, b.ta);
    EXPECT_EQ(a.stat, b.stat);
    EXPECT_EQ(clock.CaptureFromDt(a.dt), clock.CaptureFromDt(b.dt));
    if (a.ta > taU) continue;
    EXPECT_EQ(Hex(a, 0, a.lg - a.idm), Hex(b, 0, b.lg - b.idm));
    if (a.idm) {
      EXPECT_EQ(Hex(a, a.lg - a.idm, a.idm), Hex(b, b.lg - b.idm, b.idm));
    }
  }
  // Without identity: the fixed pair of ES1 on the port given.
  EXPECT_EQ(Hex(back[12], back[12].lg - 12, 12), "C0000201C0000202" "0965" "C351");

  // --dump of the capture file: every telegram printed, under the capture's name.
  QString dump;
  ASSERT_EQ(run({"--dump", out, "--view", "4", "--port", "2405"}, &dump, &err), 0) << err.toStdString();
  EXPECT_TRUE(dump.startsWith(out)) << dump.left(200).toStdString();
  EXPECT_EQ(dump.count(QStringLiteral("STARTDT act")), 2);
  EXPECT_EQ(dump.count(QStringLiteral("TESTFR con")), 1);
  EXPECT_EQ(dump.count(QStringLiteral(": 2405")), 14) << dump.toStdString();  // every telegram, by its identity
  // The same as dumping the log the capture decodes to.
  const QString decoded = basis.filePath(QStringLiteral("decoded.log"));
  ASSERT_TRUE(DecodeCaptureToLog(st, out, decoded, 2405).ok);
  QString dumpOfLog;
  ASSERT_EQ(run({"--dump", decoded, "--view", "4"}, &dumpOfLog), 0);
  EXPECT_EQ(dump.section(u'\n', 1), dumpOfLog.section(u'\n', 1));  // all but the name in the page header

  // What cannot be used: exit code 2, and nothing written.
  const QString none = basis.filePath(QStringLiteral("none.pcapng"));
  EXPECT_EQ(run({"--pcap", basis.filePath("missing.log"), none}), 2);
  EXPECT_EQ(run({"--pcap", capture, none}), 2);  // not a log
  EXPECT_EQ(run({"--pcap", log, log}), 2);       // the log itself
  EXPECT_FALSE(QFile::exists(none));
  EXPECT_EQ(Content(log), logBefore);
  const QString bad = basis.filePath(QStringLiteral("bad.pcapng"));
  Write(bad, QByteArray("no capture"));
  EXPECT_EQ(run({"--dump", bad}, nullptr, &err), 2);
  EXPECT_FALSE(err.isEmpty());
  EXPECT_EQ(run({"--pcap", log, none, "--port", "0"}), 2);
}

}  // namespace telebench
