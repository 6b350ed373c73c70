// Address formatting and object-text lookups as the views call them for every
// object line, and the load of a large object-text file.
#include <benchmark/benchmark.h>

#include "core/Station.h"
#include "decode/Addresses.h"
#include "decode/ObjectTexts.h"

namespace telebench {

namespace {
// 8-8 common addresses, 8-8-8 object addresses, 20,000 named objects in
// station mode over 20 stations.
QByteArray LargeFile() {
  QByteArray f = "STATION;\n";
  for (int ca = 1; ca <= 20; ++ca) f += "CA;0-" + QByteArray::number(ca) + ";Station " + QByteArray::number(ca) + ";\n";
  // Object i belongs to station 1 + i % 20 at address (i / 256 % 256)-(i % 256)-1; for example, i
  // = 300 gives "0-1;1-44-1".
  for (int i = 0; i < 20000; ++i)
    f += "0-" + QByteArray::number(1 + i % 20) + ";" + QByteArray::number(i / 256 % 256) + "-" +
         QByteArray::number(i % 256) + "-1;2-14;Object " + QByteArray::number(i) + ";\n";
  return f;
}

// Sets two 8-bit fields for the common address and three for the object address, then rebuilds the
// address formats from them.
void Structures(T_AllgVar& av) {
  av.ap.adrca.anz = 2;
  av.ap.adrca.fd[0] = av.ap.adrca.fd[1] = 8;
  av.ap.adrioa.anz = 3;
  av.ap.adrioa.fd[0] = av.ap.adrioa.fd[1] = av.ap.adrioa.fd[2] = 8;
  RebuildAddressFormats(av);
}

void BM_AdrFormat888(benchmark::State& state) {
  T_AllgVar av;
  Structures(av);
  uint32_t oa = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(AdrFormat(av, AdrKind::Object, oa));
    // Stepping by 7919 and masking to 24 bits walks the whole 8-8-8 range: 0, 7919, 15838, and so
    // on.
    oa = (oa + 7919) & 0xFFFFFF;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdrFormat888);

void BM_ObjectLookupAndField(benchmark::State& state) {
  Station st;
  Structures(st.av);
  LoadObjectTextsFromData(st, LargeFile(), QStringLiteral("bench.otx"));
  uint32_t i = 0;
  for (auto _ : state) {
    // Builds the same address as LargeFile gives object i; i = 300 yields (1 << 16) | (44 << 8) |
    // 1 at station 1.
    const uint32_t oa = ((i / 256 % 256) << 16) | ((i % 256) << 8) | 1;
    const uint16_t ca = uint16_t(1 + i % 20);
    const int k = ObjTextIndex(st.av.addresses, oa, ca);
    benchmark::DoNotOptimize(ObjAddrField(st.av, oa, ObjText(st.av.addresses, k)));
    benchmark::DoNotOptimize(StationText(st.av.addresses, ca));
    // Since 7 and 20000 share no factor, the steps reach every object before repeating.
    i = (i + 7) % 20000;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectLookupAndField);

void BM_LoadObjectTexts20000(benchmark::State& state) {
  Station st;
  Structures(st.av);
  const QByteArray f = LargeFile();
  for (auto _ : state) LoadObjectTextsFromData(st, f, QStringLiteral("bench.otx"));
  // 20021 lines per load: the STATION line, 20 CA lines and 20000 objects.
  state.SetItemsProcessed(state.iterations() * 20021);
}
BENCHMARK(BM_LoadObjectTexts20000);
}  // namespace

}  // namespace telebench
