// terminal_progress.h - The progress line of every program: one line on a
// terminal, rewritten in place during a long run, shown once the run has
// taken a while, at most five times a second, and erased at the end. Each
// program words its own line (worded_progress<WORDING>) and nothing else.

#ifndef FDKEYS_CLI_TERMINAL_PROGRESS_H_
#define FDKEYS_CLI_TERMINAL_PROGRESS_H_

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace fdkeys {

/// Does nothing when disabled: mains enable it only when standard error is
/// a terminal and --quiet is off.
class terminal_progress {
 public:
  using clock = std::chrono::steady_clock;

  terminal_progress(std::FILE* out, bool enabled, clock::duration delay);
  terminal_progress(const terminal_progress&) = delete;
  terminal_progress& operator=(const terminal_progress&) = delete;
  ~terminal_progress() { finish(); }

  /// The seconds since the start when a new line is due now; else nothing.
  std::optional<double> due();
  /// Writes `text` over the line shown before; call it after due().
  void show(const std::string& text);
  void finish();  // erases the line, if one was shown

 private:
  std::FILE* out_;
  bool enabled_;
  clock::duration delay_;
  clock::time_point start_;
  clock::time_point due_at_;
  clock::time_point last_shown_;
  bool shown_ = false;
};

/// Seconds to one decimal, as the lines show them ("12.3").
std::string seconds_text(double seconds);

/// The line as a program words it: WORDING::text(seconds, facts...) gives
/// the text for the facts update() is told. Shown after `delay` (a second
/// unless told), erased by finish() and when it goes.
template <class Wording, class Text = decltype(&Wording::text)>
class worded_progress;

template <class Wording, class... Facts>
class worded_progress<Wording, std::string (*)(double, Facts...)> {
 public:
  using clock = terminal_progress::clock;

  worded_progress(std::FILE* out, bool enabled,
                  clock::duration delay = std::chrono::seconds(1))
      : line_(out, enabled, delay) {}

  /// Shows the facts now and then; always true (the run goes on), so that
  /// it can answer a search's "go on?" as it is.
  bool update(Facts... facts) {
    if (const std::optional<double> seconds = line_.due()) {
      line_.show(Wording::text(*seconds, facts...));
    }
    return true;
  }
  void finish() { line_.finish(); }  // erases the line, if one was shown

 private:
  terminal_progress line_;
};

}  // namespace fdkeys

#endif  // FDKEYS_CLI_TERMINAL_PROGRESS_H_
