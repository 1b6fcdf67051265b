// program.h - What every program of the project shares around its own
// work: the exit statuses, the one-line failure, the check that standard
// output took everything, an argument shown on one line, the version line,
// and running out of memory as a failure. This is the only home of these
// rules; the command-line programs reach them through cli/, the two
// reference programs through filter.h. Standard library only.

#ifndef FDKEYS_LIBRARY_PROGRAM_H_
#define FDKEYS_LIBRARY_PROGRAM_H_

#include <new>
#include <string>
#include <string_view>

namespace fdkeys {

// Exit statuses of every program.
constexpr int exit_ok = 0;
constexpr int exit_incomplete_input = 1;  // input ended before its end mark
// Bad usage, bad input, out of memory, output failed.
constexpr int exit_failure = 2;
// Stopped by a signal: this plus the signal's number, as shells count it
// (130 after SIGINT, 143 after SIGTERM).
constexpr int exit_signal_base = 128;

/// A byte that would break a message's line or move its cursor: below 0x20,
/// and 0x7f. Every message shows such a byte as '?'.
constexpr bool is_control_byte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

/// The text with every control byte shown as '?', so that whatever it
/// holds stays on one line of a message.
std::string printable(std::string_view text);

/// "PROGRAM VERSION" and a line break: what --version prints.
std::string version_line(const std::string& program);

/// "PROGRAM: WHY" on standard error; returns exit_failure.
int report_failure(const std::string& program, const std::string& why);

/// `status`, or a failure when standard output did not take everything.
int finish_standard_output(const std::string& program, int status);

/// run(argc, argv), with running out of memory as a one-line failure.
template <class Run>
int run_main(const std::string& program, Run run, int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return report_failure(program, "out of memory");
  }
}

}  // namespace fdkeys

#endif  // FDKEYS_LIBRARY_PROGRAM_H_
