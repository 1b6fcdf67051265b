// chase.cpp - The lossless-join test: the chase on a tableau of one row per
// part.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/decomposition.h"

namespace fdkeys {

bool is_lossless(const schema& s, const std::vector<attribute_set>& parts) {
  // The tableau: symbol 0 is a column's distinguished symbol; row r starts
  // with r + 1 wherever its part lacks the attribute.
  const std::size_t columns = s.attribute_count();
  const std::size_t rows = parts.size();
  std::vector<std::vector<std::uint32_t>> table(
      rows, std::vector<std::uint32_t>(columns));
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      const bool distinguished =
          parts[r].contains(static_cast<attribute_id>(c));
      table[r][c] = distinguished ? 0 : static_cast<std::uint32_t>(r + 1);
    }
  }
  auto any_row_distinguished = [&] {
    return std::any_of(table.begin(), table.end(), [](const auto& row) {
      return std::all_of(row.begin(), row.end(),
                         [](std::uint32_t v) { return v == 0; });
    });
  };

  std::vector<std::vector<attribute_id>> lhs, rhs;
  for (const dependency& d : s.dependencies()) {
    lhs.push_back(d.lhs.members());
    rhs.push_back((d.rhs - d.lhs).members());
  }
  bool changed = true;
  while (changed && !any_row_distinguished()) {
    changed = false;
    for (std::size_t d = 0; d < lhs.size(); ++d) {
      for (std::size_t r1 = 0; r1 < rows; ++r1) {
        for (std::size_t r2 = r1 + 1; r2 < rows; ++r2) {
          const bool agree = std::all_of(
              lhs[d].begin(), lhs[d].end(),
              [&](attribute_id c) { return table[r1][c] == table[r2][c]; });
          if (!agree) continue;
          for (attribute_id c : rhs[d]) {
            const std::uint32_t x = table[r1][c], y = table[r2][c];
            if (x == y) continue;
            // Equate the two symbols everywhere in the column, keeping the
            // smaller (the distinguished one if either is).
            const std::uint32_t keep = std::min(x, y), gone = std::max(x, y);
            for (auto& row : table) {
              if (row[c] == gone) row[c] = keep;
            }
            changed = true;
          }
        }
      }
    }
  }
  return any_row_distinguished();
}

}  // namespace fdkeys
