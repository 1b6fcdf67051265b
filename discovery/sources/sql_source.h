// sql_source.h - Both database sources: sqlite_source.h and
// postgres_source.h.

#ifndef FDKEYS_SOURCES_SQL_SOURCE_H_
#define FDKEYS_SOURCES_SQL_SOURCE_H_

#include "discovery/sources/postgres_source.h"
#include "discovery/sources/sqlite_source.h"

#endif  // FDKEYS_SOURCES_SQL_SOURCE_H_
