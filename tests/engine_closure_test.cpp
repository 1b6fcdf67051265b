// engine_closure_test.cpp - The counting closure against the pass closure
// and keyfind's member, on small and on wide schemas; steps, dependencies
// left out, and equivalence.

#include <gtest/gtest.h>

#include <random>

#include "engine/closure.h"
#include "engine_test_util.h"
#include "keyfind/keyfind.h"
#include "oracle.h"

namespace {

using fdkeys::attribute_set;
using fdkeys::closure_engine;
using fdkeys::dependency;
using fdkeys::dependency_list;

attribute_set random_subset(std::mt19937& rng, std::size_t n, unsigned one_in) {
  attribute_set x(n);
  for (std::size_t a = 0; a < n; ++a) {
    if (rng() % one_in == 0) x.insert(static_cast<fdkeys::attribute_id>(a));
  }
  return x;
}

// Small schemas of the oracle's generator (empty sides, repeats), and wide
// ones of 200 to 2,000 attributes where a closure runs through long chains.
TEST(EngineClosure, CountingAgreesWithPassesAndKeyfind) {
  oracle::generator gen(31);
  std::mt19937 rng(31);
  for (int i = 0; i < 1500; ++i) {
    const bool wide = i % 100 == 0;  // n = 200, 320, ..., 1880
    const std::size_t n_wide = 200 + static_cast<std::size_t>(i / 100) * 120;
    const func_dep_set fs =
        wide ? engine_test::random_dependencies(rng, n_wide, n_wide, 2, 3)
             : fdset(gen.next().text);
    const fdkeys::schema s = fdkeys::schema_from_library(fs);
    const std::size_t n = s.attribute_count();
    closure_engine engine(s);
    for (int j = 0; j < (wide ? 4 : 10); ++j) {
      const attribute_set x = random_subset(rng, n, wide ? 200 : 3);
      const attribute_set plus = engine.closure(x);
      ASSERT_EQ(plus, fdkeys::closure_by_passes(s.dependencies(), x))
          << written(fs) << "of " << engine_test::braced(s, x);
      ASSERT_EQ(engine.is_superkey(x), plus == s.all());

      if (wide && j > 0) continue;  // keyfind's member is slow on wide sets
      const dependency d{x, random_subset(rng, n, wide ? 100 : 3)};
      const func_dep fd(engine_test::to_library(s, d.lhs),
                        engine_test::to_library(s, d.rhs));
      ASSERT_EQ(engine.implies(d), member(fs, fd) == 1)
          << written(fs) << "implies " << written(fd);
      if (!wide) {
        ASSERT_EQ(engine.is_superkey(x),
                  key(universe(fs), fs, engine_test::to_library(s, x)) == 1);
      }
    }
  }
}

// Each step's dependency fires from what is already there, and the steps
// bring in exactly x+ - x.
TEST(EngineClosure, StepsReplayTheClosure) {
  oracle::generator gen(37);
  std::mt19937 rng(37);
  for (int i = 0; i < 500; ++i) {
    const fdkeys::schema s = engine_test::schema_of(gen.next().text);
    closure_engine engine(s);
    const attribute_set x = random_subset(rng, s.attribute_count(), 3);
    std::vector<fdkeys::closure_step> steps;
    const attribute_set plus = engine.closure(x, &steps);
    attribute_set have = x;
    for (const fdkeys::closure_step& step : steps) {
      const dependency& d = s.dependencies().at(step.dependency_index);
      ASSERT_TRUE(d.lhs.is_subset_of(have));
      ASSERT_FALSE(step.added.empty());
      ASSERT_FALSE(step.added.intersects(have));
      ASSERT_EQ(step.added, d.rhs - have);
      have |= step.added;
    }
    ASSERT_EQ(have, plus);
  }
}

// closure_without, set_active and drop leave dependencies out, as a
// shorter list would; set_active(true) takes one back.
TEST(EngineClosure, LeftOutDependenciesDoNotFire) {
  oracle::generator gen(41);
  std::mt19937 rng(41);
  for (int i = 0; i < 500; ++i) {
    const fdkeys::schema s = engine_test::schema_of(gen.next().text);
    const dependency_list& all = s.dependencies();
    if (all.empty()) continue;
    closure_engine engine(s);
    const attribute_set x = random_subset(rng, s.attribute_count(), 3);
    const std::size_t skipped = rng() % all.size();
    dependency_list without = all;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(skipped));
    ASSERT_EQ(engine.closure_without(x, skipped),
              fdkeys::closure_by_passes(without, x));

    // Each dependency on, off for now, or dropped for good; then all that
    // were not dropped back on.
    dependency_list active, kept;
    std::vector<std::uint32_t> state(all.size());
    for (std::size_t j = 0; j < all.size(); ++j) {
      state[j] = static_cast<std::uint32_t>(rng() % 3);
      if (state[j] == 2) {
        engine.drop(j);
      } else {
        engine.set_active(j, state[j] == 0);
        kept.push_back(all[j]);
        if (state[j] == 0) active.push_back(all[j]);
      }
    }
    ASSERT_EQ(engine.closure(x), fdkeys::closure_by_passes(active, x));
    ASSERT_EQ(engine.closure(x), fdkeys::closure_by_passes(active, x))
        << "again, once the index forgot the dropped ones";
    for (std::size_t j = 0; j < all.size(); ++j) {
      if (state[j] != 2) engine.set_active(j, true);
    }
    ASSERT_EQ(engine.closure(x), fdkeys::closure_by_passes(kept, x));
  }
}

// With the one-step index, tests of one attribute stop early; they must
// answer as the plain walk does, with dependencies off, dropped, or left out
// as the cover's redundancy pass leaves them, and a closure that misses its
// goal must still be whole.
TEST(EngineClosure, OneStepIndexAnswersAsTheWalk) {
  oracle::generator gen(43);
  std::mt19937 rng(43);
  for (int i = 0; i < 600; ++i) {
    const bool wide = i % 50 == 0;
    const fdkeys::schema s = fdkeys::schema_from_library(
        wide ? engine_test::random_dependencies(rng, 300, 600, 2, 2)
             : fdset(gen.next().text));
    const dependency_list& all = s.dependencies();
    const std::size_t n = s.attribute_count();
    if (all.empty() || n == 0) continue;
    closure_engine plain(s);
    closure_engine indexed(s);
    indexed.index_one_step_goals();
    dependency_list active;
    for (std::size_t j = 0; j < all.size(); ++j) {
      const unsigned state = rng() % 4;  // mostly on
      if (state == 2) {
        plain.drop(j);
        indexed.drop(j);
      } else if (state == 3) {
        plain.set_active(j, false);
        indexed.set_active(j, false);
      } else {
        active.push_back(all[j]);
      }
    }
    for (int k = 0; k < (wide ? 40 : 8); ++k) {
      const attribute_set x = random_subset(rng, n, wide ? 150 : 3);
      attribute_set goal(n);
      goal.insert(static_cast<fdkeys::attribute_id>(rng() % n));
      const attribute_set plus = fdkeys::closure_by_passes(active, x);
      const bool reached = goal.is_subset_of(plus);
      SCOPED_TRACE(engine_test::braced(s, x) + " for " +
                   engine_test::braced(s, goal));
      ASSERT_EQ(indexed.implies({x, goal}), reached);
      ASSERT_EQ(plain.implies({x, goal}), reached);
      const attribute_set until = indexed.closure_until(x, goal);
      if (reached) {
        ASSERT_TRUE(goal.is_subset_of(until));
        ASSERT_TRUE(until.is_subset_of(plus));
      } else {
        ASSERT_EQ(until, plus);
      }
    }
  }
}

struct equivalence_case {
  const char* f;
  const char* g;
  bool equivalent;
  const char* why;
};

constexpr equivalence_case equivalence_cases[] = {
    {"{A}->{B}, {B}->{C}.", "{A}->{B,C}, {B}->{C}.", true,
     "a derived right side"},
    {"{A}->{B}, {B}->{C}.", "{A}->{C}, {B}->{C}.", false, "{A}->{B} is lost"},
    {"{A}->{A}, {B}->{}.", ".", true, "trivial dependencies add nothing"},
    {"{}->{A}, {B}->{B}.", "{B}->{A}.", false, "{}->{A} is stronger"},
};

TEST(EngineClosure, EquivalenceOverTheFixedUniverse) {
  for (const equivalence_case& c : equivalence_cases) {
    SCOPED_TRACE(c.why);
    // One universe for both lists: the attributes of either.
    const func_dep_set f = fdset(c.f);
    const func_dep_set g = fdset(c.g);
    const fdkeys::schema both = fdkeys::schema_from_library(f + g);
    auto over_both = [&both](const func_dep_set& fs) {
      dependency_list out;
      func_dep_set_iterator next(fs);
      while (const func_dep* d = next()) {
        std::vector<std::string> l, r;
        attribute_set_iterator li(d->lhs());
        while (const attribute* a = li()) l.emplace_back(a->get_contents());
        attribute_set_iterator ri(d->rhs());
        while (const attribute* a = ri()) r.emplace_back(a->get_contents());
        out.push_back({*both.make_set(l), *both.make_set(r)});
      }
      return out;
    };
    EXPECT_EQ(
        fdkeys::equivalent(both.attribute_count(), over_both(f), over_both(g)),
        c.equivalent);
  }
}

}  // namespace
