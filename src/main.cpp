// Program entry of the station.
#include <QCoreApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>

#include "app/Kommandozeile.h"
#include "app/Programmverzeichnis.h"
#include "app/Signale.h"
#include "app/Stationslauf.h"
#include "config/Settings.h"
#include "config/StderrAnzeige.h"

namespace {
constexpr int kExitAufruf = 2;

bool Hat(int argc, char** argv, const char* opt) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], opt) == 0) return true;
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  // Answered before anything else is loaded.
  if (Hat(argc, argv, "--version")) {
    std::printf("telebench %s\n", TELEBENCH_VERSION);
    return 0;
  }
  if (Hat(argc, argv, "--help")) {
    std::printf("%s", KommandozeilenHilfe().toLocal8Bit().constData());
    return 0;
  }

  QCoreApplication app(argc, argv);
  StderrAnzeige anzeige;
  Stationslauf lauf(anzeige);
  Station& st = lauf.station();

  const int ende = lauf.UnitStart(ProgrammVerzeichnis(QCoreApplication::applicationDirPath()));
  if (ende >= 0) return ende;

  const KommandoZeile k = Kommandozeile(app.arguments().mid(1), st.av, &DirectoryWritable);
  if (!k.fehler.isEmpty()) {
    std::fprintf(stderr, "telebench: %s\n", k.fehler.toLocal8Bit().constData());
    return kExitAufruf;
  }

  lauf.Starten(k);
  BeendenSignale signale([&] {
    lauf.Beenden();
    QCoreApplication::quit();
  });
  const int rc = app.exec();
  lauf.Beenden();
  return rc;
}
