// discover_options.cpp - The command line through CLI11, with fddiscover's own
// help, version and one-line refusals (CLI11's help flag and its multi-line
// error screens are off, as in fdnormal).

#include "discover_options.h"

#include <CLI/CLI.hpp>
#include <utility>
#include <vector>

namespace fdkeys {
namespace {

constexpr const char* kProgram = "fddiscover";

std::string printable(const std::string& arg) {
  std::string out;
  for (char c : arg) {
    const unsigned char u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  return out;
}

discover_parse_result refuse(const std::string& why) {
  discover_parse_result r;
  r.what = discover_parse_result::action::refuse;
  r.error =
      std::string(kProgram) + ": " + why + " (see " + kProgram + " --help)\n";
  return r;
}

// A count of at least 1 in plain decimal digits, at most `most`.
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

}  // namespace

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
         "  --keys           only the minimal keys, one per line\n"
         "  --json           one JSON object instead of the text\n"
         "  --max-lhs N      only left sides and keys of at most N columns;\n"
         "                   the result is then marked incomplete\n"
         "  --quiet          no progress line on a terminal\n\n"
         "Resources:\n"
         "  --threads N      use N threads (default: every core)\n"
         "  --memory LIMIT   refuse a table whose encoding needs more than\n"
         "                   LIMIT bytes (such as 512M or 4G; default: the\n"
         "                   machine's memory); with --postgres, check the\n"
         "                   table in the server instead\n"
         "  --validate-in-server\n"
         "                   with --postgres: always find the candidates on\n"
         "                   a sample and check each one in the server\n\n"
         "  --help           this text\n"
         "  --version        the version\n\n"
         "Exit status: 0 done, 1 the CSV ended inside a quoted field, 2 bad\n"
         "usage, unreadable or malformed input, a missing table, a failed\n"
         "connection, too little memory or failed output.\n\n"
         "Example:\n"
         "  " +
         kProgram + " orders.csv | fdnormal\n";
}

discover_parse_result parse_discover_command_line(int argc,
                                                  const char* const* argv) {
  static const char* const kFlags[] = {
      "--help", "--version", "--no-header",         "--keys",
      "--json", "--quiet",   "--validate-in-server"};
  static const char* const kValueOptions[] = {
      "--delimiter", "--sqlite",  "--postgres", "--table",
      "--nulls",     "--max-lhs", "--threads",  "--memory"};
  std::vector<std::string> args;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      operands.assign(argv + i + 1, argv + argc);
      break;
    }
    for (const char* flag : kFlags) {
      if (arg.rfind(std::string(flag) + "=", 0) == 0) {
        return refuse("option '" + std::string(flag) + "' takes no value");
      }
    }
    // CLI11 reads "--opt=" as "--opt" and then takes the next argument.
    bool empty_value = false;
    for (const char* option : kValueOptions) {
      if (arg == std::string(option) + "=") {
        args.push_back(option);
        args.emplace_back();
        empty_value = true;
      }
    }
    if (!empty_value) args.push_back(arg);
  }

  CLI::App app(kProgram, kProgram);
  app.set_help_flag();
  app.allow_extras();
  discover_parse_result result;
  discover_command& c = result.options;
  bool help = false;
  bool version = false;
  bool no_header = false;
  std::string delimiter, sqlite, postgres, table, nulls, max_lhs, threads,
      memory;
  std::vector<std::string> files;
  app.add_flag("--help", help);
  app.add_flag("--version", version);
  app.add_flag("--no-header", no_header);
  app.add_flag("--keys", c.keys_only);
  app.add_flag("--json", c.json);
  app.add_flag("--quiet", c.quiet);
  app.add_flag("--validate-in-server", c.validate_in_server);
  const auto value = [&app](const char* name, std::string& target) {
    return app.add_option(name, target)
        ->expected(1)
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
  app.add_option("FILE", files);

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
  }
  if (help) {
    result.what = discover_parse_result::action::print;
    result.output = discover_usage_text();
    return result;
  }
  if (version) {
    result.what = discover_parse_result::action::print;
    result.output = std::string(kProgram) + " " + FDKEYS_VERSION + "\n";
    return result;
  }

  std::vector<std::string> all = files;
  const std::vector<std::string> extras = app.remaining();
  all.insert(all.end(), extras.begin(), extras.end());
  all.insert(all.end(), operands.begin(), operands.end());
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
    if (all.size() > 1) {
      return refuse("unexpected argument '" + printable(all[1]) +
                    "'; fddiscover reads one FILE");
    }
    if (!all.empty()) c.file = all.front();
    if (table_option->count() > 0) {
      return refuse("--table needs --sqlite or --postgres");
    }
  }
  if (c.validate_in_server && c.source != source_kind::postgres) {
    return refuse("--validate-in-server needs --postgres");
  }
  c.header = !no_header;
  if (delimiter_option->count() > 0) {
    if (delimiter == "\\t") delimiter = "\t";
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
    c.threads = static_cast<unsigned>(thread_count);
  }
  if (memory_option->count() > 0 && !parse_memory_size(memory, c.memory)) {
    return refuse("--memory needs a size such as 512M or 4G, not '" +
                  printable(memory) + "'");
  }
  return result;
}

}  // namespace fdkeys
