// source.h - Where a table comes from: each source reads its input into one
// source_table (discovery/table.h), with the NULL rule it is given, or says
// in one line why it could not.
//
//   csv_reader.h   a CSV text or file, through libcsv
//   sql_source.h   a table of an SQLite database, and the PostgreSQL source,
//                  which also checks candidates in the server when the table
//                  is too large to hold
//
// Every query a source sends quotes its identifiers with sql/identifiers.h
// and binds its values.

#ifndef FDKEYS_SOURCES_SOURCE_H_
#define FDKEYS_SOURCES_SOURCE_H_

#include "discovery/sources/csv_reader.h"
#include "discovery/sources/sql_source.h"
#include "discovery/table.h"

#endif  // FDKEYS_SOURCES_SOURCE_H_
