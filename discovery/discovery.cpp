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
// as before (kept for the tests, tests/negative_cover_search.cpp): that
// narrowing passes over the family for every agree set, quadratic where the
// answer runs into the hundreds of thousands; the enumeration costs about the
// output times the depth, and each right side is a task of its own for the
// threads.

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
#include "discovery/search/agree_sets.h"
#include "discovery/search/answer.h"
#include "discovery/search/candidates.h"
#include "discovery/search/columns.h"
#include "discovery/search/memory.h"
#include "discovery/search/progress.h"
#include "discovery/search/search.h"
#include "discovery/workers.h"

namespace fdkeys {
namespace {

using partitions::thread_count;
using search_phases::search;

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

std::shared_ptr<workers> discovery_threads(unsigned threads) {
  discovery_options options;
  options.threads = threads;
  return std::make_shared<workers>(thread_count(options),
                                   discovery_tuning{}.serial_work);
}

std::shared_ptr<workers> start_discovery_threads(unsigned threads) {
  std::shared_ptr<workers> pool = discovery_threads(threads);
  pool->start();
  return pool;
}

discovery_result discover(encoded_table&& table,
                          const discovery_options& options) {
  return discover(std::move(table), options, discovery_tuning{});
}

}  // namespace fdkeys
