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
