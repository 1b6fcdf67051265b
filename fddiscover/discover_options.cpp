// discover_options.cpp - The command line through CLI11, with fddiscover's own
// help, version and one-line refusals (CLI11's help flag and its multi-line
// error screens are off, as in fdnormal).

#include "fddiscover/discover_options.h"

#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/memory_size.h"

namespace fdkeys {
namespace {

// Turns argv into a discover_command, or into a one-line refusal or the help or version answer.
// The parser first registers the options, mostly bound to local strings, then lets the shared
// command-line reader fill them, and only afterwards converts and cross-checks the values. The
// checks run in a fixed order and the first that fails decides the message, so later ones may rely
// on fields that earlier ones have set. Settings that were not given keep the defaults of
// discover_command.
constexpr const char* kProgram = "fddiscover";

// Builds a fresh result from the program name and the reason, so whatever the parser had already
// stored in its own result is dropped with the refusal.
discover_parse_result refuse(const std::string& why) {
  return refused_command_line<discover_parse_result>(kProgram, why);
}

}  // namespace

// The leading std::string is needed: two character pointers cannot be joined with +, while
// everything after it is appended from left to right. The defaults named in the text are set
// elsewhere, in discover_command (nulls equal, names notation), so a change to one needs the same
// change to the other.
std::string discover_usage_text() {
  return std::string("Usage: ") + kProgram + " [OPTION]... [FILE]\n" +
         "       " + kProgram +
         " --sqlite DATABASE --table NAME [OPTION]...\n" + "       " +
         kProgram + " --postgres CONNINFO --table NAME [OPTION]...\n" +
         "       " + kProgram + " --help | --version\n\n" +
         "Finds every minimal functional dependency X -> A and every minimal\n"
         "key that holds in a table: a CSV file with a header row (FILE, or\n"
         "standard input when FILE is absent or -), a table of an SQLite\n"
         "database, or a table of a PostgreSQL server. Writes the\n"
         "dependencies in the notation that fdnormal reads.\n\n"
         "Input:\n"
         "  --delimiter C    CSV fields separated by C instead of ',' (\\t: "
         "tab)\n"
         "  --no-header      the first CSV row is data; columns are C1..Cn\n"
         "  --sqlite DATABASE\n"
         "                   read the table of an SQLite database\n"
         "  --postgres CONNINFO\n"
         "                   read the table of a PostgreSQL server (a libpq\n"
         "                   connection string; '' takes PGHOST and the rest)\n"
         "  --table NAME     the table: NAME or SCHEMA.NAME, as written\n"
         "  --nulls equal|distinct\n"
         "                   equal (default): NULL equals NULL, as GROUP BY\n"
         "                   groups; distinct: every NULL differs from all\n"
         "                   else. An empty CSV field is NULL.\n\n"
         "Output:\n"
         "  --notation names|braces\n"
         "                   names (default): the columns as the table has\n"
         "                   them, double-quoted where not a plain word;\n"
         "                   braces: mapped to notation names (EmpNo)\n"
         "  --types FILE     also write each column's SQL type, from its\n"
         "                   values, to FILE for fdnormal --sql --types\n"
         "  --keys           only the minimal keys, one per line\n"
         "  --json           one JSON object instead of the text\n"
         "  --stream         write each right side's dependencies as soon as\n"
         "                   they are final, right sides in column order\n"
         "                   (the keys last), one dependency a line\n"
         "  --max-lhs N      only left sides and keys of at most N columns;\n"
         "                   the result is then marked incomplete\n"
         "  --error E        also what holds but for a few rows: every "
         "minimal\n"
         "                   X -> A and key for which at most E of the rows\n"
         "                   (a fraction such as 0.01, or 1%) must be removed\n"
         "  --check \"X -> A\"\n"
         "                   instead: whether X -> A holds, the rows to "
         "remove\n"
         "                   and the groups of rows that break it (names as "
         "the\n"
         "                   table has them, comma separated; repeatable)\n"
         "  --quiet          no progress line on a terminal\n\n"
         "Resources:\n"
         "  --threads N      use N threads (default: every core)\n"
         "  --memory LIMIT   stop when reading or the search would need more\n"
         "                   than LIMIT bytes (such as 512M or 4G; default:\n"
         "                   half the machine's memory); with --postgres,\n"
         "                   check a larger table in the server instead\n"
         "  --validate-in-server\n"
         "                   with --postgres: always find the candidates on\n"
         "                   a sample and check each one in the server\n\n"
         "  --help           this text\n"
         "  --version        the version\n\n"
         "Exit status: 0 done, 1 the CSV ended inside a quoted field, 2 bad\n"
         "usage, unreadable or malformed input, a missing table, a failed\n"
         "connection, too little memory or failed output, 130 or 143\n"
         "interrupted (SIGINT, SIGTERM).\n\n"
         "Example:\n"
         "  " +
         kProgram + " orders.csv | fdnormal\n";
}

discover_parse_result parse_discover_command_line(int argc,
                                                  const char* const* argv) {
  // Must stay alive for the whole function: app is a reference obtained from it, and the option
  // pointers taken below belong to app and are still asked for their counts in the last checks.
  command_line_reader reader(kProgram);
  CLI::App& app = reader.application();
  discover_parse_result result;
  // An alias into result, so flags bound to c and fields set later are already in place when
  // result is returned.
  discover_command& c = result.options;
  bool no_header = false;
  // Values are kept as typed, so that the checks below can word their own refusals and quote the
  // original text.
  std::string delimiter, sqlite, postgres, table, nulls, max_lhs, threads,
      memory, notation, error;
  std::vector<std::string> checks;
  app.add_flag("--no-header", no_header);
  app.add_flag("--keys", c.keys_only);
  app.add_flag("--json", c.json);
  app.add_flag("--stream", c.stream);
  app.add_flag("--quiet", c.quiet);
  app.add_flag("--validate-in-server", c.validate_in_server);
  // When an option is repeated the last value wins: --nulls equal --nulls distinct means distinct.
  // The returned pointer is kept because its count tells an absent option from one given an empty
  // value, which the string alone cannot.
  const auto value = [&app](const char* name, std::string& target) {
    return app.add_option(name, target)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  };
  CLI::Option* delimiter_option = value("--delimiter", delimiter);
  CLI::Option* sqlite_option = value("--sqlite", sqlite);
  CLI::Option* postgres_option = value("--postgres", postgres);
  CLI::Option* table_option = value("--table", table);
  CLI::Option* nulls_option = value("--nulls", nulls);
  CLI::Option* max_lhs_option = value("--max-lhs", max_lhs);
  CLI::Option* threads_option = value("--threads", threads);
  CLI::Option* memory_option = value("--memory", memory);
  CLI::Option* notation_option = value("--notation", notation);
  CLI::Option* types_option = value("--types", c.types_file);
  CLI::Option* error_option = value("--error", error);
  // Unlike the others, repeated checks add up, in the order given.
  CLI::Option* check_option =
      app.add_option("--check", checks)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  argument_manners manners;
  manners.empty_value_after_equals = true;
  const read_arguments_result read = reader.read(argc, argv, manners);
  if (!read.refusal.empty()) return refuse(read.refusal);
  // Comes before the checks on combinations, so --help together with --table and no database
  // prints the help instead of a refusal.
  if (answer_help_or_version(read, kProgram, discover_usage_text(), result)) {
    return result;
  }

  const std::vector<std::string>& all = read.operands;
  // Decided by count, not by text: --postgres '' is a valid request with an empty connection
  // string and must still select PostgreSQL.
  const bool sqlite_given = sqlite_option->count() > 0;
  const bool postgres_given = postgres_option->count() > 0;
  if (sqlite_given && postgres_given) {
    return refuse("--sqlite and --postgres exclude each other");
  }
  if (sqlite_given || postgres_given) {
    c.source = sqlite_given ? source_kind::sqlite : source_kind::postgres;
    c.database = sqlite_given ? sqlite : postgres;
    if (!all.empty()) {
      return refuse("unexpected argument '" + printable(all[0]) +
                    "'; with --sqlite or --postgres the table is --table NAME");
    }
    if (table_option->count() == 0 || table.empty()) {
      return refuse(std::string(sqlite_given ? "--sqlite" : "--postgres") +
                    " needs --table NAME");
    }
    c.table = table;
    if (delimiter_option->count() > 0 || no_header) {
      return refuse("--delimiter and --no-header are for CSV input");
    }
  } else {
    // The second operand is the one quoted: for "a.csv b.csv" the message names b.csv. With no
    // operand c.file keeps its "-", standard input.
    if (all.size() > 1) {
      return refuse("unexpected argument '" + printable(all[1]) +
                    "'; fddiscover reads one FILE");
    }
    if (!all.empty()) c.file = all.front();
    if (table_option->count() > 0) {
      return refuse("--table needs --sqlite or --postgres");
    }
  }
  // Has to follow the choice of source above; CSV, the default, is refused here as well as SQLite.
  if (c.validate_in_server && c.source != source_kind::postgres) {
    return refuse("--validate-in-server needs --postgres");
  }
  c.header = !no_header;
  if (delimiter_option->count() > 0) {
    // The two typed characters \t become one tab before the length test, which would otherwise
    // refuse them.
    if (delimiter == "\\t") delimiter = "\t";
    // The unsigned type makes bytes from 0x80 up compare as large numbers even where char is
    // signed. Any length other than one gives 0, so an empty value never reads delimiter[0].
    const unsigned char d =
        delimiter.size() == 1 ? static_cast<unsigned char>(delimiter[0]) : 0;
    if (delimiter.size() != 1 || d == '"' || d == '\r' || d == '\n' ||
        d >= 0x80 || d == 0) {
      return refuse(
          "--delimiter needs one ASCII character other than '\"' "
          "and a line break, not '" +
          printable(delimiter) + "'");
    }
    c.delimiter = delimiter[0];
  }
  if (nulls_option->count() > 0) {
    if (nulls == "equal") {
      c.nulls = null_rule::equal;
    } else if (nulls == "distinct") {
      c.nulls = null_rule::distinct;
    } else {
      return refuse("--nulls needs 'equal' or 'distinct', not '" +
                    printable(nulls) + "'");
    }
  }
  // parse_count runs only when the option was given; otherwise c.max_lhs stays 0, which means no
  // bound.
  if (max_lhs_option->count() > 0 &&
      !parse_count(max_lhs, std::size_t{1} << 30, c.max_lhs)) {
    return refuse("--max-lhs needs a whole number of at least 1, not '" +
                  printable(max_lhs) + "'");
  }
  std::size_t thread_count = 0;
  if (threads_option->count() > 0) {
    if (!parse_count(threads, 4096, thread_count)) {
      return refuse("--threads needs a whole number from 1 to 4096, not '" +
                    printable(threads) + "'");
    }
    // The narrowing loses nothing, since the accepted maximum is 4096.
    c.threads = static_cast<unsigned>(thread_count);
  }
  if (error_option->count() > 0) {
    if (!parse_error_bound(error, c.bound)) {
      return refuse(
          "--error needs a fraction from 0 to below 1 (such as 0.01) or a "
          "percentage below 100 (such as 1%), not '" +
          printable(error) + "'");
    }
    // Records that the option was given, whatever its value: --error 0 also counts as approximate
    // and so conflicts with --check and --stream.
    c.approximate = true;
  }
  // Placed after --error because it reads c.approximate. --max-lhs is tested by its count.
  if (check_option->count() > 0) {
    c.checks = checks;
    if (c.approximate || c.keys_only || max_lhs_option->count() > 0) {
      return refuse("--check excludes --error, --keys and --max-lhs");
    }
  }
  // Needs both c.approximate and c.checks settled, so it cannot move above the two blocks before
  // it.
  if (c.stream && (c.approximate || !c.checks.empty())) {
    return refuse("--stream excludes --error and --check");
  }
  if (notation_option->count() > 0) {
    if (notation != "names" && notation != "braces") {
      return refuse("--notation needs 'names' or 'braces', not '" +
                    printable(notation) + "'");
    }
    c.braces = notation == "braces";
  }
  // The name is bound straight to c.types_file, where empty also stands for "not given"; the count
  // separates --types "" from no option at all.
  if (types_option->count() > 0 && c.types_file.empty()) {
    return refuse("--types needs a FILE");
  }
  if (memory_option->count() > 0 && !parse_memory_size(memory, c.memory)) {
    return refuse("--memory needs a size such as 512M or 4G, not '" +
                  printable(memory) + "'");
  }
  return result;
}

}  // namespace fdkeys
