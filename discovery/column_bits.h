// column_bits.h - A fixed-width set of column indices for the search's hot
// loops: WORDS 64-bit words, no allocation, subset tests as word loops.
//
// The width is a template parameter so that a 15-column table pays for one
// word and a 500-column table for eight; discovery.cpp picks it per table.
// Bits at or above the table's column count (plus the key column) stay zero.

#ifndef FDKEYS_DISCOVERY_COLUMN_BITS_H_
#define FDKEYS_DISCOVERY_COLUMN_BITS_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace fdkeys {

template <std::size_t WORDS>
struct column_bits {
  std::array<std::uint64_t, WORDS> word{};

  void set(std::size_t i) { word[i / 64] |= std::uint64_t{1} << (i % 64); }
  void reset(std::size_t i) { word[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }
  [[nodiscard]] bool test(std::size_t i) const {
    return (word[i / 64] >> (i % 64)) & 1U;
  }
  [[nodiscard]] bool subset_of(const column_bits& other) const {
    for (std::size_t w = 0; w < WORDS; ++w)
      if ((word[w] & ~other.word[w]) != 0) return false;
    return true;
  }
  [[nodiscard]] bool none() const {
    for (std::uint64_t w : word)
      if (w != 0) return false;
    return true;
  }
  [[nodiscard]] std::size_t count() const {
    std::size_t n = 0;
    for (std::uint64_t w : word)
      n += static_cast<std::size_t>(__builtin_popcountll(w));
    return n;
  }
  // Calls f(i) for every member i in ascending order.
  template <class F>
  void for_each(F&& f) const {
    for (std::size_t w = 0; w < WORDS; ++w)
      for (std::uint64_t bits = word[w]; bits != 0; bits &= bits - 1)
        f(w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
  }
  column_bits& operator|=(const column_bits& other) {
    for (std::size_t w = 0; w < WORDS; ++w) word[w] |= other.word[w];
    return *this;
  }
  friend bool operator==(const column_bits& x, const column_bits& y) {
    std::uint64_t differ = 0;  // a word loop, not a call of memcmp
    for (std::size_t w = 0; w < WORDS; ++w) differ |= x.word[w] ^ y.word[w];
    return differ == 0;
  }
  friend bool operator!=(const column_bits& x, const column_bits& y) {
    return !(x == y);
  }
  friend bool operator<(const column_bits& x, const column_bits& y) {
    for (std::size_t w = 0; w < WORDS; ++w)
      if (x.word[w] != y.word[w]) return x.word[w] < y.word[w];
    return false;
  }
};

template <std::size_t WORDS>
struct column_bits_hash {
  std::size_t operator()(const column_bits<WORDS>& s) const {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (std::uint64_t w : s.word) {
      h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
      h *= 0xff51afd7ed558ccdULL;
    }
    return static_cast<std::size_t>(h ^ (h >> 33));
  }
};

/// For at most 64 columns (or names ranked) a set is a word, and two sets
/// compare as their ascending lists would: up to the lowest member m in one
/// set only the lists agree, and the set holding m is the smaller unless the
/// other has nothing after m.
inline bool mask_less(std::uint64_t x, std::uint64_t y) {
  if (x == y) return false;
  const std::uint64_t differ = x ^ y;
  const std::uint64_t m = differ & (0 - differ);
  const bool x_holds = (x & m) != 0;
  const bool other_goes_on = ((x_holds ? y : x) & ~(m | (m - 1))) != 0;
  return x_holds == other_goes_on;
}

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_COLUMN_BITS_H_
