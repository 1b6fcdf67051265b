// exercise_options.h - fdexercise's command line, parsed into a plain value.
//
// Parsing writes nothing and exits nowhere: the result says what to print
// (--help, --version), which one-line error to give, or what to make.

#ifndef FDKEYS_FDEXERCISE_EXERCISE_OPTIONS_H_
#define FDKEYS_FDEXERCISE_EXERCISE_OPTIONS_H_

#include <optional>
#include <string>

#include "cli/parse_result.h"
#include "exercise/exercise.h"

namespace fdkeys {

struct exercise_command_line {
  exercise_request request;
  bool seed_given = false;  // else main draws one and the prose names it
  std::optional<std::string> output_dir;  // --output-dir DIR: one file each
};

using exercise_parse_result = command_line_result<exercise_command_line>;

/// Reads argv[1 .. argc - 1]; argv[0] is ignored.
exercise_parse_result parse_exercise_command_line(int argc,
                                                  const char* const* argv);

std::string exercise_usage_text();

}  // namespace fdkeys

#endif  // FDKEYS_FDEXERCISE_EXERCISE_OPTIONS_H_
