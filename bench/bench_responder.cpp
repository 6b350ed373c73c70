// The command-response engine with a full table of 1000 rows: the cost of
// one received command from dispatch to its answers, for the last row's
// object (every row is examined in any case), for an object the table does
// not know (negative confirmation), and with the return information and
// termination built as well.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <cstring>

#include "core/Station.h"
#include "decode/TypeIds.h"
#include "send/Responder.h"
#include "send/ResponseTable.h"

using namespace telebench;

namespace {

struct Fixture {
  Station st;
  ResponseTable table;
  Responder r{st, table, [] { return QDateTime::currentMSecsSinceEpoch(); }};

  Fixture() {
    st.av.Tick = 1000;
    st.av.msjetick = 54;
    T_ResponseBlock& b = table.block();
    b.simulation = 1;
    b.wait = 0;
    for (int i = 1; i <= kResponseRows; ++i) {
      T_ResponseRow& row = table.row(i);
      row = DefaultResponseRow();
      row.ca = 1;
      row.oa = uint32_t(i);
      row.retOa = uint32_t(i);
      row.con = row.ret = row.term = 1;
      row.retType = 31;
    }
  }

  // C_SC_NA_1 ON, cause 6, to common address 1 and object `oa`.
  static T_Telegramm Command(uint32_t oa) {
    T_Telegramm te;
    std::memset(&te, 0, sizeof te);
    te.ta = taI;
    te.stat = stOk;
    te.b[0] = 0x68;
    te.typ = C_SC_NA_1;
    te.struk = 1;
    te.urs = 6;
    te.ca = 1;
    te.b[12] = uint8_t(oa);
    te.b[13] = uint8_t(oa >> 8);
    te.b[14] = 0;
    te.b[15] = 0x01;
    te.lg = 16;
    te.tlg = 14;
    return te;
  }
};

// Dispatch, table search and the confirmation.
void Confirm(benchmark::State& state, uint32_t oa) {
  Fixture f;
  const T_Telegramm cmd = Fixture::Command(oa);
  T_ComVar& end = f.st.es1;
  int64_t answers = 0;
  for (auto _ : state) {
    end.em.te = cmd;
    f.r.BefehlEmpfangen(end);
    while (end.se.c.lg != 0 && f.r.QuittungBilden(end)) ++answers;
    // Only the confirmation is due yet; the rest of the row waits.
    if (f.r.AntwortFaellig(end)) ++answers;
    benchmark::DoNotOptimize(end.se.te);
  }
  state.counters["answers/cmd"] = double(answers) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

void BM_CommandToLastRow(benchmark::State& state) { Confirm(state, kResponseRows); }
void BM_CommandToUnknownObject(benchmark::State& state) { Confirm(state, kResponseRows + 1); }

// Confirmation, return information (with its time tag) and termination.
void BM_CommandWithAllAnswers(benchmark::State& state) {
  Fixture f;
  const T_Telegramm cmd = Fixture::Command(kResponseRows);
  T_ComVar& end = f.st.es1;
  int64_t answers = 0;
  for (auto _ : state) {
    end.em.te = cmd;
    f.r.BefehlEmpfangen(end);
    f.st.av.Tick += 2;
    while (f.r.AntwortFaellig(end)) ++answers;
    benchmark::DoNotOptimize(end.se.te);
  }
  state.counters["answers/cmd"] = double(answers) / double(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_CommandToLastRow);
BENCHMARK(BM_CommandToUnknownObject);
BENCHMARK(BM_CommandWithAllAnswers);
