// engine_attribute_set_test.cpp - The bitset against a std::set model, and
// its set order against the library's, across word boundaries.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "attribute_set.h"
#include "engine_test_util.h"

namespace {

using fdkeys::attribute_id;
using fdkeys::attribute_set;
using model = std::set<attribute_id>;

// Universe sizes around the word boundaries, and one empty universe.
constexpr std::size_t kSizes[] = {0, 1, 5, 63, 64, 65, 127, 128, 130, 300};

attribute_set random_set(std::mt19937& rng, std::size_t n, model& m) {
  attribute_set s(n);
  if (n == 0) return s;
  const unsigned density = rng() % 4;  // empty, sparse, half, almost full
  for (std::size_t a = 0; a < n; ++a) {
    const bool in = density == 0   ? false
                    : density == 1 ? rng() % 16 == 0
                    : density == 2 ? rng() % 2 == 0
                                   : rng() % 16 != 0;
    if (in) {
      s.insert(static_cast<attribute_id>(a));
      m.insert(static_cast<attribute_id>(a));
    }
  }
  return s;
}

std::vector<attribute_id> walked(const attribute_set& s) {
  std::vector<attribute_id> out;
  for (attribute_id a = s.first(); a != attribute_set::npos; a = s.next(a)) {
    out.push_back(a);
  }
  return out;
}

TEST(EngineAttributeSet, AgreesWithASetModel) {
  std::mt19937 rng(7);
  for (std::size_t n : kSizes) {
    SCOPED_TRACE(n);
    for (int i = 0; i < 200; ++i) {
      model mx, my;
      attribute_set x = random_set(rng, n, mx);
      const attribute_set y = random_set(rng, n, my);
      const std::vector<attribute_id> members(mx.begin(), mx.end());
      ASSERT_EQ(x.members(), members);
      ASSERT_EQ(walked(x), members);
      ASSERT_EQ(x.count(), mx.size());
      ASSERT_EQ(x.empty(), mx.empty());

      model u = mx, in, minus;
      u.insert(my.begin(), my.end());
      for (attribute_id a : mx) (my.count(a) ? in : minus).insert(a);
      ASSERT_EQ((x | y).members(), std::vector<attribute_id>(u.begin(), u.end()));
      ASSERT_EQ((x & y).members(),
                std::vector<attribute_id>(in.begin(), in.end()));
      ASSERT_EQ((x - y).members(),
                std::vector<attribute_id>(minus.begin(), minus.end()));
      ASSERT_EQ(x.is_subset_of(y), minus.empty());
      ASSERT_EQ(x.intersects(y), !in.empty());
      ASSERT_EQ(x == y, mx == my);

      if (n > 0) {  // erase and insert across the set, hash follows equality
        const attribute_id a = static_cast<attribute_id>(rng() % n);
        attribute_set z = x;
        z.erase(a);
        EXPECT_FALSE(z.contains(a));
        z.insert(a);
        EXPECT_TRUE(z.contains(a));
        if (!mx.count(a)) z.erase(a);
        EXPECT_EQ(z, x);
        EXPECT_EQ(z.hash(), x.hash());
      }
    }
  }
}

// all() and the algebra keep the unused high bits zero, so equality of sets
// built in different ways is word equality.
TEST(EngineAttributeSet, AllAndDifferencesKeepHighBitsClear) {
  for (std::size_t n : kSizes) {
    SCOPED_TRACE(n);
    attribute_set by_insert(n);
    for (std::size_t a = 0; a < n; ++a) {
      by_insert.insert(static_cast<attribute_id>(a));
    }
    const attribute_set all = attribute_set::all(n);
    EXPECT_EQ(all, by_insert);
    EXPECT_EQ(all.count(), n);
    EXPECT_EQ((all - all), attribute_set(n));
    EXPECT_TRUE((all - all).empty());
    EXPECT_FALSE(all.contains(static_cast<attribute_id>(n)));
    EXPECT_EQ(all.next(static_cast<attribute_id>(n)), attribute_set::npos);
    EXPECT_EQ(attribute_set(n).first(), attribute_set::npos);
  }
}

// Ids are names in byte order, so the engine's set order must be the
// library's attribute_setcmp on the same names.
TEST(EngineAttributeSet, SetOrderIsTheLibrarys) {
  std::mt19937 rng(11);
  for (std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{64},
                        std::size_t{65}, std::size_t{130}}) {
    std::vector<std::string> names;
    for (std::size_t a = 0; a < n; ++a) names.push_back("N" + std::to_string(a));
    const fdkeys::schema s(names);
    for (int i = 0; i < 500; ++i) {
      model mx, my;
      const attribute_set x = random_set(rng, n, mx);
      attribute_set y = random_set(rng, n, my);
      if (i % 4 == 0) {  // prefixes and near-equal sets are the edge
        y = x;
        const std::vector<attribute_id> m = x.members();
        if (!m.empty()) y.erase(m[rng() % m.size()]);
      }
      {
        ::attribute_set lx = engine_test::to_library(s, x);
        ::attribute_set ly = engine_test::to_library(s, y);
        const int want = attribute_setcmp(&lx, &ly);
        const int got = fdkeys::compare_in_set_order(x, y);
        ASSERT_EQ((got > 0) - (got < 0), (want > 0) - (want < 0))
            << engine_test::braced(s, x) << " vs " << engine_test::braced(s, y);
        ASSERT_EQ(fdkeys::compare_in_set_order(y, x), -got);
      }
    }
  }
}

}  // namespace
