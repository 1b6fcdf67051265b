// answer.h - The search: the minimal dependencies and keys, collected and
// sorted. Member definitions of search<WORDS> (search.h); only discovery.cpp
// includes this, after search.h.

#ifndef FDKEYS_DISCOVERY_SEARCH_ANSWER_H_
#define FDKEYS_DISCOVERY_SEARCH_ANSWER_H_

#include "discovery/parallel_sort.h"
#include "discovery/search/search.h"

namespace fdkeys::search_phases {

// Lists what is known to hold, in the order of the lists of members. A
// large answer takes seconds here: the progress line goes on, and a stop
// asked meanwhile makes the answer incomplete, though it is listed whole
// (its lists half made would not be what holds). False after a stop.
template <std::size_t WORDS>
inline bool search<WORDS>::collect(discovery_result& result) {
  bool stopped = false;
  const auto ticked = [this, &stopped] {
    if (!tick()) stopped = true;
    return true;
  };
  std::size_t entries = 0, listed_members = 0;
  for (const std::vector<bits>& held : held_) {
    entries += held.size();
    for (const bits& lhs : held) listed_members += lhs.count();
  }
  // The sorted copy (twice, while the threads merge it), and the result's
  // lists (a vector and its heap block each).
  const std::size_t copies = pool_.count() > 1 ? 2 : 1;
  if (!charge(entries * (copies * sizeof(std::pair<bits, std::size_t>) +
                         sizeof(discovered_dependency) + 16) +
              listed_members * sizeof(std::size_t)))
    return true;
  std::vector<std::pair<bits, std::size_t>> found(entries);
  std::vector<std::size_t> held_before(columns_ + 2, 0);
  for (std::size_t rhs = 0; rhs <= columns_; ++rhs)
    held_before[rhs + 1] = held_before[rhs] + held_[rhs].size();
  pool_.run(
      columns_ + 1, entries * 4,
      [&](std::size_t rhs, unsigned) {
        std::size_t at = held_before[rhs];
        for (const bits& lhs : held_[rhs]) found[at++] = {lhs, rhs};
        std::vector<bits>().swap(held_[rhs]);
      },
      ticked);
  parallel_sort(pool_, found, [](const auto& x, const auto& y) {
    return x.first != y.first ? list_less(x.first, y.first)
                              : x.second < y.second;
  });
  // The lists are made in slices on the threads: each its own allocations.
  constexpr std::size_t slice = std::size_t{1} << 14;
  const std::size_t slices = (found.size() + slice - 1) / slice;
  std::vector<std::size_t> keys_before(slices + 1, 0);
  pool_.run(
      slices, found.size(),
      [&](std::size_t k, unsigned) {
        std::size_t keys = 0;
        const std::size_t end = std::min(found.size(), (k + 1) * slice);
        for (std::size_t i = k * slice; i < end; ++i)
          keys += found[i].second == columns_;
        keys_before[k + 1] = keys;
      },
      ticked);
  for (std::size_t k = 0; k < slices; ++k) keys_before[k + 1] += keys_before[k];
  result.keys.resize(keys_before[slices]);
  result.dependencies.resize(found.size() - keys_before[slices]);
  pool_.run(
      slices, found.size() * 8,
      [&](std::size_t k, unsigned) {
        std::size_t key = keys_before[k], dependency = k * slice - key;
        const std::size_t end = std::min(found.size(), (k + 1) * slice);
        for (std::size_t i = k * slice; i < end; ++i) {
          const auto& [lhs, rhs] = found[i];
          std::vector<std::size_t> members;
          members.reserve(lhs.count());
          lhs.for_each([&](std::size_t m) { members.push_back(m); });
          if (rhs == columns_) {
            result.keys[key++] = std::move(members);
          } else {
            discovered_dependency& d = result.dependencies[dependency++];
            d.lhs = std::move(members);
            d.rhs = rhs;
          }
        }
      },
      ticked);
  return !stopped;
}

// Hands the right sides from next_settled_ on to options_.settled, in
// column order, as far as each is final: one final out of order waits in
// held_ for those before it. False when the lists do not fit the budget.
template <std::size_t WORDS>
inline bool search<WORDS>::hand_over(const std::vector<char>& final_sides) {
  if (!options_.settled) return true;
  while (next_settled_ <= columns_ && final_sides[next_settled_]) {
    const std::size_t rhs = next_settled_++;
    if (!wanted(rhs)) continue;
    std::vector<bits>& held = held_[rhs];
    std::size_t members = 0;
    for (const bits& lhs : held) members += lhs.count();
    const std::size_t bytes = held.size() * sizeof(std::vector<std::size_t>) +
                              members * sizeof(std::size_t);
    if (!charge(bytes)) return false;
    std::vector<std::vector<std::size_t>> left_sides(held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
      left_sides[i].reserve(held[i].count());
      held[i].for_each([&](std::size_t c) { left_sides[i].push_back(c); });
    }
    // Each held left side was charged as a set of bits.
    release(held.size() * sizeof(bits));
    std::vector<bits>().swap(held);
    options_.settled(rhs, left_sides);
    std::vector<std::vector<std::size_t>>().swap(left_sides);
    release(bytes);
  }
  return true;
}

// Whether X's members in ascending order come before Y's (as vectors).
// Up to the lowest column m in one set only, the lists agree; the set
// holding m is the smaller unless the other has nothing after m.
template <std::size_t WORDS>
inline bool search<WORDS>::list_less(const bits& x, const bits& y) {
  std::size_t w = 0;
  while (w < WORDS && x.word[w] == y.word[w]) ++w;
  if (w == WORDS) return false;
  const std::uint64_t differ = x.word[w] ^ y.word[w];
  const std::uint64_t m = differ & (0 - differ);
  const bits& holder = (x.word[w] & m) != 0 ? x : y;
  const bits& other = (x.word[w] & m) != 0 ? y : x;
  bool other_goes_on = (other.word[w] & ~(m | (m - 1))) != 0;
  for (std::size_t v = w + 1; v < WORDS && !other_goes_on; ++v)
    other_goes_on = other.word[v] != 0;
  // holder < other exactly when other goes on past m.
  return (&holder == &x) == other_goes_on;
}

}  // namespace fdkeys::search_phases

#endif  // FDKEYS_DISCOVERY_SEARCH_ANSWER_H_
