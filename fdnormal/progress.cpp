// progress.cpp - Carriage return and erase-to-end-of-line; at most a few
// writes a second, however often the search calls.

#include "progress.h"

namespace fdkeys {

progress_line::progress_line(std::FILE* out, bool enabled,
                             clock::duration delay)
    : out_(out), enabled_(enabled), delay_(delay), start_(clock::now()) {}

bool progress_line::update(std::size_t keys_found) {
  if (!enabled_) return true;
  const clock::time_point now = clock::now();
  if (now - start_ < delay_) return true;
  if (shown_ && now - last_shown_ < std::chrono::milliseconds(200)) {
    return true;
  }
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\rfdnormal: %zu keys found, %.1f s\033[K", keys_found,
               seconds);
  std::fflush(out_);
  last_shown_ = now;
  shown_ = true;
  return true;
}

void progress_line::finish() {
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace fdkeys
