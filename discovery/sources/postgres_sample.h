// postgres_sample.h - The rows taken from a server table into memory:
// each as many times as it was taken, as codes; and whether two of
// them break a candidate.

#ifndef FDKEYS_SOURCES_POSTGRES_SAMPLE_H_
#define FDKEYS_SOURCES_POSTGRES_SAMPLE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "discovery/null_rule.h"
#include "discovery/sources/postgres_server.h"
#include "discovery/table.h"

namespace fdkeys::postgres {

// Rows of the table, each as many times as it was taken from the table,
// kept as codes: NULL is 0, each distinct text of a column a number from 1.
class row_sample {
 public:
  explicit row_sample(std::size_t width) : width_(width), values_(width) {}

  void add(const raw_row& row) {
    std::vector<std::uint32_t> codes(width_, 0);
    for (std::size_t c = 0; c < width_; ++c) {
      if (!row[c]) continue;
      auto [at, added] = values_[c].emplace(
          *row[c], static_cast<std::uint32_t>(values_[c].size() + 1));
      if (added) value_bytes_ += row[c]->size() + 64;
      codes[c] = at->second;
    }
    add_codes(codes);
  }
  /// Makes the sample hold each row of `rows` (distinct rows of the table,
  /// so a text seen n times is n rows of it) at least as often; true when
  /// it changed.
  bool hold_rows(const std::vector<raw_row>& rows) {
    const std::size_t before = size();
    std::map<raw_row, std::size_t> times;
    for (const raw_row& r : rows) ++times[r];
    for (const auto& [r, n] : times) {
      for (std::size_t held = count(known(r), r); held < n; ++held) add(r);
    }
    return size() != before;
  }
  std::size_t size() const {
    return cells_.size() / std::max<std::size_t>(width_, 1);
  }
  std::size_t bytes() const {
    return cells_.capacity() * sizeof(std::uint32_t) + value_bytes_ +
           counts_.size() * (96 + width_ * sizeof(std::uint32_t));
  }
  /// The sample under the NULL rule: under `distinct` each NULL a new code.
  encoded_table encode(null_rule nulls) const {
    encoded_table table;
    table.rows = size();
    table.columns.assign(width_, std::vector<std::uint32_t>(table.rows));
    for (std::size_t c = 0; c < width_; ++c) {
      std::uint32_t next = static_cast<std::uint32_t>(values_[c].size() + 1);
      null_code null(0);  // the sample keeps a NULL as code 0
      for (std::size_t r = 0; r < table.rows; ++r) {
        const std::uint32_t code = cells_[r * width_ + c];
        table.columns[c][r] = code == 0 ? null.take(nulls, next) : code;
      }
    }
    return table;
  }

 private:
  void add_codes(const std::vector<std::uint32_t>& codes) {
    cells_.insert(cells_.end(), codes.begin(), codes.end());
    ++counts_[codes];
  }
  // The codes of a row, or an empty vector when some value is new.
  std::vector<std::uint32_t> known(const raw_row& row) const {
    std::vector<std::uint32_t> codes(width_, 0);
    for (std::size_t c = 0; c < width_; ++c) {
      if (!row[c]) continue;
      const auto at = values_[c].find(*row[c]);
      if (at == values_[c].end()) return {};
      codes[c] = at->second;
    }
    return codes;
  }
  std::size_t count(const std::vector<std::uint32_t>& codes,
                    const raw_row&) const {
    if (codes.empty() && width_ > 0) return 0;
    const auto at = counts_.find(codes);
    return at == counts_.end() ? 0 : at->second;
  }

  std::size_t width_;
  std::vector<std::map<std::string, std::uint32_t>> values_;
  std::vector<std::uint32_t> cells_;  // row by row
  std::map<std::vector<std::uint32_t>, std::size_t> counts_;
  std::size_t value_bytes_ = 0;
};

// Whether two of `rows` (each with how many rows of the table share its
// text) break X -> A (rhs set) or the key X, as the NULL rule counts: they
// agree on X, and differ on A or are two rows (a key).
inline bool breaks(const std::map<raw_row, std::size_t>& rows,
                   const std::vector<std::size_t>& lhs,
                   std::optional<std::size_t> rhs, null_rule nulls) {
  const auto differ = [&](const std::optional<std::string>& x,
                          const std::optional<std::string>& y) {
    return !cells_equal(nulls, x, y);
  };
  std::map<raw_row, const raw_row*> groups;
  for (const auto& [r, n] : rows) {
    raw_row on;
    bool agrees = true;
    for (std::size_t c : lhs) {
      if (!cell_groups(nulls, r[c])) agrees = false;
      on.push_back(r[c]);
    }
    if (!agrees) continue;
    if (n > 1 && (!rhs || differ(r[*rhs], r[*rhs]))) return true;
    const auto [at, added] = groups.emplace(std::move(on), &r);
    if (!added && (!rhs || differ((*at->second)[*rhs], r[*rhs]))) return true;
  }
  return false;
}

}  // namespace fdkeys::postgres

#endif  // FDKEYS_SOURCES_POSTGRES_SAMPLE_H_
