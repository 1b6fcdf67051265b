// keys.cpp - Every candidate key, after Lucchesi and Osborn.
//
// The key list is complete exactly when, for each key k and dependency
// X -> Y, the superkey X + (k - Y) contains some listed key. Rather than test
// that superkey against every known key, the search reduces it to a key
// (which lies inside it) and looks that up in a hash table: once every such
// reduced key is listed, every such superkey holds a listed key, so the list
// is complete. Only dependencies whose new right side (Y - X) meets k can give
// anything new: otherwise the superkey contains k itself.

#include "keys.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "closure.h"

namespace fdkeys {
namespace {

/// Keys found so far, stored flat (words per key) and indexed by an open
/// addressing table of their positions: no allocation per key.
class key_table {
 public:
  explicit key_table(std::size_t words) : words_(words), slots_(64, kEmpty) {}

  [[nodiscard]] std::size_t size() const { return hashes_.size(); }
  [[nodiscard]] bool contains(const attribute_set& k) const {
    return slots_[find_slot(k, k.hash())] != kEmpty;
  }
  /// Adds k unless present; true when added.
  bool insert(const attribute_set& k) {
    const std::size_t h = k.hash();
    const std::size_t slot = find_slot(k, h);
    if (slots_[slot] != kEmpty) return false;
    data_.insert(data_.end(), k.words().begin(), k.words().end());
    slots_[slot] = hashes_.size();
    hashes_.push_back(h);
    if (2 * hashes_.size() > slots_.size()) grow();
    return true;
  }
  /// Key i into out, which has the schema's size already.
  void copy_into(std::size_t i, attribute_set& out) const {
    out.clear();
    const std::uint64_t* w = data_.data() + i * words_;
    for (std::size_t b = 0; b < words_; ++b) {
      for (std::uint64_t bits = w[b]; bits != 0; bits &= bits - 1) {
        out.insert(static_cast<attribute_id>(
            b * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))));
      }
    }
  }

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  [[nodiscard]] std::size_t find_slot(const attribute_set& k,
                                      std::size_t h) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = h & mask;
    for (;;) {
      const std::size_t i = slots_[slot];
      if (i == kEmpty) return slot;
      if (hashes_[i] == h &&
          std::equal(k.words().begin(), k.words().end(),
                     data_.begin() + static_cast<std::ptrdiff_t>(i * words_))) {
        return slot;
      }
      slot = (slot + 1) & mask;
    }
  }
  void grow() {
    std::vector<std::size_t> bigger(slots_.size() * 2, kEmpty);
    const std::size_t mask = bigger.size() - 1;
    for (std::size_t i = 0; i < hashes_.size(); ++i) {
      std::size_t slot = hashes_[i] & mask;
      while (bigger[slot] != kEmpty) slot = (slot + 1) & mask;
      bigger[slot] = i;
    }
    slots_.swap(bigger);
  }

  std::size_t words_;
  std::vector<std::uint64_t> data_;
  std::vector<std::size_t> hashes_;  // per key, in the order found
  std::vector<std::size_t> slots_;   // power of two, at most half full
};

/// Attributes that no dependency can bring in: they lie in every key, so the
/// reduction never tries to drop them.
attribute_set never_derived(const schema& s) {
  attribute_set derived = s.empty_set();
  for (const dependency& d : s.dependencies()) derived |= d.rhs - d.lhs;
  return s.all() - derived;
}

/// Drops k's attributes in ascending order while the rest is a superkey.
void reduce_in_place(closure_engine& engine, const attribute_set& fixed,
                     attribute_set& k) {
  for (attribute_id a = k.first(); a != attribute_set::npos; a = k.next(a)) {
    if (fixed.contains(a)) continue;
    k.erase(a);
    if (!engine.is_superkey(k)) k.insert(a);
  }
}

}  // namespace

attribute_set reduce_to_key(const schema& s, const attribute_set& k) {
  closure_engine engine(s);
  attribute_set key = k;
  if (!engine.is_superkey(key)) return key;
  reduce_in_place(engine, never_derived(s), key);
  return key;
}

key_search_result candidate_keys(const schema& s,
                                 const key_search_options& options) {
  const dependency_list& deps = s.dependencies();
  const std::size_t n = s.attribute_count();
  closure_engine engine(s);
  const attribute_set fixed = never_derived(s);

  // For each attribute a, the dependencies whose new right side holds a.
  std::vector<std::vector<std::size_t>> brings(n);
  for (std::size_t i = 0; i < deps.size(); ++i) {
    const attribute_set& y = deps[i].rhs;
    for (attribute_id a = y.first(); a != attribute_set::npos; a = y.next(a)) {
      if (!deps[i].lhs.contains(a)) brings[a].push_back(i);
    }
  }

  key_search_result result;
  key_table table(s.all().words().size());
  std::vector<key_origin> origins;
  std::size_t steps = 0;
  bool stopped = false;

  attribute_set candidate = s.all();
  reduce_in_place(engine, fixed, candidate);
  table.insert(candidate);
  if (options.record_origins) origins.push_back({});
  if (options.progress && !options.progress(table.size())) stopped = true;

  attribute_set key = s.empty_set();
  attribute_set superkey = s.empty_set();
  std::vector<std::size_t> seen(deps.size(), 0);  // dependency -> key + 1
  for (std::size_t next = 0; !stopped && next < table.size(); ++next) {
    table.copy_into(next, key);
    for (attribute_id a = key.first(); !stopped && a != attribute_set::npos;
         a = key.next(a)) {
      for (std::size_t i : brings[a]) {
        if (seen[i] == next + 1) continue;
        seen[i] = next + 1;
        superkey = key;
        superkey -= deps[i].rhs;
        superkey |= deps[i].lhs;
        if (!table.contains(superkey)) {
          candidate = superkey;
          reduce_in_place(engine, fixed, candidate);
          if (!table.contains(candidate)) {
            if (options.max_keys != 0 && table.size() == options.max_keys) {
              stopped = true;  // key max_keys + 1 exists: the list is cut
              break;
            }
            table.insert(candidate);
            if (options.record_origins) {
              origins.push_back({false, key, i, superkey});
            }
            if (options.progress && !options.progress(table.size())) {
              stopped = true;
              break;
            }
            continue;
          }
        }
        if (options.progress && ++steps % 4096 == 0 &&
            !options.progress(table.size())) {
          stopped = true;
          break;
        }
      }
    }
  }

  std::vector<attribute_set> found(table.size(), s.empty_set());
  for (std::size_t i = 0; i < found.size(); ++i) table.copy_into(i, found[i]);
  std::vector<std::size_t> order(found.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return compare_in_set_order(found[x], found[y]) < 0;
  });
  result.keys.reserve(found.size());
  for (std::size_t i : order) {
    result.keys.push_back(std::move(found[i]));
    if (options.record_origins) result.origins.push_back(std::move(origins[i]));
  }
  result.complete = !stopped;
  return result;
}

prime_split split_prime(const schema& s,
                        const std::vector<attribute_set>& keys) {
  prime_split out{s.empty_set(), s.empty_set()};
  for (const attribute_set& k : keys) out.prime |= k;
  out.nonprime = s.all() - out.prime;
  return out;
}

}  // namespace fdkeys
