// Finding text in a large table: a search that finds nothing reads every
// line once, and must answer well under a second at 1 000 000 rows.
#include <benchmark/benchmark.h>

#include <string>

#include "big_table.h"
#include "model/find.h"

namespace {

using namespace velk;
using bench::BigTable;

// Nothing matches: the whole table is read, round to the starting cell.
void FindNothing(benchmark::State& state, bool matchCase, const std::string& text) {
  BigTable t(static_cast<int>(state.range(0)));
  FindOptions o;
  o.MatchCase = matchCase;
  for (auto _ : state) {
    FindHit hit;
    benchmark::DoNotOptimize(FindCell(*t.w, t.w->FirstRow->Next, t.w->FirstCol, text, o, hit));
  }
}
void BM_FindNothingAnyCase(benchmark::State& state) { FindNothing(state, false, "\xf1\xfb\xf0"); }
void BM_FindNothingMatchCase(benchmark::State& state) { FindNothing(state, true, "absent"); }
// A text whose first letter is in every line ("o" of "note"), which the
// line test cannot skip at once.
void BM_FindNothingCommonFirstLetter(benchmark::State& state) { FindNothing(state, false, "NOTES"); }
BENCHMARK(BM_FindNothingAnyCase)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNothingMatchCase)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNothingCommonFirstLetter)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
