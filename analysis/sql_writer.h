// sql_writer.h - A decomposition of the report as an SQL script: the tables
// with their keys and foreign keys, the statements that fill them from a
// source table, and a view that joins them back.
//
// One more writer of the report: it computes nothing about dependencies,
// only names, orders and quotes what the report already holds. Every
// identifier it writes is quoted, and a column type from outside must pass a
// strict grammar first, so no name or type can change what a statement does.

#ifndef FDKEYS_ANALYSIS_SQL_WRITER_H_
#define FDKEYS_ANALYSIS_SQL_WRITER_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/report.h"
#include "sql/identifiers.h"

namespace fdkeys {

enum class sql_dialect { sqlite, postgresql };
enum class sql_decomposition { synthesis_3nf, bcnf };

/// The words of the decomposition and the dialect ("3nf", "bcnf"; "sqlite",
/// "postgresql"), read here once for every caller; nothing for another word.
std::optional<sql_decomposition> decomposition_named(std::string_view word);
std::optional<sql_dialect> dialect_named(std::string_view word);

struct sql_options {
  sql_decomposition decomposition = sql_decomposition::synthesis_3nf;
  sql_dialect dialect = sql_dialect::sqlite;
  /// The source table: NAME or SCHEMA.NAME (split_table_name).
  std::string table = "source";
  std::map<std::string, std::string> types;  // attribute -> type; else TEXT
  /// The order of the source's columns, by name: columns of every table and
  /// of the view are written in it (names not listed after, in set order).
  std::vector<std::string> column_order;
};

/// One table of the script, as it is created.
struct sql_table {
  std::string name;
  const relation_part* part = nullptr;  // in the report
  attribute_set primary_key;            // the part's first key
  std::vector<attribute_set> unique;    // its further keys
  /// The tables (indexes into the plan) whose primary key this one holds.
  std::vector<std::size_t> references;
  std::string one_row_index;  // the empty key's index, when pk is empty
};

/// The tables in creation order, named; what the script is written from.
struct sql_plan {
  table_name source;  // --table, split
  /// Each attribute's place in the source's order.
  std::vector<std::size_t> position;
  std::vector<sql_table> tables;
  std::string view;   // NAME_joined
  std::string error;  // one line when no script can be written
  /// The option `error` is about, without "--" ("table", "sql"): then a
  /// command line writes "--OPTION: ERROR". Empty when the error says all.
  std::string error_option;
};

sql_plan plan_sql(const report& r, const sql_options& options);

struct sql_script {
  std::string text;
  std::string error;  // one line, without the program name; text empty then
  std::string error_option;  // as sql_plan's
};

sql_script write_sql(const report& r, const sql_options& options);

struct column_types {
  std::map<std::string, std::string> types;
  std::string error;  // "SOURCE:LINE:COLUMN: why", or ""
};

/// Reads a --types file: a line per column, `NAME TYPE`; blank lines and
/// lines starting with '#' are skipped. NAME is written as the names
/// notation writes it (double-quoted when it is not a word) and must be an
/// attribute of s, once, or a notation name that `aliases` maps to one; TYPE is
/// words of letters, digits and '_' with at most one parenthesised list of
/// whole numbers, such as INTEGER, VARCHAR(40), NUMERIC(10,2) or DOUBLE
/// PRECISION.
column_types parse_column_types(
    const std::string& text, const std::string& source_name, const schema& s,
    const std::map<std::string, std::string>* aliases = nullptr);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_SQL_WRITER_H_
