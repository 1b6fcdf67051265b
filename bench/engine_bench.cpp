// engine_bench.cpp - The engine: closures both ways, the key search on every
// family, the minimal cover, and the adapter from the library's sets.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_util.h"
#include "engine/closure.h"
#include "engine/cover.h"
#include "engine/from_library.h"
#include "engine/keys.h"
#include "families.h"

namespace {

// Times the engine on generated dependency texts. Each benchmark builds its input before the timed
// loop, in most cases as a schema made here by parsing the text and converting it, so generating
// and parsing stay out of the figures. The key benchmarks differ only in their family and share
// one loop, which also reports how many keys were found.
fdkeys::schema schema_of(const std::string& text) {
  return fdkeys::schema_from_library(fdbench::parse(text));
}

// x+ of the first key of the order schema, which reaches every attribute,
// by counting and by passes: where passes stop paying.
void BM_EngineClosureWide(benchmark::State& state) {
  const fdkeys::schema s = schema_of(fdbench::wide(state.range(0)));
  // Both names belong to the fixed order tables, so the set exists at every size.
  const fdkeys::attribute_set x = *s.make_set({"LineNo", "OrderNo"});
  // Built once and reused, so the loop times closures without the engine's construction.
  fdkeys::closure_engine engine(s);
  for (auto _ : state) benchmark::DoNotOptimize(engine.closure(x));
}
// The fixed order tables alone have 21 attributes; the larger sizes add dimension tables. The
// benchmark by passes uses the same sizes, so the two compare row by row.
BENCHMARK(BM_EngineClosureWide)
    ->Arg(21)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_EngineClosureByPassesWide(benchmark::State& state) {
  const fdkeys::schema s = schema_of(fdbench::wide(state.range(0)));
  const fdkeys::attribute_set x = *s.make_set({"LineNo", "OrderNo"});
  for (auto _ : state) {
    benchmark::DoNotOptimize(fdkeys::closure_by_passes(s.dependencies(), x));
  }
}
BENCHMARK(BM_EngineClosureByPassesWide)
    ->Arg(21)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void Search(benchmark::State& state, const std::string& text) {
  const fdkeys::schema s = schema_of(text);
  std::size_t keys = 0;
  // The result is destroyed within the iteration, so freeing the keys is timed too; only the count
  // outlives the loop.
  for (auto _ : state) keys = fdkeys::candidate_keys(s).keys.size();
  state.counters["keys"] = static_cast<double>(keys);
}

// Each key takes one attribute of every pair, so n pairs have 2^n keys: 256, 4,096 and 65,536
// here.
void BM_EngineKeysPairs(benchmark::State& state) {
  Search(state, fdbench::pairs(state.range(0)));
}
BENCHMARK(BM_EngineKeysPairs)
    ->DenseRange(8, 16, 4)
    ->Unit(benchmark::kMillisecond);

// Every attribute alone determines the whole cycle, so there are n keys of one attribute.
void BM_EngineKeysCycle(benchmark::State& state) {
  Search(state, fdbench::cycle(state.range(0)));
}
BENCHMARK(BM_EngineKeysCycle)
    ->Arg(300)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

// No Ai is on a right side, so the single key holds all n of them: a large key instead of many.
void BM_EngineKeysStar(benchmark::State& state) {
  Search(state, fdbench::star(state.range(0)));
}
BENCHMARK(BM_EngineKeysStar)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void BM_EngineKeysWide(benchmark::State& state) {
  Search(state, fdbench::wide(state.range(0)));
}
BENCHMARK(BM_EngineKeysWide)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EngineKeysRandom(benchmark::State& state) {
  // The fixed seed gives the same dependencies on every run, so figures stay comparable.
  Search(state, fdbench::random_set(state.range(0), state.range(0), 1));
}
BENCHMARK(BM_EngineKeysRandom)
    ->Arg(40)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// 1,000 attributes, 100,000 dependencies.
void BM_EngineKeysDense(benchmark::State& state) {
  // The attributes from A100 on are determined by nothing but themselves, so the one key holds
  // those 900.
  Search(state, fdbench::dense(state.range(0), state.range(0) / 10));
}
BENCHMARK(BM_EngineKeysDense)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EngineCoverDense(benchmark::State& state) {
  // The dependencies grow with the square of the size: 300 gives 300 * 30 = 9,000, and 1,000 gives
  // 100,000.
  const fdkeys::schema s =
      schema_of(fdbench::dense(state.range(0), state.range(0) / 10));
  for (auto _ : state) benchmark::DoNotOptimize(fdkeys::minimal_cover(s));
}
BENCHMARK(BM_EngineCoverDense)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

void BM_EngineCoverWide(benchmark::State& state) {
  // Full dimension tables carry a redundancy to remove: the number determines Code and Note, but
  // Code determines Note as well.
  const fdkeys::schema s = schema_of(fdbench::wide(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(fdkeys::minimal_cover(s));
}
BENCHMARK(BM_EngineCoverWide)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EngineSchemaFromLibraryDense(benchmark::State& state) {
  // Parsed outside the loop, so only the conversion to a schema is timed.
  const func_dep_set fs =
      fdbench::parse(fdbench::dense(state.range(0), state.range(0) / 10));
  for (auto _ : state) {
    benchmark::DoNotOptimize(fdkeys::schema_from_library(fs));
  }
}
BENCHMARK(BM_EngineSchemaFromLibraryDense)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
