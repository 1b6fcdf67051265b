// read_bench.cpp - Reading dependency sets of 10^4 to 10^6 dependencies in
// set order and shuffled: the library's reader (sorted insertion, linear
// per dependency out of order), the reader into the engine's schema, and
// everything fdnormal does with the text before its analysis (the notation
// chosen, the warnings' scan, the schema).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/notation_reader.h"
#include "analysis/notation_warnings.h"
#include "bench_util.h"
#include "engine/from_text.h"
#include "families.h"

namespace {

// m random dependencies over 2,000 attributes, in set order or shuffled
// (seeded): the same set either way.
const std::string& text(long m, bool shuffled) {
  static std::map<std::pair<long, bool>, std::string> made;
  std::string& t = made[{m, shuffled}];
  if (!t.empty()) return t;
  t = fdbench::random_set(2000, m, 1);
  if (!shuffled) return t;
  std::vector<std::string> lines;  // each dependency with its line break
  std::size_t start = 0;
  for (std::size_t end; (end = t.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(t.substr(start, end + 1 - start));
  }
  std::string rest = t.substr(start);
  if (!lines.empty() && lines.back().find('.') != std::string::npos) {
    rest = lines.back() + rest;  // the closing '.' stays last
    lines.pop_back();
  }
  std::mt19937_64 rng(7);
  std::shuffle(lines.begin(), lines.end(), rng);
  t.clear();
  for (const std::string& line : lines) t += line;
  t += rest;
  return t;
}

void sizes(benchmark::internal::Benchmark* b, long most) {
  for (long m : {10000L, 100000L, 1000000L}) {
    if (m > most) break;
    b->Args({m, 0})->Args({m, 1});
  }
  b->ArgNames({"deps", "shuffled"})->Unit(benchmark::kMillisecond);
}

void BM_ReadLibrary(benchmark::State& state) {
  const std::string& t = text(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    func_dep_set fs = fdbench::parse(t);
    benchmark::DoNotOptimize(fs.cardinality());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Shuffled, 10^5 takes about a minute: the ladder stops at 10^4 there.
BENCHMARK(BM_ReadLibrary)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->ArgNames({"deps", "shuffled"})
    ->Unit(benchmark::kMillisecond);

void BM_ReadToSchema(benchmark::State& state) {
  const std::string& t = text(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    fdkeys::text_reading r = fdkeys::schema_from_text(t);
    benchmark::DoNotOptimize(r.relation.dependencies().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadToSchema)->Apply([](auto* b) { sizes(b, 1000000); });

// What fdnormal's analysis reads before it analyses, for the default
// notation (auto).
void BM_ReadAsFdnormal(benchmark::State& state) {
  const std::string& t = text(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    const fdkeys::notation_reading how = fdkeys::read_notation(t, "auto");
    const fdkeys::notation_scan scan = fdkeys::scan_notation(t);
    fdkeys::text_reading r = fdkeys::schema_from_text(t);
    benchmark::DoNotOptimize(how.ok);
    benchmark::DoNotOptimize(scan.warnings.size());
    benchmark::DoNotOptimize(r.relation.dependencies().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAsFdnormal)->Apply([](auto* b) { sizes(b, 1000000); });

}  // namespace
