// discovery.h - The dependencies and keys that hold in a table, found
// exactly from the table's cells.
//
// The table comes encoded: one 32-bit code per cell, column by column, two
// cells of a column sharing a code exactly when discovery is to count them
// equal (the loader has applied the NULL rule already). Columns are named
// by their index here; names, sources and output belong to the program.

#ifndef FDKEYS_DISCOVERY_DISCOVERY_H_
#define FDKEYS_DISCOVERY_DISCOVERY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace fdkeys {

struct encoded_table {
  std::size_t rows = 0;
  std::vector<std::vector<std::uint32_t>> columns;  // columns[c][row]
};

/// X -> A with X a set of column indices in ascending order, A not in X.
struct discovered_dependency {
  std::vector<std::size_t> lhs;
  std::size_t rhs = 0;
  std::size_t rows_to_remove = 0;  // 0 when it holds on every row
};

struct discovery_progress {
  const char* phase = "";  // "sampling", "validating", ...
  std::size_t candidates_checked = 0;
  std::size_t pairs_compared = 0;  // pairs of rows, for their agree sets
};

class workers;        // workers.h
class memory_budget;  // memory_budget.h

struct discovery_options {
  std::size_t max_lhs = 0;   // left sides of at most this size; 0: no bound
  unsigned threads = 0;      // 0: every core
  bool dependencies = true;  // find the minimal non-trivial dependencies
  bool keys = true;          // find the minimal keys
  /// Called now and then from the calling thread; false stops the search
  /// (the result is then marked incomplete).
  std::function<bool(const discovery_progress&)> progress;
  /// Threads started before the search (start_discovery_threads), used
  /// instead of `threads`; null: the search starts its own.
  std::shared_ptr<workers> pool;
  /// Charged with the search's large buffers (and given them back at its
  /// end); null: no limit. When a charge is refused the search stops and
  /// the result is empty, with out_of_memory set.
  memory_budget* budget = nullptr;
};

struct discovery_result {
  /// Every minimal non-trivial X -> A that holds (X may be empty).
  std::vector<discovered_dependency> dependencies;
  /// Every minimal set of columns on which no two rows agree; none when
  /// two rows are equal; the empty set for a table of at most one row.
  std::vector<std::vector<std::size_t>> keys;
  /// False when max_lhs or a stop cut the search: what is listed holds.
  bool complete = true;
  /// The search stopped because the budget ran out (complete is false).
  bool out_of_memory = false;
};

/// The widest table discover() takes; wider ones throw std::length_error,
/// so a program refuses them first, with its own message.
inline constexpr std::size_t discovery_column_limit = 4095;

discovery_result discover(const encoded_table& table,
                          const discovery_options& options);
/// The same, giving the table up: each column's 32-bit codes are freed as
/// soon as the search holds them in fewer bytes, so the table is not held
/// twice.
discovery_result discover(encoded_table&& table,
                          const discovery_options& options);

/// Threads for a later discover() (THREADS in all, 0: every core), started
/// now in the background so that starting them overlaps with reading the
/// table. One search at a time may use them.
std::shared_ptr<workers> start_discovery_threads(unsigned threads);

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_DISCOVERY_H_
