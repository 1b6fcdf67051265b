// bcnf_at_size_test.cpp - The BCNF decomposition of schemas far too large
// for the oracle: every part checked to be in BCNF, the join lossless, and
// the progress callback reached while the later sections run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/report.h"
#include "engine/closure.h"
#include "engine/cover.h"
#include "engine/decomposition.h"
#include "engine/keys.h"
#include "engine/normal_forms.h"
#include "engine/schema.h"

namespace {

using fdkeys::attribute_id;
using fdkeys::attribute_set;

// n attributes, m dependencies: left sides of 1 to 3 attributes, right
// sides of 1 to 2 (as the benchmarks' random family makes them).
fdkeys::schema random_schema(std::uint32_t seed, std::size_t n, std::size_t m) {
  std::mt19937 rng(seed);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < n; ++i) names.push_back("A" + std::to_string(i));
  fdkeys::schema s(names);
  auto some = [&](std::size_t most) {
    attribute_set x = s.empty_set();
    const std::size_t size = 1 + rng() % most;
    for (std::size_t i = 0; i < size; ++i) {
      x.insert(static_cast<attribute_id>(rng() % n));
    }
    return x;
  };
  for (std::size_t i = 0; i < m; ++i) {
    const attribute_set lhs = some(3);
    const attribute_set rhs = some(2) - lhs;
    if (!rhs.empty()) s.add_dependency(lhs, rhs);
  }
  return s;
}

// No A, B in the part with A in (part - {A,B})+: then it is in BCNF. Only
// an A that the rest determines can be one, so the pairs start there; a B
// on no left side changes no closure, so it makes a pair with any such A.
bool passes_pairwise_test(fdkeys::closure_engine& f, const attribute_set& part,
                          const attribute_set& left_sides) {
  for (attribute_id a = part.first(); a != attribute_set::npos;
       a = part.next(a)) {
    attribute_set others = part;
    others.erase(a);
    if (!f.closure(others).contains(a)) continue;
    if (!(others - left_sides).empty()) return false;
    for (attribute_id b = others.first(); b != attribute_set::npos;
         b = others.next(b)) {
      if (a == b) continue;
      attribute_set rest = part;
      rest.erase(a);
      rest.erase(b);
      if (f.closure(rest).contains(a)) return false;
    }
  }
  return true;
}

// Every X inside the part's left-side attributes (where a smallest
// violation lies) has X+ * part equal to X or to the part.
bool in_bcnf_by_every_subset(fdkeys::closure_engine& f,
                             const attribute_set& part,
                             const attribute_set& left_sides) {
  const std::vector<attribute_id> members = (part & left_sides).members();
  if (members.size() > 12) return false;  // not checkable here
  for (std::uint32_t bits = 0; bits < (1u << members.size()); ++bits) {
    attribute_set x(part.universe_size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      if ((bits >> i) & 1u) x.insert(members[i]);
    }
    const attribute_set reached = f.closure(x) & part;
    if (reached != x && reached != part) return false;
  }
  return true;
}

// Schemas of hundreds of attributes, decomposed with the small budgets
// that fdnormal gives schemas that wide: most parts go the pairwise way,
// and every one must be in BCNF all the same.
TEST(BcnfAtSize, EveryPartInBcnfAndTheJoinLossless) {
  std::size_t checked_by_pairs = 0;
  for (std::uint32_t seed = 1; seed <= 2; ++seed) {
    const std::size_t n = seed == 1 ? 150 : 220;
    const fdkeys::schema s = random_schema(seed, n, n);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const fdkeys::dependency_list cover = fdkeys::minimal_cover(s);
    fdkeys::decomposition_limits limits;
    limits.exact_part_size = 10;
    const fdkeys::bcnf_result result = fdkeys::decompose_bcnf(s, cover, limits);
    EXPECT_TRUE(result.exact);
    fdkeys::closure_engine f(s);
    attribute_set left_sides = s.empty_set();
    for (const fdkeys::dependency& d : cover) left_sides |= d.lhs;
    std::vector<attribute_set> parts;
    for (const fdkeys::relation_part& p : result.parts) {
      parts.push_back(p.attributes);
      if (passes_pairwise_test(f, p.attributes, left_sides)) {
        ++checked_by_pairs;
      } else {
        EXPECT_TRUE(in_bcnf_by_every_subset(f, p.attributes, left_sides))
            << p.attributes.count() << " attributes";
      }
      for (const attribute_set& k : p.keys) {
        EXPECT_TRUE(k.is_subset_of(p.attributes));
        EXPECT_TRUE(p.attributes.is_subset_of(f.closure(k)));
      }
    }
    EXPECT_TRUE(fdkeys::is_lossless(s, parts));
  }
  EXPECT_GT(checked_by_pairs, 0u);
}

// A relation already in BCNF is its own decomposition at every width, as
// the textbook procedure leaves it: a part too wide to search is not split
// when it is the relation itself and no left side falls short of a key.
// One dependency on a non-key then splits it after all, into that
// dependency and the rest, which is in BCNF again: its attributes that
// alone are keys leave no room for a violation.
TEST(BcnfAtSize, RelationInBcnfStaysWhole) {
  struct shape {
    std::size_t cycle;       // A1 -> A2 ... An -> A1
    std::size_t dependents;  // B1 .. Bm, each determined by A1
    bool broken;             // B1 -> B2 as well
  };
  for (const shape c :
       {shape{300, 0, false}, shape{60, 40, false}, shape{60, 40, true}}) {
    SCOPED_TRACE(std::to_string(c.cycle) + " + " +
                 std::to_string(c.dependents) + (c.broken ? ", broken" : ""));
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= c.cycle; ++i)
      names.push_back("A" + std::to_string(i));
    for (std::size_t i = 1; i <= c.dependents; ++i)
      names.push_back("B" + std::to_string(i));
    fdkeys::schema s(names);
    const auto one = [&s](std::size_t id) {
      attribute_set x = s.empty_set();
      x.insert(static_cast<attribute_id>(id));
      return x;
    };
    for (std::size_t i = 0; i < c.cycle; ++i)
      s.add_dependency(one(i), one((i + 1) % c.cycle));
    for (std::size_t i = 0; i < c.dependents; ++i)
      s.add_dependency(one(0), one(c.cycle + i));
    if (c.broken) s.add_dependency(one(c.cycle), one(c.cycle + 1));
    const fdkeys::dependency_list cover = fdkeys::minimal_cover(s);
    const fdkeys::bcnf_result result =
        fdkeys::decompose_bcnf(s, cover, fdkeys::decomposition_limits());
    EXPECT_TRUE(result.exact);
    if (c.broken) {
      ASSERT_EQ(result.parts.size(), 2u);
      attribute_set b12 = one(c.cycle) | one(c.cycle + 1);
      attribute_set others = s.all();
      others.erase(static_cast<attribute_id>(c.cycle + 1));
      EXPECT_TRUE(result.parts[0].attributes == b12 ||
                  result.parts[1].attributes == b12);
      EXPECT_TRUE(result.parts[0].attributes == others ||
                  result.parts[1].attributes == others);
      continue;
    }
    EXPECT_TRUE(result.textbook);
    ASSERT_EQ(result.parts.size(), 1u);
    EXPECT_EQ(result.parts[0].attributes, s.all());
    EXPECT_EQ(result.parts[0].keys.size(), c.cycle);
    EXPECT_TRUE(result.lost.empty());
  }
}

// Whether the parts' projections give d.rhs from d.lhs (d implied by F):
// at once when a part holds d, else pass after pass over every part until
// nothing grows (the plain fixed point).
bool preserved_by_passes(fdkeys::closure_engine& f,
                         const std::vector<attribute_set>& parts,
                         const fdkeys::dependency& d) {
  for (const attribute_set& part : parts) {
    if ((d.lhs | d.rhs).is_subset_of(part)) return true;
  }
  attribute_set reached = d.lhs;
  for (bool grew = true; grew;) {
    grew = false;
    for (const attribute_set& part : parts) {
      const attribute_set gained = (f.closure(reached & part) & part) - reached;
      if (gained.empty()) continue;
      reached |= gained;
      grew = true;
    }
  }
  return d.rhs.is_subset_of(reached);
}

// Wide enough for the sets' list form (from 1,024 attributes), with the
// budget fdnormal gives such a schema. Against checks one attribute at a
// time: the keys of every part that passes the pairwise test (part - {A}
// for each A the rest determines, else the part), the lost dependencies
// (by passes over the parts), and the 2NF violations (X a proper part of a
// key, minimal, on a non-prime attribute; every non-prime attribute that
// some key minus one attribute determines has one).
TEST(BcnfAtSize, WideSchemaKeysLostDependenciesAndSecondForm) {
  const fdkeys::schema s = random_schema(3, 1100, 1100);
  const fdkeys::dependency_list cover = fdkeys::minimal_cover(s);
  fdkeys::decomposition_limits limits;
  limits.exact_part_size = 11;
  const fdkeys::bcnf_result result = fdkeys::decompose_bcnf(s, cover, limits);
  fdkeys::closure_engine f(s);
  attribute_set left_sides = s.empty_set();
  for (const fdkeys::dependency& d : cover) left_sides |= d.lhs;
  std::vector<attribute_set> parts;
  std::size_t checked_by_pairs = 0;
  for (const fdkeys::relation_part& p : result.parts) {
    parts.push_back(p.attributes);
    if (!passes_pairwise_test(f, p.attributes, left_sides)) {
      EXPECT_TRUE(in_bcnf_by_every_subset(f, p.attributes, left_sides));
      continue;
    }
    ++checked_by_pairs;
    std::vector<attribute_set> keys;
    for (attribute_id a = p.attributes.first(); a != attribute_set::npos;
         a = p.attributes.next(a)) {
      attribute_set rest = p.attributes;
      rest.erase(a);
      if (f.closure(rest).contains(a)) keys.push_back(rest);
    }
    if (keys.empty()) keys.push_back(p.attributes);
    std::sort(keys.begin(), keys.end(), fdkeys::set_order());
    EXPECT_EQ(p.keys, keys) << p.attributes.count() << " attributes";
  }
  EXPECT_GT(checked_by_pairs, 10u);  // the join: as above, at smaller sizes
  fdkeys::dependency_list lost;
  for (const fdkeys::dependency& d : cover) {
    if (!preserved_by_passes(f, parts, d)) lost.push_back(d);
  }
  EXPECT_FALSE(lost.empty());
  EXPECT_EQ(result.lost, lost);

  const fdkeys::key_search_result keys = fdkeys::candidate_keys(s);
  ASSERT_TRUE(keys.complete);
  const fdkeys::normal_form_result form =
      fdkeys::analyse_normal_form(s, keys.keys, true);
  ASSERT_EQ(form.form, fdkeys::normal_form::first);
  attribute_set prime = s.empty_set();
  for (const attribute_set& k : keys.keys) prime |= k;
  attribute_set partial = s.empty_set();  // non-prime, on part of a key
  for (const attribute_set& k : keys.keys) {
    for (attribute_id b = k.first(); b != attribute_set::npos; b = k.next(b)) {
      attribute_set rest = k;
      rest.erase(b);
      partial |= f.closure(rest) - prime;
    }
  }
  attribute_set found = s.empty_set();
  for (const fdkeys::violation& v : form.violations) {
    SCOPED_TRACE(s.name(v.rhs));
    EXPECT_FALSE(prime.contains(v.rhs));
    EXPECT_TRUE(v.lhs.is_subset_of(v.key) && v.lhs != v.key);
    EXPECT_TRUE(f.closure(v.lhs).contains(v.rhs));
    for (attribute_id c = v.lhs.first(); c != attribute_set::npos;
         c = v.lhs.next(c)) {
      attribute_set smaller = v.lhs;
      smaller.erase(c);
      EXPECT_FALSE(f.closure(smaller).contains(v.rhs));
    }
    EXPECT_FALSE(found.contains(v.rhs));  // one violation per attribute
    found.insert(v.rhs);
  }
  EXPECT_EQ(found, partial);
}

// The progress callback is reached during the sections after the key
// search too: one key here, so the key search alone calls it once or twice.
TEST(BcnfAtSize, ProgressMovesDuringTheLongSections) {
  fdkeys::schema s = random_schema(9, 400, 400);
  std::size_t during_keys = 0;
  fdkeys::key_search_options options;
  options.progress = [&](std::size_t) {
    ++during_keys;
    return true;
  };
  (void)fdkeys::candidate_keys(s, options);
  std::size_t calls = 0;
  fdkeys::report_request request;
  request.limits.exact_part_size = 10;
  request.progress = [&](std::size_t) {
    ++calls;
    return true;
  };
  (void)fdkeys::compute_report(std::move(s), request);
  EXPECT_GT(calls, during_keys + 10);
}

}  // namespace
