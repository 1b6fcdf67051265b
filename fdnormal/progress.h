// progress.h - The progress line of a long key search on a terminal.

#ifndef FDKEYS_FDNORMAL_PROGRESS_H_
#define FDKEYS_FDNORMAL_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdio>

#include "cli/terminal_progress.h"

namespace fdkeys {

/// One line on `out`, rewritten in place, that appears once the search has
/// run for `delay` and is erased by finish(). Does nothing when disabled:
/// main enables it only when standard error is a terminal and --quiet is off.
class progress_line {
 public:
  using clock = terminal_progress::clock;

  progress_line(std::FILE* out, bool enabled,
                clock::duration delay = std::chrono::seconds(1))
      : line_(out, enabled, delay) {}

  /// Shows the count now and then; always true (the search goes on).
  bool update(std::size_t keys_found);
  void finish() { line_.finish(); }  // erases the line, if one was shown

 private:
  terminal_progress line_;
};

}  // namespace fdkeys

#endif  // FDKEYS_FDNORMAL_PROGRESS_H_
