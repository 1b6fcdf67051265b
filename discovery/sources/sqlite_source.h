// sqlite_source.h - A table of an SQLite database read into a table: one
// read-only connection, the columns found by bound name, every value cast
// to text (NULL stays NULL).

#ifndef FDKEYS_SOURCES_SQLITE_SOURCE_H_
#define FDKEYS_SOURCES_SQLITE_SOURCE_H_

#include <cstddef>
#include <string>

#include "discovery/sources/source.h"
#include "discovery/table.h"
#include "sql/identifiers.h"

namespace fdkeys {

/// The outcome of reading a table (source.h's).
using sql_outcome = source_outcome;

/// With KEEP_VALUES the table's values come too, for showing rows.
sql_outcome read_sqlite_table(const std::string& database,
                              const table_name& table, null_rule nulls,
                              std::size_t memory_limit,
                              const row_progress& progress,
                              bool keep_values = false);

}  // namespace fdkeys

#endif  // FDKEYS_SOURCES_SQLITE_SOURCE_H_
