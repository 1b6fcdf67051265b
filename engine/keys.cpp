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
#include <cassert>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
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
    k.append_words_to(data_);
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
      if (hashes_[i] == h && k.equals_words(data_.data() + i * words_)) {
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

/// Shrinks superkeys of U to keys, attributes dropped in ascending order
/// while the rest is still a superkey.
///
/// Testing R - a with a full closure costs the whole list each time, so
/// reducing U itself would be quadratic. But R is a superkey, so R - a is
/// one exactly when a lies in (R - a)+, and only what lies outside R - a
/// has to be derived: each dependency keeps the count of its left-side
/// attributes outside R (`missing_`), and a test starts from the
/// dependencies that bring in an attribute outside R - a and need nothing
/// outside it, then follows what those bring in. A test costs what lies
/// outside R, not what lies inside.
class superkey_reducer {
 public:
  explicit superkey_reducer(const schema& s)
      : deps_(s.dependencies()), n_(s.attribute_count()) {
    assert(deps_.size() < std::numeric_limits<index>::max());
    users_.resize(n_);
    brings_.resize(n_);
    right_begin_.push_back(0);
    attribute_set derived = s.empty_set();
    for (std::size_t i = 0; i < deps_.size(); ++i) {
      const dependency& d = deps_[i];
      index size = 0;
      for (attribute_id a = d.lhs.first(); a != attribute_set::npos;
           a = d.lhs.next(a)) {
        users_[a].push_back(static_cast<index>(i));
        ++size;
      }
      lhs_size_.push_back(size);
      for (attribute_id a = d.rhs.first(); a != attribute_set::npos;
           a = d.rhs.next(a)) {
        if (!d.lhs.contains(a)) {
          brings_[a].push_back(static_cast<index>(i));
          right_.push_back(a);
        }
      }
      right_begin_.push_back(right_.size());
      derived |= d.rhs - d.lhs;
    }
    fixed_ = s.all() - derived;
    missing_.resize(deps_.size());
    pending_.resize(deps_.size());
    stamp_.assign(deps_.size(), 0);
    have_.assign(n_, 0);
  }

  /// r must be a superkey of U; it becomes the key inside it.
  void reduce(attribute_set& r) {
    missing_ = lhs_size_;
    outside_.clear();
    for (std::size_t a = 0; a < n_; ++a) {
      const attribute_id id = static_cast<attribute_id>(a);
      if (!r.contains(id)) {
        outside_.push_back(id);
      } else {
        for (index i : users_[a]) --missing_[i];
      }
    }
    for (attribute_id a = r.first(); a != attribute_set::npos; a = r.next(a)) {
      if (fixed_.contains(a) || !derivable_without(r, a)) continue;
      r.erase(a);
      outside_.push_back(a);
      for (index i : users_[a]) ++missing_[i];
    }
  }

  [[nodiscard]] const attribute_set& fixed() const { return fixed_; }

 private:
  // Whether a lies in (r - a)+.
  bool derivable_without(const attribute_set& r, attribute_id a) {
    if (++epoch_ == 0) {  // wrapped: no stamp may look current
      std::fill(stamp_.begin(), stamp_.end(), 0);
      std::fill(have_.begin(), have_.end(), 0);
      epoch_ = 1;
    }
    queue_.clear();
    // Left-side attributes of dependency i outside r - a.
    auto pending = [&](index i) -> index& {
      if (stamp_[i] != epoch_) {
        stamp_[i] = epoch_;
        pending_[i] = missing_[i] + (deps_[i].lhs.contains(a) ? 1u : 0u);
      }
      return pending_[i];
    };
    auto derive = [&](attribute_id b) {
      if (have_[b] == epoch_) return false;
      have_[b] = epoch_;
      queue_.push_back(b);
      return b == a;
    };
    auto seed = [&](attribute_id b) {
      for (index i : brings_[b]) {
        if (pending(i) == 0) return derive(b);
      }
      return false;
    };
    if (seed(a)) return true;
    for (attribute_id b : outside_) {
      if (seed(b)) return true;
    }
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      for (index i : users_[queue_[head]]) {
        if (--pending(i) != 0) continue;
        for (std::size_t at = right_begin_[i]; at < right_begin_[i + 1]; ++at) {
          const attribute_id c = right_[at];
          if ((c == a || !r.contains(c)) && derive(c)) return true;
        }
      }
    }
    return false;
  }

  const dependency_list& deps_;
  std::size_t n_;
  using index = std::uint32_t;  // of a dependency: half the memory of size_t
  std::vector<std::vector<index>> users_;   // attribute -> lhs holders
  std::vector<std::vector<index>> brings_;  // attribute -> in rhs - lhs
  // rhs - lhs of dependency i: right_[right_begin_[i] .. right_begin_[i + 1])
  std::vector<std::size_t> right_begin_;
  std::vector<attribute_id> right_;
  attribute_set fixed_;  // in no dependency's rhs - lhs: in every key
  std::vector<index> lhs_size_;
  std::vector<index> missing_;         // lhs attributes outside r
  std::vector<attribute_id> outside_;  // U - r
  // Scratch of one test, valid where the stamp is the test's epoch.
  std::vector<index> pending_;
  std::vector<std::uint32_t> stamp_;
  std::vector<std::uint32_t> have_;  // attribute derived in this test
  std::uint32_t epoch_ = 0;
  std::vector<attribute_id> queue_;
};

/// The ways to reduce a superkey r: by full closures of r - a when r is
/// small (each costs what r reaches), by the reducer when r is a large part
/// of U (it pays for U once per reduction, then for what lies outside r),
/// and by halving when r is large: a test of the reducer follows the chain
/// outside r, which on a long cycle grows with every attribute dropped, so
/// reducing U there is quadratic; halving needs near |key| log |U| closures.
class key_reduction {
 public:
  explicit key_reduction(const schema& s)
      : schema_(s), reducer_(s), n_(s.attribute_count()) {}

  void reduce(attribute_set& r) {
    const std::size_t size = r.count();
    if (size > 64) {  // a long chain outside r makes the reducer quadratic
      std::vector<attribute_id> members;
      for (attribute_id a = r.first(); a != attribute_set::npos;
           a = r.next(a)) {
        if (!reducer_.fixed().contains(a)) members.push_back(a);
      }
      if (members.size() > 64) {  // else the reducer's tests are few
        halving(r, members);
        return;
      }
    }
    if (4 * size >= n_) {
      reducer_.reduce(r);
      return;
    }
    for (attribute_id a = r.first(); a != attribute_set::npos; a = r.next(a)) {
      if (reducer_.fixed().contains(a)) continue;
      r.erase(a);
      if (!is_superkey(r)) r.insert(a);
    }
  }
  // The same key as dropping one attribute at a time in ascending order:
  // when r minus a run of them is still a superkey, that order would drop
  // each of the run (every set on the way holds r minus the run), so the
  // run goes at once; else its halves are tried in turn, the lower first.
  // `members`: those of r that may go, ascending.
  void halving(attribute_set& r, const std::vector<attribute_id>& members) {
    std::vector<std::pair<std::size_t, std::size_t>> todo{{0, members.size()}};
    while (!todo.empty()) {
      const auto [begin, end] = todo.back();
      todo.pop_back();
      if (begin == end) continue;
      for (std::size_t i = begin; i < end; ++i) r.erase(members[i]);
      if (is_superkey(r)) continue;
      for (std::size_t i = begin; i < end; ++i) r.insert(members[i]);
      if (end - begin == 1) continue;
      const std::size_t middle = begin + (end - begin) / 2;
      todo.emplace_back(middle, end);
      todo.emplace_back(begin, middle);
    }
  }
  [[nodiscard]] const attribute_set& fixed() const { return reducer_.fixed(); }
  [[nodiscard]] bool is_superkey(const attribute_set& r) {
    if (!engine_) engine_.emplace(schema_);  // many searches never need it
    if (tick && ++tests_ % 256 == 0) tick();
    return engine_->is_superkey(r);
  }
  /// Called every few hundred tests, so one long reduction shows progress.
  std::function<void()> tick;

 private:
  const schema& schema_;
  superkey_reducer reducer_;
  std::optional<closure_engine> engine_;
  std::size_t n_;
  std::size_t tests_ = 0;
};

/// Every key at once, for a schema with few attributes that some dependency
/// can derive (the others, `fixed`, are in every key): a table over all
/// subsets Z of those attributes, where fixed + Z is a superkey exactly when
/// Z is everything or some dependency that applies to Z brings in what Z
/// lacks and Z with it is a superkey. Costs |Z|·2^|Z| whatever the number
/// of keys and dependencies, where Lucchesi and Osborn pay for every key
/// with every dependency: rich dependency sets, such as those found in a
/// table, have tens of thousands of keys over twenty attributes.
class subset_table {
 public:
  static constexpr std::size_t max_derived = 24;  // 2^24 masks: 64 MB

  subset_table(const schema& s, const attribute_set& fixed) : schema_(s) {
    for (attribute_id a = 0; a < s.attribute_count(); ++a) {
      if (!fixed.contains(a)) derived_.push_back(a);
    }
    bit_of_.assign(s.attribute_count(), 0);
    for (std::size_t i = 0; i < derived_.size(); ++i) {
      bit_of_[derived_[i]] = mask{1} << i;
    }
    fixed_ = fixed;
  }

  [[nodiscard]] std::size_t size() const { return derived_.size(); }

  /// The keys, unordered; nullopt when progress stopped the work.
  std::optional<std::vector<attribute_set>> keys(
      const std::function<bool(std::size_t)>& progress,
      std::size_t keys_so_far) {
    const std::size_t n = derived_.size();
    const mask all = n == 0 ? 0 : static_cast<mask>((mask{1} << n) - 1);
    const std::size_t count = std::size_t{1} << n;
    // Progress every 2^18 subsets or so.
    std::size_t work = 0;
    std::size_t next_call = std::size_t{1} << 18;
    auto stop = [&](std::size_t more_work) {
      work += more_work;
      if (!progress || work < next_call) return false;
      next_call = work + (std::size_t{1} << 18);
      return !progress(keys_so_far);
    };
    // brings[Z]: what the dependencies whose left side lies in fixed + Z
    // bring in (a sum over subsets, one attribute at a time).
    std::vector<mask> brings(count, 0);
    for (const dependency& d : schema_.dependencies()) {
      brings[to_mask(d.lhs)] |= to_mask(d.rhs) & ~to_mask(d.lhs);
    }
    for (std::size_t bit = 1; bit < count; bit <<= 1) {
      for (std::size_t base = 0; base < count; base += 2 * bit) {
        for (std::size_t z = base; z < base + bit; ++z) {
          brings[z + bit] |= brings[z];
        }
        if (stop(bit)) return std::nullopt;
      }
    }
    // Superkeys from the top down: Z with what it brings lies above Z.
    constexpr mask kSuperkey = mask{1} << 31;
    for (std::size_t z = count; z-- > 0;) {
      const auto set = static_cast<mask>(z);
      const mask more = brings[z] & all & ~set;
      const bool superkey =
          set == all || (more != 0 && (brings[set | more] & kSuperkey) != 0);
      brings[z] = superkey ? kSuperkey : 0;
      if (stop(1)) return std::nullopt;
    }
    std::vector<attribute_set> found;
    for (std::size_t z = 0; z < count; ++z) {
      if ((brings[z] & kSuperkey) == 0) {
        if (stop(1)) return std::nullopt;
        continue;
      }
      bool minimal = true;
      for (mask rest = static_cast<mask>(z); rest != 0 && minimal;
           rest &= rest - 1) {
        const mask smaller = static_cast<mask>(z) & ~(rest & (~rest + 1));
        minimal = (brings[smaller] & kSuperkey) == 0;
      }
      if (stop(1)) return std::nullopt;
      if (!minimal) continue;
      attribute_set k = fixed_;
      for (mask rest = static_cast<mask>(z); rest != 0; rest &= rest - 1) {
        k.insert(derived_[static_cast<std::size_t>(__builtin_ctz(rest))]);
      }
      found.push_back(std::move(k));
      if (progress && !progress(std::max(keys_so_far, found.size()))) {
        return std::nullopt;
      }
    }
    return found;
  }

 private:
  using mask = std::uint32_t;
  [[nodiscard]] mask to_mask(const attribute_set& x) const {
    mask m = 0;
    for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
      m |= bit_of_[a];
    }
    return m;
  }

  const schema& schema_;
  std::vector<attribute_id> derived_;  // bit i of a mask is derived_[i]
  std::vector<mask> bit_of_;           // 0 for a fixed attribute
  attribute_set fixed_;
};

}  // namespace

attribute_set reduce_to_key(const schema& s, const attribute_set& k) {
  key_reduction reduction(s);
  attribute_set key = k;
  if (reduction.is_superkey(key)) reduction.reduce(key);
  return key;
}

key_search_result candidate_keys(const schema& s,
                                 const key_search_options& options) {
  const dependency_list& deps = s.dependencies();
  const std::size_t n = s.attribute_count();
  key_reduction reducer(s);

  // For each attribute a, the dependencies whose new right side holds a.
  std::vector<std::vector<std::size_t>> brings(n);
  for (std::size_t i = 0; i < deps.size(); ++i) {
    const attribute_set& y = deps[i].rhs;
    for (attribute_id a = y.first(); a != attribute_set::npos; a = y.next(a)) {
      if (!deps[i].lhs.contains(a)) brings[a].push_back(i);
    }
  }

  key_search_result result;
  key_table table((s.attribute_count() + 63) / 64);
  if (options.progress) {
    reducer.tick = [&] { options.progress(table.size()); };
  }
  std::vector<key_origin> origins;
  std::size_t steps = 0;
  bool stopped = false;

  attribute_set candidate = s.all();
  reducer.reduce(candidate);
  table.insert(candidate);
  if (options.record_origins) origins.push_back({});
  if (options.progress && !options.progress(table.size())) stopped = true;

  // Once the search has done about as much work as the table of subsets
  // costs, that table finishes the list (it cannot say which key came from
  // where, nor which keys come first).
  std::optional<subset_table> subsets;
  if (options.max_keys == 0 && !options.record_origins &&
      options.method != key_search_method::lucchesi_osborn &&
      n - reducer.fixed().count() <= subset_table::max_derived) {
    subsets.emplace(s, reducer.fixed());
  }
  const std::size_t budget =
      subsets && options.method == key_search_method::automatic
          ? std::size_t{2} << subsets->size()
          : 0;
  std::size_t work = 0;
  bool by_subsets = false;

  attribute_set key = s.empty_set();
  attribute_set superkey = s.empty_set();
  std::vector<std::size_t> seen(deps.size(), 0);  // dependency -> key + 1
  for (std::size_t next = 0; !stopped && !by_subsets && next < table.size();
       ++next) {
    table.copy_into(next, key);
    for (attribute_id a = key.first();
         !stopped && !by_subsets && a != attribute_set::npos; a = key.next(a)) {
      for (std::size_t i : brings[a]) {
        if (seen[i] == next + 1) continue;
        seen[i] = next + 1;
        if (subsets && ++work > budget) {  // all_subsets: at once
          by_subsets = true;
          break;
        }
        superkey = key;
        superkey -= deps[i].rhs;
        superkey |= deps[i].lhs;
        if (!table.contains(superkey)) {
          candidate = superkey;
          work += n + deps.size();  // a reduction: closures over F
          reducer.reduce(candidate);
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

  std::vector<attribute_set> found;
  std::optional<std::vector<attribute_set>> all_keys;
  if (by_subsets) all_keys = subsets->keys(options.progress, table.size());
  if (all_keys) {
    found = std::move(*all_keys);
  } else {
    stopped = stopped || by_subsets;  // progress stopped the table
    found.assign(table.size(), s.empty_set());
    for (std::size_t i = 0; i < found.size(); ++i) table.copy_into(i, found[i]);
  }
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
