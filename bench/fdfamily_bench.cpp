// fdfamily_bench.cpp - Whole family saturations.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_util.h"
#include "families.h"
#include "fdfamily/fdfamily.h"

namespace {

// Shared body of the family benchmarks. Parsing happens before the timed loop, so the time covers
// FamilyKeys, the count and the destruction of each result.
void Saturate(benchmark::State& state, const std::string& text) {
  const func_dep_set fs = fdbench::parse(text);
  long keys = 0;
  for (auto _ : state) {
    attribute_set_set k = FamilyKeys(fs);
    keys = k.cardinality();
  }
  // The count from the last iteration, set once after the loop, so it appears beside the time.
  state.counters["keys"] = static_cast<double>(keys);
}

void BM_FdfamilyStar(benchmark::State& state) {
  Saturate(state, fdbench::star(state.range(0)));
}
BENCHMARK(BM_FdfamilyStar)->DenseRange(5, 8)->Unit(benchmark::kMillisecond);

void BM_FdfamilyPairs(benchmark::State& state) {
  Saturate(state, fdbench::pairs(state.range(0)));
}
// Sizes 3, 4 and 5 give 8, 16 and 32 keys, since each pair doubles the count.
BENCHMARK(BM_FdfamilyPairs)->DenseRange(3, 5)->Unit(benchmark::kMillisecond);

void BM_FdfamilyCycle(benchmark::State& state) {
  Saturate(state, fdbench::cycle(state.range(0)));
}
BENCHMARK(BM_FdfamilyCycle)
    ->Arg(6)
    ->Arg(10)
    ->Arg(14)
    ->Unit(benchmark::kMillisecond);

void BM_FdfamilyWide(benchmark::State& state) {
  Saturate(state, fdbench::wide(state.range(0)));
}
// Starts at kWideBase, the smallest size wide() accepts.
BENCHMARK(BM_FdfamilyWide)
    ->Arg(21)
    ->Arg(25)
    ->Arg(29)
    ->Unit(benchmark::kMillisecond);

void BM_FdfamilyRandom(benchmark::State& state) {
  // One argument sets both attributes and dependencies; the fixed seed keeps the input the same
  // between runs.
  Saturate(state, fdbench::random_set(state.range(0), state.range(0), 1));
}
BENCHMARK(BM_FdfamilyRandom)
    ->Arg(6)
    ->Arg(8)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
