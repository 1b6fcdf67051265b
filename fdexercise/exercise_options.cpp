// exercise_options.cpp - The command line through CLI11, with fdexercise's
// own help, version and one-line refusals, in fdnormal's manners.

#include "exercise_options.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <utility>
#include <vector>

namespace fdkeys {
namespace {

constexpr const char* kProgram = "fdexercise";

// The argument as typed, but kept on one line whatever it holds.
std::string printable(const std::string& arg) {
  std::string out;
  for (char c : arg) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  return out;
}

exercise_parse_result refuse(const std::string& why) {
  exercise_parse_result r;
  r.what = exercise_parse_result::action::refuse;
  r.error =
      std::string(kProgram) + ": " + why + " (see " + kProgram + " --help)\n";
  return r;
}

// Plain decimal digits in [low, high]; nothing else.
bool parse_number(const std::string& text, std::uint64_t low,
                  std::uint64_t high, std::uint64_t& value) {
  const std::optional<std::uint64_t> v = seed_from_text(text);
  if (!v || *v < low || *v > high) return false;
  value = *v;
  return true;
}

struct value_option {
  const char* name;
  std::vector<std::string> values;
};

}  // namespace

std::string exercise_usage_text() {
  return std::string("Usage: ") + kProgram + " [OPTION]...\n" + "       " +
         kProgram + " --help | --version\n\n" +
         "Writes normalisation exercises: schemas over the attributes A, B,\n"
         "... with functional dependencies such as {A,B} -> {C}, each with\n"
         "the asked size, highest normal form and number of candidate keys,\n"
         "as checked before it is written. Each is a line of prose, the\n"
         "dependencies and a full stop: what fdnormal reads, so that\n"
         "  fdexercise --seed 7 --form 2NF | fdnormal --explain\n"
         "is the worked answer. The same seed gives the same exercises on\n"
         "every machine.\n\n"
         "Options:\n"
         "  --seed N          the seed, 0 to 18446744073709551615 (default:\n"
         "                    drawn, and named in each exercise's first line)\n"
         "  --attributes N    attributes per schema, 1 to 26 (default 5)\n"
         "  --dependencies M  dependencies per schema, 1 to 100 (default 4)\n"
         "  --form F          the highest normal form: 1NF, 2NF, 3NF or BCNF\n"
         "                    (default: drawn from the seed)\n"
         "  --keys K          the number of candidate keys (default: any)\n"
         "  --count C         how many exercises, 1 to 1000 (default 1),\n"
         "                    distinct, one after another with an empty line\n"
         "                    between them; fdnormal reads the first\n"
         "  --output-dir DIR  write exercise C into DIR/exercise-C.fd (DIR\n"
         "                    made when missing) and their names on standard\n"
         "                    output, one a line\n"
         "  --help            this text\n"
         "  --version         the version\n\n"
         "Sizes that no schema can have are refused with the reason; a\n"
         "search that finds nothing gives up after a bounded number of\n"
         "tries and says so.\n\n"
         "Exit status: 0 done, 2 bad usage, impossible or not found,\n"
         "unwritable output.\n\n"
         "Example:\n"
         "  " +
         kProgram + " --seed 7 --attributes 6 --form 3NF --keys 2\n";
}

exercise_parse_result parse_exercise_command_line(int argc,
                                                  const char* const* argv) {
  static const char* const kFlags[] = {"--help", "--version"};
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const char* flag : kFlags) {
      if (arg.rfind(std::string(flag) + "=", 0) == 0) {
        return refuse("option '" + std::string(flag) + "' takes no value");
      }
    }
    args.push_back(arg);
  }

  CLI::App app(kProgram, kProgram);
  app.set_help_flag();  // our own --help, below
  app.allow_extras();   // refused by hand, one line each
  bool help = false;
  bool version = false;
  app.add_flag("--help", help);
  app.add_flag("--version", version);
  value_option options[] = {{"--seed", {}},         {"--attributes", {}},
                            {"--dependencies", {}}, {"--form", {}},
                            {"--keys", {}},         {"--count", {}},
                            {"--output-dir", {}}};
  for (value_option& o : options) {
    app.add_option(o.name, o.values)
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);  // CLI11 takes a vector last argument first
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string what = e.what();
    return refuse("option '" + printable(what.substr(0, what.find(':'))) +
                  "' needs a value");
  } catch (const CLI::ParseError& e) {
    return refuse(printable(e.what()));
  }
  for (const std::string& extra : app.remaining()) {
    if (extra.size() > 1 && extra[0] == '-') {
      return refuse("unknown option '" + printable(extra) + "'");
    }
    return refuse("unexpected argument '" + printable(extra) +
                  "'; fdexercise reads no input");
  }
  exercise_parse_result result;
  if (help) {
    result.what = exercise_parse_result::action::print;
    result.output = exercise_usage_text();
    return result;
  }
  if (version) {
    result.what = exercise_parse_result::action::print;
    result.output = std::string(kProgram) + " " + FDKEYS_VERSION + "\n";
    return result;
  }

  exercise_command_line& c = result.options;
  exercise_request& r = c.request;
  for (const value_option& o : options) {
    if (o.values.empty()) continue;
    const std::string name = o.name;
    if (o.values.size() > 1) {
      return refuse("option '" + name + "' given more than once");
    }
    const std::string& text = o.values.front();
    std::uint64_t v = 0;
    auto number = [&](std::uint64_t low, std::uint64_t high) {
      return parse_number(text, low, high, v);
    };
    auto bad = [&](const std::string& wanted) {
      return refuse(name + " needs " + wanted + ", not '" + printable(text) +
                    "'");
    };
    if (name == "--seed") {
      if (!number(0, UINT64_MAX)) {
        return bad("a whole number from 0 to 18446744073709551615");
      }
      r.seed = v;
      c.seed_given = true;
    } else if (name == "--attributes") {
      if (!number(1, max_exercise_attributes))
        return bad("a number from 1 to 26");
      r.attributes = static_cast<std::size_t>(v);
    } else if (name == "--dependencies") {
      if (!number(1, max_exercise_dependencies)) {
        return bad("a number from 1 to 100");
      }
      r.dependencies = static_cast<std::size_t>(v);
    } else if (name == "--keys") {
      // Too many for the attributes is refused later, with the reason.
      if (!number(1, UINT64_MAX)) return bad("a whole number of at least 1");
      r.keys = static_cast<std::size_t>(v);
    } else if (name == "--count") {
      if (!number(1, max_exercise_count)) return bad("a number from 1 to 1000");
      r.count = static_cast<std::size_t>(v);
    } else if (name == "--form") {
      r.form = normal_form_from_name(text);
      if (!r.form) return bad("1NF, 2NF, 3NF or BCNF");
    } else {
      c.output_dir = text;  // CLI11 refuses an empty value already
    }
  }
  return result;
}

}  // namespace fdkeys
