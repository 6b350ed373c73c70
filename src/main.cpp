// Program entry of the station.
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Programmverzeichnis.h"
#include "config/StderrAnzeige.h"
#include "config/TextTable.h"
#include "core/Station.h"

namespace {
constexpr int kExitTexte = 99;

void Hilfe() {
  std::printf(
      "Usage: telebench [options] [DATADIR] [FILE.log] [FILE.def] [FILE.txt] [online|offline] [-t1] [-t2] [-test]\n"
      "\n"
      "Options:\n"
      "  --headless            run without a window; message boxes go to standard error\n"
      "  --es1 ENDPOINT        set ES1 for this run: off, client:HOST[:PORT] or server[:PORT][:ACCEPTED-IPV4]\n"
      "  --es2 ENDPOINT        the same for ES2\n"
      "  --dump LOGFILE        print a log file decoded and exit\n"
      "  --view N              view for --dump: 3 Logisch (default), 4 Kompakt, 5 LogNeu, 6 ByteSer, 7 Export\n"
      "  --version             print the version and exit\n"
      "  --help                print this help and exit\n");
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("telebench %s\n", TELEBENCH_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      Hilfe();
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
