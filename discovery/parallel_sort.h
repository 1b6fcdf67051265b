// parallel_sort.h - A merge sort on several threads: parts sorted apart, then
// merged pairwise, every merge split into pieces that are merged apart too
// (each piece's start in both runs found by a binary search on its diagonal),
// so that no step runs on one thread while the others wait.
//
// A large answer's lists (hundreds of thousands to millions of entries) are
// sorted in every round of the search and twice at its end: on one thread
// that was most of the time left once the search itself ran on all of them.

#ifndef FDKEYS_DISCOVERY_PARALLEL_SORT_H_
#define FDKEYS_DISCOVERY_PARALLEL_SORT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

#include "discovery/workers.h"

namespace fdkeys {

namespace parallel_sort_detail {

// How many of the first D elements of merge(A, B) come from A, ties taken
// from A first, as std::merge takes them.
template <class It, class Less>
std::size_t from_first(It a, std::size_t a_size, It b, std::size_t b_size,
                       std::size_t d, const Less& less) {
  std::size_t low = d > b_size ? d - b_size : 0;
  std::size_t high = std::min(d, a_size);
  while (low < high) {
    const std::size_t i = low + (high - low) / 2;
    // A[i] goes before B[d - i - 1]: the first D take more of A.
    if (!less(b[static_cast<std::ptrdiff_t>(d - i - 1)],
              a[static_cast<std::ptrdiff_t>(i)]))
      low = i + 1;
    else
      high = i;
  }
  return low;
}

}  // namespace parallel_sort_detail

/// Sorts ITEMS by LESS into the order std::stable_sort gives (STABLE) or
/// one std::sort may give (equal elements in some order). RUN(count, body)
/// calls body(i) once for each i in [0, count), on any threads, and returns
/// when all are done; PARTS is how many run at once.
template <class T, class Less, class Run>
void parallel_sort(std::vector<T>& items, const Less& less, std::size_t parts,
                   const Run& run, bool stable = false) {
  // Below this a part costs less than waking the threads.
  constexpr std::size_t smallest_part = std::size_t{1} << 13;
  const std::size_t n = items.size();
  parts = std::min(parts, n / smallest_part);
  if (parts <= 1) {
    if (stable)
      std::stable_sort(items.begin(), items.end(), less);
    else
      std::sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<std::size_t> bounds(parts + 1);
  for (std::size_t k = 0; k <= parts; ++k) bounds[k] = n * k / parts;
  run(parts, [&](std::size_t k) {
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(bounds[k]);
    const auto last =
        items.begin() + static_cast<std::ptrdiff_t>(bounds[k + 1]);
    if (stable)
      std::stable_sort(first, last, less);
    else
      std::sort(first, last, less);
  });
  std::vector<T> spare(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &spare;
  for (std::size_t width = 1; width < parts; width *= 2) {
    // Runs k and k + width merge into one; the last may have no partner.
    std::vector<std::size_t> merges;
    for (std::size_t k = 0; k < parts; k += 2 * width) merges.push_back(k);
    const auto runs = [&](std::size_t m) {
      const std::size_t k = merges[m];
      return std::array<std::size_t, 3>{bounds[k],
                                        bounds[std::min(k + width, parts)],
                                        bounds[std::min(k + 2 * width, parts)]};
    };
    // Where each piece starts in the first run, found before any piece
    // moves elements out of it.
    std::vector<std::size_t> split(merges.size() * (parts + 1));
    run(merges.size(), [&](std::size_t m) {
      const auto [begin, middle, end] = runs(m);
      const auto a = from->begin() + static_cast<std::ptrdiff_t>(begin);
      const auto b = from->begin() + static_cast<std::ptrdiff_t>(middle);
      const std::size_t total = end - begin;
      for (std::size_t piece = 0; piece <= parts; ++piece)
        split[m * (parts + 1) + piece] = parallel_sort_detail::from_first(
            a, middle - begin, b, end - middle, total * piece / parts, less);
    });
    run(merges.size() * parts, [&](std::size_t task) {
      const std::size_t m = task / parts, piece = task % parts;
      const auto [begin, middle, end] = runs(m);
      const auto a = from->begin() + static_cast<std::ptrdiff_t>(begin);
      const auto b = from->begin() + static_cast<std::ptrdiff_t>(middle);
      const std::size_t total = end - begin;
      const std::size_t d0 = total * piece / parts;
      const std::size_t d1 = total * (piece + 1) / parts;
      const std::size_t i0 = split[m * (parts + 1) + piece];
      const std::size_t i1 = split[m * (parts + 1) + piece + 1];
      const auto at = [](auto it, std::size_t i) {
        return std::make_move_iterator(it + static_cast<std::ptrdiff_t>(i));
      };
      std::merge(at(a, i0), at(a, i1), at(b, d0 - i0), at(b, d1 - i1),
                 to->begin() + static_cast<std::ptrdiff_t>(begin + d0), less);
    });
    std::swap(from, to);
  }
  if (from != &items) items.swap(spare);
}

/// The same on POOL's threads (all of them, whatever the pool's serial
/// threshold): a sort is worth them from a few thousand elements.
template <class T, class Less>
void parallel_sort(workers& pool, std::vector<T>& items, const Less& less,
                   bool stable = false) {
  parallel_sort(
      items, less, pool.count(),
      [&pool](std::size_t count, const auto& body) {
        pool.run(
            count, SIZE_MAX, [&body](std::size_t i, unsigned) { body(i); },
            [] { return true; });
      },
      stable);
}

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_PARALLEL_SORT_H_
