// discover_progress.cpp - Carriage return and erase-to-end-of-line,
// rate-limited.

#include "discover_progress.h"

namespace fdkeys {

discovery_progress_line::discovery_progress_line(std::FILE* out, bool enabled,
                                                 clock::duration delay)
    : out_(out), enabled_(enabled), delay_(delay), start_(clock::now()) {}

void discovery_progress_line::update(const std::string& phase, std::size_t rows,
                                     std::size_t candidates,
                                     bool with_candidates) {
  if (!enabled_) return;
  const clock::time_point now = clock::now();
  if (now - start_ < delay_) return;
  if (shown_ && now - last_shown_ < std::chrono::milliseconds(200)) return;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (with_candidates) {
    std::fprintf(out_,
                 "\rfddiscover: %s, %zu rows, %zu candidates checked, "
                 "%.1f s\033[K",
                 phase.c_str(), rows, candidates, seconds);
  } else {
    std::fprintf(out_, "\rfddiscover: %s, %zu rows, %.1f s\033[K",
                 phase.c_str(), rows, seconds);
  }
  std::fflush(out_);
  last_shown_ = now;
  shown_ = true;
}

void discovery_progress_line::finish() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace fdkeys
