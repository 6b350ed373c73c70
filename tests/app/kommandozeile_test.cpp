/*
 * Checks how the command-line parser turns arguments into a KommandoZeile: the data-directory
 * rules, file names resolved in the data directory, flags, end-point options, send sets, lists and
 * response tables. It also checks the end-point text parser and how a parsed end point is written
 * into end parameters. Texte gives each test a text table and a data directory, and kSchreibbar
 * answers every writability check with yes, so directory rules are tested apart from file
 * permissions. Problems that still let the station start come back as meldungen; refusals come
 * back in fehler.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Kommandozeile.h"
#include "config/TextTable.h"

namespace telebench {

namespace {
// Loads the text table from the resource directory and sets the data directory, in which relative
// names on the command line are resolved.
T_AllgVar Texte(const QString& dataDir) {
  T_AllgVar av;
  av.files.ProgDir = QStringLiteral(TELEBENCH_RESOURCES) + u'/';
  EXPECT_TRUE(LoadTextTable(av, 0, nullptr));
  av.files.DataDir = dataDir;
  return av;
}
// Writability check that always answers yes. The data-directory test passes one that always
// answers no to reach the error message.
const auto kSchreibbar = [](const QString&) { return true; };
}  // namespace

TEST(Kommandozeile, FilesWordsFlagsAndOptions) {
  QTemporaryDir dir;
  const QString d = dir.path() + u'/';
  QFile(d + "defs.sdf").open(QIODevice::WriteOnly);
  const T_AllgVar av = Texte(d);
  const KommandoZeile k = Kommandozeile(
      {"--headless", "--es1", "server:2405", "-Probe.LOG", "defs.sdf", "missing.sdf", "ONLINE", "-t2", "--es2",
       "client:127.0.0.1:2405", "-test", "--dump", "x.log", "--view", "7"},
      av, kSchreibbar);
  EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
  EXPECT_TRUE(k.headless);
  ASSERT_TRUE(k.es1 && k.es2);
  EXPECT_EQ(k.es1->fkt, fktServer);
  EXPECT_EQ(k.es1->port, 2405);
  EXPECT_EQ(k.es2->fkt, fktClient);
  EXPECT_EQ(k.es2->adresse, 0x0100007Fu);  // 127.0.0.1 in network order
  EXPECT_EQ(k.logDatei, d + "Probe.LOG");
  EXPECT_TRUE(k.logFest);
  EXPECT_EQ(k.defDatei, d + "defs.sdf");
  ASSERT_EQ(k.meldungen.size(), 1);
  EXPECT_TRUE(k.meldungen[0].text.contains(d + "missing.sdf"));
  EXPECT_EQ(k.meldungen[0].art, MsgKind::Warning);
  EXPECT_EQ(k.online, 1);
  EXPECT_TRUE(k.t2);
  EXPECT_TRUE(k.test);
  EXPECT_FALSE(k.t1);
  EXPECT_EQ(k.dumpDatei, "x.log");
  EXPECT_EQ(k.dumpView, 7);

  // Case is not significant: "ONLINE" above and "ein" here both give 1, and "offline" gives 0.
  EXPECT_EQ(Kommandozeile({"offline"}, av, kSchreibbar).online, 0);
  EXPECT_EQ(Kommandozeile({"ein"}, av, kSchreibbar).online, 1);
}

TEST(Kommandozeile, DataDirectoryRules) {
  QTemporaryDir dir;
  const T_AllgVar av = Texte(QStringLiteral("/old/"));
  const QString abs = dir.path();

  // Options and their values do not count: the directory is still first.
  KommandoZeile k = Kommandozeile({"--headless", "--es1", "off", abs, "x.log"}, av, kSchreibbar);
  EXPECT_TRUE(k.meldungen.isEmpty());
  EXPECT_EQ(k.datenVerzeichnis, abs + u'/');
  EXPECT_EQ(k.logDatei, abs + "/x.log");  // later names are taken in it

  // A directory in second place is rejected with text 1726 and not taken.
  k = Kommandozeile({"-t1", abs}, av, kSchreibbar);  // second argument
  ASSERT_EQ(k.meldungen.size(), 1);
  EXPECT_TRUE(k.meldungen[0].text.startsWith(av.GetText(1726)));
  EXPECT_TRUE(k.datenVerzeichnis.isEmpty());

  const QString relativ = QDir::current().relativeFilePath(abs);
  k = Kommandozeile({relativ}, av, kSchreibbar);  // exists, but relative
  ASSERT_EQ(k.meldungen.size(), 1);
  EXPECT_TRUE(k.meldungen[0].text.startsWith(av.GetText(1726)));

  k = Kommandozeile({abs + "/nope"}, av, kSchreibbar);
  ASSERT_EQ(k.meldungen.size(), 1);
  EXPECT_TRUE(k.meldungen[0].text.startsWith(av.GetText(1725)));

  // When the check says not writable, the message is an error made of texts 1727, the path, 1728,
  // a newline and 1729.
  k = Kommandozeile({abs}, av, [](const QString&) { return false; });
  ASSERT_EQ(k.meldungen.size(), 1);
  EXPECT_EQ(k.meldungen[0].text, av.GetText(1727) + abs + av.GetText(1728) + "\n" + av.GetText(1729));
  EXPECT_EQ(k.meldungen[0].art, MsgKind::Error);
  EXPECT_TRUE(k.datenVerzeichnis.isEmpty());
}

TEST(Kommandozeile, MalformedOptionsAreRefused) {
  const T_AllgVar av = Texte(QStringLiteral("/d/"));
  // Each argument list must be refused. Among them: a missing value, a port outside 1..65535, too
  // many colons, an unknown option or view, a monitor with no adapter, a monitor on ES2, and a
  // monitor on ES1 while ES2 is not off.
  for (const QStringList& args : {QStringList{"--es1"}, QStringList{"--es1", "client"}, QStringList{"--es2", "client:host.example"},
                                  QStringList{"--es1", "server:70000"}, QStringList{"--es1", "server:1:2:3"},
                                  QStringList{"--view", "9"}, QStringList{"--bogus"}, QStringList{"--es1", "monitor"},
                                  // refused by the connection-parameter dialog as well
                                  QStringList{"--es1", "client:0.0.0.0"}, QStringList{"--es2", "client:10.0.0.1:0"},
                                  QStringList{"--es1", "server:0"},
                                  // the monitor: only on ES1, ES2 off, addresses as the dialog takes them
                                  QStringList{"--es1", "monitor:"}, QStringList{"--es2", "monitor:lo"},
                                  QStringList{"--es1", "monitor:lo", "--es2", "server"},
                                  QStringList{"--es2", "client:10.0.0.1", "--es1", "monitor:lo"},
                                  QStringList{"--es1", "monitor:lo:0"}, QStringList{"--es1", "monitor:lo:2404:10.0.0.1&0.0.0.0"},
                                  QStringList{"--es1", "monitor:lo:2404:1.2.3.4 5.6.7.8 9.9.9.9"},
                                  QStringList{"--es1", "monitor:lo:2404:host.example"}, QStringList{"--es1", "monitor:lo:1:2:3"},
                                  QStringList{"--port", "0"}, QStringList{"--port", "x"}, QStringList{"--pcap", "a.log"}}) {
    EXPECT_FALSE(Kommandozeile(args, av, kSchreibbar).fehler.isEmpty()) << args.join(' ').toStdString();
  }
}

TEST(Kommandozeile, CaptureFilesPortAndPcap) {
  QTemporaryDir dir;
  const QString d = dir.path() + u'/';
  QFile(d + "trace.pcapng").open(QIODevice::WriteOnly);
  const T_AllgVar av = Texte(d);
  // The port value, an existing capture file found in the data directory, a missing one that only
  // warns, and --pcap with its two file names kept as given.
  const KommandoZeile k = Kommandozeile({"--port", "2405", "trace.pcapng", "gone.pcap", "--pcap", "a.log", "b.pcapng",
                                         "--es1", "monitor:lo", "--es2", "off"},
                                        av, kSchreibbar);
  EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
  EXPECT_EQ(k.capturePort, 2405);
  EXPECT_EQ(k.captureDatei, d + "trace.pcapng");  // found in the data directory
  EXPECT_EQ(k.pcapLog, "a.log");
  EXPECT_EQ(k.pcapOut, "b.pcapng");
  ASSERT_EQ(k.meldungen.size(), 1);
  EXPECT_TRUE(k.meldungen[0].text.contains(d + "gone.pcap"));
  ASSERT_TRUE(k.es1);
  EXPECT_EQ(k.es1->fkt, fktMonitor);
  EXPECT_EQ(k.es1->adapter, "lo");
}

TEST(Endpunkte, MonitorAddressesAndAdapter) {
  // One monitor text with the adapter, port, two addresses and & flag it must produce. A value of
  // 0 means the part is absent.
  struct Case {
    const char* text;
    const char* adapter;
    uint16_t port;
    uint32_t a1, a2;  // network order
    bool und;
  };
  // Forms covered: adapter only; adapter:port:address; adapter:address with no port; an empty port
  // with two addresses joined by &, which sets und; and two addresses separated by blanks, which
  // leaves und false.
  const Case cases[] = {
      {"monitor:eth0", "eth0", 0, 0, 0, false},
      {"monitor:lo:2405:10.0.0.1", "lo", 2405, 0x0100000A, 0, false},
      {"monitor:lo:10.0.0.1", "lo", 0, 0x0100000A, 0, false},  // the port left out
      {"monitor:lo::10.0.0.1&10.0.0.2", "lo", 0, 0x0100000A, 0x0200000A, true},
      {"monitor:any:2404: 10.0.0.1  10.0.0.2 ", "any", 2404, 0x0100000A, 0x0200000A, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QString warum;
    auto e = EndpunktParse(QString::fromLatin1(c.text), &warum);
    ASSERT_TRUE(e) << warum.toStdString();
    EXPECT_EQ(e->adapter, c.adapter);
    // The adapter number is set by hand, and the apply must copy it through unchanged.
    e->anr = 2;  // as start-up finds it in the adapter list
    T_BetriebsPar bp = BetriebsParDefault();
    EndpunktAnwenden(*e, bp);
    EXPECT_EQ(bp.fkt, fktMonitor);
    EXPECT_EQ(bp.anr, 2);
    EXPECT_EQ(+bp.ipa.port, c.port);
    EXPECT_EQ(+bp.ipa.addr, c.a1);
    EXPECT_EQ(+bp.ipa2, c.a2);
    EXPECT_EQ(bp.und, c.und);
    EXPECT_EQ(bp.ipstr.str(), c.a1 ? QString::fromLatin1(c.text).section(u':', -1).trimmed() : QStringLiteral("0.0.0.0"));
  }
  // On ES2 the monitor is not a function at all.
  T_BetriebsPar bp2 = BetriebsParDefault();
  // The third argument false applies the end point as ES2, where a monitor turns the function off.
  EndpunktAnwenden(*EndpunktParse(QStringLiteral("monitor:lo"), nullptr), bp2, false);
  EXPECT_EQ(bp2.fkt, fktAus);
}

TEST(Kommandozeile, SendSetsAndListsFromFiles) {
  QTemporaryDir dir;
  const QString d = dir.path() + u'/';
  const T_AllgVar av = Texte(d);
  auto write = [&](const QString& name, const QByteArray& text) {
    QFile f(d + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("one.set", "Set;0;0;1;2;0;0;0;0;30;3;0;1;2;1;0;\r\n0;0;0;0;0;0;0;;0;0;0;0;\r\n0;\r\n");
  write("rows.txt", "1;1;1;30;3;0;1;0;\r\n");
  write("short.set", "only one line\r\n");

  // --set and --list take number=path and keep their order. The same file may serve two set
  // numbers, 12 and 3.
  const KommandoZeile k =
      Kommandozeile({"--set", "12=" + d + "one.set", "--list", "1=" + d + "rows.txt", "--set", "3=" + d + "one.set"}, av,
                    kSchreibbar);
  EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
  ASSERT_EQ(k.sendSets.size(), 2u);
  EXPECT_EQ(k.sendSets[0], std::make_pair(12, d + "one.set"));
  EXPECT_EQ(k.sendSets[1].first, 3);
  ASSERT_EQ(k.sendLists.size(), 1u);
  EXPECT_EQ(k.sendLists[0], std::make_pair(1, d + "rows.txt"));

  // Each of these stops the station before it starts, with a clear reason.
  for (const QStringList& args :
       {QStringList{"--set", "0=" + d + "one.set"}, QStringList{"--set", "13=" + d + "one.set"},
        QStringList{"--list", "x=" + d + "rows.txt"}, QStringList{"--list", d + "rows.txt"},
        QStringList{"--set", "1=" + d + "missing.set"}, QStringList{"--list", "2=" + d},
        QStringList{"--set", "1=" + d + "short.set"}, QStringList{"--list", "2="}, QStringList{"--set"}}) {
    const QString why = Kommandozeile(args, av, kSchreibbar).fehler;
    EXPECT_FALSE(why.isEmpty()) << args.join(' ').toStdString();
    EXPECT_TRUE(why.contains(args[0])) << why.toStdString();
  }
}

TEST(Kommandozeile, ResponseTableFromAFile) {
  QTemporaryDir dir;
  const QString d = dir.path() + u'/';
  const T_AllgVar av = Texte(d);
  auto write = [&](const QString& name, const QByteArray& text) {
    QFile f(d + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("t.rsp", "1;500;\r\n1;100;-1;1;1;1;100;31;\r\n");
  write("short.rsp", "1;500;\r\n");
  // A two-line table is accepted and kept by its path; the one-line file is refused below.
  const KommandoZeile k = Kommandozeile({"--responses", d + "t.rsp"}, av, kSchreibbar);
  EXPECT_TRUE(k.fehler.isEmpty()) << k.fehler.toStdString();
  EXPECT_EQ(k.responses, d + "t.rsp");
  for (const QStringList& args : {QStringList{"--responses", d + "missing.rsp"}, QStringList{"--responses", d},
                                  QStringList{"--responses", d + "short.rsp"}, QStringList{"--responses"}}) {
    const QString why = Kommandozeile(args, av, kSchreibbar).fehler;
    EXPECT_TRUE(why.contains("--responses")) << args.join(' ').toStdString();
  }
}

TEST(Endpunkte, ApplyToTheEndParameters) {
  T_BetriebsPar bp = BetriebsParDefault();
  QString warum;
  // An empty port stays 0 in the parameters, and EffektiverPort then yields 2404. The address is
  // stored in network order.
  auto e = EndpunktParse(QStringLiteral("server::10.1.2.3"), &warum);
  ASSERT_TRUE(e) << warum.toStdString();
  EndpunktAnwenden(*e, bp);
  EXPECT_EQ(bp.fkt, fktServer);
  EXPECT_EQ(+bp.ipa.port, 0);
  EXPECT_EQ(EffektiverPort(bp), 2404);
  EXPECT_EQ(+bp.ipa.addr, 0x0302010Au);
  // The same parameters are reused across all three applies. A host name is kept as text in ipstr,
  // and "off" sets the function to fktAus.
  e = EndpunktParse(QStringLiteral("client:localhost:2499"), &warum);
  ASSERT_TRUE(e);
  EndpunktAnwenden(*e, bp);
  EXPECT_EQ(bp.fkt, fktClient);
  EXPECT_EQ(+bp.ipa.port, 2499);
  EXPECT_EQ(bp.ipstr.str(), "localhost");
  e = EndpunktParse(QStringLiteral("off"), &warum);
  ASSERT_TRUE(e);
  EndpunktAnwenden(*e, bp);
  EXPECT_EQ(bp.fkt, fktAus);
}

}  // namespace telebench
