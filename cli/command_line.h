// command_line.h - How fdnormal, fddiscover and fdexercise read their
// command lines through CLI11: CLI11's help flag and multi-line error
// screens are off, --help and --version are plain flags, and whatever is
// refused comes back as the reason for one line on standard error.
//
// A program adds its own options to the application, reads the arguments
// with read_arguments, and then checks the values it got.

#ifndef FDKEYS_CLI_COMMAND_LINE_H_
#define FDKEYS_CLI_COMMAND_LINE_H_

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/parse_result.h"
#include "library/program.h"  // printable, version_line

namespace fdkeys {

/// A count from 1 to `most` in plain decimal digits (at most 18 of them);
/// nothing else.
bool parse_count(const std::string& text, std::size_t most, std::size_t& value);

/// How a program takes its arguments besides its options.
struct argument_manners {
  // FILE operands, before or after the options; "--" ends the options.
  // Without operands, "--" is refused as an unknown option.
  bool takes_files = true;
  // "--opt=" gives --opt the empty value; CLI11 would take the next
  // argument instead, and so swallow a FILE after it.
  bool empty_value_after_equals = true;
};

/// What the command line asked for, once CLI11 has read it.
struct read_arguments_result {
  std::string refusal;   // why it is refused; empty when it is not
  bool help = false;     // --help
  bool version = false;  // --version
  // The FILE operands and, with takes_files off, whatever was not an
  // option, in the order given.
  std::vector<std::string> operands;
};

/// An application in these manners, with --help and --version declared.
class command_line_reader {
 public:
  explicit command_line_reader(const char* program);

  CLI::App& application() { return application_; }

  /// Makes every value option declared so far take exactly one value per
  /// use (a repeated one adds a value each time), as --opt VALUE or
  /// --opt=VALUE, before or after FILE, and every flag refuse a value;
  /// CLI11 would otherwise let a list option swallow every argument after
  /// it, FILE included. Then reads argv[1 .. argc - 1].
  read_arguments_result read(int argc, const char* const* argv,
                             const argument_manners& manners);

 private:
  CLI::App application_;
  bool help_ = false;
  bool version_ = false;
};

/// With --help or --version read, makes `result` print the usage text or
/// the version line (--help first) and says so.
template <class Result>
bool answer_help_or_version(const read_arguments_result& read,
                            const std::string& program,
                            const std::string& usage, Result& result) {
  if (!read.help && !read.version) return false;
  result.what = Result::action::print;
  result.output = read.help ? usage : version_line(program);
  return true;
}

}  // namespace fdkeys

#endif  // FDKEYS_CLI_COMMAND_LINE_H_
