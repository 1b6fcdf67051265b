// engine_cover_test.cpp - The minimal cover: known answers, and its defining
// properties on seeded sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/closure.h"
#include "engine/cover.h"
#include "engine_test_util.h"
#include "oracle.h"

namespace {

using fdkeys::attribute_set;
using fdkeys::dependency;
using fdkeys::dependency_list;

struct cover_case {
  const char* input;
  const char* cover;  // "; " between dependencies
  const char* why;
};

constexpr cover_case cover_cases[] = {
    {"{A,C} -> {A,D}, {C,D} -> {B}, {C} -> {B,D}.", "{C} -> {B,D}",
     "closures over the fixed U: both others follow from {C} -> {B,D}"},
    {"{A} -> {B,C}, {B} -> {C}, {A} -> {B}, {A,B} -> {C}.",
     "{A} -> {B}; {B} -> {C}", "the textbook case"},
    {"{A} -> {A}, {B} -> {}.", "", "trivial dependencies only"},
    {"{} -> {A}, {A,B} -> {C}.", "{} -> {A}; {B} -> {C}",
     "an attribute given by the empty left side is extraneous"},
    {"{A} -> {B}, {B} -> {A}, {A} -> {C}, {B} -> {C}.",
     "{A} -> {B}; {B} -> {A,C}",
     "of two redundant ones, the first in set order goes"},
};

std::string written_cover(const fdkeys::schema& s, const dependency_list& g) {
  std::string out;
  for (const dependency& d : g) {
    if (!out.empty()) out += "; ";
    out +=
        engine_test::braced(s, d.lhs) + " -> " + engine_test::braced(s, d.rhs);
  }
  return out;
}

TEST(EngineCover, KnownCases) {
  for (const cover_case& c : cover_cases) {
    SCOPED_TRACE(c.why);
    const fdkeys::schema s = engine_test::schema_of(c.input);
    EXPECT_EQ(written_cover(s, fdkeys::minimal_cover(s)), c.cover) << c.input;
  }
}

// Equivalent to F; nothing trivial, extraneous or redundant; one dependency
// per left side, in set order; the same whatever the order of F.
TEST(EngineCover, HasTheDefiningPropertiesOnSeededSets) {
  oracle::generator gen(43);
  std::mt19937 rng(43);
  for (int i = 0; i < 2000; ++i) {
    const std::string text = gen.next(10, 14).text;
    fdkeys::schema s = engine_test::schema_of(text);
    if (i % 2 == 1 && s.attribute_count() > 0) {
      // Attribute 0 on every left side: sets without it are closed, which
      // the reduction of left sides uses.
      fdkeys::schema common(s.names());
      for (dependency d : s.dependencies()) {
        d.lhs.insert(0);
        common.add_dependency(d.lhs, d.rhs);
      }
      s = std::move(common);
    }
    const std::size_t n = s.attribute_count();
    const dependency_list g = fdkeys::minimal_cover(s);
    SCOPED_TRACE(text + (i % 2 == 1 ? " with attribute 0 on every left" : "") +
                 "\ncover: " + written_cover(s, g));

    ASSERT_TRUE(fdkeys::equivalent(n, s.dependencies(), g));
    ASSERT_TRUE(std::is_sorted(g.begin(), g.end(), fdkeys::dependency_order()));
    fdkeys::closure_engine under_g(n, g);
    for (std::size_t j = 0; j < g.size(); ++j) {
      const dependency& d = g[j];
      ASSERT_FALSE(d.rhs.empty());
      ASSERT_FALSE(d.rhs.intersects(d.lhs)) << "trivial part";
      if (j > 0) {
        ASSERT_NE(g[j - 1].lhs, d.lhs) << "left side twice";
      }
      for (fdkeys::attribute_id b : d.lhs.members()) {
        for (fdkeys::attribute_id a : d.rhs.members()) {
          attribute_set one(n);
          one.insert(a);
          attribute_set smaller = d.lhs;
          smaller.erase(b);
          ASSERT_FALSE(under_g.implies({smaller, one}))
              << s.name(b) << " is extraneous for " << s.name(a);
        }
      }
      // X -> A redundant: the rest of G, with X -> (Y - A), implies it.
      for (fdkeys::attribute_id a : d.rhs.members()) {
        dependency_list rest = g;
        rest[j].rhs.erase(a);
        ASSERT_FALSE(fdkeys::closure_by_passes(rest, d.lhs).contains(a))
            << s.name(a) << " is redundant";
      }
    }

    fdkeys::schema shuffled(s.names());
    dependency_list order = s.dependencies();
    std::shuffle(order.begin(), order.end(), rng);
    for (const dependency& d : order) shuffled.add_dependency(d.lhs, d.rhs);
    ASSERT_EQ(fdkeys::minimal_cover(shuffled), g);
  }
}

// The explanation steps come in the order of the five steps, and the
// dependencies they drop are exactly those missing from the cover.
TEST(EngineCover, StepsFollowTheFixedOrder) {
  const fdkeys::schema s = engine_test::schema_of(
      "{A} -> {A,B,C}, {B} -> {C}, {A,B} -> {C}, {A,C} -> {D}.");
  std::vector<fdkeys::cover_step> steps;
  const dependency_list g = fdkeys::minimal_cover(s, &steps);
  EXPECT_EQ(written_cover(s, g), "{A} -> {B,D}; {B} -> {C}");
  using kind = fdkeys::cover_step::kind;
  std::string kinds;
  for (const fdkeys::cover_step& step : steps) {
    switch (step.what) {
      case kind::split:
        kinds += 's';
        break;
      case kind::dropped_trivial:
        kinds += 't';
        break;
      case kind::reduced_left:
        kinds += 'l';
        break;
      case kind::dropped_redundant:
        kinds += 'r';
        break;
      case kind::merged:
        kinds += 'm';
        break;
    }
  }
  // {A} -> {A,B,C} splits in three and {A} -> {A} is trivial; {A,B} -> {C}
  // loses A, {A,C} -> {D} loses C; {A} -> {C} is then redundant (through B);
  // {A} -> {B} and {A} -> {D} merge.
  EXPECT_EQ(kinds, "ssstllrmm");
}

}  // namespace
