// agree_sets.h - The search: agree sets, from every pair of rows or from
// sampled windows. Member definitions of search<WORDS> (search.h); only
// discovery.cpp includes this, after search.h.

#ifndef FDKEYS_DISCOVERY_SEARCH_AGREE_SETS_H_
#define FDKEYS_DISCOVERY_SEARCH_AGREE_SETS_H_

#include "discovery/search/search.h"

namespace fdkeys::search_phases {

// Most pairs repeat an agree set seen already: a narrow table marks them
// on a bitmap of every column set (2^columns bits a thread), a wider one
// asks a small table of the last sets seen before its hash set.
template <std::size_t WORDS>
inline bool search<WORDS>::compare_all_pairs() {
  agree_sets_.clear();  // every pair's, the sample's among them
  known_.clear();
  constexpr std::size_t bitmap_columns = 24;
  const bool bitmap = WORDS == 1 && columns_ <= bitmap_columns;
  std::vector<bits_set> found(pool_.count());
  std::vector<std::vector<std::uint64_t>> marks(pool_.count());
  const std::size_t words =
      bitmap ? std::max<std::size_t>(1, (std::size_t{1} << columns_) / 64) : 0;
  if (!charge(words * 8 * pool_.count())) return false;
  constexpr std::size_t recent_size = 1024;
  std::vector<std::vector<bits>> recent(pool_.count());
  const bool done = pool_.run(
      rows_, rows_ * rows_ / 2 * columns_,
      [&](std::size_t r, unsigned worker) {
        compared_.fetch_add(rows_ - r - 1, std::memory_order_relaxed);
        if (bitmap) {
          std::vector<std::uint64_t>& mark = marks[worker];
          if (mark.empty()) mark.assign(words, 0);
          for (std::size_t s = r + 1; s < rows_; ++s) {
            const std::uint64_t set =
                agree(static_cast<row_id>(r), static_cast<row_id>(s)).word[0];
            mark[set / 64] |= std::uint64_t{1} << (set % 64);
          }
          return;
        }
        std::vector<bits>& last = recent[worker];
        if (last.empty()) {
          bits never;  // a set no pair gives: the key column's bit
          never.set(columns_);
          last.assign(recent_size, never);
        }
        const column_bits_hash<WORDS> hash;
        for (std::size_t s = r + 1; s < rows_; ++s) {
          const bits b = agree(static_cast<row_id>(r), static_cast<row_id>(s));
          bits& slot = last[hash(b) % recent_size];
          if (slot == b) continue;
          slot = b;
          found[worker].insert(b);
        }
      },
      [&] { return tick(); });
  if (!done) return false;
  if (bitmap) {
    std::size_t marked = 0;
    for (const std::vector<std::uint64_t>& mark : marks)
      for (std::uint64_t w : mark)
        marked += static_cast<std::size_t>(__builtin_popcountll(w));
    if (!charge(marked * agree_set_bytes)) return false;
    std::vector<std::uint64_t> all(words, 0);
    for (const std::vector<std::uint64_t>& mark : marks)
      for (std::size_t w = 0; w < mark.size(); ++w) all[w] |= mark[w];
    for (std::size_t w = 0; w < words; ++w)
      for (std::uint64_t m = all[w]; m != 0; m &= m - 1) {
        bits b;
        b.word[0] = w * 64 + static_cast<std::uint64_t>(__builtin_ctzll(m));
        agree_sets_.push_back(b);
      }
    return true;
  }
  std::size_t seen = 0;
  for (const bits_set& set : found) seen += set.size();
  if (!charge(seen * agree_set_bytes)) return false;
  for (const bits_set& set : found)
    for (const bits& b : set)
      if (known_.insert(b).second) agree_sets_.push_back(b);
  return true;
}

// Compares every row with the row WINDOW places on in its cluster of
// column C; returns the comparisons made and adds what was found.
template <std::size_t WORDS>
inline std::size_t search<WORDS>::compare_window(std::size_t c,
                                                 std::size_t window,
                                                 bits_set& found) const {
  const partition& p = partitions_[c];
  std::size_t comparisons = 0;
  // Most comparisons repeat a set met a moment ago: a small table of the
  // last sets seen spares them the hash set's lookup. The sets found, and
  // the order they are first met in, stay as they were.
  constexpr std::size_t most_recent =
      std::max<std::size_t>(16, std::size_t{16384} / sizeof(bits));
  std::size_t recent_size = 16;
  while (recent_size < most_recent && recent_size < p.rows.size())
    recent_size *= 2;
  bits never;  // a set no pair gives: the key column's bit
  never.set(columns_);
  std::vector<bits> recent(recent_size, never);
  const column_bits_hash<WORDS> hash;
  for (std::size_t i = 0; i < p.clusters(); ++i) {
    const std::uint32_t begin = p.begin[i], end = p.begin[i + 1];
    for (std::size_t k = begin; k + window < end; ++k) {
      const bits b = agree(p.rows[k], p.rows[k + window]);
      ++comparisons;
      bits& slot = recent[hash(b) & (recent_size - 1)];
      if (slot == b) continue;
      slot = b;
      found.insert(b);
    }
  }
  return comparisons;
}

// Grows the windows of the columns whose last window found the most new
// agree sets per comparison, while that share is at least THRESHOLD and
// fewer than ENOUGH agree sets are known.
template <std::size_t WORDS>
inline bool search<WORDS>::sample(double threshold, std::size_t enough) {
  phase_ = "sampling";
  if (windows_.empty()) {
    windows_.assign(columns_, 0);
    efficiency_.assign(columns_, 1.0);
  }
  for (;;) {
    if (agree_sets_.size() >= enough) return true;
    std::vector<std::size_t> chosen;
    for (std::size_t c = 0; c < columns_; ++c)
      if (efficiency_[c] >= threshold) chosen.push_back(c);
    if (chosen.empty()) return true;
    std::sort(chosen.begin(), chosen.end(), [&](std::size_t x, std::size_t y) {
      return efficiency_[x] > efficiency_[y];
    });
    if (windows_[chosen[0]] > 0 && chosen.size() > pool_.count())
      chosen.resize(pool_.count());
    std::vector<bits_set> found(chosen.size());
    std::vector<std::size_t> comparisons(chosen.size());
    std::size_t work = 0;
    for (std::size_t c : chosen) work += partitions_[c].rows.size() * columns_;
    if (!pool_.run(
            chosen.size(), work,
            [&](std::size_t i, unsigned) {
              comparisons[i] =
                  compare_window(chosen[i], windows_[chosen[i]] + 1, found[i]);
              compared_.fetch_add(comparisons[i], std::memory_order_relaxed);
            },
            [&] { return tick(); }))
      return false;
    std::size_t seen = 0;
    for (const bits_set& f : found) seen += f.size();
    if (!charge(seen * agree_set_bytes)) return false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      std::size_t added = 0;
      for (const bits& b : found[i])
        if (known_.insert(b).second) {
          agree_sets_.push_back(b);
          ++added;
          ++kept;
        }
      const std::size_t c = chosen[i];
      ++windows_[c];
      efficiency_[c] = comparisons[i] == 0
                           ? -1.0  // the window spans every cluster
                           : static_cast<double>(added) /
                                 static_cast<double>(comparisons[i]);
    }
    // What this round found goes; the new sets stay.
    release((seen - kept) * agree_set_bytes);
  }
}

}  // namespace fdkeys::search_phases

#endif  // FDKEYS_DISCOVERY_SEARCH_AGREE_SETS_H_
