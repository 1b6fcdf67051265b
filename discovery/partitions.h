// partitions.h - What both searches (discovery.cpp and the earlier one the
// tests keep, tests/negative_cover_search.cpp) build on: stripped partitions, a
// column's codes at their width, the counting sort by codes, a worker's scratch
// for splitting groups, and the number of threads. Internal to the library.

#ifndef FDKEYS_DISCOVERY_PARTITIONS_H_
#define FDKEYS_DISCOVERY_PARTITIONS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "discovery/discovery.h"

namespace fdkeys::partitions {

using row_id = std::uint32_t;
constexpr std::uint32_t no_slot = std::numeric_limits<std::uint32_t>::max();

/// A column's stripped partition: the rows of each value that occurs at
/// least twice, value by value; rows of one value are contiguous.
struct partition {
  std::vector<row_id> rows;
  std::vector<std::uint32_t> begin;  // cluster i: rows[begin[i], begin[i+1])
  [[nodiscard]] std::size_t clusters() const { return begin.size() - 1; }
};

// A column's codes at the width its values need: with few values a cell
// takes a byte, and the loops over rows read a quarter of the memory.
struct code_column {
  const void* data = nullptr;
  unsigned width = 4;  // bytes a code: 1, 2 or 4
};

// Runs BODY on the column's codes as a pointer of their own type, so a loop
// over rows is compiled once per width with no test inside.
template <class Body>
void with_codes(const code_column& column, const Body& body) {
  switch (column.width) {
    case 1:
      body(static_cast<const std::uint8_t*>(column.data));
      break;
    case 2:
      body(static_cast<const std::uint16_t*>(column.data));
      break;
    default:
      body(static_cast<const std::uint32_t*>(column.data));
      break;
  }
}

// Stable counting sort of ROWS by CODES (all below LIMIT); SPARE is scratch.
template <class Code>
void sort_by_codes(std::vector<row_id>& rows, std::vector<row_id>& spare,
                   const Code* codes, std::size_t limit) {
  std::vector<std::uint32_t> start(limit + 1, 0);
  for (row_id r : rows) ++start[codes[r] + 1];
  for (std::size_t v = 1; v <= limit; ++v) start[v] += start[v - 1];
  spare.resize(rows.size());
  for (row_id r : rows) spare[start[codes[r]]++] = r;
  rows.swap(spare);
}

// The search's own copy of a column's codes, in one of the three widths.
struct narrow_codes {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint16_t> shorts;
  std::vector<std::uint32_t> words;
};

// What one worker needs to split groups of rows by a column's codes.
struct scratch {
  std::vector<std::uint32_t> stamp;  // by code: epoch of the last sighting
  std::vector<std::uint32_t> slot;   // by code: count, then write position
  std::vector<std::uint32_t> used;
  std::uint32_t epoch = 0;
  // Columns of more than 65,536 codes are split through a hash table sized
  // by the group, not arrays by code: a thread then never holds 8 bytes a
  // row of the table.
  std::vector<std::uint32_t> keys;    // code + 1; 0: free
  std::vector<std::uint32_t> counts;  // count, then write position
  std::vector<row_id> rows[2];
  std::vector<std::uint32_t> begin[2];
};

inline unsigned thread_count(const discovery_options& options) {
  return options.threads != 0
             ? options.threads
             : std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace fdkeys::partitions

#endif  // FDKEYS_DISCOVERY_PARTITIONS_H_
