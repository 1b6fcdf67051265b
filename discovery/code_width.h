// code_width.h - How many bytes a column's codes take: the one rule for the
// table's code lists while a source reads and for the search's narrow copies.

#ifndef FDKEYS_DISCOVERY_CODE_WIDTH_H_
#define FDKEYS_DISCOVERY_CODE_WIDTH_H_

#include <cstddef>

namespace fdkeys {

/// Bytes a code takes when every code is below `code_limit`: 1, 2 or 4.
constexpr unsigned code_width(std::size_t code_limit) {
  if (code_limit <= 256) return 1;
  if (code_limit <= 65536) return 2;
  return 4;
}

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_CODE_WIDTH_H_
