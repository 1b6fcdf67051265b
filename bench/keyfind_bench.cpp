// keyfind_bench.cpp - Closure, reduction and whole key enumerations.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_util.h"
#include "families.h"
#include "keyfind/keyfind.h"

namespace {

// The first key of the order schema: its closure reaches every attribute.
void BM_MemberWide(benchmark::State& state) {
  // All setup stays ahead of the loop, so only the member call is timed.
  const func_dep_set fs = fdbench::parse(fdbench::wide(state.range(0)));
  const attribute_set all = universe(fs);
  attribute_set k;
  // These names must match the ones wide() writes; otherwise k is no key of the schema and the
  // closure stops short.
  for (const char* n : {"LineNo", "OrderNo"}) {
    const attribute a(n);
    k.add_to_set(&a);
  }
  const func_dep x(k, all);
  // DoNotOptimize keeps the otherwise unused answer, and so the call, from being removed.
  for (auto _ : state) benchmark::DoNotOptimize(member(fs, x));
}
BENCHMARK(BM_MemberWide)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_MinimalKeyWide(benchmark::State& state) {
  const func_dep_set fs = fdbench::parse(fdbench::wide(state.range(0)));
  const attribute_set all = universe(fs);
  for (auto _ : state) {
    // The starting set is the whole universe, yet a key here has two attributes: at 1000
    // attributes, 998 have to go.
    attribute_set k = minimal_key(all, fs, all);
    benchmark::DoNotOptimize(k.cardinality());
  }
}
BENCHMARK(BM_MinimalKeyWide)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

void BM_MinimalKeyPairs(benchmark::State& state) {
  const func_dep_set fs = fdbench::parse(fdbench::pairs(state.range(0)));
  const attribute_set all = universe(fs);
  for (auto _ : state) {
    // Half the attributes survive here: for 100 pairs, 200 go in and one of each pair stays, 100
    // in all.
    attribute_set k = minimal_key(all, fs, all);
    benchmark::DoNotOptimize(k.cardinality());
  }
}
BENCHMARK(BM_MinimalKeyPairs)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Shared body of the enumeration benchmarks. The parsed set and its universe are built once,
// untimed, and reused by each iteration; candidate_keys is given both.
void Enumerate(benchmark::State& state, const std::string& text) {
  const func_dep_set fs = fdbench::parse(text);
  const attribute_set all = universe(fs);
  long keys = 0;
  for (auto _ : state) {
    attribute_set_set k = candidate_keys(fs, all);
    keys = k.cardinality();
  }
  state.counters["keys"] = static_cast<double>(keys);
}

void BM_KeyfindPairs(benchmark::State& state) {
  Enumerate(state, fdbench::pairs(state.range(0)));
}
// Steps of 2 run 6, 8, 10 and 12 pairs, so the keys grow from 64 to 4096, fourfold a step.
BENCHMARK(BM_KeyfindPairs)->DenseRange(6, 12, 2)->Unit(benchmark::kMillisecond);

void BM_KeyfindWide(benchmark::State& state) {
  Enumerate(state, fdbench::wide(state.range(0)));
}
BENCHMARK(BM_KeyfindWide)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

void BM_KeyfindCycle(benchmark::State& state) {
  Enumerate(state, fdbench::cycle(state.range(0)));
}
// Keys grow only linearly here: 300 attributes give 300 keys of one attribute each.
BENCHMARK(BM_KeyfindCycle)
    ->Arg(10)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond);

void BM_KeyfindStar(benchmark::State& state) {
  Enumerate(state, fdbench::star(state.range(0)));
}
// The key count stays 1 while that key grows to 1000 attributes, so size is measured apart from
// the number of keys.
BENCHMARK(BM_KeyfindStar)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

void BM_KeyfindRandom(benchmark::State& state) {
  // As many dependencies as attributes, with seed 1 fixed so that runs compare.
  Enumerate(state, fdbench::random_set(state.range(0), state.range(0), 1));
}
BENCHMARK(BM_KeyfindRandom)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
