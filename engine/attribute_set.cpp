// attribute_set.cpp - Word loops over the bitset; the unused high bits of the
// last word stay zero throughout.

#include "attribute_set.h"

#include <cassert>

namespace fdkeys {
namespace {

constexpr std::size_t kWordBits = 64;

std::size_t words_for(std::size_t universe_size) {
  return (universe_size + kWordBits - 1) / kWordBits;
}

int lowest_bit(std::uint64_t w) { return __builtin_ctzll(w); }

}  // namespace

attribute_set::attribute_set(std::size_t universe_size)
    : words_(words_for(universe_size), 0), universe_size_(universe_size) {}

attribute_set attribute_set::all(std::size_t universe_size) {
  attribute_set s(universe_size);
  for (std::uint64_t& w : s.words_) w = ~std::uint64_t{0};
  const std::size_t tail = universe_size % kWordBits;
  if (tail != 0) s.words_.back() = (std::uint64_t{1} << tail) - 1;
  return s;
}

void attribute_set::insert(attribute_id a) {
  assert(a < universe_size_);
  words_[a / kWordBits] |= std::uint64_t{1} << (a % kWordBits);
}

void attribute_set::erase(attribute_id a) {
  assert(a < universe_size_);
  words_[a / kWordBits] &= ~(std::uint64_t{1} << (a % kWordBits));
}

void attribute_set::clear() {
  for (std::uint64_t& w : words_) w = 0;
}

bool attribute_set::contains(attribute_id a) const {
  if (a >= universe_size_) return false;
  return (words_[a / kWordBits] >> (a % kWordBits)) & 1u;
}

std::size_t attribute_set::count() const {
  std::size_t n = 0;
  for (std::uint64_t w : words_) {
    n += static_cast<std::size_t>(__builtin_popcountll(w));
  }
  return n;
}

bool attribute_set::empty() const {
  for (std::uint64_t w : words_) {
    if (w != 0) return false;
  }
  return true;
}

bool attribute_set::is_subset_of(const attribute_set& other) const {
  assert(universe_size_ == other.universe_size_);
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if ((words_[i] & ~other.words_[i]) != 0) return false;
  }
  return true;
}

bool attribute_set::intersects(const attribute_set& other) const {
  assert(universe_size_ == other.universe_size_);
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if ((words_[i] & other.words_[i]) != 0) return true;
  }
  return false;
}

attribute_set& attribute_set::operator|=(const attribute_set& other) {
  assert(universe_size_ == other.universe_size_);
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
  return *this;
}

attribute_set& attribute_set::operator&=(const attribute_set& other) {
  assert(universe_size_ == other.universe_size_);
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i] &= other.words_[i];
  return *this;
}

attribute_set& attribute_set::operator-=(const attribute_set& other) {
  assert(universe_size_ == other.universe_size_);
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i] &= ~other.words_[i];
  return *this;
}

attribute_id attribute_set::first() const {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] != 0) {
      return static_cast<attribute_id>(i * kWordBits +
                                       static_cast<std::size_t>(
                                           lowest_bit(words_[i])));
    }
  }
  return npos;
}

attribute_id attribute_set::next(attribute_id after) const {
  std::size_t from = std::size_t{after} + 1;
  if (after == npos || from >= universe_size_) return npos;
  std::size_t i = from / kWordBits;
  std::uint64_t w = words_[i] & (~std::uint64_t{0} << (from % kWordBits));
  for (;;) {
    if (w != 0) {
      return static_cast<attribute_id>(i * kWordBits +
                                       static_cast<std::size_t>(lowest_bit(w)));
    }
    if (++i == words_.size()) return npos;
    w = words_[i];
  }
}

std::vector<attribute_id> attribute_set::members() const {
  std::vector<attribute_id> out;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    for (std::uint64_t w = words_[i]; w != 0; w &= w - 1) {
      out.push_back(static_cast<attribute_id>(
          i * kWordBits + static_cast<std::size_t>(lowest_bit(w))));
    }
  }
  return out;
}

std::size_t attribute_set::hash() const {
  // 64-bit mix per word (splitmix64's finaliser): keys differing in one bit
  // land far apart.
  std::uint64_t h = universe_size_;
  for (std::uint64_t w : words_) {
    std::uint64_t z = (h ^ w) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    h = z ^ (z >> 31);
  }
  return static_cast<std::size_t>(h);
}

attribute_set operator|(attribute_set x, const attribute_set& y) {
  x |= y;
  return x;
}
attribute_set operator&(attribute_set x, const attribute_set& y) {
  x &= y;
  return x;
}
attribute_set operator-(attribute_set x, const attribute_set& y) {
  x -= y;
  return x;
}

int compare_in_set_order(const attribute_set& x, const attribute_set& y) {
  // Both lists agree up to the lowest member d in which they differ. The set
  // holding d comes first unless the other has no member above d, in which
  // case the other is a proper prefix of it.
  const std::vector<std::uint64_t>& a = x.words();
  const std::vector<std::uint64_t>& b = y.words();
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) {
    // Equal over the common words; the longer one may still hold more.
    auto any_from = [](const std::vector<std::uint64_t>& v, std::size_t k) {
      for (; k < v.size(); ++k) {
        if (v[k] != 0) return true;
      }
      return false;
    };
    const bool more_x = any_from(a, n);
    const bool more_y = any_from(b, n);
    if (more_x == more_y) return 0;
    return more_x ? 1 : -1;  // the other is a prefix
  }
  const std::uint64_t diff = a[i] ^ b[i];
  const std::uint64_t bit = diff & (~diff + 1);
  const bool in_x = (a[i] & bit) != 0;
  const std::vector<std::uint64_t>& other = in_x ? b : a;
  // Does `other` hold a member above d?
  bool above = (other[i] & ~(bit | (bit - 1))) != 0;
  for (std::size_t k = i + 1; !above && k < other.size(); ++k) {
    above = other[k] != 0;
  }
  if (in_x) return above ? -1 : 1;
  return above ? 1 : -1;
}

}  // namespace fdkeys
