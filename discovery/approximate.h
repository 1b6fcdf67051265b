// approximate.h - Dependencies and keys that hold but for a few rows: every
// minimal X -> A, and every minimal key, whose rows to remove stay within a
// bound, found exactly.
//
// The rows to remove for X -> A (g3 counted in rows) are, in each group of
// rows equal on X, the rows that do not carry the group's most frequent A;
// for a key X, the rows beyond the first of each group. Both only shrink as
// X grows, so the search walks the lattice of column sets level by level
// and stops growing a set once nothing above it can be minimal. The table
// comes encoded as for discover(): the NULL rule is applied already.

#ifndef FDKEYS_DISCOVERY_APPROXIMATE_H_
#define FDKEYS_DISCOVERY_APPROXIMATE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discovery/discovery.h"

namespace fdkeys {

/// A bound on the error as given: a decimal fraction ("0.01") or a
/// percentage ("1%"), kept as the exact ratio numerator / denominator.
struct error_bound {
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  std::string text;  // as given
  /// The most rows that may be removed from a table of ROWS rows:
  /// floor(ROWS * bound), exactly.
  [[nodiscard]] std::size_t rows_allowed(std::size_t rows) const;
  [[nodiscard]] double value() const {
    return static_cast<double>(numerator) / static_cast<double>(denominator);
  }
};

/// Parses E in [0, 1): digits with an optional fraction, or the same
/// followed by '%' (then below 100); false for anything else.
bool parse_error_bound(const std::string& text, error_bound& out);

struct approximate_key {
  std::vector<std::size_t> columns;  // ascending
  std::size_t rows_to_remove = 0;
};

struct approximate_options {
  std::size_t rows_allowed = 0;  // inclusive
  std::size_t max_lhs = 0;       // 0: no bound
  unsigned threads = 0;          // 0: every core
  bool dependencies = true;
  bool keys = true;  // the approximate keys
  /// Also the keys with nothing to remove (into exact_keys); the search
  /// then goes on above the approximate keys until it meets them.
  bool exact_keys = false;
  /// Bytes the groups of the sets held may take (in memory); 0: no bound.
  /// Past it the search stops, incomplete, with out_of_memory.
  std::size_t memory_limit = 0;
  std::function<bool(const discovery_progress&)> progress;
  std::shared_ptr<workers> pool;
};

struct approximate_result {
  /// Every minimal non-trivial X -> A with at most rows_allowed rows to
  /// remove, each with its count.
  std::vector<discovered_dependency> dependencies;
  /// Every minimal set with at most rows_allowed rows to remove.
  std::vector<approximate_key> keys;
  std::vector<std::vector<std::size_t>> exact_keys;  // with exact_keys
  bool complete = true;        // false when max_lhs or a stop cut the search
  bool out_of_memory = false;  // memory_limit cut it
};

approximate_result discover_approximate(const encoded_table& table,
                                        const approximate_options& options);

/// Where the rows to remove are counted when the table is not in memory
/// (a database server): for the set LHS, the rows beyond the first of each
/// group equal on LHS, and for each column of RHS the rows to remove for
/// LHS -> that column. False on a failure, which ends the search.
class removal_counter {
 public:
  virtual ~removal_counter() = default;
  virtual bool count(const std::vector<std::size_t>& lhs,
                     const std::vector<std::size_t>& rhs, std::size_t& key_rows,
                     std::vector<std::size_t>& rows) = 0;
};

/// The same search with every count asked of COUNTER, one set at a time.
/// DUPLICATE_ROWS: the rows beyond the first of each group of equal rows
/// (no key is below it). FAILED tells a failure of COUNTER.
approximate_result search_counting(std::size_t columns,
                                   std::size_t duplicate_rows,
                                   removal_counter& counter,
                                   const approximate_options& options,
                                   bool& failed);

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_APPROXIMATE_H_
