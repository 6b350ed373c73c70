// Program entry of the station.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/CaptureImport.h"
#include "app/Dump.h"
#include "app/Kommandozeile.h"
#include "app/Programmverzeichnis.h"
#include "app/Signale.h"
#include "app/StationRuntime.h"
#include "config/Beschriftung.h"
#include "config/Settings.h"
#include "config/StderrAnzeige.h"
#include "core/LogServices.h"
#include "decode/ShortTypeNames.h"
#include "log/PcapngExport.h"
#include "ui/LogView.h"
#include "ui/MeldungsBox.h"
#include "ui/TfmMain.h"

namespace telebench {
namespace {
constexpr int kExitAufruf = 2;

bool Hat(int argc, char** argv, const char* opt) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], opt) == 0) return true;
  return false;
}

// The desktop station: the window exists before the command line is applied,
// so that its messages are placed at it; then the log opens and the tick runs.
int MitFenster(int argc, char** argv) {
  QApplication app(argc, argv);
  MeldungsBox box;
  const QString plattform = QGuiApplication::platformName();
  box.SetOhneBedienung(plattform == QLatin1String("offscreen") || plattform == QLatin1String("minimal"));
  StationRuntime lauf(box);
  Station& st = lauf.station();
  box.SetTexte(&st.av);

  const int ende = lauf.UnitStart(ProgrammVerzeichnis(QCoreApplication::applicationDirPath()));
  // A third copy with a window ends quietly, as the operator expects of a desktop program.
  if (ende == StationRuntime::kExitZweiLaufen) return 0;
  if (ende >= 0) return ende;

  KommandoZeile k = Kommandozeile(app.arguments().mid(1), st.av, &DirectoryWritable);
  if (k.fehler.isEmpty()) k.fehler = lauf.ResolveEndpoints(k);
  if (!k.fehler.isEmpty()) {
    std::fprintf(stderr, "telebench: %s\n", k.fehler.toLocal8Bit().constData());
    return kExitAufruf;
  }

  TfmMain fenster(lauf);
  fenster.show();
  lauf.Start(k);
  // A data directory on the command line brings its own language and display
  // settings: the window is labelled and drawn with those.
  if (!k.datenVerzeichnis.isEmpty()) {
    fenster.Relabel();
    fenster.logView().SettingsChanged();
  }
  fenster.Started();
  // A signal closes open dialogs, then the window, as the operator would.
  BeendenSignale signale([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    QTimer::singleShot(0, &fenster, &QWidget::close);
  });
  const int rc = app.exec();
  lauf.Beenden();
  return rc;
}
// --dump, --image and --stats print what a log holds (--dump also a capture
// file) and end; --pcap writes a log as a capture file and ends. They need
// no display and no instance of their own, so they work beside two running
// stations; the file given is only read.
int Drucken(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  StderrAnzeige anzeige;
  StationRuntime lauf(anzeige);
  Station& st = lauf.station();
  if (const int ende = lauf.LoadTexts(ProgrammVerzeichnis(QCoreApplication::applicationDirPath())); ende >= 0)
    return ende;
  if (QLocale::system().language() != QLocale::German) SpracheWechseln(st.av, 1, &anzeige);
  const KommandoZeile k = Kommandozeile(app.arguments().mid(1), st.av, &DirectoryWritable);
  const int wanted =
      !k.dumpDatei.isEmpty() + !k.imageDatei.isEmpty() + !k.statsDatei.isEmpty() + !k.pcapLog.isEmpty();
  if (!k.fehler.isEmpty() || wanted != 1) {
    std::fprintf(stderr, "telebench: %s\n",
                 k.fehler.isEmpty() ? "--dump, --image, --stats and --pcap go one at a time"
                                    : k.fehler.toLocal8Bit().constData());
    return kExitAufruf;
  }
  if (!k.pcapLog.isEmpty()) return PcapFromLog(k.pcapLog, k.pcapOut, k.capturePort, st.av);
  LoadShortTypNames(st.av);
  if (!k.imageDatei.isEmpty()) return DumpImage(k.imageDatei, st, stdout, stderr, k.filterDatei);
  if (!k.statsDatei.isEmpty()) return DumpStats(k.statsDatei, st, stdout, stderr, k.filterDatei);
  if (IsCaptureFileName(k.dumpDatei))
    return DumpCapture(k.dumpDatei, k.dumpView, st, k.capturePort, stdout, stderr, k.filterDatei);
  return DumpLog(k.dumpDatei, k.dumpView, st, stdout, stderr, k.filterDatei);
}
}  // namespace
}  // namespace telebench

int main(int argc, char** argv) {
  using namespace telebench;
  // Answered before anything else is loaded.
  if (Hat(argc, argv, "--version")) {
    std::printf("telebench %s\n", TELEBENCH_VERSION);
    return 0;
  }
  if (Hat(argc, argv, "--help")) {
    std::printf("%s", KommandozeilenHilfe().toLocal8Bit().constData());
    return 0;
  }

  if (Hat(argc, argv, "--dump") || Hat(argc, argv, "--image") || Hat(argc, argv, "--stats") || Hat(argc, argv, "--pcap"))
    return Drucken(argc, argv);
  if (!Hat(argc, argv, "--headless")) return MitFenster(argc, argv);

  QCoreApplication app(argc, argv);
  StderrAnzeige anzeige;
  StationRuntime lauf(anzeige);
  Station& st = lauf.station();

  const int ende = lauf.UnitStart(ProgrammVerzeichnis(QCoreApplication::applicationDirPath()));
  if (ende == StationRuntime::kExitZweiLaufen)
    std::fprintf(stderr, "telebench: two stations run already on this desktop; a third one does not start\n");
  if (ende >= 0) return ende;

  KommandoZeile k = Kommandozeile(app.arguments().mid(1), st.av, &DirectoryWritable);
  if (k.fehler.isEmpty()) k.fehler = lauf.ResolveEndpoints(k);
  if (!k.fehler.isEmpty()) {
    std::fprintf(stderr, "telebench: %s\n", k.fehler.toLocal8Bit().constData());
    return kExitAufruf;
  }

  lauf.Start(k);
  BeendenSignale signale([&] {
    lauf.Beenden();
    QCoreApplication::quit();
  });
  const int rc = app.exec();
  lauf.Beenden();
  return rc;
}
