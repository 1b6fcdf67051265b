// hitting_sets_test.cpp - The minimal hitting sets of seeded hypergraphs
// against brute force over every column set: the whole search, the search
// split into its root's subtrees (as the threads run it), and searches
// bounded in size.

#include "discovery/hitting_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using bits = fdkeys::column_bits<1>;

bits of_mask(std::uint64_t m) {
  bits b;
  b.word[0] = m;
  return b;
}

// Every minimal set inside COLUMNS meeting each edge, as masks, ascending.
std::vector<std::uint64_t> brute_force(const std::vector<bits>& edges,
                                       std::uint64_t columns) {
  const auto hits = [&](std::uint64_t s) {
    for (const bits& e : edges)
      if ((e.word[0] & s) == 0) return false;
    return true;
  };
  std::vector<std::uint64_t> out;
  for (std::uint64_t s = columns;; s = (s - 1) & columns) {
    bool minimal = hits(s);
    for (std::uint64_t rest = s; rest != 0 && minimal; rest &= rest - 1)
      minimal = !hits(s & ~(rest & (0 - rest)));
    if (minimal) out.push_back(s);
    if (s == 0) break;
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(HittingSets, MatchBruteForceWholeSplitAndBounded) {
  std::mt19937_64 rng(424242);
  const auto never = [] { return false; };
  // One search given each round's edges in turn, as a thread's is: the
  // lists left by a larger search before must not leak into the next.
  const std::vector<bits> none;
  fdkeys::hitting_sets<1> reused(none);
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = 1 + rng() % 10;
    const std::uint64_t all = (std::uint64_t{1} << n) - 1;
    std::vector<bits> edges(rng() % 14);
    for (bits& e : edges) {
      // Dense edges, as complements of agree sets are; now and then an
      // empty one (no hitting set at all) or a repeat.
      e = of_mask(rng() % 4 == 0 ? rng() & all : (rng() | rng()) & all);
      if (rng() % 40 == 0) e = bits{};
    }
    if (!edges.empty() && rng() % 5 == 0) edges.push_back(edges.front());
    // A column left out, as the right side is.
    const std::uint64_t columns =
        all & ~(rng() % 3 == 0 ? std::uint64_t{1} << (rng() % n) : 0);
    SCOPED_TRACE(testing::Message() << "round " << round);
    const std::vector<std::uint64_t> want = brute_force(edges, columns);

    fdkeys::hitting_sets<1> search(edges);
    std::vector<std::uint64_t> whole;
    EXPECT_FALSE(search.enumerate(
        of_mask(columns), 0, [&](const bits& s) { whole.push_back(s.word[0]); },
        never));
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(whole, want);

    reused.use(edges);
    std::vector<std::uint64_t> again;
    reused.enumerate(
        of_mask(columns), 0, [&](const bits& s) { again.push_back(s.word[0]); },
        never);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, want);

    // The subtrees of the root's children meet no set twice and miss none.
    std::vector<std::uint64_t> split;
    const std::size_t children = search.root_children(of_mask(columns));
    for (std::size_t child = 0; child < children; ++child)
      search.enumerate(
          of_mask(columns), 0,
          [&](const bits& s) { split.push_back(s.word[0]); }, never, child);
    std::sort(split.begin(), split.end());
    EXPECT_EQ(split, want);

    const std::size_t limit = 1 + rng() % 3;
    std::vector<std::uint64_t> bounded, small;
    const bool cut = search.enumerate(
        of_mask(columns), limit,
        [&](const bits& s) { bounded.push_back(s.word[0]); }, never);
    std::sort(bounded.begin(), bounded.end());
    bool larger = false;
    for (std::uint64_t s : want) {
      if (static_cast<std::size_t>(__builtin_popcountll(s)) <= limit)
        small.push_back(s);
      else
        larger = true;
    }
    EXPECT_EQ(bounded, small) << "limit " << limit;
    if (larger) {
      EXPECT_TRUE(cut) << "limit " << limit;
    }
  }
}

TEST(HittingSets, AStopEndsTheSearch) {
  // 16 disjoint edges of two columns: 2^16 minimal hitting sets.
  std::vector<bits> edges;
  for (std::size_t i = 0; i < 16; ++i)
    edges.push_back(of_mask(std::uint64_t{3} << (2 * i)));
  fdkeys::hitting_sets<1> search(edges);
  std::size_t found = 0, asked = 0;
  search.enumerate(
      of_mask(~std::uint64_t{0} >> 32), 0, [&](const bits&) { ++found; },
      [&] { return ++asked == 2; });
  EXPECT_TRUE(search.stopped());
  EXPECT_LT(found, std::size_t{1} << 16);
  EXPECT_GT(found, 0U);
}

}  // namespace
