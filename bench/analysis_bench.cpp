// analysis_bench.cpp - The engine's normal form, 3NF synthesis and BCNF
// decomposition on the input families, and the cost of the exact part
// searches up to where their budget cuts them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"
#include "engine/cover.h"
#include "engine/decomposition.h"
#include "engine/from_library.h"
#include "engine/keys.h"
#include "engine/normal_forms.h"
#include "families.h"

namespace {

// {Ai} -> {Aj} for i < 1,000 and j < 100: 100,000 dependencies over
// A000..A999 (trivial ones included).
std::string hundred_thousand() {
  std::string text;
  char line[32];
  for (int i = 0; i < 1000; ++i) {
    for (int j = 0; j < 100; ++j) {
      std::snprintf(line, sizeof line, "{A%03d} -> {A%03d},\n", i, j);
      text += line;
    }
  }
  text.replace(text.size() - 2, 2, ".\n");
  return text;
}

// The same family by number: 0 pairs, 1 cycle, 2 star, 3 wide, 4 the
// 100,000 dependencies (its size argument unused).
std::string family(long which, long n) {
  switch (which) {
    case 0:
      return fdbench::pairs(n);
    case 1:
      return fdbench::cycle(n);
    case 2:
      return fdbench::star(n);
    case 3:
      return fdbench::wide(n);
    default:
      return hundred_thousand();
  }
}

struct prepared {
  fdkeys::schema schema;
  fdkeys::key_search_result keys;
  fdkeys::dependency_list cover;
};

prepared prepare(const std::string& text) {
  prepared p{fdkeys::schema_from_library(fdbench::parse(text)), {}, {}};
  p.keys = fdkeys::candidate_keys(p.schema);
  p.cover = fdkeys::minimal_cover(p.schema);
  return p;
}

void family_args(benchmark::internal::Benchmark* b) {
  b->Args({0, 12})
      ->Args({0, 16})
      ->Args({1, 2000})
      ->Args({2, 10000})
      ->Args({3, 1000})
      ->Args({4, 0});
}

void BM_NormalForm(benchmark::State& state) {
  const prepared p = prepare(family(state.range(0), state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        fdkeys::analyse_normal_form(p.schema, p.keys.keys, p.keys.complete));
  }
}
BENCHMARK(BM_NormalForm)->Apply(family_args)->Unit(benchmark::kMillisecond);

void BM_Synthesis3nf(benchmark::State& state) {
  const prepared p = prepare(family(state.range(0), state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        fdkeys::synthesize_3nf(p.schema, p.cover, p.keys.keys));
  }
}
BENCHMARK(BM_Synthesis3nf)->Apply(family_args)->Unit(benchmark::kMillisecond);

void BM_DecomposeBcnf(benchmark::State& state) {
  const prepared p = prepare(family(state.range(0), state.range(1)));
  for (auto _ : state) {
    const fdkeys::bcnf_result r = fdkeys::decompose_bcnf(p.schema, p.cover);
    state.counters["parts"] = static_cast<double>(r.parts.size());
    state.counters["exact"] = r.exact ? 1 : 0;
  }
}
BENCHMARK(BM_DecomposeBcnf)->Apply(family_args)->Unit(benchmark::kMillisecond);

// Where the bound matters. {A1..Ak} -> {B} beside an attribute C that
// nothing determines: the one violation of the part A1..Ak B has all k
// attributes on its left. The subset search, smallest sets first, would
// look at 2^k sets; after 4,096 the key search finds the minimal
// determinants of B (one here) instead, so the cost stays flat.
void BM_DeepViolation(benchmark::State& state) {
  const long k = state.range(0);
  std::string left;
  for (long i = 1; i <= k; ++i) {
    left += (i > 1 ? "," : "") + std::string("A") + (i < 10 ? "0" : "") +
            std::to_string(i);
  }
  const fdkeys::schema s = fdkeys::schema_from_library(
      fdbench::parse("{" + left + "} -> {B},\n{C} -> {C}.\n"));
  fdkeys::attribute_set part = s.all();
  part.erase(*s.find("C"));
  for (auto _ : state) {
    const auto form = fdkeys::part_normal_form(s, part);
    state.counters["exact"] = form.has_value() ? 1 : 0;
  }
}
BENCHMARK(BM_DeepViolation)
    ->DenseRange(8, 24, 4)
    ->Unit(benchmark::kMillisecond);

// Where the bound bites: Xi -> Zi, Yi -> Zi and {Z1..Zk} -> {B}, the Zi left
// out of the part. The first violation has k attributes (one of Xi, Yi for
// each i): 2^(2k-1) subsets up to it. B has 2^k minimal determinants inside
// the part but 3^k over U (Zi too), and the key search finds those over U.
// Its last round may find 2^20 * 8 / |U| keys: k = 11 (177,147 of them)
// still ends, at k = 12 both searches are cut and the form is not decided
// (exact = 0).
void BM_ManyDeterminants(benchmark::State& state) {
  const long k = state.range(0);
  std::string text;
  std::string zs;
  for (long i = 10; i < 10 + k; ++i) {
    const std::string n = std::to_string(i);
    text += "{X" + n + "} -> {Z" + n + "},\n{Y" + n + "} -> {Z" + n + "},\n";
    zs += (zs.empty() ? "Z" : ",Z") + n;
  }
  text += "{" + zs + "} -> {B}.\n";
  const fdkeys::schema s = fdkeys::schema_from_library(fdbench::parse(text));
  fdkeys::attribute_set part = s.all();
  for (long i = 10; i < 10 + k; ++i)
    part.erase(*s.find("Z" + std::to_string(i)));
  for (auto _ : state) {
    const auto form = fdkeys::part_normal_form(s, part);
    state.counters["exact"] = form.has_value() ? 1 : 0;
  }
}
BENCHMARK(BM_ManyDeterminants)
    ->DenseRange(4, 10, 2)
    ->Arg(11)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond);

// The keys of n pairs inside a larger relation (C, outside the part, keeps
// it from being all of U): 2^n keys. The subset search would look at the 3^n
// sets holding at most one of each pair; after 4,096 it gives way to the key
// search over U with part -> U, so the answer stays exact (exact = 1).
void BM_PartKeysPairs(benchmark::State& state) {
  std::string text = fdbench::pairs(state.range(0));
  text.replace(text.size() - 2, 2, ",\n{C} -> {C}.\n");  // after the last
  const fdkeys::schema s = fdkeys::schema_from_library(fdbench::parse(text));
  fdkeys::attribute_set part = s.all();
  part.erase(*s.find("C"));
  for (auto _ : state) {
    bool complete = false;
    const std::vector<fdkeys::attribute_set> keys =
        fdkeys::part_keys(s, part, &complete);
    state.counters["keys"] = static_cast<double>(keys.size());
    state.counters["exact"] = complete ? 1 : 0;
  }
}
BENCHMARK(BM_PartKeysPairs)
    ->DenseRange(6, 16, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
