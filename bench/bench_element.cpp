// Element formatting of a realistic mix of monitored values, with and without
// time tags, and commands: elements per second in Logisch and Kompakt.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstring>
#include <vector>

#include "app/Programmverzeichnis.h"

#include "config/TextTable.h"
#include "decode/Element.h"
#include "decode/Catalogue.h"

namespace telebench {

namespace {

// Reads QorxText.ger from the program directory. If the file cannot be opened or fails to parse,
// it returns av with an empty TxtList, which Formatieren turns into a skipped run.
T_AllgVar Deutsch() {
  T_AllgVar av;
  // The build puts the language files beside the benchmark program.
  QFile f(ProgrammVerzeichnis(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()) +
          QStringLiteral("QorxText.ger"));
  if (f.open(QIODevice::ReadOnly)) {
    QStringList texte;
    if (LeseTextTabelle(f.readAll(), true, f.fileName(), texte).fehler == 0) {
      av.texts.TxtList = texte;
      ApplyTextSettings(av);
    }
  }
  return av;
}

// Builds one telegram per case: the element octets go at kOfsElem, the seven time octets follow
// for cases marked with time, and lg is the resulting end offset. The first float case gives
// kOfsElem + 5 + 7.
std::vector<T_TeleAusgabe> Mischung(const T_AllgVar& av, int v) {
  const uint8_t zeit[] = {0xD2, 0x04, 0x05, 0x0C, 0x6E, 0x02, 0x18};
  struct E {
    int typ;
    std::vector<uint8_t> b;
    bool mitZeit;
  } faelle[] = {
      {36, {0x00, 0x00, 0xC0, 0x3F, 0x00}, true},  // float
      {36, {0x66, 0x66, 0xF6, 0x42, 0x80}, true},
      {30, {0x01}, true},                          // single point
      {31, {0x02}, true},                          // double point
      {35, {0x2E, 0xFB, 0x00}, true},              // scaled
      {34, {0x80, 0x3E, 0x00}, true},              // normalised
      {37, {0x87, 0xD6, 0x12, 0x00, 0x05}, true},  // counter
      {11, {0x64, 0x00, 0x00}, false},
      {13, {0x00, 0x00, 0x80, 0x3F, 0x00}, false},
      {1, {0x00}, false},
      {45, {0x81}, false},                         // command
      {100, {20}, false},
  };
  std::vector<T_TeleAusgabe> r;
  for (const E& e : faelle) {
    T_TeleAusgabe c;
    std::memset(&c.te, 0, sizeof c.te);
    c.te.ta = taI;
    c.te.typ = uint8_t(e.typ);
    std::memcpy(c.te.b + kOfsElem, e.b.data(), e.b.size());
    int n = kOfsElem + int(e.b.size());
    if (e.mitZeit) {
      std::memcpy(c.te.b + n, zeit, sizeof zeit);
      n += sizeof zeit;
    }
    c.te.lg = int16_t(n);
    c.v = v;
    c.av = &av;
    r.push_back(c);
  }
  return r;
}

void Formatieren(benchmark::State& state) {
  // Sets the default locale for the whole process before the texts are loaded and formatted.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const T_AllgVar av = Deutsch();
  if (av.texts.TxtList.isEmpty()) state.SkipWithError("QorxText.ger not found beside the program");
  std::vector<T_TeleAusgabe> m = Mischung(av, int(state.range(0)));
  size_t laenge = 0;
  for (auto _ : state) {
    for (T_TeleAusgabe& c : m) {
      // pb is set back before every call, so each call starts at the first element octet however
      // the previous call left it.
      c.pb = kOfsElem;
      laenge += size_t(FmtElement(c).size());
    }
  }
  // Keeps the summed lengths alive, so the formatting calls are not optimised away.
  benchmark::DoNotOptimize(laenge);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(m.size()));
}

}  // namespace

// Each Arg reaches Mischung as state.range(0) and is stored in every telegram's v, so each view is
// measured separately.
BENCHMARK(Formatieren)->Arg(viewLogisch)->Arg(viewKompakt);

}  // namespace telebench
