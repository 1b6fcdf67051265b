// discovery.cpp - Minimal dependencies and keys: agree sets from sampled row
// pairs give difference sets, the minimal hitting sets of those propose the
// candidates, stripped partitions check them.
//
// Two rows agree on a set S of columns; then no X inside S determines any A
// outside S. For a right side A, the columns outside S but A form a
// difference set that every left side of A must meet; the minimal left
// sides are the minimal hitting sets of all of them (hitting_sets.h). Keys
// are the same question for a key column that no two rows share (index
// `columns`), every agree set giving a difference set.
//
// Small tables give every pair's agree set and need no check. Larger ones
// are sampled: in each column's partition, rows that share the value are
// compared with the row `window` places further, the window growing while it
// still finds new agree sets. Then rounds: each right side's minimal hitting
// sets of the difference sets known so far are enumerated, those not yet
// checked are checked against the partitions, and each failure gives pairs
// of rows that break it, whose agree sets are new difference sets. A set
// that holds stays a minimal hitting set whatever is found later (a smaller
// one would miss some pair's difference set, and it would not hold); so the
// rounds end when every hitting set has been checked and held, and then
// they are exactly the minimal dependencies.
//
// Why hitting sets, not narrowing a family of left sides by each agree set
// as before (negative_cover_search.cpp): that narrowing passes over the
// family for every agree set, quadratic where the answer runs into the
// hundreds of thousands; the enumeration costs about the output times the
// depth, and each right side is a task of its own for the threads.

#include "discovery/discovery.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>

#include "discovery/code_width.h"
#include "discovery/column_bits.h"
#include "discovery/difference_sets.h"
#include "discovery/discovery_tuning.h"
#include "discovery/hitting_sets.h"
#include "discovery/memory_budget.h"
#include "discovery/partitions.h"
#include "discovery/workers.h"

namespace fdkeys {
namespace {

using partitions::code_column;
using partitions::narrow_codes;
using partitions::no_slot;
using partitions::partition;
using partitions::row_id;
using partitions::scratch;
using partitions::sort_by_codes;
using partitions::thread_count;
using partitions::with_codes;

template <std::size_t WORDS>
class search {
  using bits = column_bits<WORDS>;
  using bits_set = std::unordered_set<bits, column_bits_hash<WORDS>>;

  struct candidate {
    bits lhs;
    bits rhs;
  };
  struct violation {
    row_id first, second;
  };

 public:
  // With OWNED (the same table, the caller's to give up), each column's
  // 32-bit codes are freed once a narrower copy holds them.
  search(const encoded_table& table, encoded_table* owned,
         const discovery_options& options, const discovery_tuning& tuning)
      : table_(table),
        owned_(owned),
        options_(options),
        tuning_(tuning),
        rows_(table.rows),
        columns_(table.columns.size()),
        own_pool_(options.pool
                      ? nullptr
                      : std::make_unique<workers>(thread_count(options),
                                                  tuning.serial_work)),
        pool_(options.pool ? *options.pool : *own_pool_),
        held_(columns_ + 1),
        cut_by_bound_(columns_ + 1, 0) {
    pool_.set_serial_work(tuning.serial_work);
  }
  search(const search&) = delete;
  search& operator=(const search&) = delete;
  ~search() {
    if (options_.budget != nullptr) options_.budget->release(charged_.load());
  }

  discovery_result run() {
    discovery_result result;
    if (!options_.dependencies && !options_.keys) return result;
    phase_ = "partitioning";
    prepare_columns();
    const std::uint64_t pairs =
        static_cast<std::uint64_t>(rows_) * (rows_ > 0 ? rows_ - 1 : 0) / 2;
    bool complete = true;
    if (out_of_memory_) {
      complete = false;  // a column's codes may be missing
    } else if (pairs <= tuning_.all_pairs_limit) {
      phase_ = "comparing";
      complete = compare_all_pairs() && rounds(false);
    } else {
      complete = build_partitions() && sample(tuning_.efficiency);
      if (complete && pairs <= tuning_.rich_pairs_limit &&
          agree_sets_.size() * tuning_.rich_share >= pairs) {
        phase_ = "comparing";
        complete = compare_all_pairs() && rounds(false);
      } else if (complete) {
        complete = rounds(true);
      }
    }
    if (!out_of_memory_) collect(result);
    if (out_of_memory_.load()) {
      result = discovery_result{};
      result.out_of_memory = true;
      complete = false;
    }
    bool cut = false;
    for (char c : cut_by_bound_) cut = cut || c != 0;
    result.complete = complete && !cut;
    return result;
  }

 private:
  // --- memory ------------------------------------------------------------

  // Charges BYTES to the budget before they are allocated; false (and the
  // search stops) when the budget has no room for them.
  bool charge(std::size_t bytes) const {
    if (options_.budget == nullptr) return true;
    if (!options_.budget->charge(bytes)) {
      out_of_memory_.store(true);
      return false;
    }
    charged_.fetch_add(bytes);
    return true;
  }
  void release(std::size_t bytes) const {
    if (options_.budget == nullptr) return;
    options_.budget->release(bytes);
    charged_.fetch_sub(bytes);
  }
  // What one agree set costs: in known_ (a node and its bucket) and in
  // agree_sets_, and as a difference set of each right side's edges while
  // they are enumerated.
  static constexpr std::size_t agree_set_bytes = 4 * sizeof(bits) + 32;

  [[nodiscard]] bool wanted(std::size_t rhs) const {
    return rhs == columns_ ? options_.keys : options_.dependencies;
  }

  // --- the columns and their partitions ---------------------------------

  // Codes index scratch arrays, so a column whose codes are not below the
  // row count is renumbered densely; a column of few codes is copied into
  // bytes or 16-bit words.
  void prepare_columns() {
    codes_.resize(columns_);
    code_limit_.assign(columns_, 0);
    narrow_.resize(columns_);
    pool_.run(
        columns_, rows_ * columns_,
        [&](std::size_t c, unsigned) {
          const std::vector<std::uint32_t>& column = table_.columns[c];
          std::uint32_t top = 0;
          for (std::uint32_t v : column) top = std::max(top, v);
          std::vector<std::uint32_t> renumbered;
          const std::uint32_t* source = column.data();
          std::size_t limit = rows_ == 0 ? 0 : std::size_t{top} + 1;
          if (rows_ != 0 && top >= rows_) {
            std::vector<std::uint32_t> values(column);
            std::sort(values.begin(), values.end());
            values.erase(std::unique(values.begin(), values.end()),
                         values.end());
            renumbered.resize(rows_);
            for (std::size_t r = 0; r < rows_; ++r)
              renumbered[r] = static_cast<std::uint32_t>(
                  std::lower_bound(values.begin(), values.end(), column[r]) -
                  values.begin());
            source = renumbered.data();
            limit = values.size();
          }
          code_limit_[c] = limit;
          const unsigned width = code_width(limit);
          codes_[c].width = width;
          if (width == 4 && renumbered.empty()) {
            codes_[c].data = column.data();
            return;
          }
          if (!charge(rows_ * width)) return;
          narrow_codes& copy = narrow_[c];
          if (width == 1) {
            copy.bytes.assign(source, source + rows_);
            codes_[c].data = copy.bytes.data();
          } else if (width == 2) {
            copy.shorts.assign(source, source + rows_);
            codes_[c].data = copy.shorts.data();
          } else {
            copy.words = std::move(renumbered);
            codes_[c].data = copy.words.data();
          }
          if (owned_ != nullptr)
            std::vector<std::uint32_t>().swap(owned_->columns[c]);
        },
        [] { return true; });
    for (std::size_t c = 0; c < columns_; ++c) {
      if (codes_[c].width == 1)
        byte_columns_.push_back(c);
      else if (codes_[c].width == 2)
        short_columns_.push_back(c);
      else
        word_columns_.push_back(c);
    }
  }

  // Each partition is a counting sort of the rows by the column's codes.
  // The rows it sorts come already ordered for sampling (see sampling_keys),
  // so every cluster comes out in that order with no sort of its own.
  bool build_partitions() {
    // Each partition holds at most every row and a start per two rows; the
    // sampling order is one more list of rows.
    if (out_of_memory_ || !charge((columns_ + 1) * rows_ * 2 * sizeof(row_id)))
      return false;
    partitions_.resize(columns_);
    std::vector<std::pair<std::size_t, std::size_t>> keys(columns_);
    for (std::size_t c = 0; c < columns_; ++c) keys[c] = sampling_keys(c);
    std::vector<char> built(columns_, 0);
    for (std::size_t first = 0; first < columns_; ++first) {
      if (built[first]) continue;
      std::vector<std::size_t> same;  // columns sampled in the same order
      for (std::size_t c = first; c < columns_; ++c)
        if (!built[c] && keys[c] == keys[first]) {
          same.push_back(c);
          built[c] = 1;
        }
      // A first key with a value per row decides the order alone; when its
      // codes are the row numbers (as a row number read from a file gets),
      // the rows are in that order already and need no list (empty ORDER).
      const auto [primary, secondary] = keys[first];
      const bool unique = primary != columns_ && code_limit_[primary] == rows_;
      bool in_order = primary == columns_;
      if (unique) {
        in_order = true;
        with_codes(codes_[primary], [&](const auto* codes) {
          for (std::size_t r = 0; r < rows_ && in_order; ++r)
            in_order = codes[r] == r;
        });
      }
      std::vector<row_id> order;
      if (!in_order) {
        order.resize(rows_);
        std::iota(order.begin(), order.end(), row_id{0});
        std::vector<row_id> spare;
        for (const std::size_t key : {secondary, primary}) {
          if (key == columns_ || (key == secondary && unique)) continue;
          with_codes(codes_[key], [&](const auto* codes) {
            sort_by_codes(order, spare, codes, code_limit_[key]);
          });
        }
      }
      pool_.run(
          same.size(), rows_ * same.size() * 4,
          [&](std::size_t i, unsigned) {
            with_codes(codes_[same[i]], [&](const auto* codes) {
              cluster(order, rows_, codes, code_limit_[same[i]],
                      partitions_[same[i]]);
            });
          },
          [] { return true; });
    }
    // Checks start from the partition with the fewest clustered rows.
    order_.resize(columns_);
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::stable_sort(
        order_.begin(), order_.end(), [&](std::size_t x, std::size_t y) {
          return partitions_[x].rows.size() < partitions_[y].rows.size();
        });
    rank_.resize(columns_);
    for (std::size_t i = 0; i < columns_; ++i) rank_[order_[i]] = i;
    // A check splits by every column of its left side but the first in
    // this order, so the first column's codes (often a row number, a value
    // per row) never index the scratch arrays.
    split_code_limit_ = 0;
    for (std::size_t i = 1; i < columns_; ++i)
      if (codes_[order_[i]].width < 4)
        split_code_limit_ = std::max(split_code_limit_, code_limit_[order_[i]]);
    return true;
  }

  // The partition of CODES: values held by two rows or more, ascending;
  // each value's rows in the order of ORDER (empty: row order).
  template <class Code>
  static void cluster(const std::vector<row_id>& order, std::size_t rows,
                      const Code* codes, std::size_t limit, partition& p) {
    std::vector<std::uint32_t> count(limit, 0);
    for (std::size_t r = 0; r < rows; ++r) ++count[codes[r]];
    std::size_t clusters = 0;
    for (std::uint32_t k : count) clusters += k >= 2;
    p.begin.reserve(clusters + 1);
    std::size_t total = 0;
    for (std::uint32_t& k : count) {  // k becomes the write position
      if (k < 2) {
        k = no_slot;
        continue;
      }
      p.begin.push_back(static_cast<std::uint32_t>(total));
      const std::size_t size = k;
      k = static_cast<std::uint32_t>(total);
      total += size;
    }
    p.begin.push_back(static_cast<std::uint32_t>(total));
    p.rows.resize(total);
    const auto place = [&](row_id r) {
      if (count[codes[r]] != no_slot) p.rows[count[codes[r]]++] = r;
    };
    if (order.empty()) {
      for (std::size_t r = 0; r < rows; ++r) place(static_cast<row_id>(r));
    } else {
      for (row_id r : order) place(r);
    }
  }

  // Neighbours in a cluster should be alike elsewhere too: the rows of
  // column C's clusters are sorted by the two other columns with the most
  // values (then by row), so near-equal rows meet within a small window and
  // give the large agree sets first. At most three pairs arise, so the rows
  // are sorted once per pair rather than once per cluster.
  std::pair<std::size_t, std::size_t> sampling_keys(std::size_t c) const {
    std::size_t first = columns_, second = columns_;
    for (std::size_t d = 0; d < columns_; ++d) {
      if (d == c) continue;
      if (first == columns_ || code_limit_[d] > code_limit_[first]) {
        second = first;
        first = d;
      } else if (second == columns_ || code_limit_[d] > code_limit_[second]) {
        second = d;
      }
    }
    return {first, second};
  }

  bits agree(row_id r, row_id s) const {
    bits b;
    for (std::size_t c : byte_columns_) {
      const auto* codes = static_cast<const std::uint8_t*>(codes_[c].data);
      if (codes[r] == codes[s]) b.set(c);
    }
    for (std::size_t c : short_columns_) {
      const auto* codes = static_cast<const std::uint16_t*>(codes_[c].data);
      if (codes[r] == codes[s]) b.set(c);
    }
    for (std::size_t c : word_columns_) {
      const auto* codes = static_cast<const std::uint32_t*>(codes_[c].data);
      if (codes[r] == codes[s]) b.set(c);
    }
    return b;
  }
  // --- progress ----------------------------------------------------------

  // From the calling thread only, and not too often.
  bool tick() {
    if (out_of_memory_.load(std::memory_order_relaxed)) return false;
    if (!options_.progress) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_tick_ <
        std::chrono::milliseconds(tuning_.progress_milliseconds))
      return true;
    last_tick_ = now;
    discovery_progress p;
    p.phase = phase_;
    p.candidates_checked = checked_.load(std::memory_order_relaxed);
    return options_.progress(p);
  }

  // --- agree sets --------------------------------------------------------

  // Most pairs repeat an agree set seen already: a narrow table marks them
  // on a bitmap of every column set (2^columns bits a thread), a wider one
  // asks a small table of the last sets seen before its hash set.
  bool compare_all_pairs() {
    agree_sets_.clear();  // every pair's, the sample's among them
    known_.clear();
    constexpr std::size_t bitmap_columns = 24;
    const bool bitmap = WORDS == 1 && columns_ <= bitmap_columns;
    std::vector<bits_set> found(pool_.count());
    std::vector<std::vector<std::uint64_t>> marks(pool_.count());
    const std::size_t words =
        bitmap ? std::max<std::size_t>(1, (std::size_t{1} << columns_) / 64)
               : 0;
    if (!charge(words * 8 * pool_.count())) return false;
    constexpr std::size_t recent_size = 1024;
    std::vector<std::vector<bits>> recent(pool_.count());
    const bool done = pool_.run(
        rows_, rows_ * rows_ / 2 * columns_,
        [&](std::size_t r, unsigned worker) {
          if (bitmap) {
            std::vector<std::uint64_t>& mark = marks[worker];
            if (mark.empty()) mark.assign(words, 0);
            for (std::size_t s = r + 1; s < rows_; ++s) {
              const std::uint64_t set =
                  agree(static_cast<row_id>(r), static_cast<row_id>(s)).word[0];
              mark[set / 64] |= std::uint64_t{1} << (set % 64);
            }
            return;
          }
          std::vector<bits>& last = recent[worker];
          if (last.empty()) {
            bits never;  // a set no pair gives: the key column's bit
            never.set(columns_);
            last.assign(recent_size, never);
          }
          const column_bits_hash<WORDS> hash;
          for (std::size_t s = r + 1; s < rows_; ++s) {
            const bits b =
                agree(static_cast<row_id>(r), static_cast<row_id>(s));
            bits& slot = last[hash(b) % recent_size];
            if (slot == b) continue;
            slot = b;
            found[worker].insert(b);
          }
        },
        [&] { return tick(); });
    if (!done) return false;
    if (bitmap) {
      std::size_t marked = 0;
      for (const std::vector<std::uint64_t>& mark : marks)
        for (std::uint64_t w : mark)
          marked += static_cast<std::size_t>(__builtin_popcountll(w));
      if (!charge(marked * agree_set_bytes)) return false;
      std::vector<std::uint64_t> all(words, 0);
      for (const std::vector<std::uint64_t>& mark : marks)
        for (std::size_t w = 0; w < mark.size(); ++w) all[w] |= mark[w];
      for (std::size_t w = 0; w < words; ++w)
        for (std::uint64_t m = all[w]; m != 0; m &= m - 1) {
          bits b;
          b.word[0] = w * 64 + static_cast<std::uint64_t>(__builtin_ctzll(m));
          agree_sets_.push_back(b);
        }
      return true;
    }
    std::size_t seen = 0;
    for (const bits_set& set : found) seen += set.size();
    if (!charge(seen * agree_set_bytes)) return false;
    for (const bits_set& set : found)
      for (const bits& b : set)
        if (known_.insert(b).second) agree_sets_.push_back(b);
    return true;
  }

  // Compares every row with the row WINDOW places on in its cluster of
  // column C; returns the comparisons made and adds what was found.
  std::size_t compare_window(std::size_t c, std::size_t window,
                             bits_set& found) const {
    const partition& p = partitions_[c];
    std::size_t comparisons = 0;
    for (std::size_t i = 0; i < p.clusters(); ++i) {
      const std::uint32_t begin = p.begin[i], end = p.begin[i + 1];
      for (std::size_t k = begin; k + window < end; ++k) {
        found.insert(agree(p.rows[k], p.rows[k + window]));
        ++comparisons;
      }
    }
    return comparisons;
  }

  // Grows the windows of the columns whose last window found the most new
  // agree sets per comparison, while that share is at least THRESHOLD.
  bool sample(double threshold) {
    phase_ = "sampling";
    if (windows_.empty()) {
      windows_.assign(columns_, 0);
      efficiency_.assign(columns_, 1.0);
    }
    for (;;) {
      std::vector<std::size_t> chosen;
      for (std::size_t c = 0; c < columns_; ++c)
        if (efficiency_[c] >= threshold) chosen.push_back(c);
      if (chosen.empty()) return true;
      std::sort(chosen.begin(), chosen.end(),
                [&](std::size_t x, std::size_t y) {
                  return efficiency_[x] > efficiency_[y];
                });
      if (windows_[chosen[0]] > 0 && chosen.size() > pool_.count())
        chosen.resize(pool_.count());
      std::vector<bits_set> found(chosen.size());
      std::vector<std::size_t> comparisons(chosen.size());
      std::size_t work = 0;
      for (std::size_t c : chosen)
        work += partitions_[c].rows.size() * columns_;
      if (!pool_.run(
              chosen.size(), work,
              [&](std::size_t i, unsigned) {
                comparisons[i] = compare_window(
                    chosen[i], windows_[chosen[i]] + 1, found[i]);
              },
              [&] { return tick(); }))
        return false;
      std::size_t seen = 0;
      for (const bits_set& f : found) seen += f.size();
      if (!charge(seen * agree_set_bytes)) return false;
      std::size_t kept = 0;
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        std::size_t added = 0;
        for (const bits& b : found[i])
          if (known_.insert(b).second) {
            agree_sets_.push_back(b);
            ++added;
            ++kept;
          }
        const std::size_t c = chosen[i];
        ++windows_[c];
        efficiency_[c] = comparisons[i] == 0
                             ? -1.0  // the window spans every cluster
                             : static_cast<double>(added) /
                                   static_cast<double>(comparisons[i]);
      }
      // What this round found goes; the new sets stay.
      release((seen - kept) * agree_set_bytes);
    }
  }

  // --- candidates and their checks --------------------------------------

  // Enumerates and (CHECK) checks hitting sets until every right side's
  // are known to hold; without CHECK the agree sets are every pair's and
  // the hitting sets hold as they come.
  bool rounds(bool check_them) {
    scratches_.resize(pool_.count());
    std::vector<char> settled(columns_ + 1, 0);
    for (std::size_t rhs = 0; rhs <= columns_; ++rhs)
      settled[rhs] = !wanted(rhs);
    std::atomic<bool> stop{false};
    for (;;) {
      // Each right side's hitting sets not yet checked.
      phase_ = "enumerating";
      std::vector<std::vector<bits>> fresh(columns_ + 1);
      std::vector<std::size_t> open;
      for (std::size_t rhs = 0; rhs <= columns_; ++rhs)
        if (!settled[rhs]) open.push_back(rhs);
      if (open.empty()) return true;
      // The difference sets of each right side, and its search's root
      // children: each child's subtree is a task of its own, so that a few
      // right sides still keep every thread busy.
      // Every right side's difference sets at once (at most an agree set
      // each), charged with the agree sets; the hitting sets found are
      // charged as they are listed below.
      std::vector<std::vector<bits>> edges(columns_ + 1);
      std::vector<std::vector<std::uint64_t>> cubes(pool_.count());
      const std::size_t edge_bytes =
          open.size() * agree_sets_.size() * sizeof(bits) +
          pool_.count() *
              (columns_ <= cube_columns ? (std::size_t{1} << columns_) / 8 : 0);
      if (!charge(edge_bytes)) return false;
      std::vector<std::size_t> children(open.size(), 0);
      const std::size_t known = agree_sets_.size();
      const auto columns_for = [&](std::size_t rhs) {
        bits columns;
        for (std::size_t c = 0; c < columns_; ++c)
          if (c != rhs) columns.set(c);
        return columns;
      };
      const auto ticked = [&] {
        if (!tick()) stop.store(true);
        return !stop.load();
      };
      if (!pool_.run(
              open.size(), open.size() * (known + 1) * columns_,
              [&](std::size_t i, unsigned worker) {
                const std::size_t rhs = open[i];
                difference_sets(agree_sets_, columns_, rhs, edges[rhs],
                                cubes[worker]);
                children[i] = hitting_sets<WORDS>(edges[rhs])
                                  .root_children(columns_for(rhs));
              },
              ticked))
        return false;
      cubes.clear();
      std::vector<std::pair<std::size_t, std::size_t>> tasks;  // rhs, child
      // Split into root children only while the right sides are too few
      // to keep the threads busy (a wide table has thousands of each).
      const bool split = open.size() < 4 * std::size_t{pool_.count()};
      for (std::size_t i = 0; i < open.size(); ++i) {
        cut_by_bound_[open[i]] = 0;
        if (!split) {
          if (children[i] > 0) tasks.emplace_back(open[i], SIZE_MAX);
          continue;
        }
        for (std::size_t k = 0; k < children[i]; ++k)
          tasks.emplace_back(open[i], k);
      }
      // Each hitting set listed, as it will be held and as a candidate;
      // charged as it is found.
      constexpr std::size_t set_bytes = sizeof(bits) +
                                        sizeof(std::pair<bits, std::size_t>) +
                                        sizeof(candidate);
      std::vector<std::vector<bits>> task_found(tasks.size());
      std::vector<char> task_cut(tasks.size(), 0);
      std::size_t work = 0;
      for (std::size_t rhs : open) work += (edges[rhs].size() + 1) * 64;
      const bool done = pool_.run(
          tasks.size(), work,
          [&](std::size_t t, unsigned worker) {
            const auto [rhs, child] = tasks[t];
            hitting_sets<WORDS> search_sets(edges[rhs]);
            const std::vector<bits>& held = held_[rhs];
            std::vector<bits>& mine = task_found[t];
            const auto stopped = [&] {
              if (worker == 0 && !tick()) stop.store(true);
              return stop.load(std::memory_order_relaxed);
            };
            task_cut[t] = search_sets.enumerate(
                columns_for(rhs), options_.max_lhs,
                [&](const bits& lhs) {
                  if (!check_them ||
                      !std::binary_search(held.begin(), held.end(), lhs)) {
                    if (!charge(set_bytes)) stop.store(true);
                    mine.push_back(lhs);
                  }
                  checked_.fetch_add(1, std::memory_order_relaxed);
                },
                stopped, child);
          },
          ticked);
      if (!done || stop.load()) return false;
      edges.clear();
      release(edge_bytes);
      std::size_t listed = 0;
      for (const std::vector<bits>& f : task_found) listed += f.size();
      const std::size_t listed_bytes =
          listed * (sizeof(std::pair<bits, std::size_t>) + sizeof(candidate));
      for (std::size_t t = 0; t < tasks.size(); ++t) {
        const std::size_t rhs = tasks[t].first;
        if (task_cut[t]) cut_by_bound_[rhs] = 1;
        std::vector<bits>& into = check_them ? fresh[rhs] : held_[rhs];
        into.insert(into.end(), task_found[t].begin(), task_found[t].end());
        std::vector<bits>().swap(task_found[t]);
      }
      if (!done || stop.load()) return false;
      if (!check_them) return true;
      // The fresh ones, grouped by left side: a check refines its left
      // side's partition once for all its right sides.
      // Only the smallest fresh sets and those one column larger are
      // checked in a round: the agree sets their failures bring remove
      // many larger ones before they cost a check (the larger wait for a
      // later round, their right sides still open).
      std::size_t smallest = SIZE_MAX, fresh_count = 0;
      for (std::size_t rhs : open)
        for (const bits& lhs : fresh[rhs]) {
          smallest = std::min(smallest, lhs.count());
          ++fresh_count;
        }
      if (std::uint64_t{fresh_count} * rows_ < tuning_.defer_work)
        smallest = SIZE_MAX - 1;
      std::vector<char> deferred(columns_ + 1, 0);
      std::vector<std::pair<bits, std::size_t>> all;
      for (std::size_t rhs : open)
        for (const bits& lhs : fresh[rhs]) {
          if (lhs.count() > smallest + 1) {
            deferred[rhs] = 1;
            continue;
          }
          all.emplace_back(lhs, rhs);
        }
      if (all.empty()) return true;
      std::sort(all.begin(), all.end(),
                [](const auto& x, const auto& y) { return x.first < y.first; });
      std::vector<candidate> candidates;
      for (const auto& [lhs, rhs] : all) {
        if (candidates.empty() || candidates.back().lhs != lhs)
          candidates.push_back({lhs, bits{}});
        candidates.back().rhs.set(rhs);
      }
      all.clear();
      all.shrink_to_fit();
      phase_ = "validating";
      // Candidates sharing their first two columns (in rank order) share
      // the partition by those two: a task is a run of them, the partition
      // made once for the run.
      std::vector<std::pair<std::size_t, std::size_t>> leading(
          candidates.size());
      std::vector<std::size_t> by_pair(candidates.size());
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        leading[i] = leading_pair(candidates[i].lhs);
        by_pair[i] = i;
      }
      std::stable_sort(by_pair.begin(), by_pair.end(),
                       [&](std::size_t x, std::size_t y) {
                         return leading[x] < leading[y];
                       });
      constexpr std::size_t run_length = 256;
      std::vector<std::size_t> task_begin;
      for (std::size_t k = 0; k < by_pair.size(); ++k)
        if (k == 0 || leading[by_pair[k]] != leading[by_pair[k - 1]] ||
            k - task_begin.back() >= run_length)
          task_begin.push_back(k);
      task_begin.push_back(by_pair.size());
      std::vector<std::vector<violation>> found(pool_.count());
      // Per worker, the partitions by the first 2, 3, ... columns of the
      // last left side checked: the candidates of a task come in the order
      // of their columns, so the next shares most of them.
      std::vector<std::vector<partition>> prefixes(pool_.count());
      std::vector<std::vector<std::size_t>> prefix_columns(pool_.count());
      std::vector<bits> failed(candidates.size());
      std::size_t cost = 0;
      for (const candidate& c : candidates)
        cost += rows_ * std::max<std::size_t>(c.lhs.count(), 1);
      if (!pool_.run(
              task_begin.size() - 1, cost,
              [&](std::size_t task, unsigned worker) {
                std::vector<std::vector<std::size_t>> columns_of;
                std::vector<std::size_t> order;
                for (std::size_t k = task_begin[task]; k < task_begin[task + 1];
                     ++k) {
                  std::vector<std::size_t> list;
                  candidates[by_pair[k]].lhs.for_each(
                      [&](std::size_t a) { list.push_back(a); });
                  std::sort(list.begin(), list.end(),
                            [&](std::size_t x, std::size_t y) {
                              return rank_[x] < rank_[y];
                            });
                  order.push_back(columns_of.size());
                  columns_of.push_back(std::move(list));
                }
                std::sort(order.begin(), order.end(),
                          [&](std::size_t x, std::size_t y) {
                            return columns_of[x] < columns_of[y];
                          });
                std::vector<partition>& stack = prefixes[worker];
                std::vector<std::size_t>& held_columns = prefix_columns[worker];
                held_columns.clear();
                const auto common = [](const std::vector<std::size_t>& x,
                                       const std::vector<std::size_t>& y) {
                  std::size_t n = 0;
                  while (n < x.size() && n < y.size() && x[n] == y[n]) ++n;
                  return n;
                };
                for (std::size_t k = 0; k < order.size(); ++k) {
                  const std::vector<std::size_t>& list = columns_of[order[k]];
                  const std::size_t index =
                      by_pair[task_begin[task] + order[k]];
                  const candidate& c = candidates[index];
                  // Prefix partitions are made only as far as the next
                  // candidate shares them (the last column too only then):
                  // the rest is split by the check, which stops at the
                  // first cluster that fails every right side.
                  std::size_t same = common(held_columns, list);
                  const std::size_t next =
                      k + 1 < order.size()
                          ? common(list, columns_of[order[k + 1]])
                          : 0;
                  const std::size_t keep =
                      std::max(std::min(same, list.size() - 1), next);
                  if (keep < 2) {
                    failed[index] = check(c, list.size(), scratches_[worker],
                                          found[worker]);
                    continue;
                  }
                  same = std::min(same, keep);
                  held_columns.resize(same);
                  if (held_columns.empty()) held_columns.push_back(list[0]);
                  while (held_columns.size() < keep) {
                    const std::size_t held = held_columns.size();
                    if (stack.size() < held) stack.resize(held);
                    const partition& from =
                        held == 1 ? partitions_[list[0]] : stack[held - 2];
                    refine(from, list[held], scratches_[worker],
                           stack[held - 1]);
                    held_columns.push_back(list[held]);
                  }
                  failed[index] = check(c, list.size(), scratches_[worker],
                                        found[worker], &stack[keep - 2], keep);
                }
              },
              [&] { return tick(); }))
        return false;
      std::vector<char> broken(columns_ + 1, 0);
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        const candidate& c = candidates[i];
        c.rhs.for_each([&](std::size_t rhs) {
          if (failed[i].test(rhs))
            broken[rhs] = 1;
          else
            held_[rhs].push_back(c.lhs);
        });
      }
      for (std::vector<bits>& held : held_) std::sort(held.begin(), held.end());
      release(listed_bytes);
      const std::size_t before = agree_sets_.size();
      std::size_t violations = 0;
      for (const std::vector<violation>& list : found)
        violations += list.size();
      if (!charge(violations * agree_set_bytes)) return false;
      for (const std::vector<violation>& list : found)
        for (const violation& v : list) {
          const bits b = agree(v.first, v.second);
          if (known_.insert(b).second) agree_sets_.push_back(b);
        }
      release((violations - (agree_sets_.size() - before)) * agree_set_bytes);
      // A right side whose hitting sets all held and that no new agree set
      // lacks has its answer.
      for (std::size_t rhs : open) {
        if (broken[rhs] || deferred[rhs]) continue;
        bool untouched = true;
        for (std::size_t k = before; k < agree_sets_.size() && untouched; ++k)
          untouched = rhs < columns_ && agree_sets_[k].test(rhs);
        if (untouched) settled[rhs] = 1;
      }
    }
  }

  // Splits the group ROWS by CODES into groups of at least two rows,
  // appended to OUT_ROWS with their starts in OUT_BEGIN.
  template <class Code>
  static void split(const row_id* rows, std::size_t size, const Code* codes,
                    scratch& s, std::vector<row_id>& out_rows,
                    std::vector<std::uint32_t>& out_begin) {
    if (size == 2) {
      if (codes[rows[0]] == codes[rows[1]]) {
        out_begin.push_back(static_cast<std::uint32_t>(out_rows.size()));
        out_rows.push_back(rows[0]);
        out_rows.push_back(rows[1]);
      }
      return;
    }
    if constexpr (sizeof(Code) == 4) {
      split_hashed(rows, size, codes, s, out_rows, out_begin);
      return;
    }
    if (++s.epoch == 0) {  // wrapped: old stamps could look current
      std::fill(s.stamp.begin(), s.stamp.end(), 0);
      s.epoch = 1;
    }
    s.used.clear();
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t c = codes[rows[i]];
      if (s.stamp[c] != s.epoch) {
        s.stamp[c] = s.epoch;
        s.slot[c] = 0;
        s.used.push_back(c);
      }
      ++s.slot[c];
    }
    place_groups(s.used, s.slot, out_rows, out_begin);
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint32_t c = codes[rows[i]];
      if (s.slot[c] != no_slot) out_rows[s.slot[c]++] = rows[i];
    }
  }

  // The row counts of the groups at USED (indices into COUNTS) become
  // their write positions after what OUT_ROWS holds, with their starts in
  // OUT_BEGIN; a group of one row gets no_slot and is left out.
  static void place_groups(const std::vector<std::uint32_t>& used,
                           std::vector<std::uint32_t>& counts,
                           std::vector<row_id>& out_rows,
                           std::vector<std::uint32_t>& out_begin) {
    std::size_t position = out_rows.size();
    for (std::uint32_t i : used) {
      const std::uint32_t count = counts[i];
      if (count < 2) {
        counts[i] = no_slot;
        continue;
      }
      out_begin.push_back(static_cast<std::uint32_t>(position));
      counts[i] = static_cast<std::uint32_t>(position);
      position += count;
    }
    out_rows.resize(position);
  }

  // As split, the groups in the same order (by first row), for codes of
  // any size.
  static void split_hashed(const row_id* rows, std::size_t size,
                           const std::uint32_t* codes, scratch& s,
                           std::vector<row_id>& out_rows,
                           std::vector<std::uint32_t>& out_begin) {
    std::size_t capacity = 16;
    unsigned shift = 60;  // the product's top bits pick the slot
    while (capacity < 2 * size) capacity *= 2, --shift;
    if (s.keys.size() < capacity) {
      s.keys.assign(capacity, 0);
      s.counts.resize(capacity);
    }
    const std::size_t mask = capacity - 1;
    const auto find = [&](std::uint32_t code) {
      std::size_t i = (code * std::uint64_t{0x9E3779B97F4A7C15}) >> shift;
      while (s.keys[i] != 0 && s.keys[i] != code + 1) i = (i + 1) & mask;
      return i;
    };
    s.used.clear();
    for (std::size_t k = 0; k < size; ++k) {
      const std::uint32_t code = codes[rows[k]];
      const std::size_t i = find(code);
      if (s.keys[i] == 0) {
        s.keys[i] = code + 1;
        s.counts[i] = 0;
        s.used.push_back(static_cast<std::uint32_t>(i));
      }
      ++s.counts[i];
    }
    place_groups(s.used, s.counts, out_rows, out_begin);
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t i = find(codes[rows[k]]);
      if (s.counts[i] != no_slot) out_rows[s.counts[i]++] = rows[k];
    }
    for (std::uint32_t i : s.used) s.keys[i] = 0;
  }

  // IN's groups split by COLUMN's codes, into OUT.
  void refine(const partition& in, std::size_t column, scratch& s,
              partition& out) const {
    if (s.stamp.size() < split_code_limit_) {
      s.stamp.assign(split_code_limit_, 0);
      s.slot.assign(split_code_limit_, 0);
      s.epoch = 0;
    }
    out.rows.clear();
    out.begin.clear();
    with_codes(codes_[column], [&](const auto* codes) {
      for (std::size_t i = 0; i < in.clusters(); ++i)
        split(in.rows.data() + in.begin[i], in.begin[i + 1] - in.begin[i],
              codes, s, out.rows, out.begin);
    });
    out.begin.push_back(static_cast<std::uint32_t>(out.rows.size()));
  }

  // The left side's first two columns in rank order (columns_ when fewer).
  std::pair<std::size_t, std::size_t> leading_pair(const bits& lhs) const {
    std::size_t first = columns_, second = columns_;
    lhs.for_each([&](std::size_t a) {
      if (first == columns_ || rank_[a] < rank_[first]) {
        second = first;
        first = a;
      } else if (second == columns_ || rank_[a] < rank_[second]) {
        second = a;
      }
    });
    return {first, second};
  }

  // Checks lhs -> every rhs of C. A failing rhs is given up after the
  // cluster where it fails, but each group of that cluster that breaks it
  // gives a violating pair: one refinement, many agree sets.
  //
  // START, when given, is the partition by the left side's first
  // START_COLUMNS columns in rank order, shared by the checks of a task.
  bits check(const candidate& c, std::size_t level, scratch& s,
             std::vector<violation>& out, const partition* start = nullptr,
             std::size_t start_columns = 1) {
    bits open = c.rhs;
    bits failed;
    const std::size_t total = open.count();
    constexpr std::size_t pairs_per_candidate = 64;
    const std::size_t out_start = out.size();
    auto check_group = [&](const row_id* g, std::size_t size) {
      open.for_each([&](std::size_t rhs) {
        if (out.size() - out_start >= pairs_per_candidate && failed.test(rhs))
          return;
        if (rhs == columns_) {
          out.push_back({g[0], g[1]});
          failed.set(rhs);
          return;
        }
        with_codes(codes_[rhs], [&](const auto* codes) {
          const auto v = codes[g[0]];
          for (std::size_t i = 1; i < size; ++i)
            if (codes[g[i]] != v) {
              out.push_back({g[0], g[i]});
              failed.set(rhs);
              return;
            }
        });
      });
    };
    auto close_cluster = [&] {
      failed.for_each([&](std::size_t rhs) { open.reset(rhs); });
    };
    if (level == 0) {
      // One group of every row, without a list of them.
      if (rows_ >= 2) {
        open.for_each([&](std::size_t rhs) {
          if (rhs == columns_) {
            out.push_back({0, 1});
            failed.set(rhs);
            return;
          }
          with_codes(codes_[rhs], [&](const auto* codes) {
            for (std::size_t r = 1; r < rows_; ++r)
              if (codes[r] != codes[0]) {
                out.push_back({0, static_cast<row_id>(r)});
                failed.set(rhs);
                return;
              }
          });
        });
      }
      checked_.fetch_add(total, std::memory_order_relaxed);
      return failed;
    }
    if (s.stamp.size() < split_code_limit_) {
      s.stamp.assign(split_code_limit_, 0);
      s.slot.assign(split_code_limit_, 0);
      s.epoch = 0;
    }
    std::vector<std::size_t> lhs;
    c.lhs.for_each([&](std::size_t a) { lhs.push_back(a); });
    std::sort(lhs.begin(), lhs.end(), [&](std::size_t x, std::size_t y) {
      return rank_[x] < rank_[y];
    });
    const std::size_t given = start != nullptr ? start_columns : 1;
    const partition& p = start != nullptr ? *start : partitions_[lhs[0]];
    for (std::size_t i = 0; i < p.clusters() && !open.none(); ++i) {
      const row_id* rows = p.rows.data() + p.begin[i];
      std::size_t size = p.begin[i + 1] - p.begin[i];
      if (lhs.size() == given) {
        check_group(rows, size);
        close_cluster();
        continue;
      }
      // Refine the cluster by the other columns of the left side.
      std::size_t from = 2;  // 2: still the cluster itself
      for (std::size_t k = given; k < lhs.size(); ++k) {
        const std::size_t to = from == 0 ? 1 : 0;
        s.rows[to].clear();
        s.begin[to].clear();
        with_codes(codes_[lhs[k]], [&](const auto* codes) {
          if (from == 2) {
            split(rows, size, codes, s, s.rows[to], s.begin[to]);
            return;
          }
          const auto& fr = s.rows[from];
          const auto& fb = s.begin[from];
          for (std::size_t g = 0; g < fb.size(); ++g) {
            const std::size_t end = g + 1 < fb.size() ? fb[g + 1] : fr.size();
            split(fr.data() + fb[g], end - fb[g], codes, s, s.rows[to],
                  s.begin[to]);
          }
        });
        from = to;
        if (s.begin[to].empty()) break;
      }
      const auto& fr = s.rows[from];
      const auto& fb = s.begin[from];
      for (std::size_t g = 0; g < fb.size(); ++g) {
        const std::size_t end = g + 1 < fb.size() ? fb[g + 1] : fr.size();
        check_group(fr.data() + fb[g], end - fb[g]);
      }
      close_cluster();
    }
    checked_.fetch_add(total, std::memory_order_relaxed);
    return failed;
  }

  // --- the answer ------------------------------------------------------------

  // Lists what is known to hold, in the order of the lists of members.
  void collect(discovery_result& result) {
    std::size_t entries = 0, listed_members = 0;
    for (const std::vector<bits>& held : held_) {
      entries += held.size();
      for (const bits& lhs : held) listed_members += lhs.count();
    }
    // The sorted copy, and the result's lists (a vector and its heap block
    // each).
    if (!charge(entries * (sizeof(std::pair<bits, std::size_t>) +
                           sizeof(discovered_dependency) + 16) +
                listed_members * sizeof(std::size_t)))
      return;
    std::vector<std::pair<bits, std::size_t>> found;
    found.reserve(entries);
    for (std::size_t rhs = 0; rhs <= columns_; ++rhs) {
      for (const bits& lhs : held_[rhs]) found.emplace_back(lhs, rhs);
      std::vector<bits>().swap(held_[rhs]);
    }
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
      return x.first != y.first ? list_less(x.first, y.first)
                                : x.second < y.second;
    });
    for (const auto& [lhs, rhs] : found) {
      std::vector<std::size_t> members;
      members.reserve(lhs.count());
      lhs.for_each([&](std::size_t i) { members.push_back(i); });
      if (rhs == columns_)
        result.keys.push_back(std::move(members));
      else
        result.dependencies.push_back({std::move(members), rhs});
    }
  }

  // Whether X's members in ascending order come before Y's (as vectors).
  // Up to the lowest column m in one set only, the lists agree; the set
  // holding m is the smaller unless the other has nothing after m.
  static bool list_less(const bits& x, const bits& y) {
    std::size_t w = 0;
    while (w < WORDS && x.word[w] == y.word[w]) ++w;
    if (w == WORDS) return false;
    const std::uint64_t differ = x.word[w] ^ y.word[w];
    const std::uint64_t m = differ & (0 - differ);
    const bits& holder = (x.word[w] & m) != 0 ? x : y;
    const bits& other = (x.word[w] & m) != 0 ? y : x;
    bool other_goes_on = (other.word[w] & ~(m | (m - 1))) != 0;
    for (std::size_t v = w + 1; v < WORDS && !other_goes_on; ++v)
      other_goes_on = other.word[v] != 0;
    // holder < other exactly when other goes on past m.
    return (&holder == &x) == other_goes_on;
  }

  const encoded_table& table_;
  encoded_table* owned_;  // the table, when its codes may be freed
  const discovery_options& options_;
  const discovery_tuning& tuning_;
  std::size_t rows_;
  std::size_t columns_;
  std::unique_ptr<workers> own_pool_;
  workers& pool_;
  // By rhs (columns_: keys): the left sides known to hold, sorted between
  // rounds.
  std::vector<std::vector<bits>> held_;
  std::vector<char> cut_by_bound_;  // by rhs: max_lhs left some out
  std::vector<bits> agree_sets_;    // every agree set seen, as found
  std::vector<code_column> codes_;
  std::vector<narrow_codes> narrow_;  // copies, where codes_ does not point
                                      // into the table
  std::vector<std::size_t> byte_columns_, short_columns_, word_columns_;
  std::vector<std::size_t> code_limit_;  // codes are below it
  std::size_t split_code_limit_ = 0;     // codes split by are below it
  std::vector<partition> partitions_;
  std::vector<std::size_t> order_, rank_;  // columns by clustered rows
  std::vector<scratch> scratches_;
  bits_set known_;  // every agree set seen
  std::vector<std::size_t> windows_;
  std::vector<double> efficiency_;
  const char* phase_ = "";
  std::atomic<std::size_t> checked_{0};
  std::chrono::steady_clock::time_point last_tick_{};
  // Charged from const parts of the search, and from its threads.
  mutable std::atomic<std::size_t> charged_{0};
  mutable std::atomic<bool> out_of_memory_{false};
};

template <std::size_t WORDS>
discovery_result run_search(const encoded_table& table, encoded_table* owned,
                            const discovery_options& options,
                            const discovery_tuning& tuning) {
  return search<WORDS>(table, owned, options, tuning).run();
}

discovery_result dispatch(const encoded_table& table, encoded_table* owned,
                          const discovery_options& options,
                          const discovery_tuning& tuning) {
  // One bit per column and one for the key column.
  const std::size_t width = table.columns.size() + 1;
  if (width <= 64) return run_search<1>(table, owned, options, tuning);
  if (width <= 128) return run_search<2>(table, owned, options, tuning);
  if (width <= 256) return run_search<4>(table, owned, options, tuning);
  if (width <= 1024) return run_search<16>(table, owned, options, tuning);
  static_assert(discovery_column_limit + 1 == std::size_t{64} * 64);
  if (width <= 4096) return run_search<64>(table, owned, options, tuning);
  throw std::length_error("discovery: more than 4095 columns");
}

}  // namespace

discovery_result discover(const encoded_table& table,
                          const discovery_options& options,
                          const discovery_tuning& tuning) {
  return dispatch(table, nullptr, options, tuning);
}

discovery_result discover(encoded_table&& table,
                          const discovery_options& options,
                          const discovery_tuning& tuning) {
  return dispatch(table, &table, options, tuning);
}

discovery_result discover(const encoded_table& table,
                          const discovery_options& options) {
  return discover(table, options, discovery_tuning{});
}

std::shared_ptr<workers> start_discovery_threads(unsigned threads) {
  discovery_options options;
  options.threads = threads;
  auto pool = std::make_shared<workers>(thread_count(options),
                                        discovery_tuning{}.serial_work);
  pool->start();
  return pool;
}

discovery_result discover(encoded_table&& table,
                          const discovery_options& options) {
  return discover(std::move(table), options, discovery_tuning{});
}

}  // namespace fdkeys
