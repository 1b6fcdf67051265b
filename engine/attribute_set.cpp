// attribute_set.cpp - Word loops over the dense form, merges and lookups over
// the sparse one; the unused high bits of the last word stay zero throughout.

#include "attribute_set.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace fdkeys {
namespace {

// Keeps a set of ids below a fixed universe size in one vector, words_, whose meaning hangs on
// sparse_: either 64 ids to a word as bits, or one id per element, ascending and without
// duplicates. A set built for a universe of at least sparse_min_universe starts sparse; inserts
// and unions that pass sparse_limit() turn it dense through densify(), while compact() and an
// intersection with a sparse set lead back. Code that touches words_ directly must therefore test
// sparse_ first. Operations on two sets branch on both forms, and most of them assert equal
// universe sizes.
constexpr std::size_t kWordBits = 64;

// Rounds up: 64 ids take one word, 65 take two, and an empty universe takes none.
std::size_t words_for(std::size_t universe_size) {
  return (universe_size + kWordBits - 1) / kWordBits;
}

// The builtin is undefined for zero, so callers test the word first.
int lowest_bit(std::uint64_t w) { return __builtin_ctzll(w); }

// Bits set, by halves: without a popcount instruction in the portable build,
// __builtin_popcountll is a library call per word.
std::size_t bits_in(std::uint64_t w) {
  // Each pair of bits becomes its own count. Followed through for w = 0xff: this step gives 0xaa,
  // four pairs of 2.
  w -= (w >> 1) & 0x5555555555555555ULL;
  // Pairs add up to nibbles: 0xaa becomes 0x44, two nibbles of 4.
  w = (w & 0x3333333333333333ULL) + ((w >> 2) & 0x3333333333333333ULL);
  // Nibbles add up to bytes, 0x44 becoming 0x08. One mask after the sum is enough, since a byte's
  // count of at most 8 fits in a nibble.
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  // The multiplication sums all eight bytes into the top one, which the shift brings down; the
  // largest sum, 64, cannot overflow a byte.
  return static_cast<std::size_t>((w * 0x0101010101010101ULL) >> 56);
}

// Reads the dense form only, without a bounds check: `a` must be below the universe the words were
// sized for.
bool bit_of(const std::vector<std::uint64_t>& words, std::uint64_t a) {
  return (words[a / kWordBits] >> (a % kWordBits)) & 1u;
}

}  // namespace

attribute_set::attribute_set(std::size_t universe_size)
    : universe_size_(static_cast<std::uint32_t>(universe_size)),
      sparse_(universe_size >= sparse_min_universe) {
  // A sparse set starts as an empty list; a dense one needs its full run of zero words at once,
  // because later code indexes them without growing the vector.
  if (!sparse_) words_.assign(words_for(universe_size), 0);
}

attribute_set attribute_set::all(std::size_t universe_size) {
  attribute_set s;
  s.universe_size_ = static_cast<std::uint32_t>(universe_size);
  s.words_.assign(words_for(universe_size), ~std::uint64_t{0});
  const std::size_t tail = universe_size % kWordBits;
  // Cuts the last word to the ids that exist: for 70 ids the tail is 6 and the second word becomes
  // 63. With a tail of 0 the last word is full (or there is none), so it is left alone.
  if (tail != 0) s.words_.back() = (std::uint64_t{1} << tail) - 1;
  return s;
}

void attribute_set::densify() {
  if (!sparse_) return;
  std::vector<std::uint64_t> ids(words_for(universe_size_), 0);
  // After the swap, words_ is the zeroed bit array and `ids` the old list, ready to be replayed
  // into it.
  ids.swap(words_);
  for (std::uint64_t a : ids) {
    words_[a / kWordBits] |= std::uint64_t{1} << (a % kWordBits);
  }
  sparse_ = false;
}

// The way back from dense after erasures, which never change the form themselves. Small universes
// and sets above the limit are left as they are.
void attribute_set::compact() {
  if (sparse_ || universe_size_ < sparse_min_universe) return;
  if (count() > sparse_limit()) return;
  // The members are listed while sparse_ is still false, as members() picks its reading by that
  // flag; the flag flips only once words_ holds the list.
  const std::vector<attribute_id> ids = members();
  std::vector<std::uint64_t>(ids.begin(), ids.end()).swap(words_);
  sparse_ = true;
}

void attribute_set::insert_sparse(attribute_id a) {
  assert(a < universe_size_);
  auto at = std::lower_bound(words_.begin(), words_.end(), a);
  // Testing for a duplicate before the limit means that adding a present id to a full list does
  // not turn it dense.
  if (at != words_.end() && *at == a) return;
  if (words_.size() < sparse_limit()) {
    words_.insert(at, a);
    return;
  }
  // The list is full, so the set goes dense and the id is set as a bit. `at` pointed into the old
  // list and is not valid from here on.
  densify();
  words_[a / kWordBits] |= std::uint64_t{1} << (a % kWordBits);
}

void attribute_set::erase(attribute_id a) {
  assert(a < universe_size_);
  if (sparse_) {
    // Erasing an id that is absent changes nothing, in either form.
    auto at = std::lower_bound(words_.begin(), words_.end(), a);
    if (at != words_.end() && *at == a) words_.erase(at);
    return;
  }
  words_[a / kWordBits] &= ~(std::uint64_t{1} << (a % kWordBits));
}

void attribute_set::clear() {
  if (sparse_) {
    words_.clear();
    return;
  }
  // The words are zeroed, not removed: the dense form must keep its full length.
  for (std::uint64_t& w : words_) w = 0;
}

bool attribute_set::contains_sparse(attribute_id a) const {
  return std::binary_search(words_.begin(), words_.end(), a);
}

std::size_t attribute_set::count() const {
  if (sparse_) return words_.size();
  std::size_t n = 0;
  for (std::uint64_t w : words_) {
    n += bits_in(w);
  }
  return n;
}

bool attribute_set::empty() const {
  if (sparse_) return words_.empty();
  for (std::uint64_t w : words_) {
    if (w != 0) return false;
  }
  return true;
}

bool attribute_set::is_subset_of(const attribute_set& other) const {
  assert(universe_size_ == other.universe_size_);
  if (sparse_) {
    if (other.sparse_) {
      // A linear merge, which relies on both lists being ascending.
      return std::includes(other.words_.begin(), other.words_.end(),
                           words_.begin(), words_.end());
    }
    for (std::uint64_t a : words_) {
      if (!bit_of(other.words_, a)) return false;
    }
    return true;
  }
  if (other.sparse_) {
    // More members than the other set rules out a subset before any lookup; otherwise this set has
    // no more members than the other's short list, and each is looked up there.
    if (count() > other.words_.size()) return false;
    for (attribute_id a = first(); a != npos; a = next(a)) {
      if (!other.contains(a)) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if ((words_[i] & ~other.words_[i]) != 0) return false;
  }
  return true;
}

bool attribute_set::intersects(const attribute_set& other) const {
  assert(universe_size_ == other.universe_size_);
  if (sparse_ || other.sparse_) {
    // Walks a sparse side and looks its ids up in the other, whatever form that has; the answer is
    // symmetric, so the swap of roles is harmless.
    const attribute_set& few = sparse_ ? *this : other;
    const attribute_set& rest = sparse_ ? other : *this;
    for (std::uint64_t a : few.words_) {
      if (rest.contains(static_cast<attribute_id>(a))) return true;
    }
    return false;
  }
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if ((words_[i] & other.words_[i]) != 0) return true;
  }
  return false;
}

attribute_set& attribute_set::operator|=(const attribute_set& other) {
  assert(universe_size_ == other.universe_size_);
  if (other.sparse_) {
    if (sparse_) {
      std::vector<std::uint64_t> merged;
      merged.reserve(words_.size() + other.words_.size());
      // The union drops ids found in both lists, so the limit is checked on the merged size, not
      // on the sum of the two.
      std::set_union(words_.begin(), words_.end(), other.words_.begin(),
                     other.words_.end(), std::back_inserter(merged));
      words_.swap(merged);
      if (words_.size() > sparse_limit()) densify();
      return *this;
    }
    for (std::uint64_t a : other.words_) {
      words_[a / kWordBits] |= std::uint64_t{1} << (a % kWordBits);
    }
    return *this;
  }
  // With a dense operand this set must be dense too, so that both have the same number of words
  // for the loop below.
  densify();
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
  return *this;
}

attribute_set& attribute_set::operator&=(const attribute_set& other) {
  assert(universe_size_ == other.universe_size_);
  if (sparse_) {
    words_.erase(
        std::remove_if(words_.begin(), words_.end(),
                       [&](std::uint64_t a) {
                         return !other.contains(static_cast<attribute_id>(a));
                       }),
        words_.end());
    return *this;
  }
  if (other.sparse_) {  // the result has no more members than other
    std::vector<std::uint64_t> kept;
    for (std::uint64_t a : other.words_) {
      // Filtering the other's ascending list leaves `kept` ascending, as the sparse form requires.
      if (bit_of(words_, static_cast<attribute_id>(a))) kept.push_back(a);
    }
    kept.shrink_to_fit();
    // words_ changes from bits to ids here, so sparse_ has to change with it.
    words_.swap(kept);
    sparse_ = true;
    return *this;
  }
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i] &= other.words_[i];
  return *this;
}

attribute_set& attribute_set::operator-=(const attribute_set& other) {
  assert(universe_size_ == other.universe_size_);
  if (sparse_) {
    words_.erase(
        std::remove_if(words_.begin(), words_.end(),
                       [&](std::uint64_t a) {
                         return other.contains(static_cast<attribute_id>(a));
                       }),
        words_.end());
    return *this;
  }
  if (other.sparse_) {
    for (std::uint64_t a : other.words_) {
      words_[a / kWordBits] &= ~(std::uint64_t{1} << (a % kWordBits));
    }
    return *this;
  }
  // The complement sets the unused high bits of the other's last word, but they are zero in words_
  // and the AND keeps them so.
  for (std::size_t i = 0; i < words_.size(); ++i) words_[i] &= ~other.words_[i];
  return *this;
}

attribute_id attribute_set::first() const {
  if (sparse_) {
    return words_.empty() ? npos : static_cast<attribute_id>(words_.front());
  }
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if (words_[i] != 0) {
      return static_cast<attribute_id>(
          i * kWordBits + static_cast<std::size_t>(lowest_bit(words_[i])));
    }
  }
  return npos;
}

// Together with first() this walks the members in ascending order; `after` need not be a member
// itself.
attribute_id attribute_set::next(attribute_id after) const {
  // Widened before adding 1, so that the largest id cannot wrap round to 0.
  std::size_t from = std::size_t{after} + 1;
  if (after == npos || from >= universe_size_) return npos;
  if (sparse_) {
    auto at = std::upper_bound(words_.begin(), words_.end(), after);
    return at == words_.end() ? npos : static_cast<attribute_id>(*at);
  }
  std::size_t i = from / kWordBits;
  // Masks off the ids up to `after`. After 66, `from` is 67: word 1 with its lowest 3 bits
  // cleared. After 63, `from` is 64: word 1 whole.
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
  if (sparse_) return std::vector<attribute_id>(words_.begin(), words_.end());
  std::vector<attribute_id> out;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    // w & (w - 1) clears the lowest set bit, so the loop runs once per member, in ascending order.
    for (std::uint64_t w = words_[i]; w != 0; w &= w - 1) {
      out.push_back(static_cast<attribute_id>(
          i * kWordBits + static_cast<std::size_t>(lowest_bit(w))));
    }
  }
  return out;
}

std::vector<std::uint64_t> attribute_set::words() const {
  if (!sparse_) return words_;
  std::vector<std::uint64_t> out(words_for(universe_size_), 0);
  for (std::uint64_t a : words_) {
    out[a / kWordBits] |= std::uint64_t{1} << (a % kWordBits);
  }
  return out;
}

void attribute_set::append_words_to(std::vector<std::uint64_t>& out) const {
  if (!sparse_) {
    out.insert(out.end(), words_.begin(), words_.end());
    return;
  }
  // Taken before the resize: the new words start here, and what `out` already held stays. Either
  // form appends the same number of words for a given universe.
  const std::size_t base = out.size();
  out.resize(base + words_for(universe_size_), 0);
  for (std::uint64_t a : words_) {
    out[base + a / kWordBits] |= std::uint64_t{1} << (a % kWordBits);
  }
}

// `words` must point to as many words as the dense form of this universe has; no length is passed
// to check it.
bool attribute_set::equals_words(const std::uint64_t* words) const {
  if (!sparse_) return std::equal(words_.begin(), words_.end(), words);
  auto id = words_.begin();
  const std::size_t n = words_for(universe_size_);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t w = 0;
    // One cursor runs through the ascending ids while each word is rebuilt in turn, so no dense
    // copy is allocated. Ids 3 and 70 give word 0 = 8 and word 1 = 64.
    for (; id != words_.end() && *id / kWordBits == i; ++id) {
      w |= std::uint64_t{1} << (*id % kWordBits);
    }
    if (w != words[i]) return false;
  }
  return true;
}

std::size_t attribute_set::hash() const {
  // 64-bit mix per word (splitmix64's finaliser): keys differing in one bit
  // land far apart. A sparse set mixes the words it would have, so both
  // forms of one value hash alike.
  std::uint64_t h = universe_size_;
  // Each result feeds the next call, so the order of the words counts as well as their values.
  auto mix = [&h](std::uint64_t w) {
    std::uint64_t z = (h ^ w) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    h = z ^ (z >> 31);
  };
  if (!sparse_) {
    for (std::uint64_t w : words_) mix(w);
    return static_cast<std::size_t>(h);
  }
  auto id = words_.begin();
  const std::size_t n = words_for(universe_size_);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t w = 0;
    for (; id != words_.end() && *id / kWordBits == i; ++id) {
      w |= std::uint64_t{1} << (*id % kWordBits);
    }
    // Words without members are mixed in too, as the dense loop does; skipping them would give the
    // two forms different hashes.
    mix(w);
  }
  return static_cast<std::size_t>(h);
}

bool operator==(const attribute_set& x, const attribute_set& y) {
  if (x.universe_size_ != y.universe_size_) return false;
  if (!x.sparse_ && !y.sparse_) return x.words_ == y.words_;
  // Ascending lists without duplicates are unique for a set, so comparing the elements suffices.
  if (x.sparse_ && y.sparse_) return x.words_ == y.words_;
  const attribute_set& few = x.sparse_ ? x : y;
  const attribute_set& rest = x.sparse_ ? y : x;
  // Equal sizes and a subset one way mean equality; the sparse side is the one walked.
  return few.words_.size() == rest.count() && few.is_subset_of(rest);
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

namespace {

// The set order over member lists walked in step.
// Out of line: the word loop below is the hot path.
__attribute__((noinline)) int compare_members(const attribute_set& x,
                                              const attribute_set& y) {
  attribute_id a = x.first();
  attribute_id b = y.first();
  while (a != attribute_set::npos && b != attribute_set::npos) {
    if (a != b) return a < b ? -1 : 1;
    a = x.next(a);
    b = y.next(b);
  }
  // The loop ends when a list runs out; equal here means both ran out together.
  if (a == b) return 0;
  return a == attribute_set::npos ? -1 : 1;  // the shorter is a prefix
}

}  // namespace

int compare_in_set_order(const attribute_set& x, const attribute_set& y) {
  if (x.sparse_ || y.sparse_) return compare_members(x, y);
  // Both lists agree up to the lowest member d in which they differ. The set
  // holding d comes first unless the other has no member above d, in which
  // case the other is a proper prefix of it.
  const std::vector<std::uint64_t>& a = x.words_;
  const std::vector<std::uint64_t>& b = y.words_;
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
    // At least one vector has exactly n words, so both flags cannot be true: equal flags mean
    // neither set has more.
    if (more_x == more_y) return 0;
    return more_x ? 1 : -1;  // the other is a prefix
  }
  const std::uint64_t diff = a[i] ^ b[i];
  // Isolates the lowest differing bit, the d of the comment above. For {1,3} and {1,5}, diff is 40
  // and bit is 8, so d is 3.
  const std::uint64_t bit = diff & (~diff + 1);
  const bool in_x = (a[i] & bit) != 0;
  const std::vector<std::uint64_t>& other = in_x ? b : a;
  // Does `other` hold a member above d?
  bool above = (other[i] & ~(bit | (bit - 1))) != 0;
  // Later words hold only ids above d, so any nonzero one settles it.
  for (std::size_t k = i + 1; !above && k < other.size(); ++k) {
    above = other[k] != 0;
  }
  // With x = {1,3}: against {1,5} the other has 5 above d, so x comes first; against {1} it has
  // nothing above, so {1} is a prefix and x comes second.
  if (in_x) return above ? -1 : 1;
  return above ? 1 : -1;
}

}  // namespace fdkeys
