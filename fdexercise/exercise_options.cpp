// exercise_options.cpp - The command line through CLI11, with fdexercise's
// own help, version and one-line refusals, in fdnormal's manners.

#include "fdexercise/exercise_options.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "cli/command_line.h"

namespace fdkeys {
namespace {

// Turns fdexercise's arguments into a filled-in request or a one-line refusal, and holds the help
// text. A shared reader first splits the arguments into options and operands; its own refusal
// comes first, then one for a stray operand, then the answer to --help or --version, and the
// option values are checked last. They are gathered as text, so that ranges and messages are
// settled here, and the first bad one ends the parse.
constexpr const char* kProgram = "fdexercise";

exercise_parse_result refuse(const std::string& why) {
  return refused_command_line<exercise_parse_result>(kProgram, why);
}

// Plain decimal digits in [low, high]; nothing else.
bool parse_number(const std::string& text, std::uint64_t low,
                  std::uint64_t high, std::uint64_t& value) {
  // The range is tested only once the text has been read as a number, and value is written only on
  // success. With low 1 and high 26, "26" is stored, while "0" and "27" return false.
  const std::optional<std::uint64_t> v = seed_from_text(text);
  if (!v || *v < low || *v > high) return false;
  value = *v;
  return true;
}

// One option that takes a value, with all the values it was given. A vector rather than one
// string, so that a repeated option can be seen and refused by name.
struct value_option {
  const char* name;
  std::vector<std::string> values;
};

}  // namespace

// The ranges are spelled out here and again in the refusal messages, while the parser tests named
// limits such as max_exercise_count; a changed limit must be changed in all of these places.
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
  command_line_reader reader(kProgram);
  CLI::App& app = reader.application();
  // Each name but the last must match a comparison in the loop below, since a name that matches
  // none is stored as the output folder. The order here is also the order of checking: with both
  // --seed and --count bad, --seed is the one reported, however they were typed.
  value_option options[] = {{"--seed", {}},         {"--attributes", {}},
                            {"--dependencies", {}}, {"--form", {}},
                            {"--keys", {}},         {"--count", {}},
                            {"--output-dir", {}}};
  // CLI11 keeps a reference to each values vector and fills it during the read, so the loop must
  // not copy the entries and the array must outlive reader.read.
  for (value_option& o : options) {
    app.add_option(o.name, o.values)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  argument_manners manners;
  manners.takes_files = false;
  const read_arguments_result read = reader.read(argc, argv, manners);
  if (!read.refusal.empty()) return refuse(read.refusal);
  if (!read.operands.empty()) {
    return refuse("unexpected argument '" + printable(read.operands.front()) +
                  "'; fdexercise reads no input");
  }
  exercise_parse_result result;
  // Answered before the values are looked at, so "--help --count 0" gives the help and not a
  // refusal of the 0.
  if (answer_help_or_version(read, kProgram, exercise_usage_text(), result)) {
    return result;
  }

  // Both names refer into result, so each assignment below lands in the value returned at the end.
  // A refusal returns a separate result, without the values stored up to then.
  exercise_command_line& c = result.options;
  exercise_request& r = c.request;
  for (const value_option& o : options) {
    // An option that was not given leaves the request's own default in place.
    if (o.values.empty()) continue;
    const std::string name = o.name;
    if (o.values.size() > 1) {
      return refuse("option '" + name + "' given more than once");
    }
    const std::string& text = o.values.front();
    std::uint64_t v = 0;
    // Stores the number in v when it is in range; the branches below use v only after this has
    // returned true.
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
      // 0 is a seed like any other, so a flag, not a special value, tells a given seed from an
      // absent one.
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
      // An unknown name leaves the form empty, which is refused on the next line.
      r.form = normal_form_from_name(text);
      if (!r.form) return bad("1NF, 2NF, 3NF or BCNF");
    } else {
      if (text.empty()) return refuse("option '" + name + "' needs a value");
      c.output_dir = text;
    }
  }
  return result;
}

}  // namespace fdkeys
