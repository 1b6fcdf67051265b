// approximate.cpp - The lattice of column sets, level by level, with the rows
// to remove counted on stripped partitions (in memory) or by a counter (a
// server).
//
// A set Z of level l is visited only when every subset Z - {b} of level
// l - 1 was kept. Its candidates are the columns A outside Z that no subset
// determines within the bound (the intersection of the subsets' open
// columns): since the rows to remove only shrink as a left side grows, a
// candidate within the bound is a minimal dependency, and one beyond it
// stays open. A set is kept while a column is open or a key is still to
// find above it; a set not kept ends every branch above it.

#include "discovery/approximate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "discovery/column_bits.h"
#include "discovery/workers.h"

namespace fdkeys {

std::size_t error_bound::rows_allowed(std::size_t rows) const {
  // rows x numerator is exact; __extension__ keeps -Wpedantic quiet, and
  // only a typedef takes it.
  __extension__ typedef unsigned __int128 wide;  // NOLINT(modernize-use-using)
  const wide product = static_cast<wide>(rows) * numerator;
  return static_cast<std::size_t>(product / denominator);
}

bool parse_error_bound(const std::string& text, error_bound& out) {
  std::size_t i = 0;
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  std::size_t digits = 0;
  // 18 digits in all keep numerator and denominator below 10^19.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (++digits > 18) return false;
    numerator = numerator * 10 + static_cast<std::uint64_t>(text[i++] - '0');
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++digits > 18) return false;
      numerator = numerator * 10 + static_cast<std::uint64_t>(text[i++] - '0');
      denominator *= 10;
    }
    if (i == first && digits == 0) return false;
  }
  if (digits == 0) return false;
  if (i < text.size() && text[i] == '%') {
    ++i;
    if (denominator > 1'000'000'000'000'000ULL / 100) return false;
    denominator *= 100;
  }
  if (i != text.size() || numerator >= denominator) return false;
  out.numerator = numerator;
  out.denominator = denominator;
  out.text = text;
  return true;
}

namespace {

using row_id = std::uint32_t;
constexpr std::uint32_t no_slot = std::numeric_limits<std::uint32_t>::max();

/// The groups of rows equal on a set that hold at least two rows, each
/// group's rows contiguous and ascending.
struct stripped {
  std::vector<row_id> rows;
  std::vector<std::uint32_t> begin{0};  // group g: rows[begin[g], begin[g+1])
  [[nodiscard]] std::size_t groups() const {
    return begin.empty() ? 0 : begin.size() - 1;
  }
  /// Rows beyond the first of each group: a key's rows to remove.
  [[nodiscard]] std::size_t surplus() const { return rows.size() - groups(); }
};

// One worker's tables by code. `tally` is all zero between groups: a
// group counts its values into it, then clears what it counted, with no
// test a row.
struct scratch {
  std::vector<std::uint32_t> tally, slot;
  std::vector<std::uint32_t> used;
  explicit scratch(std::size_t codes) : tally(codes, 0), slot(codes, 0) {}
};

// OUT: the groups of IN split by CODES, each in the order of its first row.
void refine(const stripped& in, const std::uint32_t* codes, stripped& out,
            scratch& s) {
  out.rows.clear();
  out.begin.assign(1, 0);
  out.rows.reserve(in.rows.size());
  std::uint32_t* tally = s.tally.data();  // zero between groups
  std::uint32_t* slot = s.slot.data();
  std::vector<std::uint32_t>& used = s.used;
  for (std::size_t g = 0; g < in.groups(); ++g) {
    const row_id* first = in.rows.data() + in.begin[g];
    const row_id* last = in.rows.data() + in.begin[g + 1];
    if (last - first == 2) {
      if (codes[first[0]] == codes[first[1]]) {
        out.rows.push_back(first[0]);
        out.rows.push_back(first[1]);
        out.begin.push_back(static_cast<std::uint32_t>(out.rows.size()));
      }
      continue;
    }
    used.clear();
    for (const row_id* r = first; r != last; ++r) {
      const std::uint32_t c = codes[*r];
      if (tally[c]++ == 0) used.push_back(c);
    }
    auto at = static_cast<std::uint32_t>(out.rows.size());
    for (std::uint32_t c : used) {
      if (tally[c] >= 2) {
        slot[c] = at;
        at += tally[c];
        out.begin.push_back(at);
      } else {
        slot[c] = no_slot;
      }
      tally[c] = 0;
    }
    out.rows.resize(at);
    row_id* place = out.rows.data();
    for (const row_id* r = first; r != last; ++r) {
      std::uint32_t& where = slot[codes[*r]];
      if (where != no_slot) place[where++] = *r;
    }
  }
  // A level holds thousands of these: no capacity beyond the rows.
  out.rows.shrink_to_fit();
  out.begin.shrink_to_fit();
}

// The rows to remove for "the groups of P determine CODES", each row
// counted by WEIGHT (or 1); once past BOUND, some count past it.
template <bool WEIGHTED>
std::size_t rows_to_remove(const stripped& p, const std::uint32_t* codes,
                           const std::uint32_t* weight, std::size_t bound,
                           scratch& s) {
  std::uint32_t* tally = s.tally.data();  // zero between groups
  const row_id* rows = p.rows.data();
  const std::uint32_t* begin = p.begin.data();
  const std::size_t groups = p.groups();
  std::size_t total = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const row_id* first = rows + begin[g];
    const row_id* last = rows + begin[g + 1];
    if (last - first == 2) {
      if (codes[first[0]] != codes[first[1]]) {
        total += WEIGHTED ? std::min(weight[first[0]], weight[first[1]]) : 1;
      }
    } else {
      std::uint32_t best = 0, sum = 0;
      for (const row_id* r = first; r != last; ++r) {
        const std::uint32_t w = WEIGHTED ? weight[*r] : 1;
        const std::uint32_t n = tally[codes[*r]] += w;
        sum += w;
        best = n > best ? n : best;
      }
      for (const row_id* r = first; r != last; ++r) tally[codes[*r]] = 0;
      total += sum - best;
    }
    if (total > bound) return total;
  }
  return total;
}

unsigned thread_count(const approximate_options& options) {
  return options.threads != 0
             ? options.threads
             : std::max(1U, std::thread::hardware_concurrency());
}

// What a visit of one set found.
struct visit {
  std::size_t key_rows = 0;
  std::vector<std::pair<std::uint32_t, std::size_t>> found;  // A, rows
  stripped groups;  // in memory, for the sets above; else empty
};

template <std::size_t WORDS, class Counter>
class lattice {
  using bits = column_bits<WORDS>;

  struct node {
    bits set;
    bits open;  // candidates of the sets above
    bool key_open = false;
    bool exact_open = false;
    std::uint32_t next_column = 0;  // columns added above: from here on
  };
  struct plan {
    bits set;
    bits candidates;
    std::uint32_t added;
    bool key_needed, exact_needed;
  };
  struct planned {
    std::vector<plan> plans;
    std::vector<visit> visits;
  };

 public:
  lattice(std::size_t columns, std::size_t duplicate_rows, Counter& counter,
          const approximate_options& options)
      : columns_(columns),
        counter_(counter),
        options_(options),
        own_pool_(options.pool ? nullptr
                               : std::make_unique<workers>(
                                     thread_count(options), 20'000)),
        pool_(options.pool ? *options.pool : *own_pool_) {
    pool_.set_serial_work(20'000);
    const std::size_t bound = options.rows_allowed;
    keys_ = options.keys && duplicate_rows <= bound;
    exact_ = options.exact_keys && duplicate_rows == 0;
  }

  approximate_result run() {
    approximate_result result;
    bits all;
    if (options_.dependencies)
      for (std::size_t c = 0; c < columns_; ++c) all.set(c);
    plan root{bits{}, all, no_slot, keys_, exact_};
    visit v;
    if (!counter_.evaluate(no_slot, root, v, 0)) return fail(result);
    std::vector<node> level;
    take(root, v, level, result);
    counter_.start_level();
    std::size_t size = 0;  // of the sets in `level`
    while (!level.empty()) {
      std::unordered_map<bits, std::uint32_t, column_bits_hash<WORDS>> index;
      index.reserve(level.size() * 2);
      for (std::uint32_t i = 0; i < level.size(); ++i) index[level[i].set] = i;
      std::vector<planned> next(level.size());
      // Plans first: a level at the bound is cut only if something is left.
      pool_.run(
          level.size(), level.size() * columns_ * (size + 1),
          [&](std::size_t p, unsigned) {
            make_plans(level, index, p, next[p]);
          },
          [&] { return tick(); });
      if (stopped_) return fail(result);
      std::size_t planned_sets = 0;
      for (const planned& n : next) planned_sets += n.plans.size();
      if (planned_sets == 0) break;
      if (options_.max_lhs != 0 && size >= options_.max_lhs) {
        result.complete = false;
        break;
      }
      const bool keep_groups =
          options_.max_lhs == 0 || size + 1 < options_.max_lhs;
      std::atomic<bool> failed{false};
      // One item a set, not a parent: the first levels have few parents
      // and the most rows. A parent's groups go once its last child is
      // visited; a parent without children, and a set holding the last
      // column (it has none), keep none.
      std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
      items.reserve(planned_sets);
      std::vector<std::atomic<std::uint32_t>> waiting(level.size());
      for (std::uint32_t p = 0; p < level.size(); ++p) {
        next[p].visits.resize(next[p].plans.size());
        waiting[p].store(static_cast<std::uint32_t>(next[p].plans.size()));
        if (next[p].plans.empty()) counter_.release(p);
        for (std::uint32_t i = 0; i < next[p].plans.size(); ++i)
          items.emplace_back(p, i);
      }
      pool_.run(
          items.size(), planned_sets * 64,
          [&](std::size_t item, unsigned worker) {
            if (failed.load()) return;
            const auto [p, i] = items[item];
            const plan& z = next[p].plans[i];
            visit& seen = next[p].visits[i];
            if (!counter_.evaluate(p, z, seen, worker)) failed.store(true);
            if (!keep_groups || z.added + 1 == columns_ || !kept(z, seen))
              counter_.drop(seen.groups);
            if (options_.memory_limit != 0 &&
                counter_.held() > options_.memory_limit) {
              out_of_memory_.store(true);
              failed.store(true);
            }
            if (waiting[p].fetch_sub(1) == 1) counter_.release(p);
            checked_.fetch_add(1, std::memory_order_relaxed);
          },
          [&] { return tick(); });
      if (failed.load() || stopped_) return fail(result);
      std::vector<node> above;
      for (planned& n : next) {
        for (std::size_t i = 0; i < n.plans.size(); ++i)
          take(n.plans[i], n.visits[i], above, result);
        n = planned{};
      }
      level.swap(above);
      counter_.start_level();
      ++size;
    }
    return result;
  }

 private:
  approximate_result& fail(approximate_result& result) {
    result.complete = false;
    result.out_of_memory = out_of_memory_.load();
    return result;
  }

  bool tick() {
    if (!options_.progress) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_tick_ < std::chrono::milliseconds(50)) return true;
    last_tick_ = now;
    discovery_progress p;
    p.phase = "searching";
    p.candidates_checked = checked_.load(std::memory_order_relaxed);
    if (!options_.progress(p)) stopped_ = true;
    return !stopped_;
  }

  void make_plans(const std::vector<node>& level,
                  const std::unordered_map<bits, std::uint32_t,
                                           column_bits_hash<WORDS>>& index,
                  std::size_t p, planned& out) const {
    const node& x = level[p];
    for (std::size_t b = x.next_column; b < columns_; ++b) {
      plan z{x.set, x.open, static_cast<std::uint32_t>(b), x.key_open,
             x.exact_open};
      z.set.set(b);
      z.candidates.reset(b);
      bool present = true;
      x.set.for_each([&](std::size_t a) {
        if (!present) return;
        bits w = z.set;
        w.reset(a);
        const auto found = index.find(w);
        if (found == index.end()) {
          present = false;
          return;
        }
        const node& y = level[found->second];
        for (std::size_t k = 0; k < WORDS; ++k)
          z.candidates.word[k] &= y.open.word[k];
        z.key_needed = z.key_needed && y.key_open;
        z.exact_needed = z.exact_needed && y.exact_open;
      });
      if (!present) continue;
      if (z.candidates.none() && !z.key_needed && !z.exact_needed) continue;
      out.plans.push_back(z);
    }
  }

  // Whether the set stays for the level above: a column open or a key
  // still to find.
  bool kept(const plan& z, const visit& v) const {
    const std::size_t bound = options_.rows_allowed;
    if (z.key_needed && v.key_rows > bound) return true;
    if (z.exact_needed && v.key_rows > 0) return true;
    return z.candidates.count() > v.found.size();
  }

  void take(const plan& z, visit& v, std::vector<node>& level,
            approximate_result& result) {
    const std::size_t bound = options_.rows_allowed;
    node n;
    n.set = z.set;
    n.open = z.candidates;
    n.next_column = z.added == no_slot ? 0 : z.added + 1;
    std::vector<std::size_t> lhs;
    z.set.for_each([&](std::size_t c) { lhs.push_back(c); });
    for (const auto& [a, rows] : v.found) {
      n.open.reset(a);
      result.dependencies.push_back({lhs, a, rows});
    }
    if (z.key_needed && v.key_rows <= bound) {
      result.keys.push_back({lhs, v.key_rows});
    } else {
      n.key_open = z.key_needed;
    }
    if (z.exact_needed && v.key_rows == 0) {
      result.exact_keys.push_back(lhs);
    } else {
      n.exact_open = z.exact_needed;
    }
    if (!n.open.none() || n.key_open || n.exact_open) {
      level.push_back(n);
      counter_.keep(std::move(v.groups));
    }
  }

  std::size_t columns_;
  Counter& counter_;
  const approximate_options& options_;
  bool keys_ = false, exact_ = false;
  std::unique_ptr<workers> own_pool_;
  workers& pool_;
  std::atomic<std::size_t> checked_{0};
  std::atomic<bool> out_of_memory_{false};
  std::chrono::steady_clock::time_point last_tick_{};
  bool stopped_ = false;
};

// Counts on stripped partitions of the table's distinct rows: equal rows
// are one row of that weight, so the groups that only equal rows make (on
// a table of many duplicates, most groups of the upper levels) are gone. A
// set's groups are its parent's split by the added column.
class memory_counter {
 public:
  memory_counter(const encoded_table& table, std::size_t bound,
                 unsigned threads)
      : bound_(bound) {
    const std::size_t width = table.columns.size();
    std::vector<std::vector<std::uint32_t>> dense(width);
    std::size_t codes = 1;
    for (std::size_t c = 0; c < width; ++c) {
      const std::vector<std::uint32_t>& column = table.columns[c];
      std::uint32_t top = 0;
      for (std::uint32_t v : column) top = std::max(top, v);
      if (top > 2 * table.rows + 1024) {
        // sparse codes become dense, so the tables by code stay small
        std::unordered_map<std::uint32_t, std::uint32_t> numbers;
        dense[c].resize(column.size());
        for (std::size_t r = 0; r < column.size(); ++r) {
          dense[c][r] = numbers
                            .emplace(column[r],
                                     static_cast<std::uint32_t>(numbers.size()))
                            .first->second;
        }
        top = static_cast<std::uint32_t>(numbers.size());
      }
      codes = std::max<std::size_t>(codes, std::size_t{top} + 1);
    }
    const auto column_codes = [&](std::size_t c) {
      return dense[c].empty() ? table.columns[c].data() : dense[c].data();
    };
    for (unsigned w = 0; w < std::max(1U, threads); ++w)
      scratch_.emplace_back(codes);

    // The groups of equal rows: each becomes one row, its first.
    stripped equal = all_rows(table.rows);
    for (std::size_t c = 0; c < width && equal.groups() > 0; ++c) {
      stripped next;
      refine(equal, column_codes(c), next, scratch_[0]);
      equal = std::move(next);
    }
    duplicate_rows_ = equal.surplus();
    std::vector<std::uint32_t> weight(table.rows, 1);
    std::vector<bool> dropped(table.rows, false);
    for (std::size_t g = 0; g < equal.groups(); ++g) {
      weight[equal.rows[equal.begin[g]]] = equal.begin[g + 1] - equal.begin[g];
      for (std::size_t k = equal.begin[g] + 1; k < equal.begin[g + 1]; ++k)
        dropped[equal.rows[k]] = true;
    }
    std::vector<row_id> kept;
    for (std::size_t r = 0; r < table.rows; ++r)
      if (!dropped[r]) kept.push_back(static_cast<row_id>(r));
    weighted_ = kept.size() < table.rows;
    codes_.resize(width);
    for (std::size_t c = 0; c < width; ++c) {
      const std::uint32_t* from = column_codes(c);
      codes_[c].resize(kept.size());
      for (std::size_t k = 0; k < kept.size(); ++k)
        codes_[c][k] = from[kept[k]];
    }
    if (weighted_) {
      weight_.resize(kept.size());
      for (std::size_t k = 0; k < kept.size(); ++k)
        weight_[k] = weight[kept[k]];
    }
    root_ = all_rows(kept.size());
  }

  /// Rows beyond the first of each group of equal rows.
  [[nodiscard]] std::size_t duplicate_rows() const { return duplicate_rows_; }

  template <class Plan>
  bool evaluate(std::uint32_t parent, const Plan& z, visit& v,
                unsigned worker) {
    scratch& s = scratch_[worker];
    if (parent == no_slot) {
      v.groups = root_;
    } else {
      refine(current_[parent], codes_[z.added].data(), v.groups, s);
    }
    held_.fetch_add(bytes(v.groups), std::memory_order_relaxed);
    // Each distinct row beyond the first of a group, and each duplicate.
    v.key_rows = duplicate_rows_ + v.groups.surplus();
    z.candidates.for_each([&](std::size_t a) {
      const std::uint32_t* codes = codes_[a].data();
      const std::size_t rows =
          v.groups.groups() == 0 ? 0
          : weighted_
              ? rows_to_remove<true>(v.groups, codes, weight_.data(), bound_, s)
              : rows_to_remove<false>(v.groups, codes, nullptr, bound_, s);
      if (rows <= bound_)
        v.found.emplace_back(static_cast<std::uint32_t>(a), rows);
    });
    return true;
  }
  void keep(stripped&& groups) { next_.push_back(std::move(groups)); }
  void start_level() {
    current_.swap(next_);
    next_.clear();
  }
  void release(std::uint32_t parent) { drop(current_[parent]); }
  // Counted once: what is dropped holds nothing, not even the first begin.
  void drop(stripped& groups) {
    held_.fetch_sub(bytes(groups), std::memory_order_relaxed);
    std::vector<row_id>().swap(groups.rows);
    std::vector<std::uint32_t>().swap(groups.begin);
  }
  /// Bytes of the groups held: the sets kept and those being visited.
  [[nodiscard]] std::size_t held() const {
    return held_.load(std::memory_order_relaxed);
  }

 private:
  static std::size_t bytes(const stripped& groups) {
    return (groups.rows.capacity() + groups.begin.capacity()) *
           sizeof(std::uint32_t);
  }
  static stripped all_rows(std::size_t rows) {
    stripped out;
    if (rows >= 2) {
      out.rows.resize(rows);
      for (std::size_t r = 0; r < rows; ++r)
        out.rows[r] = static_cast<row_id>(r);
      out.begin.push_back(static_cast<std::uint32_t>(rows));
    }
    return out;
  }

  std::size_t bound_;
  std::size_t duplicate_rows_ = 0;
  bool weighted_ = false;
  std::vector<std::vector<std::uint32_t>> codes_;  // of the distinct rows
  std::vector<std::uint32_t> weight_;              // when weighted_
  std::vector<scratch> scratch_;
  stripped root_;
  std::vector<stripped> current_, next_;
  std::atomic<std::size_t> held_{0};
};

// Counts asked of a removal_counter, one set at a time.
class asking_counter {
 public:
  explicit asking_counter(removal_counter& counter) : counter_(counter) {}
  template <class Plan>
  bool evaluate(std::uint32_t, const Plan& z, visit& v, unsigned) {
    std::vector<std::size_t> lhs, rhs, rows;
    z.set.for_each([&](std::size_t c) { lhs.push_back(c); });
    z.candidates.for_each([&](std::size_t c) { rhs.push_back(c); });
    if (!counter_.count(lhs, rhs, v.key_rows, rows) ||
        rows.size() != rhs.size()) {
      failed_ = true;
      return false;
    }
    for (std::size_t i = 0; i < rhs.size(); ++i)
      if (rows[i] <= bound_)
        v.found.emplace_back(static_cast<std::uint32_t>(rhs[i]), rows[i]);
    return true;
  }
  void keep(stripped&&) {}
  void start_level() {}
  void release(std::uint32_t) {}
  void drop(stripped&) {}
  [[nodiscard]] std::size_t held() const { return 0; }
  std::size_t bound_ = 0;
  bool failed_ = false;

 private:
  removal_counter& counter_;
};

template <class Counter>
approximate_result run_lattice(std::size_t columns, std::size_t duplicate_rows,
                               Counter& counter,
                               const approximate_options& options) {
  if (columns <= 64)
    return lattice<1, Counter>(columns, duplicate_rows, counter, options).run();
  if (columns <= 128)
    return lattice<2, Counter>(columns, duplicate_rows, counter, options).run();
  if (columns <= 256)
    return lattice<4, Counter>(columns, duplicate_rows, counter, options).run();
  if (columns <= 1024)
    return lattice<16, Counter>(columns, duplicate_rows, counter, options)
        .run();
  if (columns <= 4096)
    return lattice<64, Counter>(columns, duplicate_rows, counter, options)
        .run();
  throw std::length_error("discovery: more than 4095 columns");
}

// Dependencies, then keys, in ascending order of their column lists.
void sort_result(approximate_result& result) {
  std::sort(result.dependencies.begin(), result.dependencies.end(),
            [](const discovered_dependency& x, const discovered_dependency& y) {
              return x.lhs != y.lhs ? x.lhs < y.lhs : x.rhs < y.rhs;
            });
  std::sort(result.keys.begin(), result.keys.end(),
            [](const approximate_key& x, const approximate_key& y) {
              return x.columns < y.columns;
            });
  std::sort(result.exact_keys.begin(), result.exact_keys.end());
}

}  // namespace

approximate_result discover_approximate(const encoded_table& table,
                                        const approximate_options& options) {
  const unsigned threads =
      options.pool ? options.pool->count() : thread_count(options);
  memory_counter counter(table, options.rows_allowed, threads);
  const std::size_t duplicates = counter.duplicate_rows();

  approximate_result result =
      run_lattice(table.columns.size(), duplicates, counter, options);
  sort_result(result);
  return result;
}

approximate_result search_counting(std::size_t columns,
                                   std::size_t duplicate_rows,
                                   removal_counter& counter,
                                   const approximate_options& options,
                                   bool& failed) {
  asking_counter asking(counter);
  asking.bound_ = options.rows_allowed;
  approximate_options one = options;
  one.threads = 1;  // one connection
  one.pool = nullptr;
  approximate_result result = run_lattice(columns, duplicate_rows, asking, one);
  failed = !result.complete && asking.failed_;
  sort_result(result);
  return result;
}

}  // namespace fdkeys
