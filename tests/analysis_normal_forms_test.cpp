// analysis_normal_forms_test.cpp - The relation's normal form and its
// violations, on published cases and against the brute-force oracle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/cover.h"
#include "engine/keys.h"
#include "engine/normal_forms.h"
#include "normal_form_oracle.h"

namespace {

using fdkeys::normal_form;
using mask_oracle::mask;

// Names the right side by its attribute index, 0 for A: a left side of A and B with rhs 2 reads
// "AB->C". An empty left side comes out as "{}", which is how the tables below spell it.
std::string written(const fdkeys::violation& v) {
  return mask_oracle::letters(mask_oracle::to_mask(v.lhs)) + "->" +
         static_cast<char>('A' + v.rhs);
}

// The keys are one string with a blank between keys. The violations are compared as a vector, so a
// row must list them in the order the engine reports them.
struct form_case {
  int attributes;
  const char* dependencies;
  const char* keys;  // as letters, in set order
  normal_form form;
  std::vector<std::string> violations;
  const char* why;
};

// The violations in a row are those of the next form up from its verdict: a 3NF row lists what
// breaks BCNF, a 2NF row what breaks 3NF, a 1NF row what breaks 2NF. For 2NF each non-prime
// attribute appears once. With A->C, C->A, AC->D the keys are AB and BC, and both A and C alone
// give D, yet only A->D is listed.
const form_case published[] = {
    {4,
     "A->B, B->A, AC->D",
     "AC BC",
     normal_form::third,
     {"A->B", "B->A"},
     "B is prime through the second key, not only the smallest"},
    {1,
     "->A",
     "{}",
     normal_form::boyce_codd,
     {},
     "the empty key: every left side is a superkey"},
    {3,
     "AB->C, C->B",
     "AB AC",
     normal_form::third,
     {"C->B"},
     "a prime right side keeps 3NF, not BCNF"},
    {4,
     "AB->C, C->D, D->A",
     "AB BC BD",
     normal_form::third,
     {"C->D", "D->A"},
     "textbook: every attribute prime"},
    {4,
     "AB->C, BC->D, CD->A, AD->B",
     "AB AD BC CD",
     normal_form::boyce_codd,
     {},
     "textbook: every left side a key"},
    {4,
     "B->C, B->D",
     "AB",
     normal_form::first,
     {"B->C", "B->D"},
     "textbook: C and D hang on part of the key"},
    {3,
     "A->B, B->C",
     "A",
     normal_form::second,
     {"B->C"},
     "transitive dependency on a one-attribute key"},
    {4,
     "A->C, C->A, AC->D",
     "AB BC",
     normal_form::first,
     {"A->D"},
     "the partial dependency shows only in the closure: no left side of F "
     "is a part of a key with a non-prime right side"},
    {2,
     "->A, B->A",
     "B",
     normal_form::first,
     {"{}->A"},
     "the empty set is a proper part of the key {B}"},
    {4,
     "AC->AD, CD->B, C->BD",
     "AC",
     normal_form::first,
     {"C->B", "C->D"},
     "B and D hang on C, a part of the one key"},
    {2, "AB->A", "AB", normal_form::boyce_codd, {}, "trivial only"},
    {0, "", "{}", normal_form::boyce_codd, {}, "no attributes at all"},
};

TEST(NormalForm, PublishedCases) {
  for (const form_case& c : published) {
    SCOPED_TRACE(c.why);
    const mask_oracle::relation r =
        mask_oracle::parse(c.attributes, c.dependencies);
    // The keys handed to the engine come from the oracle, so a failure here points at the normal
    // form analysis and not at the engine's key search. The final argument true declares the list
    // complete.
    const std::vector<mask> keys = mask_oracle::keys(r, r.all());
    std::string key_text;
    for (mask k : keys) {
      key_text += (key_text.empty() ? "" : " ") + mask_oracle::letters(k);
    }
    EXPECT_EQ(key_text, c.keys);

    const fdkeys::normal_form_result result = fdkeys::analyse_normal_form(
        mask_oracle::to_schema(r), mask_oracle::to_sets(r.n, keys), true);
    // Fatal on purpose, since the next statement dereferences the form.
    ASSERT_TRUE(result.form.has_value());
    EXPECT_EQ(fdkeys::normal_form_name(*result.form),
              std::string(fdkeys::normal_form_name(c.form)));
    std::vector<std::string> found;
    for (const fdkeys::violation& v : result.violations) {
      found.push_back(written(v));
    }
    EXPECT_EQ(found, c.violations);
  }
}

// BCNF needs only closures: every left side of F must determine all attributes. Telling 3NF, 2NF
// and 1NF apart needs the prime attributes, and so all the keys. With the key list marked
// incomplete, the cyclic schema is still decided as BCNF, while B->C, whose left side reaches only
// BCD, rules BCNF out and leaves the form empty.
TEST(NormalForm, IncompleteKeysDecideOnlyBcnf) {
  const struct {
    const char* dependencies;
    bool bcnf;
  } cases[] = {{"AB->C, BC->D, CD->A, AD->B", true}, {"B->C, B->D", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dependencies);
    const mask_oracle::relation r = mask_oracle::parse(4, c.dependencies);
    // The cyclic schema has four keys and passes one of them. For B->C, B->D the one key AB is the
    // whole list, so there the flag false alone keeps the engine from giving a lower form.
    const std::vector<mask> one_key{mask_oracle::keys(r, r.all()).front()};
    const fdkeys::normal_form_result result = fdkeys::analyse_normal_form(
        mask_oracle::to_schema(r), mask_oracle::to_sets(r.n, one_key), false);
    EXPECT_EQ(result.form.has_value(), c.bcnf);
    EXPECT_EQ(result.violations.empty(), c.bcnf);
    for (const fdkeys::violation& v : result.violations) {
      // The form of a violation is the one it breaks, not the one the relation has.
      EXPECT_EQ(v.form, normal_form::boyce_codd);
    }
  }
}

// The keys, the prime attributes, the verdict, and every violation checked
// against the definitions; the
// BCNF and 3NF lists must be exactly the dependencies of F (right sides
// split) that break the form, the 2NF list one true partial dependency for
// each non-prime attribute that has one.
TEST(NormalForm, AgreesWithOracle) {
  mask_oracle::generator random(20261222);
  for (int round = 0; round < 4000; ++round) {
    const mask_oracle::relation r = random.next(round % 2 == 0 ? 6 : 10);
    SCOPED_TRACE(mask_oracle::text(r));
    const mask all = r.all();
    const std::vector<mask> keys = mask_oracle::keys(r, all);
    const mask prime = mask_oracle::prime(keys);

    // Tried from the strictest form down, so the first test that passes gives the highest form.
    // BCNF and 3NF can be read off F's own dependencies. A partial dependency may show only in a
    // closure, so the 2NF test takes the attribute set.
    normal_form expected = normal_form::first;
    if (mask_oracle::f_is_bcnf(r)) {
      expected = normal_form::boyce_codd;
    } else if (mask_oracle::f_is_3nf(r)) {
      expected = normal_form::third;
    } else if (mask_oracle::is_2nf(r, all)) {
      expected = normal_form::second;
    }
    // Read off F or off the closure, the definitions agree.
    ASSERT_EQ(mask_oracle::form(r, all), expected);

    // The whole chain: the engine's keys and prime attributes first.
    const fdkeys::schema s = mask_oracle::to_schema(r);
    const fdkeys::key_search_result found = fdkeys::candidate_keys(s);
    // Compared as vectors, so the order of the keys counts too. It is fatal because the rest of
    // the round uses both lists as if they were the same.
    ASSERT_EQ(mask_oracle::to_masks(found.keys), keys);
    EXPECT_EQ(mask_oracle::to_mask(fdkeys::split_prime(s, found.keys).prime),
              prime);

    const fdkeys::normal_form_result result =
        fdkeys::analyse_normal_form(s, found.keys, found.complete);
    ASSERT_TRUE(result.form.has_value());
    ASSERT_EQ(*result.form, expected);
    {
      // A minimal cover has the same closures as F, so passing it may change how closures are
      // computed but no result: verdict, order, chosen key and closure must all match. The size
      // check is fatal because the loop indexes both lists.
      SCOPED_TRACE("closures under the minimal cover");
      const fdkeys::normal_form_result by_cover = fdkeys::analyse_normal_form(
          s, found.keys, found.complete, fdkeys::minimal_cover(s));
      EXPECT_EQ(by_cover.form, result.form);
      ASSERT_EQ(by_cover.violations.size(), result.violations.size());
      for (std::size_t i = 0; i < result.violations.size(); ++i) {
        const fdkeys::violation& x = result.violations[i];
        const fdkeys::violation& y = by_cover.violations[i];
        EXPECT_TRUE(x.form == y.form && x.lhs == y.lhs && x.rhs == y.rhs &&
                    x.key == y.key && x.closure == y.closure)
            << written(x) << " against " << written(y);
      }
    }
    if (expected == normal_form::boyce_codd) {
      EXPECT_TRUE(result.violations.empty());
      continue;
    }
    // The form just above the verdict, so second becomes third. This relies on the enumerators
    // being consecutive from first to boyce_codd, and on BCNF having left the round above.
    const normal_form failing =
        static_cast<normal_form>(static_cast<int>(expected) + 1);
    ASSERT_FALSE(result.violations.empty());

    // Pairs of left side mask and right side index. A set would hide a repeated violation, but the
    // strictly ascending check below already rules repeats out.
    std::set<std::pair<mask, int>> listed;
    for (std::size_t i = 0; i < result.violations.size(); ++i) {
      const fdkeys::violation& v = result.violations[i];
      SCOPED_TRACE(written(v));
      EXPECT_EQ(v.form, failing);
      const mask lhs = mask_oracle::to_mask(v.lhs);
      EXPECT_EQ(mask_oracle::to_mask(v.closure),
                mask_oracle::closure(r.deps, lhs));
      if (i > 0) {  // strictly ascending by (lhs, rhs)
        const fdkeys::violation& u = result.violations[i - 1];
        const int order = fdkeys::compare_in_set_order(u.lhs, v.lhs);
        EXPECT_TRUE(order < 0 || (order == 0 && u.rhs < v.rhs));
      }
      listed.insert({lhs, static_cast<int>(v.rhs)});
      // The remaining checks are for partial dependencies, where the violation also names the key
      // that its left side is a proper part of.
      if (failing != normal_form::second) continue;
      const mask key = mask_oracle::to_mask(v.key);
      const mask a = mask{1} << v.rhs;
      EXPECT_NE(std::count(keys.begin(), keys.end(), key), 0);
      EXPECT_TRUE(mask_oracle::subset(lhs, key) && lhs != key);
      EXPECT_EQ(a & prime, 0u);
      EXPECT_NE(mask_oracle::closure(r.deps, lhs) & a, 0u);
      // Takes the attributes of the left side one at a time: b & -b is the lowest set bit, and b
      // &= b - 1 clears it. For 101 the sets tried are 100 and 001. Dropping single attributes is
      // enough, because a smaller set never has a larger closure. An empty left side skips the
      // loop, being minimal already.
      for (mask b = lhs; b != 0; b &= b - 1) {
        EXPECT_EQ(mask_oracle::closure(r.deps, lhs & ~(b & -b)) & a, 0u)
            << "not minimal";
      }
    }

    std::set<std::pair<mask, int>> wanted;
    if (failing == normal_form::second) {
      // Each key less one attribute covers all its proper parts, again because closures only grow
      // with the set. With B->C, B->D and the key AB, dropping A leaves B with closure BCD;
      // without the prime A and B that is C and D. The left side is stored as 0, since several may
      // serve and only the attribute is compared.
      for (mask k : keys) {
        for (mask b = k; b != 0; b &= b - 1) {
          const mask partial =
              mask_oracle::closure(r.deps, k & ~(b & -b)) & ~prime;
          for (int a = 0; a < r.n; ++a) {
            if ((partial >> a & 1) != 0) wanted.insert({0, a});
          }
        }
      }
      std::set<std::pair<mask, int>> attributes_listed;
      for (const auto& v : listed) attributes_listed.insert({0, v.second});
      EXPECT_EQ(attributes_listed, wanted) << "one per partial attribute";
      // The comparison above merges left sides, so A->D and C->D would look like one entry. Equal
      // sizes show that no attribute is listed twice.
      EXPECT_EQ(listed.size(), wanted.size());
      continue;
    }
    for (const mask_oracle::fd& d : r.deps) {
      // A left side that determines everything is a superkey and breaks neither form.
      if (mask_oracle::closure(r.deps, d.lhs) == all) continue;
      for (int a = 0; a < r.n; ++a) {
        const mask bit = mask{1} << a;
        if ((d.rhs & bit) == 0 || (d.lhs & bit) != 0) continue;
        // 3NF lets a prime attribute stand on the right; BCNF does not, so there the pair stays
        // wanted.
        if (failing == normal_form::third && (prime & bit) != 0) continue;
        wanted.insert({d.lhs, a});
      }
    }
    EXPECT_EQ(listed, wanted);
  }
}

}  // namespace
