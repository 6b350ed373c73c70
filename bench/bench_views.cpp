// Rendering speed of the views: a realistic log (measured values and single
// points with time tags, commands and confirmations, S and U frames, all with
// their connection identity) in Logisch and in Export, as telegrams per
// second; once from memory (the line generator alone) and once as --dump
// writes it (reader, generator, UTF-8 and output).
#include <benchmark/benchmark.h>

#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/Dump.h"
#include "config/TextTable.h"
#include "decode/ShortTypeNames.h"
#include "decode/LineGenerator.h"
#include "core/LogServices.h"
#include "log/LogStore.h"

namespace telebench {

namespace {

using Bytes = std::vector<uint8_t>;
// a is taken by value, so chained + builds a new vector from left to right.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Laden(Station& st) {
  std::error_code ec;
  // Uses the Linux /proc link to find the benchmark's directory.
  const auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  st.av.files.ProgDir = QString::fromStdString(dir.string()) + u'/';
  // A missing language file only prints a warning, and the benchmark still runs.
  if (!LoadTextTable(st.av, 0, nullptr)) std::fprintf(stderr, "no language file beside the benchmark\n");
  LoadShortTypNames(st.av);
}

class Mix {
 public:
  // Telegram i of the mix, stamped every 20 ms from 7 Mar 2024 13:25.
  T_Telegramm Naechstes(int i) {
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.nr = i + 1;
    te.dt = MsToDt(19789LL * 86400000 + (13 * 3600 + 25 * 60) * 1000LL + 20LL * i);
    // Of every 20 telegrams: 8 of type 36, 3 of type 30 with two objects, 1 of type 13 with three,
    // one command sent and one received, 4 S frames and 2 U frames; e.g. i = 45 gives k = 5, type
    // 36.
    const int k = i % 20;
    if (k < 8) {
      I(te, ekE1, 36, 1, 3, Le24(4000 + i % 50) + F(230.0f + float(i % 7)) + Bytes{0} + Zeit(i));
    } else if (k < 11) {
      I(te, ekE1, 30, 2, 3, Le24(100 + i % 30) + Bytes{uint8_t(i & 1)} + Zeit(i) + Le24(131) + Bytes{1} + Zeit(i));
    } else if (k < 12) {
      I(te, ekE1, 13, 3, 20, Le24(7000) + F(1.5f) + Bytes{0} + Le24(7001) + F(-2.25f) + Bytes{0x10} +
                                 Le24(7002) + F(50.0f) + Bytes{0});
    } else if (k == 12) {
      I(te, ekS1, 46, 1, 6, Le24(300) + Bytes{0x82});
    } else if (k == 13) {
      I(te, ekE1, 46, 1, 7, Le24(300) + Bytes{0x82});
    } else if (k < 18) {
      // Each S frame acknowledges with the current send counter, shifted left by one.
      Apci(te, taS, ekS1, 0x01, uint16_t(ns_ << 1));
    } else {
      // k = 18 is received, k = 19 sent.
      Apci(te, taU, k == 18 ? ekE1 : ekS1, k == 18 ? 0x43 : 0x83, 0);
    }
    // Runs last because it appends at te.lg.
    Ident(te);
    return te;
  }

 private:
  static Bytes Le24(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)}; }
  static Bytes F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  }
  static Bytes Zeit(int i) {
    // Milliseconds within the minute, then a minute that rises every 3000 telegrams; e.g. i = 3001
    // gives 60020 % 60000 = 20 and minute 26.
    const int ms = (i * 20) % 60000;
    return {uint8_t(ms), uint8_t(ms >> 8), uint8_t(25 + i / 3000 % 30), 13, 7 | 4 << 5, 3, 24};
  }
  void Apci(T_Telegramm& te, uint8_t ta, uint8_t ek, uint16_t snr, uint16_t rnr) {
    te.ta = ta;
    te.ek = ek;
    te.stat = stOk;
    te.strt = kStartByte;
    te.tlg = 4;
    te.snr = snr;
    te.rnr = rnr;
    te.lg = 6;
  }
  void I(T_Telegramm& te, uint8_t ek, uint8_t typ, uint8_t n, uint8_t urs, const Bytes& obj) {
    const bool sent = ek == ekS1;
    // A sent frame takes ns_ as its send number, a received one nr_; each increments its own
    // counter. The receive number is the other counter. Example: i = 0 is received, so ns = 0, nr
    // = 0, and nr_ becomes 1.
    const int ns = sent ? ns_++ : nr_++;
    const int nr = sent ? nr_ : ns_;
    Apci(te, taI, ek, uint16_t(ns << 1), uint16_t(nr << 1));
    // Masking keeps both counters within 15 bits, so 32767 + 1 wraps to 0.
    ns_ &= 0x7FFF;
    nr_ &= 0x7FFF;
    const Bytes asdu = Bytes{typ, n, urs, 0, 1, 0};
    std::memcpy(te.b + 6, asdu.data(), asdu.size());
    std::memcpy(te.b + 12, obj.data(), obj.size());
    te.lg = int16_t(12 + obj.size());
    // tlg is two less than lg, as for every frame here.
    te.tlg = uint8_t(te.lg - 2);
  }
  void Ident(T_Telegramm& te) {
    const Bytes rtu = {192, 168, 10, 20, 192, 168, 10, 1, 0x09, 0x64, 0xC3, 0xCB};
    const Bytes wir = {192, 168, 10, 1, 192, 168, 10, 20, 0xC3, 0xCB, 0x09, 0x64};
    // Received frames carry one identity; sent frames carry its mirror, with addresses and ports
    // swapped.
    const Bytes& v = EkEmpfangen(te.ek) ? rtu : wir;
    std::memcpy(te.b + te.lg, v.data(), v.size());
    te.lg = int16_t(te.lg + 12);
    te.idm = 12;
  }
  int ns_ = 0, nr_ = 0;
};

constexpr int kTelegramme = 10000;

void Rendern(benchmark::State& state, int view) {
  // A fixed locale makes number formatting the same on every machine.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Station st;
  Laden(st);
  std::vector<T_Telegramm> log;
  Mix mix;
  // The mix is built before timing, so only rendering is measured.
  for (int i = 0; i < kTelegramme; ++i) log.push_back(mix.Naechstes(i));
  T_TeleAusgabe ctx;
  PrepareOutput(ctx, st, view);
  int64_t zeichen = 0;
  for (auto _ : state) {
    // Resets the previous time, so each pass starts as the first one did.
    ctx.dtalt = 0;
    for (const T_Telegramm& te : log) {
      InitAusgabe(ctx, te, 1);
      // Lines are produced until an empty string ends the telegram.
      for (QString s = NextLine(ctx); !s.isEmpty(); s = NextLine(ctx)) zeichen += s.size();
    }
  }
  benchmark::DoNotOptimize(zeichen);
  // Telegrams per second: iterations times 10,000, divided by the elapsed time.
  state.counters["telegrams/s"] =
      benchmark::Counter(double(state.iterations()) * kTelegramme, benchmark::Counter::kIsRate);
}

void Dump(benchmark::State& state, int view) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QTemporaryDir dir;
  const QString pfad = dir.filePath(QStringLiteral("bench.lg4"));
  {
    Station st;
    Laden(st);
    int64_t uhr = 19789LL * 86400000 + (13 * 3600 + 25 * 60) * 1000LL;
    LogStore log(st, [&uhr] { return uhr; });
    log.LogOpen(pfad, false);
    Mix mix;
    for (int i = 0; i < kTelegramme; ++i) {
      // Advances 20 ms per telegram, matching the stamps in Naechstes.
      uhr += 20;
      T_Telegramm te = mix.Naechstes(i);
      log.LogAppend(te);
    }
  }
  // Output goes to /dev/null, so file writing does not dominate the time.
  FILE* null = std::fopen("/dev/null", "w");
  Station st;
  Laden(st);
  // Each iteration reads and renders the whole file again.
  for (auto _ : state) DumpLog(pfad, view, st, null, nullptr);
  std::fclose(null);
  state.counters["telegrams/s"] =
      benchmark::Counter(double(state.iterations()) * kTelegramme, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(Rendern, Logisch, int(viewLogisch))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rendern, Export, int(viewExport))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dump, Logisch, int(viewLogisch))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dump, Export, int(viewExport))->Unit(benchmark::kMillisecond);

}  // namespace telebench
