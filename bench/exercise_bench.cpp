// exercise_bench.cpp - One exercise made by fdexercise's search, for the
// sizes a course uses and the largest, and the time a search takes to give
// up when nothing fits.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>

#include "exercise/exercise.h"

namespace {

using fdkeys::normal_form;

// Arguments: attributes, dependencies, form (0 1NF ... 3 BCNF, 4 drawn),
// keys (0: any). Each iteration a new seed, so the figure is an average
// over searches, not one lucky seed.
void BM_Exercise(benchmark::State& state) {
  fdkeys::exercise_request r;
  r.attributes = static_cast<std::size_t>(state.range(0));
  r.dependencies = static_cast<std::size_t>(state.range(1));
  if (state.range(2) < 4) r.form = static_cast<normal_form>(state.range(2));
  if (state.range(3) > 0) r.keys = static_cast<std::size_t>(state.range(3));
  std::uint64_t seed = 1;
  std::int64_t failed = 0;
  for (auto _ : state) {
    r.seed = seed++;
    const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(r);
    failed += sheet.ok ? 0 : 1;
    benchmark::DoNotOptimize(sheet);
  }
  state.counters["gave_up"] = benchmark::Counter(
      static_cast<double>(failed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Exercise)
    ->ArgNames({"n", "m", "form", "keys"})
    ->Args({5, 4, 4, 0})
    ->Args({5, 4, 1, 0})
    ->Args({6, 5, 2, 2})
    ->Args({6, 5, 0, 2})
    ->Args({8, 6, 3, 3})
    ->Args({12, 10, 1, 0})
    ->Args({26, 30, 4, 0})
    ->Args({26, 100, 3, 0})
    ->Args({6, 2, 1, 2})  // none exists: the whole bounded search
    ->Unit(benchmark::kMillisecond);

}  // namespace
