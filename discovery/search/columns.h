// columns.h - The search: the columns' codes at their width and their
// stripped partitions. Member definitions of search<WORDS> (search.h); only
// discovery.cpp includes this, after search.h.

#ifndef FDKEYS_DISCOVERY_SEARCH_COLUMNS_H_
#define FDKEYS_DISCOVERY_SEARCH_COLUMNS_H_

#include "discovery/search/search.h"

namespace fdkeys::search_phases {

// Codes index scratch arrays, so a column whose codes are not below the
// row count is renumbered densely; a column of few codes is copied into
// bytes or 16-bit words.
template <std::size_t WORDS>
inline void search<WORDS>::prepare_columns() {
  codes_.resize(columns_);
  code_limit_.assign(columns_, 0);
  narrow_.resize(columns_);
  pool_.run(
      columns_, rows_ * columns_,
      [&](std::size_t c, unsigned) {
        const std::vector<std::uint32_t>& column = table_.columns[c];
        std::uint32_t top = 0;
        for (std::uint32_t v : column) top = std::max(top, v);
        std::vector<std::uint32_t> renumbered;
        const std::uint32_t* source = column.data();
        std::size_t limit = rows_ == 0 ? 0 : std::size_t{top} + 1;
        if (rows_ != 0 && top >= rows_) {
          std::vector<std::uint32_t> values(column);
          std::sort(values.begin(), values.end());
          values.erase(std::unique(values.begin(), values.end()), values.end());
          renumbered.resize(rows_);
          for (std::size_t r = 0; r < rows_; ++r)
            renumbered[r] = static_cast<std::uint32_t>(
                std::lower_bound(values.begin(), values.end(), column[r]) -
                values.begin());
          source = renumbered.data();
          limit = values.size();
        }
        code_limit_[c] = limit;
        const unsigned width = code_width(limit);
        codes_[c].width = width;
        if (width == 4 && renumbered.empty()) {
          codes_[c].data = column.data();
          return;
        }
        if (!charge(rows_ * width)) return;
        narrow_codes& copy = narrow_[c];
        if (width == 1) {
          copy.bytes.assign(source, source + rows_);
          codes_[c].data = copy.bytes.data();
        } else if (width == 2) {
          copy.shorts.assign(source, source + rows_);
          codes_[c].data = copy.shorts.data();
        } else {
          copy.words = std::move(renumbered);
          codes_[c].data = copy.words.data();
        }
        if (owned_ != nullptr)
          std::vector<std::uint32_t>().swap(owned_->columns[c]);
      },
      [] { return true; });
  for (std::size_t c = 0; c < columns_; ++c) {
    if (codes_[c].width == 1)
      byte_columns_.push_back(c);
    else if (codes_[c].width == 2)
      short_columns_.push_back(c);
    else
      word_columns_.push_back(c);
  }
}

// Each partition is a counting sort of the rows by the column's codes.
// The rows it sorts come already ordered for sampling (see sampling_keys),
// so every cluster comes out in that order with no sort of its own.
template <std::size_t WORDS>
inline bool search<WORDS>::build_partitions() {
  // Each partition holds at most every row and a start per two rows; the
  // sampling order is one more list of rows.
  if (out_of_memory_ || !charge((columns_ + 1) * rows_ * 2 * sizeof(row_id)))
    return false;
  partitions_.resize(columns_);
  std::vector<std::pair<std::size_t, std::size_t>> keys(columns_);
  for (std::size_t c = 0; c < columns_; ++c) keys[c] = sampling_keys(c);
  std::vector<char> built(columns_, 0);
  for (std::size_t first = 0; first < columns_; ++first) {
    if (built[first]) continue;
    std::vector<std::size_t> same;  // columns sampled in the same order
    for (std::size_t c = first; c < columns_; ++c)
      if (!built[c] && keys[c] == keys[first]) {
        same.push_back(c);
        built[c] = 1;
      }
    // A first key with a value per row decides the order alone; when its
    // codes are the row numbers (as a row number read from a file gets),
    // the rows are in that order already and need no list (empty ORDER).
    const auto [primary, secondary] = keys[first];
    const bool unique = primary != columns_ && code_limit_[primary] == rows_;
    bool in_order = primary == columns_;
    if (unique) {
      in_order = true;
      with_codes(codes_[primary], [&](const auto* codes) {
        for (std::size_t r = 0; r < rows_ && in_order; ++r)
          in_order = codes[r] == r;
      });
    }
    std::vector<row_id> order;
    if (!in_order) {
      order.resize(rows_);
      std::iota(order.begin(), order.end(), row_id{0});
      std::vector<row_id> spare;
      for (const std::size_t key : {secondary, primary}) {
        if (key == columns_ || (key == secondary && unique)) continue;
        with_codes(codes_[key], [&](const auto* codes) {
          sort_by_codes(order, spare, codes, code_limit_[key]);
        });
      }
    }
    pool_.run(
        same.size(), rows_ * same.size() * 4,
        [&](std::size_t i, unsigned) {
          with_codes(codes_[same[i]], [&](const auto* codes) {
            cluster(order, rows_, codes, code_limit_[same[i]],
                    partitions_[same[i]]);
          });
        },
        [] { return true; });
  }
  // Checks start from the partition with the fewest clustered rows; of
  // those with as many (columns of a few values each cluster every row),
  // from the one of most values: refined in that order, the groups shrink
  // fastest.
  order_.resize(columns_);
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  std::stable_sort(order_.begin(), order_.end(),
                   [&](std::size_t x, std::size_t y) {
                     const partition& a = partitions_[x];
                     const partition& b = partitions_[y];
                     if (a.rows.size() != b.rows.size())
                       return a.rows.size() < b.rows.size();
                     return a.clusters() > b.clusters();
                   });
  rank_.resize(columns_);
  for (std::size_t i = 0; i < columns_; ++i) rank_[order_[i]] = i;
  // A check splits by every column of its left side but the first in
  // this order, so the first column's codes (often a row number, a value
  // per row) never index the scratch arrays.
  split_code_limit_ = 0;
  for (std::size_t i = 1; i < columns_; ++i)
    if (codes_[order_[i]].width < 4)
      split_code_limit_ = std::max(split_code_limit_, code_limit_[order_[i]]);
  return true;
}

// The partition of CODES: values held by two rows or more, ascending;
// each value's rows in the order of ORDER (empty: row order).
template <std::size_t WORDS>
template <class Code>
inline void search<WORDS>::cluster(const std::vector<row_id>& order,
                                   std::size_t rows, const Code* codes,
                                   std::size_t limit, partition& p) {
  std::vector<std::uint32_t> count(limit, 0);
  for (std::size_t r = 0; r < rows; ++r) ++count[codes[r]];
  std::size_t clusters = 0;
  for (std::uint32_t k : count) clusters += k >= 2;
  p.begin.reserve(clusters + 1);
  std::size_t total = 0;
  for (std::uint32_t& k : count) {  // k becomes the write position
    if (k < 2) {
      k = no_slot;
      continue;
    }
    p.begin.push_back(static_cast<std::uint32_t>(total));
    const std::size_t size = k;
    k = static_cast<std::uint32_t>(total);
    total += size;
  }
  p.begin.push_back(static_cast<std::uint32_t>(total));
  p.rows.resize(total);
  const auto place = [&](row_id r) {
    if (count[codes[r]] != no_slot) p.rows[count[codes[r]]++] = r;
  };
  if (order.empty()) {
    for (std::size_t r = 0; r < rows; ++r) place(static_cast<row_id>(r));
  } else {
    for (row_id r : order) place(r);
  }
}

// Neighbours in a cluster should be alike elsewhere too: the rows of
// column C's clusters are sorted by the two other columns with the most
// values (then by row), so near-equal rows meet within a small window and
// give the large agree sets first. At most three pairs arise, so the rows
// are sorted once per pair rather than once per cluster.
template <std::size_t WORDS>
inline std::pair<std::size_t, std::size_t> search<WORDS>::sampling_keys(
    std::size_t c) const {
  std::size_t first = columns_, second = columns_;
  for (std::size_t d = 0; d < columns_; ++d) {
    if (d == c) continue;
    if (first == columns_ || code_limit_[d] > code_limit_[first]) {
      second = first;
      first = d;
    } else if (second == columns_ || code_limit_[d] > code_limit_[second]) {
      second = d;
    }
  }
  return {first, second};
}

template <std::size_t WORDS>
inline auto search<WORDS>::agree(row_id r, row_id s) const -> bits {
  bits b;
  for (std::size_t c : byte_columns_) {
    const auto* codes = static_cast<const std::uint8_t*>(codes_[c].data);
    if (codes[r] == codes[s]) b.set(c);
  }
  for (std::size_t c : short_columns_) {
    const auto* codes = static_cast<const std::uint16_t*>(codes_[c].data);
    if (codes[r] == codes[s]) b.set(c);
  }
  for (std::size_t c : word_columns_) {
    const auto* codes = static_cast<const std::uint32_t*>(codes_[c].data);
    if (codes[r] == codes[s]) b.set(c);
  }
  return b;
}

}  // namespace fdkeys::search_phases

#endif  // FDKEYS_DISCOVERY_SEARCH_COLUMNS_H_
