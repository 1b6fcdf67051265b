// dependency_check.h - One dependency X -> A checked on a table: whether it
// holds, the rows to remove for it to hold, and the groups of rows that
// break it, with their values and row numbers.
//
// Rows are numbered from 1 in the order the source hands them over (the
// header is no row). Values are compared by code, so the NULL rule is the
// loader's; texts are taken from the table's values only to be shown.

#ifndef FDKEYS_DISCOVERY_DEPENDENCY_CHECK_H_
#define FDKEYS_DISCOVERY_DEPENDENCY_CHECK_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "discovery/table.h"

namespace fdkeys {

/// A dependency to check, by column index.
struct check_request {
  std::string text;              // as given
  std::vector<std::size_t> lhs;  // ascending
  std::size_t rhs = 0;
};

/// Reads "X -> A" with the columns' names as the table has them, comma
/// separated (a name holding ',' or a blank at its ends double-quoted, '"'
/// doubled), or in braces, "{X} -> {A}", the names also as fddiscover
/// writes them (NOTATION, by index). Several right columns give one check
/// each. False with a one-line reason.
bool parse_check(const std::string& text, const std::vector<std::string>& names,
                 const std::vector<std::string>& notation,
                 std::vector<check_request>& out, std::string& why);

using cell_text = std::optional<std::string>;  // nullopt: NULL

struct value_rows {
  cell_text value;
  std::size_t count = 0;
  std::vector<std::size_t> rows;  // the first ones, 1-based
};

/// Rows equal on X that carry more than one value of A, the most frequent
/// value first (ties: the one seen first).
struct breaking_group {
  std::vector<cell_text> lhs_values;
  std::vector<value_rows> rhs_values;
};

struct check_result {
  check_request request;
  std::size_t rows = 0;
  std::size_t rows_to_remove = 0;
  std::vector<breaking_group> groups;  // by their first row
  [[nodiscard]] bool holds() const { return rows_to_remove == 0; }
};

/// Row numbers listed for each value of a breaking group.
inline constexpr std::size_t check_rows_shown = 10;

check_result check_dependency(const encoded_table& table,
                              const std::vector<column_values>& values,
                              const check_request& request);

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_DEPENDENCY_CHECK_H_
