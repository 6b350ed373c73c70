// Program entry of the station.
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Kommandozeile.h"
#include "app/Programmverzeichnis.h"
#include "config/StderrAnzeige.h"
#include "config/TextTable.h"
#include "core/Station.h"

namespace {
constexpr int kExitTexte = 99;

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("telebench %s\n", TELEBENCH_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s", KommandozeilenHilfe().toLocal8Bit().constData());
      return 0;
    }
  }

  QCoreApplication app(argc, argv);
  auto st = std::make_unique<Station>();
  StderrAnzeige anzeige;
  st->meldung = &anzeige;
  st->av.ProgDir = ProgrammVerzeichnis(QCoreApplication::applicationDirPath());

  // The German table is always loaded first; without it the station cannot run.
  if (!LoadTextTable(st->av, 0, st->meldung)) return kExitTexte;
  // Without a parameter file the language follows the user's locale.
  const int sprache = QLocale::system().language() == QLocale::German ? 0 : 1;
  if (sprache != 0 && !LoadTextTable(st->av, sprache, st->meldung)) LoadTextTable(st->av, 0, st->meldung);
  st->av.Sprache = sprache;

  std::printf("telebench %s\n", TELEBENCH_VERSION);
  return 0;
}
