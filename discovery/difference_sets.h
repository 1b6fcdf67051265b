// difference_sets.h - The difference sets a right side's left sides must
// meet, from the agree sets found: of each agree set lacking the right
// side, the columns outside it but the right side; only the minimal ones,
// those of the maximal agree sets, since a hitting set of those meets the
// rest.
//
// Tables of up to `cube_columns` columns find the maximal agree sets on a
// bitmap of every column set: a pass per column marks each set that some
// agree set holds (a superset closure, 64 sets a word operation), and an
// agree set is maximal when no set one column larger is marked. That takes
// 2^columns bits and columns passes, against the pairwise subset tests of
// hundreds of thousands of agree sets. Wider tables take the agree sets
// largest first, each kept unless a kept one holds it; the kept ones that
// might are those holding its rarest column, found through a list per
// column; so do narrow tables of few agree sets, where that costs less than
// the bitmap.

#ifndef FDKEYS_FDDISCOVER_DIFFERENCE_SETS_H_
#define FDKEYS_FDDISCOVER_DIFFERENCE_SETS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "discovery/column_bits.h"

namespace fdkeys {

inline constexpr std::size_t cube_columns = 26;

/// What one thread's calls of difference_sets() reuse: a call for each
/// right side of each round would otherwise grow a list per column anew.
template <std::size_t WORDS>
struct difference_scratch {
  std::vector<std::uint64_t> cube;
  std::vector<std::vector<std::uint32_t>> holding;
  std::vector<column_bits<WORDS>> kept;
};

/// Into EDGES, the difference sets for RHS (COLUMNS: the keys, which every
/// agree set lacks) of a table of COLUMNS columns.
template <std::size_t WORDS>
void difference_sets(const std::vector<column_bits<WORDS>>& agree_sets,
                     std::size_t columns, std::size_t rhs,
                     std::vector<column_bits<WORDS>>& edges,
                     difference_scratch<WORDS>& scratch) {
  using bits = column_bits<WORDS>;
  bits every;
  for (std::size_t c = 0; c < columns; ++c) every.set(c);
  if (rhs < columns) every.reset(rhs);
  edges.clear();
  const auto lacks = [&](const bits& s) {
    return rhs >= columns || !s.test(rhs);
  };
  const auto edge_of = [&](const bits& s) {
    bits e;
    for (std::size_t w = 0; w < WORDS; ++w)
      e.word[w] = every.word[w] & ~s.word[w];
    return e;
  };
  // The bitmap's passes against subset tests of the sets among themselves
  // (a guess at their cost: one pair in 64, the lists of the rarest
  // columns keeping most pairs apart).
  const std::uint64_t pairs =
      std::uint64_t{agree_sets.size()} * agree_sets.size() / 64;
  if (columns > cube_columns || columns > 63 ||
      (std::uint64_t{columns} << columns) / 64 > pairs) {
    // Largest first, in the order found within a size: a counting sort,
    // since this runs for every right side of every round.
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> starts(columns + 2, 0);
    sizes.reserve(agree_sets.size());
    for (const bits& s : agree_sets) {
      const std::size_t size = lacks(s) ? s.count() : columns + 1;
      sizes.push_back(size);
      if (size <= columns) ++starts[columns - size + 1];
    }
    for (std::size_t k = 1; k <= columns + 1; ++k) starts[k] += starts[k - 1];
    std::vector<std::pair<std::size_t, const bits*>> order(starts[columns + 1]);
    for (std::size_t i = 0; i < agree_sets.size(); ++i)
      if (sizes[i] <= columns)
        order[starts[columns - sizes[i]]++] = {sizes[i], &agree_sets[i]};
    std::vector<bits>& kept = scratch.kept;
    kept.clear();
    std::vector<std::vector<std::uint32_t>>& holding = scratch.holding;
    holding.resize(columns);
    for (std::vector<std::uint32_t>& list : holding) list.clear();
    for (const auto& [size, s] : order) {
      bool inside = false;
      if (size == 0) {
        inside = !kept.empty();
      } else {
        std::size_t rarest = columns;
        s->for_each([&](std::size_t c) {
          if (rarest == columns || holding[c].size() < holding[rarest].size())
            rarest = c;
        });
        for (std::uint32_t k : holding[rarest])
          if (s->subset_of(kept[k])) {
            inside = true;
            break;
          }
      }
      if (inside) continue;
      s->for_each([&](std::size_t c) {
        holding[c].push_back(static_cast<std::uint32_t>(kept.size()));
      });
      kept.push_back(*s);
      edges.push_back(edge_of(*s));
    }
    return;
  }
  std::vector<std::uint64_t>& cube = scratch.cube;
  const std::size_t sets = std::size_t{1} << columns;
  const std::size_t words = std::max<std::size_t>(1, sets / 64);
  cube.assign(words, 0);
  for (const bits& s : agree_sets)
    if (lacks(s)) cube[s.word[0] / 64] |= std::uint64_t{1} << (s.word[0] % 64);
  static constexpr std::uint64_t low[6] = {
      0x5555555555555555ULL, 0x3333333333333333ULL, 0x0f0f0f0f0f0f0f0fULL,
      0x00ff00ff00ff00ffULL, 0x0000ffff0000ffffULL, 0x00000000ffffffffULL};
  for (std::size_t i = 0; i < columns; ++i) {
    if (i == rhs) continue;  // no set holding it is marked
    if (i < 6) {
      const unsigned shift = 1U << i;
      for (std::uint64_t& w : cube) w |= (w >> shift) & low[i];
    } else {
      // Blocks of STRIDE words without column i take the next block's
      // marks: a branchless loop the compiler vectorises.
      const std::size_t stride = std::size_t{1} << (i - 6);
      for (std::size_t base = 0; base < words; base += 2 * stride) {
        std::uint64_t* lower = cube.data() + base;
        const std::uint64_t* upper = lower + stride;
        for (std::size_t j = 0; j < stride; ++j) lower[j] |= upper[j];
      }
    }
  }
  const auto marked = [&](std::uint64_t set) {
    return (cube[set / 64] >> (set % 64)) & 1U;
  };
  for (const bits& s : agree_sets) {
    if (!lacks(s)) continue;
    const std::uint64_t set = s.word[0];
    bool maximal = true;
    for (std::uint64_t outside = every.word[0] & ~set; outside != 0 && maximal;
         outside &= outside - 1)
      maximal = marked(set | (outside & (0 - outside))) == 0;
    if (maximal) edges.push_back(edge_of(s));
  }
}

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_DIFFERENCE_SETS_H_
