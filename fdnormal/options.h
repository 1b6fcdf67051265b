// options.h - fdnormal's command line, parsed into a plain value.
//
// Parsing writes nothing and exits nowhere: the result says what to print
// (--help, --version), which one-line error to give, or what to run, and
// main acts on it.

#ifndef FDKEYS_FDNORMAL_OPTIONS_H_
#define FDKEYS_FDNORMAL_OPTIONS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/sql_writer.h"
#include "cli/parse_result.h"

namespace fdkeys {

/// What the user asked for.
struct command_line {
  std::string file = "-";               // "-": standard input
  bool keys_only = false;               // --keys
  std::size_t max_keys = 0;             // --max-keys N; 0: no limit
  bool quiet = false;                   // --quiet: no progress line
  std::size_t memory = 0;               // --memory LIMIT in bytes; 0: not given
  std::optional<std::string> relation;  // --relation SET
  std::vector<std::string> closures;    // --closure SET, in the order given
  std::optional<std::string> check;     // --check PARTS
  bool explain = false;                 // --explain
  bool json = false;                    // --json
  std::string notation = "auto";        // --notation braces|letters|names|auto
  // --sql and its options; the table's name is checked with the analysis.
  bool sql = false;  // --sql
  sql_decomposition decomposition = sql_decomposition::synthesis_3nf;
  sql_dialect dialect = sql_dialect::sqlite;
  std::string table = "source";           // --table NAME or SCHEMA.NAME
  std::optional<std::string> types_file;  // --types FILE
  std::vector<std::string> implications;  // --implies "X -> Y", each
  std::optional<std::string> equivalent;  // --equivalent FILE2
  std::optional<std::string> projection;  // --project SET
};

using parse_result = command_line_result<command_line>;

/// Reads argv[1 .. argc - 1]; argv[0] is ignored.
parse_result parse_command_line(int argc, const char* const* argv);

/// The text of --help.
std::string usage_text();

}  // namespace fdkeys

#endif  // FDKEYS_FDNORMAL_OPTIONS_H_
