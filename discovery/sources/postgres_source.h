// postgres_source.h - A table of a PostgreSQL server: read into memory and
// searched there, or searched on a sample and checked in the server; or,
// for --error and --check beyond memory, counted in the server.
//
// A table name is split into schema and table and each part quoted as an
// identifier; values travel as bound parameters. Values are compared as
// text: each column is cast to text, NULL stays NULL.

#ifndef FDKEYS_SOURCES_POSTGRES_SOURCE_H_
#define FDKEYS_SOURCES_POSTGRES_SOURCE_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/approximate.h"
#include "discovery/dependency_check.h"
#include "discovery/discovery.h"
#include "discovery/sources/source.h"
#include "discovery/table.h"
#include "sql/identifiers.h"

namespace fdkeys {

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

/// A source's outcome (with the table when handed over), and what the run
/// found besides.
struct postgres_outcome : source_outcome {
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

#endif  // FDKEYS_SOURCES_POSTGRES_SOURCE_H_
