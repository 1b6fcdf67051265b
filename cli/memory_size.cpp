// memory_size.cpp - Sizes in powers of 1024, as --memory takes them.

#include "cli/memory_size.h"

#include <unistd.h>

#include <cstdio>
#include <limits>

namespace fdkeys {

// Converts between --memory's text and byte counts, and derives a default limit from the machine's
// physical memory. The parser reads digits, then one optional unit letter, then an optional B, and
// writes its output only once the whole text is accepted.
bool parse_memory_size(const std::string& text, std::size_t& bytes) {
  std::size_t i = 0;
  std::size_t value = 0;
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    const std::size_t digit = static_cast<std::size_t>(text[i] - '0');
    // Tested before multiplying, because a wrapped std::size_t would pass for a small, valid size.
    if (value > (kMax - digit) / 10) return false;
    value = value * 10 + digit;
    ++i;
  }
  if (i == 0) return false;
  std::size_t unit = 1;
  if (i < text.size()) {
    switch (text[i]) {
      case 'K':
      case 'k':
        unit = std::size_t{1} << 10;
        ++i;
        break;
      case 'M':
      case 'm':
        unit = std::size_t{1} << 20;
        ++i;
        break;
      case 'G':
      case 'g':
        unit = std::size_t{1} << 30;
        ++i;
        break;
      case 'T':
      case 't':
        unit = std::size_t{1} << 40;
        ++i;
        break;
      default:
        break;
    }
  }
  if (i < text.size() && (text[i] == 'B' || text[i] == 'b')) ++i;
  // Leftover text such as the ".5G" of "1.5G" stops i short of the end; dividing kMax by unit
  // tests the product without overflowing.
  if (i != text.size() || value == 0 || value > kMax / unit) return false;
  bytes = value * unit;
  return true;
}

std::string memory_size_text(std::size_t bytes) {
  static const char* const kUnits[] = {"", "K", "M", "G", "T"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // Stops at T, so 2048 T stays "2048T".
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  // 1536M becomes 1.5 and prints "1.5G"; 2G and 800K print without a decimal.
  if (unit == 0 || value >= 100 ||
      value == static_cast<double>(static_cast<std::size_t>(value))) {
    std::snprintf(text, sizeof text, "%.0f%s", value, kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f%s", value, kUnits[unit]);
  }
  return text;
}

std::size_t default_memory_limit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 when it cannot tell; the limit is then 2 GiB.
  if (pages <= 0 || page <= 0) return std::size_t{1} << 31;
  return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(page);
}

}  // namespace fdkeys
