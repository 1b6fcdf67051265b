// program_main.h - What the command-line programs' mains share: answering
// --help, --version and refusals before any work, with the exit statuses,
// failure lines and run_main of library/program.h, the one frame of every
// program.

#ifndef FDKEYS_CLI_PROGRAM_MAIN_H_
#define FDKEYS_CLI_PROGRAM_MAIN_H_

#include <iostream>
#include <optional>
#include <string>

#include "library/program.h"

namespace fdkeys {

/// finish_standard_output for a program that catches SIGINT and SIGTERM
/// (cli/interrupt.h): a write cut by one of them says so and gives the
/// interrupted status instead of a failure.
int finish_output(const std::string& program, int status);

/// For a parse result that asks to print or to refuse: does so and gives
/// the exit status. Nothing when it asks to run.
template <class ParseResult>
std::optional<int> answer_before_running(const std::string& program,
                                         const ParseResult& parsed) {
  switch (parsed.what) {
    case ParseResult::action::print:
      std::cout << parsed.output;
      return finish_output(program, exit_ok);
    case ParseResult::action::refuse:
      std::cerr << parsed.error;
      return exit_failure;
    case ParseResult::action::run:
      break;
  }
  return std::nullopt;
}

}  // namespace fdkeys

#endif  // FDKEYS_CLI_PROGRAM_MAIN_H_
