// io_bench.cpp - Reading and writing 100,000 dependencies.
//
// The text is in the order the echo writes it, as a program's own echo read
// back would be.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench_util.h"
#include "families.h"

namespace {

constexpr long kDeps = 100000;

const std::string& text() {
  static const std::string t = fdbench::random_set(2000, kDeps, 1);
  return t;
}

void BM_ReadDependencies(benchmark::State& state) {
  for (auto _ : state) {
    func_dep_set fs = fdbench::parse(text());
    benchmark::DoNotOptimize(fs.cardinality());
  }
  state.SetItemsProcessed(state.iterations() * kDeps);
}
BENCHMARK(BM_ReadDependencies)->Unit(benchmark::kMillisecond);

void BM_WriteDependencies(benchmark::State& state) {
  const func_dep_set fs = fdbench::parse(text());
  for (auto _ : state) {
    std::ostringstream out;
    out << fs;
    benchmark::DoNotOptimize(out.tellp());
  }
  state.SetItemsProcessed(state.iterations() * kDeps);
}
BENCHMARK(BM_WriteDependencies)->Unit(benchmark::kMillisecond);

}  // namespace
