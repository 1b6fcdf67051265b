// discover_progress.h - The progress line of a long discovery on a terminal:
// the phase, the rows, the candidates checked.

#ifndef FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_
#define FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace fdkeys {

/// One line on `out`, rewritten in place, shown once the run has taken
/// `delay` and erased by finish(). Does nothing when disabled: main enables
/// it only when standard error is a terminal and --quiet is off.
class discovery_progress_line {
 public:
  using clock = std::chrono::steady_clock;

  discovery_progress_line(std::FILE* out, bool enabled,
                          clock::duration delay = std::chrono::seconds(1));
  discovery_progress_line(const discovery_progress_line&) = delete;
  discovery_progress_line& operator=(const discovery_progress_line&) = delete;
  ~discovery_progress_line() { finish(); }

  /// "reading, 120000 rows" or, with candidates, "searching, 120000 rows,
  /// 3417 candidates checked"; written at most five times a second.
  void update(const std::string& phase, std::size_t rows,
              std::size_t candidates, bool with_candidates);
  void finish();

 private:
  std::FILE* out_;
  bool enabled_;
  clock::duration delay_;
  clock::time_point start_;
  clock::time_point last_shown_;
  bool shown_ = false;
};

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_DISCOVER_PROGRESS_H_
