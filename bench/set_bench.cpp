// set_bench.cpp - The set algebra on attribute sets of 10 to 10,000 items.
//
// The operands interleave (every second and every third name), so each walk
// compares at every step instead of running off one chain early.

#include <benchmark/benchmark.h>

#include "bench_util.h"

namespace {

void Operands(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(10, 10000);
}

void BM_Union(benchmark::State& state) {
  const attribute_set x = fdbench::names(state.range(0), 0, 2);
  const attribute_set y = fdbench::names(state.range(0), 0, 3);
  for (auto _ : state) {
    attribute_set z = x + y;
    benchmark::DoNotOptimize(z.cardinality());
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_Union)->Apply(Operands);

void BM_Difference(benchmark::State& state) {
  const attribute_set x = fdbench::names(state.range(0), 0, 2);
  const attribute_set y = fdbench::names(state.range(0), 0, 3);
  for (auto _ : state) {
    attribute_set z = x - y;
    benchmark::DoNotOptimize(z.cardinality());
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_Difference)->Apply(Operands);

void BM_Intersection(benchmark::State& state) {
  const attribute_set x = fdbench::names(state.range(0), 0, 2);
  const attribute_set y = fdbench::names(state.range(0), 0, 3);
  for (auto _ : state) {
    attribute_set z = x * y;
    benchmark::DoNotOptimize(z.cardinality());
  }
  state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(BM_Intersection)->Apply(Operands);

// A true inclusion walks both chains to the end.
void BM_Subset(benchmark::State& state) {
  const attribute_set x = fdbench::names(state.range(0) / 2, 0, 2);
  const attribute_set y = fdbench::names(state.range(0), 0, 1);
  for (auto _ : state) benchmark::DoNotOptimize(x <= y);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Subset)->Apply(Operands);

void BM_Equality(benchmark::State& state) {
  const attribute_set x = fdbench::names(state.range(0), 0, 1);
  const attribute_set y = fdbench::names(state.range(0), 0, 1);
  for (auto _ : state) benchmark::DoNotOptimize(x == y);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Equality)->Apply(Operands);

// Sorted insertion: names arriving in ascending order take the append path;
// names in a scrambled order walk to their place.
void BM_InsertAscending(benchmark::State& state) {
  for (auto _ : state) {
    attribute_set s = fdbench::names(state.range(0), 0, 1);
    benchmark::DoNotOptimize(s.cardinality());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertAscending)->Apply(Operands);

void BM_InsertScrambled(benchmark::State& state) {
  const long n = state.range(0);
  for (auto _ : state) {
    attribute_set s;
    for (long i = 0; i < n; ++i) {
      const attribute a = fdbench::name(i * 7919 % n);  // 7919 is prime
      s.add_to_set(&a);
    }
    benchmark::DoNotOptimize(s.cardinality());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertScrambled)->Apply(Operands);

}  // namespace
