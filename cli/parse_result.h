// parse_result.h - What reading a command line gives a main: what to print
// (--help, --version), which one-line refusal to give, or what to run.
// Parsing writes nothing and exits nowhere; main acts on it.

#ifndef FDKEYS_CLI_PARSE_RESULT_H_
#define FDKEYS_CLI_PARSE_RESULT_H_

#include <string>

namespace fdkeys {

template <class Options>
struct command_line_result {
  enum class action {
    run,    // options holds the request
    print,  // write output to standard output and exit 0 (--help, --version)
    refuse  // write error to standard error and exit 2
  };
  action what = action::run;
  Options options;
  std::string output;
  std::string error;  // one line, program name first, ending in '\n'
};

/// "PROGRAM: WHY (see PROGRAM --help)" and a line break.
std::string refusal_line(const std::string& program, const std::string& why);

/// The result that refuses with refusal_line(program, why).
template <class Result>
Result refused_command_line(const std::string& program,
                            const std::string& why) {
  Result result;
  result.what = Result::action::refuse;
  result.error = refusal_line(program, why);
  return result;
}

}  // namespace fdkeys

#endif  // FDKEYS_CLI_PARSE_RESULT_H_
