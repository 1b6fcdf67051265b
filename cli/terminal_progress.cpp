// terminal_progress.cpp - Carriage return and erase-to-end-of-line; at most
// a few writes a second, however often the run asks.

#include "cli/terminal_progress.h"

namespace fdkeys {

// Rewrites one status line in place, paced by a steady clock: due() decides whether enough time
// has passed and notes the moment, show() writes and takes that moment as the last showing, and
// finish() erases.
terminal_progress::terminal_progress(std::FILE* out, bool enabled,
                                     clock::duration delay)
    : out_(out), enabled_(enabled), delay_(delay), start_(clock::now()) {}

std::optional<double> terminal_progress::due() {
  if (!enabled_) return std::nullopt;
  const clock::time_point now = clock::now();
  if (now - start_ < delay_) return std::nullopt;
  // last_shown_ counts only while a line is up, so the first line waits for delay_ alone.
  if (shown_ && now - last_shown_ < std::chrono::milliseconds(200)) {
    return std::nullopt;
  }
  due_at_ = now;
  return std::chrono::duration<double>(now - start_).count();
}

void terminal_progress::show(const std::string& text) {
  std::fputs("\r", out_);
  std::fputs(text.c_str(), out_);
  // Clears the tail a longer previous line would leave.
  std::fputs("\033[K", out_);
  std::fflush(out_);
  last_shown_ = due_at_;
  shown_ = true;
}

std::string seconds_text(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

void terminal_progress::finish() {
  // Makes a second call, such as the destructor's, write nothing.
  if (!shown_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
  shown_ = false;
}

}  // namespace fdkeys
