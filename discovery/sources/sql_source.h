// sql_source.h - Tables of SQLite and PostgreSQL read into a table, and
// the names by which every query here refers to them.
//
// A table name from the command line is split into schema and table and
// each part quoted as an identifier; values travel as bound parameters. No
// text from outside is ever pasted into SQL unquoted. Values are compared
// as text: each column is cast to text, NULL stays NULL.

#ifndef FDKEYS_SOURCES_SQL_SOURCE_H_
#define FDKEYS_SOURCES_SQL_SOURCE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/approximate.h"
#include "discovery/dependency_check.h"
#include "discovery/discovery.h"
#include "discovery/table.h"
#include "sql/identifiers.h"

namespace fdkeys {

/// How a run reports the rows read so far, and the search's phases.
using row_progress = std::function<void(std::size_t rows)>;

/// The outcome of reading a table: the table, or one line saying why not
/// (without the program's name).
struct sql_outcome {
  bool ok = false;
  std::string error;
  source_table table;
};

/// With KEEP_VALUES the table's values come too, for showing rows.
sql_outcome read_sqlite_table(const std::string& database,
                              const table_name& table, null_rule nulls,
                              std::size_t memory_limit,
                              const row_progress& progress,
                              bool keep_values = false);

/// What a PostgreSQL run asks beyond the table.
struct postgres_request {
  std::string conninfo;
  table_name table;
  null_rule nulls = null_rule::equal;
  std::size_t memory_limit = 0;
  bool validate_in_server = false;  // even when the table would fit
  /// Hand the table over (its values too) instead of searching it. A
  /// table beyond the memory limit is refused, unless `approximate` or
  /// `checks` ask for what the server can count: then every count is a
  /// query (GROUP BY), and the answers come in `approximate` or `checks`.
  bool hand_over = false;
  const approximate_options* approximate = nullptr;  // rows_allowed from:
  error_bound bound;
  std::vector<std::string> checks;  // as --check gives them
  /// The server's random() seed for the first sample (setseed, from -1 to
  /// 1), so that a test draws the same sample every run; none: any sample.
  std::optional<double> sample_seed;
  discovery_options discovery;  // the search on the rows in memory
  row_progress progress;        // rows read
  /// Candidates checked in the server so far, of those proposed this round.
  std::function<void(std::size_t checked, std::size_t proposed)> checking;
};

struct postgres_outcome {
  bool ok = false;
  std::string error;
  std::vector<std::string> names;
  /// From every value when the table was read whole; empty when checked in
  /// the server (a sample's values cannot vouch for the table's).
  std::vector<column_type> types;
  std::size_t rows = 0;
  bool checked_in_server = false;
  std::size_t sample_rows = 0;  // rows held at the end, when checked there
  std::size_t rounds = 0;       // searches on the sample
  std::size_t queries = 0;      // checks sent
  discovery_result result;
  source_table table;              // with hand_over, when the table fits
  bool counted_in_server = false;  // then instead:
  approximate_result approximate;
  std::vector<check_result> checks;
};

/// Reads the table into memory and searches it there, or, when it is
/// larger than the memory limit allows (or validate_in_server), searches a
/// sample and checks every candidate by a query in the server, adding the
/// rows of each refutation to the sample until every candidate holds. All
/// queries run in one read-only transaction with one snapshot.
postgres_outcome discover_postgres_table(const postgres_request& request);

}  // namespace fdkeys

#endif  // FDKEYS_SOURCES_SQL_SOURCE_H_
