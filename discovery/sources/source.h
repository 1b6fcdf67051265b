// source.h - Where a table comes from. Every source reads its input into
// one source_table (discovery/table.h), with the NULL rule it is given and
// within its memory limit, and answers with one source_outcome: the table,
// or one line saying why not.
//
//   csv_reader.h       a CSV text or file, through libcsv
//   sqlite_source.h    a table of an SQLite database
//   postgres_source.h  a table of a PostgreSQL server, read whole, or
//                      searched on a sample and checked in the server when
//                      it is too large to hold (postgres_run.h: reading,
//                      sampling, checking and counting, each in its file)
//
// Every query a source sends quotes its identifiers with sql/identifiers.h
// and binds its values.

#ifndef FDKEYS_SOURCES_SOURCE_H_
#define FDKEYS_SOURCES_SOURCE_H_

#include <cstddef>
#include <functional>
#include <string>

#include "discovery/table.h"
#include "library/program.h"

namespace fdkeys {

/// How a run reports the rows read so far.
using row_progress = std::function<void(std::size_t rows)>;

/// What every source answers: the table, or one line saying what is wrong
/// and where, without the program's name, and the exit status for it:
/// exit_incomplete_input when the input ended early (a CSV inside a quoted
/// field), else exit_failure.
struct source_outcome {
  bool ok = false;
  int status = exit_ok;  // when not ok: exit_failure or exit_incomplete_input
  std::string error;
  source_table table;
};

}  // namespace fdkeys

#endif  // FDKEYS_SOURCES_SOURCE_H_
