// discover_progress.h - The progress line of a long discovery on a terminal:
// the phase, the rows, the candidates checked.

#ifndef FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_
#define FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

#include "cli/terminal_progress.h"

namespace fdkeys {

/// One line on `out`, rewritten in place, shown once the run has taken
/// `delay` and erased by finish(). Does nothing when disabled: main enables
/// it only when standard error is a terminal and --quiet is off.
class discovery_progress_line {
 public:
  using clock = terminal_progress::clock;

  discovery_progress_line(std::FILE* out, bool enabled,
                          clock::duration delay = std::chrono::seconds(1))
      : line_(out, enabled, delay) {}

  /// "reading, 120000 rows" or, with candidates, "searching, 120000 rows,
  /// 3417 candidates checked"; written at most five times a second.
  void update(const std::string& phase, std::size_t rows,
              std::size_t candidates, bool with_candidates);
  void finish() { line_.finish(); }

 private:
  terminal_progress line_;
};

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_
