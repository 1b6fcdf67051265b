// sqlite_loader.cpp - libsqlite3 through dlopen, once.

#include "discovery/sources/sqlite_loader.h"

#include <mutex>

#include "discovery/sources/dynamic_library.h"

namespace fdkeys {
namespace {

// Written by load() inside call_once and only read after it, so readers that went through
// load_sqlite need no lock. A null sqlite3_open_v2 here marks a load that failed.
sqlite_functions loaded;
std::string load_error;

void load() {
  // The soname of every SQLite 3 (Debian: libsqlite3-0).
  dynamic_library library("libsqlite3.so.0", "libsqlite3", "libsqlite3-0");
  // Resolved into a local first, so that loaded gets either every function or none; load_sqlite
  // relies on that when it tests a single pointer. The && chain stops at the first symbol that is
  // missing.
  sqlite_functions f;
  const bool all =
      library.opened() &&
      library.resolve("sqlite3_open_v2", f.sqlite3_open_v2) &&
      library.resolve("sqlite3_close", f.sqlite3_close) &&
      library.resolve("sqlite3_errmsg", f.sqlite3_errmsg) &&
      library.resolve("sqlite3_errstr", f.sqlite3_errstr) &&
      library.resolve("sqlite3_prepare_v2", f.sqlite3_prepare_v2) &&
      library.resolve("sqlite3_finalize", f.sqlite3_finalize) &&
      library.resolve("sqlite3_bind_text", f.sqlite3_bind_text) &&
      library.resolve("sqlite3_step", f.sqlite3_step) &&
      library.resolve("sqlite3_column_text", f.sqlite3_column_text) &&
      library.resolve("sqlite3_column_bytes", f.sqlite3_column_bytes) &&
      library.resolve("sqlite3_column_type", f.sqlite3_column_type) &&
      library.resolve("sqlite3_column_int64", f.sqlite3_column_int64);
  // The library stays loaded for the process: its functions are kept.
  if (all) {
    loaded = f;
  } else {
    load_error = library.error();
  }
}

}  // namespace

bool load_sqlite(std::string& why) {
  static std::once_flag once;
  // A failed load is not tried again: later calls answer false with the same stored text.
  std::call_once(once, load);
  if (loaded.sqlite3_open_v2 == nullptr) {
    why = load_error;
    return false;
  }
  return true;
}

const sqlite_functions& sqlite() { return loaded; }

}  // namespace fdkeys
