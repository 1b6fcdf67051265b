// parallel_sort_test.cpp - The parallel merge sort against std::stable_sort
// on seeded inputs, on pools of 1, 2, 3 and 8 threads: sizes around the
// smallest part, runs without a partner in a merge round, and many equal
// keys, whose order shows any piece of a merge cut at the wrong place.

#include "discovery/parallel_sort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using entry = std::pair<std::uint32_t, std::uint32_t>;  // key, first place

std::vector<entry> seeded(std::size_t size, std::uint32_t keys,
                          std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<entry> out(size);
  for (std::size_t i = 0; i < size; ++i)
    out[i] = {static_cast<std::uint32_t>(random() % keys),
              static_cast<std::uint32_t>(i)};
  return out;
}

const auto by_key = [](const entry& x, const entry& y) {
  return x.first < y.first;
};

TEST(ParallelSort, GivesTheStableOrderOnEveryPool) {
  struct shape {
    std::size_t size;
    std::uint32_t keys;
  };
  const shape shapes[] = {
      {0, 1},     {1, 1},       {16383, 7},  {16384, 3},
      {65537, 2}, {100003, 50}, {300000, 1}, {250000, 1u << 30}};
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    fdkeys::workers pool(threads, 0);
    for (const shape& s : shapes) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", size " +
                   std::to_string(s.size) + ", keys " + std::to_string(s.keys));
      std::vector<entry> items = seeded(s.size, s.keys, 7 + threads);
      std::vector<entry> expected = items;
      std::stable_sort(expected.begin(), expected.end(), by_key);
      fdkeys::parallel_sort(pool, items, by_key, true);
      EXPECT_EQ(items, expected);
    }
  }
}

TEST(ParallelSort, UnstableSortOfDistinctKeysMatchesStdSort) {
  fdkeys::workers pool(8, 0);
  std::vector<entry> items = seeded(200000, 1u << 31, 3);
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i].first = static_cast<std::uint32_t>(i * 2654435761u);
  std::vector<entry> expected = items;
  std::sort(expected.begin(), expected.end(), by_key);
  fdkeys::parallel_sort(pool, items, by_key);
  EXPECT_EQ(items, expected);
}

// Elements that own memory are moved by the merges: a piece must not
// compare an element another piece has moved out already.
TEST(ParallelSort, MovesElementsThatOwnMemory) {
  fdkeys::workers pool(8, 0);
  std::mt19937 random(11);
  for (int repeat = 0; repeat < 4; ++repeat) {
    std::vector<std::vector<std::uint32_t>> items(100000);
    for (std::vector<std::uint32_t>& v : items) {
      v.resize(1 + random() % 4);
      for (std::uint32_t& x : v) x = static_cast<std::uint32_t>(random() % 6);
    }
    std::vector<std::vector<std::uint32_t>> expected = items;
    std::stable_sort(expected.begin(), expected.end());
    fdkeys::parallel_sort(pool, items, std::less<>(), true);
    ASSERT_EQ(items, expected);
  }
}

// Parts that are no power of two leave a run alone in some merge rounds.
TEST(ParallelSort, AnyNumberOfParts) {
  for (std::size_t parts = 2; parts <= 13; ++parts) {
    SCOPED_TRACE("parts " + std::to_string(parts));
    std::vector<entry> items =
        seeded(120000, 97, static_cast<std::uint32_t>(parts));
    std::vector<entry> expected = items;
    std::stable_sort(expected.begin(), expected.end(), by_key);
    fdkeys::parallel_sort(
        items, by_key, parts,
        [](std::size_t count, const auto& body) {
          for (std::size_t i = count; i-- > 0;) body(i);  // any order
        },
        true);
    EXPECT_EQ(items, expected);
  }
}

}  // namespace
