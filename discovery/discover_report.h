// discover_report.h - What one run found, and the two ways of writing it: the
// notation (so that fdnormal reads it as it is) and one JSON object.
//
// The writers compute nothing beyond names and order: columns keep their
// names as the table has them (with --notation braces they become notation
// names by the engine's one rule, notation_names.h), and every set and list
// is written in set order of those names: by byte value.

#ifndef FDKEYS_DISCOVERY_DISCOVER_REPORT_H_
#define FDKEYS_DISCOVERY_DISCOVER_REPORT_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discovery/approximate.h"
#include "discovery/dependency_check.h"
#include "discovery/discovery.h"
#include "discovery/table.h"

namespace fdkeys {

struct source_description {
  std::string kind;   // "csv", "sqlite" or "postgres"
  std::string name;   // the file as given ("<stdin>"), or the table
  std::string prose;  // how the text names it: "orders.csv", "table t of x.db"
};

struct discovery_report {
  source_description source;
  std::size_t rows = 0;
  std::vector<std::string> originals;  // column names as the source has them
  std::vector<column_type> types;      // one per column; empty: unknown
  /// Written with 1.2's notation names in braces; otherwise with the names
  /// as the source has them, in the names notation.
  bool braces = false;
  null_rule nulls = null_rule::equal;
  bool keys_only = false;  // --keys: no dependencies written
  std::size_t max_lhs = 0;
  bool checked_in_server = false;  // found from a sample, every one checked
  discovery_result result;         // each dependency with its rows to remove
  /// --error: the bound, and the keys within it (result.keys stays exact).
  bool approximate = false;
  error_bound bound;
  std::size_t rows_allowed = 0;
  std::vector<approximate_key> approximate_keys;
  /// --check: only these are written.
  std::vector<check_result> checks;
  /// The search's threads, to sort and format a large answer; null: the
  /// writer's thread alone.
  std::shared_ptr<workers> pool;
};

/// Receives the output in pieces, in order, as they are formatted.
using output_sink = std::function<void(const std::string&)>;

/// The dependencies in the notation, a line of prose first and '.' last; or,
/// with keys_only, the keys one a line as fdnormal --keys writes them.
std::string text_output(const discovery_report& report);
void write_text_output(const discovery_report& report, const output_sink& sink);

/// One JSON object and a line break.
std::string json_output(const discovery_report& report);
void write_json_output(const discovery_report& report, const output_sink& sink);

/// The file of --types: a line per column in the table's order, its name
/// (with braces, its notation name) as the names notation writes it and its SQL
/// type (BIGINT, DOUBLE PRECISION, DATE or TEXT; the same words in SQLite and
/// PostgreSQL).
std::string types_output(const discovery_report& report);

/// Why the columns' names cannot be the names of a report, or "": each must
/// be one line of text, distinct, and (in the names notation) not empty.
/// WHERE opens the message ("t.csv: the header").
std::string column_names_error(const std::vector<std::string>& names,
                               bool names_notation, const std::string& where);

/// The text's opening lines, before the first dependency: the prose line
/// and (in the names notation) the "# columns:" line.
std::string text_heading(const discovery_report& report);
/// The JSON object's opening, its source and NULL rule, without the closing
/// brace.
std::string json_heading(const discovery_report& report);

/// The prose line's words for the limit, when complete is false.
std::string incomplete_reason(const discovery_report& report);

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_DISCOVER_REPORT_H_
