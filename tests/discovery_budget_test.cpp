// discovery_budget_test.cpp - The search under a memory budget: on seeded
// tables, with budgets from far too small to ample, each search either
// gives exactly the answer of the search without a budget or stops with
// out_of_memory and nothing listed; and it gives back all it charged.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "discovery/discovery.h"
#include "discovery/discovery_tuning.h"
#include "discovery/memory_budget.h"

namespace {

using fdkeys::discovery_options;
using fdkeys::discovery_result;
using fdkeys::encoded_table;
using fdkeys::memory_budget;

encoded_table seeded_table(unsigned seed) {
  std::mt19937 random(seed);
  encoded_table t;
  t.rows = 2 + random() % 300;
  t.columns.resize(2 + random() % 14);
  for (std::vector<std::uint32_t>& column : t.columns) {
    const auto values = static_cast<std::uint32_t>(1 + random() % 6);
    for (std::size_t r = 0; r < t.rows; ++r)
      column.push_back(static_cast<std::uint32_t>(random() % values));
  }
  return t;
}

std::string listed(const discovery_result& r) {
  std::string out;
  for (const auto& d : r.dependencies) {
    for (std::size_t c : d.lhs) out += std::to_string(c) + " ";
    out += "-> " + std::to_string(d.rhs) + "\n";
  }
  for (const auto& k : r.keys) {
    out += "key";
    for (std::size_t c : k) out += " " + std::to_string(c);
    out += "\n";
  }
  return out + (r.complete ? "complete" : "incomplete");
}

TEST(MemoryBudget, TheSearchIsExactOrStopsAndGivesEverythingBack) {
  std::size_t stopped = 0, whole = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const encoded_table table = seeded_table(seed);
    discovery_options options;
    options.threads = 1 + seed % 3;
    // Small tables compare all pairs; larger ones sample and validate.
    fdkeys::discovery_tuning tuning;
    tuning.all_pairs_limit = seed % 2 == 0 ? 50'000 : 100;
    const std::string expected =
        listed(fdkeys::discover(table, options, tuning));
    for (std::size_t limit : {std::size_t{1} << 10, std::size_t{1} << 16,
                              std::size_t{1} << 20, std::size_t{1} << 24}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", budget " +
                   std::to_string(limit));
      memory_budget budget(limit);
      options.budget = &budget;
      const discovery_result r = fdkeys::discover(table, options, tuning);
      if (r.out_of_memory) {
        ++stopped;
        EXPECT_TRUE(budget.exhausted());
        EXPECT_EQ(listed(r), "incomplete");
      } else {
        ++whole;
        EXPECT_FALSE(budget.exhausted());
        EXPECT_EQ(listed(r), expected);
      }
      EXPECT_EQ(budget.used(), 0u);
    }
  }
  // Both ends were reached.
  EXPECT_GT(stopped, 0u);
  EXPECT_GT(whole, 0u);
}

// All columns equal and two rows: each column determines every other, so
// the candidates grow with the square of the width. The budget stops the
// growth where it would pass; left sides of one column are the same list.
TEST(MemoryBudget, EqualColumnsStopBeforeTheyGrowPastIt) {
  encoded_table t;
  t.rows = 2;
  t.columns.assign(1000, std::vector<std::uint32_t>{0, 1});
  memory_budget small(std::size_t{16} << 20);
  discovery_options options;
  options.budget = &small;
  const discovery_result stopped = fdkeys::discover(t, options);
  EXPECT_TRUE(stopped.out_of_memory);
  EXPECT_TRUE(stopped.dependencies.empty());

  EXPECT_EQ(small.used(), 0u);

  memory_budget same(std::size_t{16} << 20);  // a refused budget stays so
  options.budget = &same;
  options.dependencies = false;  // the keys alone: a column each
  const discovery_result keys = fdkeys::discover(t, options);
  EXPECT_FALSE(keys.out_of_memory);
  EXPECT_EQ(keys.keys.size(), 1000u);
  EXPECT_EQ(same.used(), 0u);
}

TEST(MemoryBudget, ChargesAreRefusedPastTheLimitAndThenAlways) {
  memory_budget budget(100);
  EXPECT_TRUE(budget.charge(60));
  EXPECT_FALSE(budget.charge(41));
  EXPECT_EQ(budget.used(), 60u);
  EXPECT_TRUE(budget.exhausted());
  budget.release(60);
  EXPECT_FALSE(budget.charge(1));  // once refused, the run is stopping
  memory_budget none(0);
  EXPECT_TRUE(none.charge(~std::size_t{0} / 2));
}

}  // namespace
