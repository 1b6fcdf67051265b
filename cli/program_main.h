// program_main.h - What the programs' mains share: the exit statuses, the
// one-line failure, the check that standard output took everything, and
// answering --help, --version and refusals before any work.

#ifndef FDKEYS_CLI_PROGRAM_MAIN_H_
#define FDKEYS_CLI_PROGRAM_MAIN_H_

#include <iostream>
#include <new>
#include <optional>
#include <string>

namespace fdkeys {

constexpr int exit_ok = 0;
constexpr int exit_incomplete_input = 1;
constexpr int exit_failure = 2;

/// "PROGRAM: WHY" on standard error; returns exit_failure.
int report_failure(const std::string& program, const std::string& why);

/// `status`, or a failure when standard output did not take everything.
int finish_standard_output(const std::string& program, int status);

/// For a parse result that asks to print or to refuse: does so and gives
/// the exit status. Nothing when it asks to run.
template <class ParseResult>
std::optional<int> answer_before_running(const std::string& program,
                                         const ParseResult& parsed) {
  switch (parsed.what) {
    case ParseResult::action::print:
      std::cout << parsed.output;
      return finish_standard_output(program, exit_ok);
    case ParseResult::action::refuse:
      std::cerr << parsed.error;
      return exit_failure;
    case ParseResult::action::run:
      break;
  }
  return std::nullopt;
}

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

#endif  // FDKEYS_CLI_PROGRAM_MAIN_H_
