// discover_progress.h - fddiscover's wording of the progress line (cli/'s):
// the phase, the rows, the candidates checked (or the pairs of rows
// compared before them).

#ifndef FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_
#define FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_

#include <cstddef>
#include <string>

#include "cli/terminal_progress.h"

namespace fdkeys {

struct discovery_wording {
  /// "fddiscover: reading, 120000 rows, 1.0 s" or, with candidates,
  /// "fddiscover: searching, 120000 rows, 3417 candidates checked, 2.0 s";
  /// before the first candidate, the pairs of rows compared, if any:
  /// "fddiscover: sampling, 120000 rows, 81234 pairs compared, 1.5 s".
  static std::string text(double seconds, const std::string& phase,
                          std::size_t rows, std::size_t candidates,
                          std::size_t pairs, bool with_candidates);
};

/// main enables it only when standard error is a terminal and --quiet is
/// off.
using discovery_progress_line = worded_progress<discovery_wording>;

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_
