// discovery_tuning.h - The search's thresholds, for tests and benchmarks that
// must reach a path the defaults keep for other table sizes.

#ifndef FDKEYS_DISCOVERY_DISCOVERY_TUNING_H_
#define FDKEYS_DISCOVERY_DISCOVERY_TUNING_H_

#include <cstddef>
#include <cstdint>

#include "discovery/discovery.h"

namespace fdkeys {

struct discovery_tuning {
  /// Tables with at most this many row pairs compare them all and need no
  /// check; larger ones are sampled and checked.
  std::uint64_t all_pairs_limit = 50'000;
  /// Tables with at most this many row pairs compare them all, after the
  /// sample, when it found at least one agree set per RICH_SHARE pairs:
  /// there every pair costs less than the checks of a large answer.
  std::uint64_t rich_pairs_limit = 2'000'000;
  std::uint64_t rich_share = 64;
  /// A round of checks whose candidates times rows reach this checks only
  /// the smallest left sides and those one column larger; a smaller one
  /// checks them all, a round more costing more than their checks.
  std::uint64_t defer_work = std::uint64_t{1} << 21;
  /// A sampling window keeps growing while this share of its comparisons
  /// gives new agree sets.
  double efficiency = 0.1;
  /// A parallel loop estimated at fewer steps runs on one thread.
  std::size_t serial_work = 200'000;
  /// Progress reports come at most this often.
  std::uint32_t progress_milliseconds = 50;
};

discovery_result discover(const encoded_table& table,
                          const discovery_options& options,
                          const discovery_tuning& tuning);
discovery_result discover(encoded_table&& table,
                          const discovery_options& options,
                          const discovery_tuning& tuning);

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_DISCOVERY_TUNING_H_
