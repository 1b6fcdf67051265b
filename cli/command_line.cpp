// command_line.cpp - The argument loop and CLI11's refusals, in one line
// each.

#include "cli/command_line.h"

namespace fdkeys {

std::string refusal_line(const std::string& program, const std::string& why) {
  return program + ": " + why + " (see " + program + " --help)\n";
}

bool parse_count(const std::string& text, std::size_t most,
                 std::size_t& value) {
  if (text.empty() || text.size() > 18) return false;
  std::size_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  if (v == 0 || v > most) return false;
  value = v;
  return true;
}

command_line_reader::command_line_reader(const char* program)
    : application_(program, program) {
  application_.set_help_flag();  // our own --help
  application_.allow_extras();   // refused by hand, one line each
  application_.add_flag("--help", help_);
  application_.add_flag("--version", version_);
}

read_arguments_result command_line_reader::read(
    int argc, const char* const* argv, const argument_manners& manners) {
  read_arguments_result result;
  std::vector<std::string> files;
  if (manners.takes_files) application_.add_option("FILE", files);
  std::vector<std::string> flags;
  std::vector<std::string> value_options;
  for (CLI::Option* option : application_.get_options()) {
    if (!option->nonpositional()) continue;
    if (option->get_expected_min() == 0) {
      flags.push_back(option->get_name());
    } else {
      option->expected(1)->allow_extra_args(false);
      value_options.push_back(option->get_name());
    }
  }
  // "--" and flags given a value ("--keys=1", which CLI11 would take as a
  // count) are settled here first.
  std::vector<std::string> args;
  std::vector<std::string> after_options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (manners.takes_files && arg == "--") {
      after_options.assign(argv + i + 1, argv + argc);
      break;
    }
    for (const std::string& flag : flags) {
      if (arg.rfind(flag + "=", 0) == 0) {
        result.refusal = "option '" + flag + "' takes no value";
        return result;
      }
    }
    bool empty_value = false;
    if (manners.empty_value_after_equals) {
      for (const std::string& option : value_options) {
        if (arg == option + "=") {
          args.push_back(option);
          args.emplace_back();
          empty_value = true;
        }
      }
    }
    if (!empty_value) args.push_back(arg);
  }

  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    application_.parse(reversed);  // CLI11 takes a vector last argument first
  } catch (const CLI::ArgumentMismatch& e) {
    // CLI11 starts the message with the option's name and a colon.
    const std::string what = e.what();
    result.refusal = "option '" + printable(what.substr(0, what.find(':'))) +
                     "' needs a value";
    return result;
  } catch (const CLI::ParseError& e) {
    result.refusal = printable(e.what());
    return result;
  }
  // With FILE declared, only unknown options are left over; without it, the
  // first thing left over decides.
  const std::vector<std::string> extras = application_.remaining();
  for (const std::string& extra : extras) {
    if (extra.size() > 1 && extra[0] == '-') {
      result.refusal = "unknown option '" + printable(extra) + "'";
      return result;
    }
    if (!manners.takes_files) break;
  }
  result.help = help_;
  result.version = version_;
  result.operands = files;
  result.operands.insert(result.operands.end(), extras.begin(), extras.end());
  result.operands.insert(result.operands.end(), after_options.begin(),
                         after_options.end());
  return result;
}

}  // namespace fdkeys
