// progress.h - The progress line of a long key search on a terminal.

#ifndef FDKEYS_FDNORMAL_PROGRESS_H_
#define FDKEYS_FDNORMAL_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace fdkeys {

/// One line on `out`, rewritten in place, that appears once the search has
/// run for `delay` and is erased by finish(). Does nothing when disabled:
/// main enables it only when standard error is a terminal and --quiet is off.
class progress_line {
 public:
  using clock = std::chrono::steady_clock;

  progress_line(std::FILE* out, bool enabled,
                clock::duration delay = std::chrono::seconds(1));
  progress_line(const progress_line&) = delete;
  progress_line& operator=(const progress_line&) = delete;
  ~progress_line() { finish(); }

  /// Shows the count now and then; always true (the search goes on).
  bool update(std::size_t keys_found);
  void finish();  // erases the line, if one was shown

 private:
  std::FILE* out_;
  bool enabled_;
  clock::duration delay_;
  clock::time_point start_;
  clock::time_point last_shown_;
  bool shown_ = false;
};

}  // namespace fdkeys

#endif  // FDKEYS_FDNORMAL_PROGRESS_H_
