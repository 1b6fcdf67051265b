// engine_attribute_set_test.cpp - The bitset against a std::set model, its
// set order against the library's, across word boundaries, and its sparse
// form against its dense one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/attribute_set.h"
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
      ASSERT_EQ((x | y).members(),
                std::vector<attribute_id>(u.begin(), u.end()));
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
    for (std::size_t a = 0; a < n; ++a)
      names.push_back("N" + std::to_string(a));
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

// A wide universe holds a set with few members as an id list, others as
// words. Every operation, over each pairing of forms, must give the members
// the dense pairing gives, and equality, hash and order must not see the form.
TEST(EngineAttributeSet, SparseAndDenseFormsAgree) {
  std::mt19937 rng(23);
  const std::size_t limit_of = 64;  // members a sparse set may hold: n / 64
  for (std::size_t n : {attribute_set::sparse_min_universe - 1,
                        attribute_set::sparse_min_universe, std::size_t{1000},
                        std::size_t{4099}}) {
    SCOPED_TRACE(n);
    const std::size_t limit = n / limit_of;
    auto make = [&](bool dense, std::vector<attribute_id>& ids) {
      // Sizes around the limit, where a set changes form.
      const std::size_t size = std::min<std::size_t>(rng() % (limit + 3), n);
      ids.clear();
      while (ids.size() < size) {
        const attribute_id a = static_cast<attribute_id>(rng() % n);
        if (std::find(ids.begin(), ids.end(), a) == ids.end()) ids.push_back(a);
      }
      attribute_set s = dense ? attribute_set::all(n) - attribute_set::all(n)
                              : attribute_set(n);
      for (attribute_id a : ids) s.insert(a);
      std::sort(ids.begin(), ids.end());
      return s;
    };
    for (int i = 0; i < 300; ++i) {
      std::vector<attribute_id> ix, iy;
      const bool x_dense = rng() % 2 == 0;
      const bool y_dense = rng() % 2 == 0;
      const attribute_set x = make(x_dense, ix);
      const attribute_set y = make(y_dense, iy);
      attribute_set dx = x, dy = y;
      dx.densify();
      dy.densify();
      ASSERT_EQ(x.members(), ix);
      ASSERT_EQ(walked(x), ix);
      ASSERT_EQ(x.is_sparse(), !x_dense &&
                                   n >= attribute_set::sparse_min_universe &&
                                   ix.size() <= limit);
      ASSERT_EQ(x.words(), dx.words());

      ASSERT_EQ((x | y).members(), (dx | dy).members());
      ASSERT_EQ((x & y).members(), (dx & dy).members());
      ASSERT_EQ((x - y).members(), (dx - dy).members());
      ASSERT_EQ((x - y).count(), (dx - dy).count());
      ASSERT_EQ(x.is_subset_of(y), dx.is_subset_of(dy));
      ASSERT_EQ(x.is_subset_of(x | y), true);
      ASSERT_EQ(x.intersects(y), dx.intersects(dy));
      ASSERT_EQ(x == y, dx == dy);
      ASSERT_EQ(x, dx);
      ASSERT_EQ(x.hash(), dx.hash());
      const int want = fdkeys::compare_in_set_order(dx, dy);
      ASSERT_EQ(fdkeys::compare_in_set_order(x, y), want);
      ASSERT_EQ(fdkeys::compare_in_set_order(x, dy), want);
      ASSERT_EQ(fdkeys::compare_in_set_order(x, dx), 0);

      attribute_set c = dx;  // compact keeps the value, takes the smaller form
      c.compact();
      ASSERT_EQ(c, dx);
      ASSERT_EQ(c.is_sparse(),
                n >= attribute_set::sparse_min_universe && ix.size() <= limit);
      std::vector<std::uint64_t> flat;
      c.append_words_to(flat);
      ASSERT_EQ(flat, dx.words());
      ASSERT_TRUE(dx.equals_words(flat.data()));
      ASSERT_TRUE(c.equals_words(flat.data()));
      if (!ix.empty()) {  // growing past the limit and shrinking keep members
        c.erase(ix.back());
        ASSERT_FALSE(c.contains(ix.back()));
        ASSERT_NE(c, dx);
        ASSERT_FALSE(c.equals_words(flat.data()));
        c.insert(ix.back());
        ASSERT_EQ(c, dx);
      }
      attribute_set grown = x;
      for (std::size_t a = 0; a < n; a += 7)
        grown.insert(static_cast<attribute_id>(a));
      attribute_set grown_dense = dx;
      for (std::size_t a = 0; a < n; a += 7)
        grown_dense.insert(static_cast<attribute_id>(a));
      ASSERT_EQ(grown, grown_dense);
      ASSERT_EQ(grown.hash(), grown_dense.hash());
    }
    // The last id of the universe, in both forms.
    const attribute_id last = static_cast<attribute_id>(n - 1);
    attribute_set sparse(n);
    sparse.insert(last);
    attribute_set dense = sparse;
    dense.densify();
    EXPECT_EQ(sparse.next(last), attribute_set::npos);
    EXPECT_EQ(sparse.first(), last);
    EXPECT_FALSE(sparse.contains(static_cast<attribute_id>(n)));
    EXPECT_EQ(sparse, dense);
    EXPECT_EQ(sparse.hash(), dense.hash());
    EXPECT_TRUE(sparse.is_subset_of(attribute_set::all(n)));
  }
}

}  // namespace
