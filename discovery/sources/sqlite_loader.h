// sqlite_loader.h - libsqlite3, loaded when an SQLite table is first asked
// for.
//
// Linked at build time, libsqlite3 (and libm behind it) costs every run of
// fddiscover about 0.3 ms of loading and binding, a few per cent of the
// whole run on a small CSV file. Only --sqlite needs it.

#ifndef FDKEYS_SOURCES_SQLITE_LOADER_H_
#define FDKEYS_SOURCES_SQLITE_LOADER_H_

#include <sqlite3.h>  // types and constants only

#include <string>

namespace fdkeys {

/// The libsqlite3 functions fddiscover calls, by their own names.
struct sqlite_functions {
  decltype(&::sqlite3_open_v2) sqlite3_open_v2 = nullptr;
  decltype(&::sqlite3_close) sqlite3_close = nullptr;
  decltype(&::sqlite3_errmsg) sqlite3_errmsg = nullptr;
  decltype(&::sqlite3_errstr) sqlite3_errstr = nullptr;
  decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2 = nullptr;
  decltype(&::sqlite3_finalize) sqlite3_finalize = nullptr;
  decltype(&::sqlite3_bind_text) sqlite3_bind_text = nullptr;
  decltype(&::sqlite3_step) sqlite3_step = nullptr;
  decltype(&::sqlite3_column_text) sqlite3_column_text = nullptr;
  decltype(&::sqlite3_column_bytes) sqlite3_column_bytes = nullptr;
  decltype(&::sqlite3_column_type) sqlite3_column_type = nullptr;
  decltype(&::sqlite3_column_int64) sqlite3_column_int64 = nullptr;
};

/// Loads libsqlite3 once; false, with why ("cannot load libsqlite3 ..."),
/// when it is not installed. The functions stay valid for the process.
bool load_sqlite(std::string& why);

/// The loaded functions; only after load_sqlite returned true.
const sqlite_functions& sqlite();

}  // namespace fdkeys

#endif  // FDKEYS_SOURCES_SQLITE_LOADER_H_
