// negative_cover_search.cpp - The earlier search, kept as an independent
// answer for the tests of discovery.cpp: agree sets from sampled row pairs
// narrow, for each right side, the family of minimal left sides they leave
// (each agree set specialising the members it holds), and stripped
// partitions check the families level by level.
//
// Exact, but narrowing a family costs a pass over it for each agree set, so
// it slows down where the answer is large; discovery.cpp enumerates hitting
// sets instead.

#include "negative_cover_search.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>

#include "discovery/code_width.h"
#include "discovery/column_bits.h"
#include "discovery/discovery.h"
#include "discovery/discovery_tuning.h"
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

// 1 when X is 0, else 0; arithmetic only, so that loops of it run in the
// vector units (which lack a 64-bit compare before SSE4.1).
inline std::uint64_t zero_bit(std::uint64_t x) {
  return ((x | (0 - x)) >> 63) ^ 1;
}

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
        families_(columns_ + 1) {
    pool_.set_serial_work(tuning.serial_work);
  }

  discovery_result run() {
    discovery_result result;
    if (!options_.dependencies && !options_.keys) return result;
    for (std::size_t rhs = 0; rhs <= columns_; ++rhs)
      if (rhs == columns_ ? options_.keys : options_.dependencies)
        families_[rhs].assign(1, bits{});  // the empty left side
    phase_ = "partitioning";
    prepare_columns();
    const std::uint64_t pairs =
        static_cast<std::uint64_t>(rows_) * (rows_ > 0 ? rows_ - 1 : 0) / 2;
    bool complete = true;
    std::size_t final_level = 0;  // the left sides below it hold
    if (pairs <= tuning_.all_pairs_limit) {
      phase_ = "comparing";
      complete = compare_all_pairs();
      if (complete) final_level = columns_ + 1;
    } else {
      build_partitions();
      complete = sample(tuning_.efficiency) && validate(final_level);
    }
    collect(result, final_level);
    result.complete = complete && !cut_;
    return result;
  }

 private:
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
  void build_partitions() {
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

  bool compare_all_pairs() {
    std::vector<bits_set> found(pool_.count());
    const bool done = pool_.run(
        rows_, rows_ * rows_ / 2 * columns_,
        [&](std::size_t r, unsigned worker) {
          for (std::size_t s = r + 1; s < rows_; ++s)
            found[worker].insert(
                agree(static_cast<row_id>(r), static_cast<row_id>(s)));
        },
        [&] { return tick(); });
    if (!done) return false;
    bits_set& all = found[0];
    for (std::size_t w = 1; w < found.size(); ++w) all.merge(found[w]);
    return induce(std::vector<bits>(all.begin(), all.end()));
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
      std::vector<bits> fresh;
      for (std::size_t i = 0; i < chosen.size(); ++i) {
        std::size_t added = 0;
        for (const bits& b : found[i])
          if (known_.insert(b).second) {
            fresh.push_back(b);
            ++added;
          }
        const std::size_t c = chosen[i];
        ++windows_[c];
        efficiency_[c] = comparisons[i] == 0
                             ? -1.0  // the window spans every cluster
                             : static_cast<double>(added) /
                                   static_cast<double>(comparisons[i]);
      }
      if (!induce(std::move(fresh))) return false;
    }
  }

  // --- candidates ----------------------------------------------------------

  // Narrows every family by the agree sets FRESH, larger sets first (the
  // smaller ones inside them then change nothing). FRESH holds no set
  // twice.
  bool induce(std::vector<bits> fresh) {
    if (fresh.empty()) return true;
    std::sort(fresh.begin(), fresh.end(), [](const bits& x, const bits& y) {
      return x.count() > y.count();
    });
    const std::vector<bits> narrows = narrowed_sides(fresh);
    std::vector<std::size_t> uses(columns_ + 1, 0);
    std::size_t pairs = 0;
    for (const bits& n : narrows)
      n.for_each([&](std::size_t rhs) {
        ++uses[rhs];
        ++pairs;
      });
    std::vector<char> cut(columns_ + 1, 0);
    // The families grow as they narrow: their size now undercounts, most
    // of all at the start (one empty set each).
    std::size_t members = 0;
    for (const std::vector<bits>& family : families_) members += family.size();
    const std::size_t average =
        std::max(members / (columns_ + 1), 64 * columns_);
    const bool done = pool_.run(
        columns_ + 1, pairs * average * WORDS,
        [&](std::size_t rhs, unsigned) {
          std::vector<bits>& family = families_[rhs];
          if (family.empty() || uses[rhs] == 0) return;
          bool was_cut = false;
          for (std::size_t i = 0; i < fresh.size(); ++i)
            if (narrows[i].test(rhs))
              specialise(family, fresh[i], rhs, was_cut);
          cut[rhs] = was_cut;
        },
        [&] { return tick(); });
    for (char c : cut) cut_ = cut_ || c != 0;
    return done;
  }

  // The right sides each set of FRESH (larger sets first) can narrow: those
  // it lacks and no larger set of FRESH lacks while holding it, since that
  // larger set has narrowed them further already. Of hepatitis' 74,437
  // pairs of an agree set and a column it lacks, 1,596 remain.
  std::vector<bits> narrowed_sides(const std::vector<bits>& fresh) const {
    bits every;
    for (std::size_t c = 0; c <= columns_; ++c) every.set(c);
    std::vector<bits> narrows(fresh.size());
    std::vector<bits> narrowing;  // the sets that narrow some side
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      const bits& s = fresh[i];
      // The columns held by every set of NARROWING that holds s; branch-free
      // so that the loop runs in vector instructions.
      bits held = every;
      for (const bits& t : narrowing) {
        std::uint64_t outside = 0;
        for (std::size_t w = 0; w < WORDS; ++w)
          outside |= s.word[w] & ~t.word[w];
        const std::uint64_t keep =
            zero_bit(outside) - 1;  // 0 when s is inside t
        for (std::size_t w = 0; w < WORDS; ++w)
          held.word[w] &= t.word[w] | keep;
      }
      bool any = false;
      for (std::size_t w = 0; w < WORDS; ++w) {
        narrows[i].word[w] = held.word[w] & ~s.word[w];
        any = any || narrows[i].word[w] != 0;
      }
      if (any) narrowing.push_back(s);
    }
    return narrows;
  }

  // FAMILY holds the minimal sets for RHS that lie in no agree set seen so
  // far; S (lacking RHS) is one more. The sets inside S grow by one column
  // outside S each; such a growth Y+B can only be covered by a kept set
  // that holds B, and never by another growth (Y, Y' are both minimal).
  void specialise(std::vector<bits>& family, const bits& s, std::size_t rhs,
                  bool& was_cut) const {
    // Most agree sets hold no member: a branch-free pass finds that out
    // (the compiler turns it into vector instructions).
    std::uint64_t any_inside = 0;
    for (const bits& f : family) {
      std::uint64_t outside = 0;
      for (std::size_t w = 0; w < WORDS; ++w) outside |= f.word[w] & ~s.word[w];
      any_inside |= zero_bit(outside);
    }
    if (any_inside == 0) return;
    std::size_t first_inside = 0;
    while (!family[first_inside].subset_of(s)) ++first_inside;
    std::size_t kept = 0;
    std::vector<bits> inside;
    kept = first_inside;
    for (std::size_t i = first_inside; i < family.size(); ++i) {
      if (family[i].subset_of(s))
        inside.push_back(family[i]);
      else
        family[kept++] = family[i];
    }
    family.resize(kept);
    for (const bits& y : inside) {
      if (options_.max_lhs != 0 && y.count() + 1 > options_.max_lhs) {
        was_cut = true;
        continue;
      }
      // A kept member inside y+b must hold b, since it is not inside s: it
      // is y's column set plus b alone. One branch-free pass over the kept
      // members finds every such b.
      bits blocked;
      for (std::size_t k = 0; k < kept; ++k) {
        std::uint64_t several = 0, words = 0;
        for (std::size_t w = 0; w < WORDS; ++w) {
          const std::uint64_t d = family[k].word[w] & ~y.word[w];
          several |= d & (d - 1);
          words += zero_bit(d) ^ 1;
        }
        const std::uint64_t one = 0 - (zero_bit(several) & zero_bit(words ^ 1));
        for (std::size_t w = 0; w < WORDS; ++w)
          blocked.word[w] |= family[k].word[w] & ~y.word[w] & one;
      }
      for (std::size_t b = 0; b < columns_; ++b) {
        if (b == rhs || s.test(b) || blocked.test(b)) continue;
        bits z = y;
        z.set(b);
        family.push_back(z);
      }
    }
  }

  // --- checks --------------------------------------------------------------

  // Checks the candidates level by level. FINAL_LEVEL ends as the first
  // level not fully checked (when stopped).
  bool validate(std::size_t& final_level) {
    scratches_.resize(pool_.count());
    for (std::size_t level = 0; level <= columns_; ++level) {
      final_level = level;
      phase_ = "validating";
      std::vector<candidate> candidates = level_candidates(level);
      bool larger = false;
      for (const std::vector<bits>& family : families_)
        for (const bits& lhs : family) larger = larger || lhs.count() > level;
      if (candidates.empty()) {
        if (!larger) break;
        continue;
      }
      std::vector<std::vector<violation>> found(pool_.count());
      if (!pool_.run(
              candidates.size(),
              candidates.size() * rows_ * std::max<std::size_t>(level, 1),
              [&](std::size_t i, unsigned worker) {
                check(candidates[i], level, scratches_[worker], found[worker]);
              },
              [&] { return tick(); }))
        return false;
      std::vector<bits> fresh;
      for (const std::vector<violation>& list : found)
        for (const violation& v : list) {
          const bits b = agree(v.first, v.second);
          if (known_.insert(b).second) fresh.push_back(b);
        }
      if (!induce(std::move(fresh))) return false;
    }
    final_level = columns_ + 1;
    return true;
  }

  std::vector<candidate> level_candidates(std::size_t level) const {
    std::vector<std::pair<bits, std::size_t>> all;
    for (std::size_t rhs = 0; rhs <= columns_; ++rhs)
      for (const bits& lhs : families_[rhs])
        if (lhs.count() == level) all.emplace_back(lhs, rhs);
    std::sort(all.begin(), all.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<candidate> out;
    for (const auto& [lhs, rhs] : all) {
      if (out.empty() || out.back().lhs != lhs) out.push_back({lhs, bits{}});
      out.back().rhs.set(rhs);
    }
    return out;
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

  // Checks lhs -> every rhs of C. A failing rhs is given up after the
  // cluster where it fails, but each group of that cluster that breaks it
  // gives a violating pair: one refinement, many agree sets.
  void check(const candidate& c, std::size_t level, scratch& s,
             std::vector<violation>& out) {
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
            return;
          }
          with_codes(codes_[rhs], [&](const auto* codes) {
            for (std::size_t r = 1; r < rows_; ++r)
              if (codes[r] != codes[0]) {
                out.push_back({0, static_cast<row_id>(r)});
                return;
              }
          });
        });
      }
      checked_.fetch_add(total, std::memory_order_relaxed);
      return;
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
    const partition& p = partitions_[lhs[0]];
    for (std::size_t i = 0; i < p.clusters() && !open.none(); ++i) {
      const row_id* rows = p.rows.data() + p.begin[i];
      std::size_t size = p.begin[i + 1] - p.begin[i];
      if (lhs.size() == 1) {
        check_group(rows, size);
        close_cluster();
        continue;
      }
      // Refine the cluster by the other columns of the left side.
      std::size_t from = 2;  // 2: still the cluster itself
      for (std::size_t k = 1; k < lhs.size(); ++k) {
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
  }

  // --- the answer ------------------------------------------------------------

  // Lists what holds: every family member below LEVEL has been checked (or
  // every pair compared when LEVEL is past the last).
  void collect(discovery_result& result, std::size_t level) const {
    std::vector<std::pair<bits, std::size_t>> found;
    for (std::size_t rhs = 0; rhs <= columns_; ++rhs)
      for (const bits& lhs : families_[rhs])
        if (lhs.count() < level) found.emplace_back(lhs, rhs);
    // Sorted as the lists of members will be, without making the lists.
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
  std::vector<std::vector<bits>> families_;  // by rhs; columns_: the keys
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
  bool cut_ = false;
};

template <std::size_t WORDS>
discovery_result run_search(const encoded_table& table,
                            const discovery_options& options,
                            const discovery_tuning& tuning) {
  return search<WORDS>(table, nullptr, options, tuning).run();
}

}  // namespace

discovery_result discover_by_negative_cover(const encoded_table& table,
                                            const discovery_options& options,
                                            const discovery_tuning& tuning) {
  const std::size_t width = table.columns.size() + 1;
  if (width <= 64) return run_search<1>(table, options, tuning);
  if (width <= 128) return run_search<2>(table, options, tuning);
  if (width <= 256) return run_search<4>(table, options, tuning);
  if (width <= 1024) return run_search<16>(table, options, tuning);
  if (width <= 4096) return run_search<64>(table, options, tuning);
  throw std::length_error("discovery: more than 4095 columns");
}

}  // namespace fdkeys
