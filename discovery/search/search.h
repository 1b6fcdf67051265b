// search.h - The dependency and key search of discovery.cpp: the class and
// what it holds. Its members are defined by phase, each in its own file of
// discovery/search/ (memory, columns, progress, agree sets, candidates,
// the answer), all compiled into discovery.cpp alone, as one translation
// unit: every definition there is inline, as it was in the class.

#ifndef FDKEYS_DISCOVERY_SEARCH_SEARCH_H_
#define FDKEYS_DISCOVERY_SEARCH_SEARCH_H_

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>

#include "discovery/code_width.h"
#include "discovery/column_bits.h"
#include "discovery/difference_sets.h"
#include "discovery/discovery.h"
#include "discovery/discovery_tuning.h"
#include "discovery/hitting_sets.h"
#include "discovery/memory_budget.h"
#include "discovery/partitions.h"
#include "discovery/workers.h"

namespace fdkeys::search_phases {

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
      // Once the sample shows the table rich, every pair is compared
      // anyway: sampling on would only make agree sets found again.
      const std::size_t rich =
          pairs <= tuning_.rich_pairs_limit && tuning_.rich_share != 0
              ? static_cast<std::size_t>((pairs + tuning_.rich_share - 1) /
                                         tuning_.rich_share)
              : SIZE_MAX;
      complete = build_partitions() && sample(tuning_.efficiency, rich);
      if (complete && pairs <= tuning_.rich_pairs_limit &&
          agree_sets_.size() * tuning_.rich_share >= pairs) {
        phase_ = "comparing";
        complete = compare_all_pairs() && rounds(false);
      } else if (complete) {
        complete = rounds(true);
      }
    }
    phase_ = "collecting";
    if (!out_of_memory_ && !options_.settled && !collect(result))
      complete = false;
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

  bool charge(std::size_t bytes) const;
  void release(std::size_t bytes) const;
  // What one agree set costs: in known_ (a node and its bucket) and in
  // agree_sets_, and as a difference set of each right side's edges while
  // they are enumerated.
  static constexpr std::size_t agree_set_bytes = 4 * sizeof(bits) + 32;

  [[nodiscard]] bool wanted(std::size_t rhs) const {
    return rhs == columns_ ? options_.keys : options_.dependencies;
  }

  // --- the columns and their partitions ---------------------------------

  void prepare_columns();

  bool build_partitions();

  template <class Code>
  static void cluster(const std::vector<row_id>& order, std::size_t rows,
                      const Code* codes, std::size_t limit, partition& p);

  std::pair<std::size_t, std::size_t> sampling_keys(std::size_t c) const;

  bits agree(row_id r, row_id s) const;
  // --- progress ----------------------------------------------------------

  bool tick();

  // --- agree sets --------------------------------------------------------

  bool compare_all_pairs();

  std::size_t compare_window(std::size_t c, std::size_t window,
                             bits_set& found) const;

  bool sample(double threshold, std::size_t enough);

  // --- candidates and their checks --------------------------------------

  bool rounds(bool check_them);

  template <class Code>
  static void split(const row_id* rows, std::size_t size, const Code* codes,
                    scratch& s, std::vector<row_id>& out_rows,
                    std::vector<std::uint32_t>& out_begin);

  static void place_groups(const std::vector<std::uint32_t>& used,
                           std::vector<std::uint32_t>& counts,
                           std::vector<row_id>& out_rows,
                           std::vector<std::uint32_t>& out_begin);

  static void split_hashed(const row_id* rows, std::size_t size,
                           const std::uint32_t* codes, scratch& s,
                           std::vector<row_id>& out_rows,
                           std::vector<std::uint32_t>& out_begin);

  void refine(const partition& in, std::size_t column, scratch& s,
              partition& out) const;

  std::pair<std::size_t, std::size_t> leading_pair(const bits& lhs) const;

  bits check(const candidate& c, std::size_t level, scratch& s,
             std::vector<violation>& out, const partition* start = nullptr,
             std::size_t start_columns = 1);

  // --- the answer ------------------------------------------------------------

  bool collect(discovery_result& result);

  bool hand_over(const std::vector<char>& final_sides);

  static bool list_less(const bits& x, const bits& y);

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
  std::size_t next_settled_ = 0;    // the first rhs not handed over yet
  std::vector<bits> agree_sets_;    // every agree set seen, as found
  // By rhs: the maximal agree sets lacking it among the first
  // maximal_seen_, kept between rounds.
  std::vector<std::vector<bits>> maximal_;
  std::size_t maximal_seen_ = 0;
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
  std::atomic<std::size_t> compared_{0};  // pairs of rows, for progress
  std::chrono::steady_clock::time_point last_tick_{};
  // Charged from const parts of the search, and from its threads.
  mutable std::atomic<std::size_t> charged_{0};
  mutable std::atomic<bool> out_of_memory_{false};
};

}  // namespace fdkeys::search_phases

#endif  // FDKEYS_DISCOVERY_SEARCH_SEARCH_H_
