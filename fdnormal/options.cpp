// options.cpp - The command line through CLI11, with fdnormal's own help,
// version and one-line refusals.
//
// CLI11's help flag and its multi-line error screens are turned off: the
// manners match keyfind and fdfamily (a usage text like theirs, one line on
// standard error naming what was refused).

#include "fdnormal/options.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/memory_size.h"

namespace fdkeys {
namespace {

// Turns argv into a parse_result: a usage text, a filled command_line to run, or a refusal ending
// in one error line. parse_command_line first binds each option to a field of the result or to a
// local string, then lets the shared reader fill them, and only afterwards checks values and
// combinations. The checks run in a fixed order and the first that fails returns, so a command
// line with several faults reports one. Options whose absence or wording matters go through local
// strings, and their count() tells an absent option from one given.
constexpr const char* kProgram = "fdnormal";

// Goes through the helper in cli/ with this program's name, for faults in how the command line is
// put together; refuse_value below builds its line itself.
parse_result refuse(const std::string& why) {
  return refused_command_line<parse_result>(kProgram, why);
}

// A value of the wrong kind: one line, as the other option values are
// refused (after the command line is read), without the pointer to --help.
parse_result refuse_value(const std::string& why) {
  parse_result result;
  // The options of this fresh result stay at their defaults, so nothing read before the refusal
  // reaches the caller. With why "--dialect: sqlite or postgresql, not 'x'" the error is
  // "fdnormal: --dialect: sqlite or postgresql, not 'x'" and a line end.
  result.what = parse_result::action::refuse;
  result.error = std::string(kProgram) + ": " + why + "\n";
  return result;
}

}  // namespace

// The defaults quoted here (3nf, sqlite, source, auto, standard input) are plain text repeated
// from the initialisers of command_line in options.h; a change there has to be made here too.
std::string usage_text() {
  // The first piece must be a std::string, since two character pointers cannot be added. Adjacent
  // literals are joined by the compiler before any + applies, so a + is needed only around
  // kProgram.
  return std::string("Usage: ") + kProgram + " [OPTION]... [FILE]\n" +
         "       " + kProgram + " --help | --version\n\n" +
         "Reads one set of functional dependencies such as {A,B} -> {C}, up\n"
         "to the full stop after the last one, from FILE or, when FILE is\n"
         "absent or -, from standard input, and analyses the relation over\n"
         "all the attributes that occur. No prompt and no echo.\n\n"
         "Writes the relation, the dependencies, the candidate keys, the\n"
         "prime attributes, a minimal cover, the normal form with every\n"
         "violation, a 3NF synthesis and a BCNF decomposition.\n\n"
         "Options:\n"
         "  --keys           write only the candidate keys, one per line, as\n"
         "                   keyfind lists them\n"
         "  --max-keys N     stop the key search after N keys; the list is\n"
         "                   then marked incomplete, and what needs every\n"
         "                   key is not decided\n"
         "  --relation SET   the relation's attributes, such as {A,B,C,D}:\n"
         "                   also those in no dependency\n"
         "  --closure SET    also the closure of SET (may be repeated)\n"
         "  --check PARTS    also check a decomposition, such as\n"
         "                   \"{A,B,C} {C,D}\": lossless, lost dependencies,\n"
         "                   each part's keys and normal form\n"
         "  --implies DEP    also whether the dependencies imply DEP, such as\n"
         "                   \"{A} -> {D}\", with a derivation by Armstrong's\n"
         "                   axioms (may be repeated)\n"
         "  --equivalent FILE2\n"
         "                   also whether the dependencies of FILE2 are\n"
         "                   equivalent, and which of each the other does\n"
         "                   not imply\n"
         "  --project SET    also the dependencies that hold on SET (a\n"
         "                   minimal cover), its keys and its normal form\n"
         "  --explain        the steps under each section, with the\n"
         "                   closures behind them\n"
         "  --json           one JSON object instead of the text\n"
         "  --notation WORD  braces ({A,B} -> {C}.), letters (AB -> C),\n"
         "                   names (EmpNo, ProjNo -> Hours) or auto, the\n"
         "                   default, which tells them apart\n"
         "  --sql            instead of the report, an SQL script that makes\n"
         "                   the tables of a decomposition, fills them from\n"
         "                   a source table and joins them back in a view\n"
         "  --decomposition 3nf|bcnf\n"
         "                   which one --sql writes (default 3nf)\n"
         "  --dialect sqlite|postgresql\n"
         "                   for which database (default sqlite)\n"
         "  --table NAME     the source table (default source); the view is\n"
         "                   NAME_joined\n"
         "  --types FILE     column types, a line `NAME TYPE` each, such as\n"
         "                   `Price NUMERIC(10,2)`; the rest are TEXT\n"
         "  --quiet          no progress line on a terminal\n"
         "  --memory LIMIT   stop when the keys would need more than LIMIT\n"
         "                   bytes (such as 512M or 4G; default: half the\n"
         "                   machine's memory)\n"
         "  --help           this text\n"
         "  --version        the version\n\n"
         "An option's value follows it (--closure SET) or joins it\n"
         "(--closure=SET), before or after FILE; -- ends the options.\n"
         "Sets and dependencies in values are written in the input's\n"
         "notation (AB; EmpNo, Name) or in braces ({A,B}).\n\n"
         "Warnings about the notation's traps go to standard error as\n"
         "FILE:LINE:COLUMN: warning: ...; they change nothing.\n\n"
         "Exit status: 0 done, 1 input ended before the full stop or does\n"
         "not read in its notation, 2 bad usage, unreadable input, out of\n"
         "memory or failed output, 130 or 143 interrupted (SIGINT, "
         "SIGTERM).\n\n"
         "Example:\n"
         "  echo '{A} -> {B}, {B} -> {A}, {A,C} -> {D}.' | " +
         kProgram + " --closure '{A}'\n";
}

// Works in three stages that must keep their order: declare the options, read argv, then check and
// copy. Before the read every bound variable and every count() is still empty.
parse_result parse_command_line(int argc, const char* const* argv) {
  command_line_reader reader(kProgram);
  CLI::App& app = reader.application();
  parse_result result;
  // A reference into result, so options bound to c write straight into the value returned at the
  // end. A refusal builds another result and drops this one.
  command_line& c = result.options;
  // Kept as text, as is the memory limit, so that a bad number is refused in fdnormal's own words
  // further down and not by a CLI11 conversion.
  std::string max_keys;
  std::string memory;
  app.add_flag("--keys", c.keys_only);
  app.add_flag("--quiet", c.quiet);
  // TakeLast lets a repeated option override itself: --max-keys 5 --max-keys 9 leaves "9". The
  // pointer is kept to ask later whether the option was given.
  CLI::Option* limit =
      app.add_option("--max-keys", max_keys)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  CLI::Option* memory_option =
      app.add_option("--memory", memory)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--explain", c.explain);
  app.add_flag("--json", c.json);
  // A local string, because the field is an optional that must stay empty when the option is
  // absent; it is copied only if count() is above 0.
  std::string relation;
  std::string check;
  CLI::Option* relation_option =
      app.add_option("--relation", relation)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  CLI::Option* check_option =
      app.add_option("--check", check)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Collects instead of overriding: --closure {A} --closure {B} leaves two entries in that order.
  app.add_option("--closure", c.closures)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_flag("--sql", c.sql);
  // These two are read as words and turned into enum values after the read, where an unknown word
  // gets its own message.
  std::string decomposition;
  std::string dialect;
  CLI::Option* decomposition_option =
      app.add_option("--decomposition", decomposition)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  CLI::Option* dialect_option =
      app.add_option("--dialect", dialect)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Bound directly to the field, so "source" survives when the option is absent; the pointer
  // serves only the --sql check below.
  CLI::Option* table_option =
      app.add_option("--table", c.table)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string types_file;
  CLI::Option* types_option =
      app.add_option("--types", types_file)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Course questions: one value per use, so a FILE after them stays FILE.
  app.add_option("--implies", c.implications)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  std::string equivalent;
  CLI::Option* equivalent_option =
      app.add_option("--equivalent", equivalent)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string projection;
  CLI::Option* projection_option =
      app.add_option("--project", projection)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // notation: which reading of the input (--notation WORD)
  std::string notation;
  CLI::Option* notation_option =
      app.add_option("--notation", notation)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

  // Every option declared above, and any declared later in this block,
  // takes exactly one value per use, before or after FILE (see
  // command_line_reader::read); a flag takes none.
  const read_arguments_result read = reader.read(argc, argv, {});
  if (!read.refusal.empty()) return refuse(read.refusal);
  // True means result already holds the answer, so none of the checks below apply to a request for
  // help or the version.
  if (answer_help_or_version(read, kProgram, usage_text(), result)) {
    return result;
  }
  const std::vector<std::string>& all = read.operands;
  // For operands a b c the message names b, the first one too many.
  if (all.size() > 1) {
    return refuse("unexpected argument '" + printable(all[1]) +
                  "'; fdnormal reads one FILE");
  }
  // Without an operand c.file keeps "-", standard input.
  if (!all.empty()) c.file = all.front();
  if (relation_option->count() > 0) c.relation = relation;
  if (check_option->count() > 0) c.check = check;
  if (notation_option->count() > 0) {
    // The comparison is exact, so Braces is refused.
    if (notation != "braces" && notation != "letters" && notation != "names" &&
        notation != "auto") {
      return refuse("--notation takes braces, letters, names or auto, not '" +
                    printable(notation) + "'");
    }
    c.notation = notation;
  }
  // Runs after the read, so --dialect sqlite --sql passes in either order. Giving a default
  // explicitly, as in --table source, still needs --sql. With several given, the first in this
  // list is named, whatever their order on the command line.
  for (const CLI::Option* sql_only :
       {decomposition_option, dialect_option, table_option, types_option}) {
    if (sql_only->count() > 0 && !c.sql) {
      return refuse("option '" + sql_only->get_name() + "' needs --sql");
    }
  }
  if (c.sql && c.keys_only) {
    return refuse_value("--sql writes tables, --keys only the keys: not both");
  }
  if (decomposition_option->count() > 0) {
    // Empty for a word that names no decomposition; the return below is what makes the later
    // dereference valid.
    const std::optional<sql_decomposition> named =
        decomposition_named(decomposition);
    if (!named) {
      return refuse_value("--decomposition: 3nf or bcnf, not '" +
                          decomposition + "'");
    }
    c.decomposition = *named;
  }
  if (dialect_option->count() > 0) {
    const std::optional<sql_dialect> named = dialect_named(dialect);
    if (!named) {
      return refuse_value("--dialect: sqlite or postgresql, not '" + dialect +
                          "'");
    }
    c.dialect = *named;
  }
  if (types_option->count() > 0) c.types_file = types_file;
  if (equivalent_option->count() > 0) c.equivalent = equivalent;
  if (projection_option->count() > 0) c.projection = projection;
  // The count() test comes first, so an absent option skips parsing and leaves 0, which means no
  // limit.
  if (limit->count() > 0 && !parse_count(max_keys, SIZE_MAX, c.max_keys)) {
    return refuse("--max-keys needs a whole number of at least 1, not '" +
                  printable(max_keys) + "'");
  }
  // Likewise, 0 remains when no limit was given, and options.h reads it that way.
  if (memory_option->count() > 0 && !parse_memory_size(memory, c.memory)) {
    return refuse("--memory needs a size such as 512M or 4G, not '" +
                  printable(memory) + "'");
  }
  // The action was not touched on this path, so it keeps its default.
  return result;
}

}  // namespace fdkeys
