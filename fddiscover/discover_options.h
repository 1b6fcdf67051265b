// discover_options.h - fddiscover's command line, parsed into a plain value.
//
// Parsing writes nothing and exits nowhere: the result says what to print
// (--help, --version), which one-line refusal to give, or what to run.
// Every option that takes a value takes exactly one, as --opt V or
// --opt=V, before or after FILE.

#ifndef FDKEYS_FDDISCOVER_DISCOVER_OPTIONS_H_
#define FDKEYS_FDDISCOVER_DISCOVER_OPTIONS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "cli/parse_result.h"
#include "discovery/approximate.h"
#include "discovery/table.h"

namespace fdkeys {

enum class source_kind { csv, sqlite, postgres };

/// What the user asked for.
struct discover_command {
  source_kind source = source_kind::csv;
  std::string file = "-";  // CSV: "-" is standard input
  std::string database;    // --sqlite DATABASE or --postgres CONNINFO
  std::string table;       // --table NAME
  char delimiter = ',';    // --delimiter C
  bool header = true;      // false with --no-header
  null_rule nulls = null_rule::equal;
  bool json = false;
  bool stream = false;      // --stream: each right side written once final
  bool keys_only = false;   // --keys
  std::size_t max_lhs = 0;  // --max-lhs N; 0: no bound
  unsigned threads = 0;     // --threads N; 0: every core
  std::size_t memory = 0;   // --memory LIMIT in bytes; 0: not given
  bool validate_in_server = false;
  bool quiet = false;
  /// --notation: names (default; the columns as the table has them) or
  /// braces (1.2's mapping to notation names).
  bool braces = false;
  std::string types_file;    // --types FILE: each column's SQL type written
  bool approximate = false;  // --error E given
  error_bound bound;         // E
  std::vector<std::string> checks;  // --check "X -> A", in order
};

using discover_parse_result = command_line_result<discover_command>;

/// Reads argv[1 .. argc - 1]; argv[0] is ignored.
discover_parse_result parse_discover_command_line(int argc,
                                                  const char* const* argv);

/// The text of --help.
std::string discover_usage_text();

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_DISCOVER_OPTIONS_H_
