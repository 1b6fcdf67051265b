// sqlite_loader.cpp - libsqlite3 through dlopen, once.

#include "sqlite_loader.h"

#include <dlfcn.h>

#include <mutex>

namespace fdkeys {
namespace {

// Assigned in one step after the last lookup succeeds, so load_sqlite can judge the whole table by
// one pointer.
sqlite_functions loaded;
std::string load_error;

// Function is deduced from the member passed as OUT, so the cast follows that member's declared
// type; dlsym itself checks no signature.
template <typename Function>
bool resolve(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(::dlsym(library, name));
  if (out == nullptr) load_error = std::string("libsqlite3 has no ") + name;
  return out != nullptr;
}

void load() {
  // The soname of every SQLite 3 (Debian: libsqlite3-0).
  void* library = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // Kept in a variable because dlerror clears its message when read: a second call would return
    // null.
    const char* why = ::dlerror();
    load_error =
        std::string("cannot load libsqlite3 (Debian package libsqlite3-0): ") +
        (why != nullptr ? why : "not found");
    return;
  }
  sqlite_functions f;
  // The && chain stops at the first missing name: without sqlite3_step, load_error ends in "has no
  // sqlite3_step" and the column functions are not looked up.
  const bool all =
      resolve(library, "sqlite3_open_v2", f.sqlite3_open_v2) &&
      resolve(library, "sqlite3_close", f.sqlite3_close) &&
      resolve(library, "sqlite3_errmsg", f.sqlite3_errmsg) &&
      resolve(library, "sqlite3_errstr", f.sqlite3_errstr) &&
      resolve(library, "sqlite3_prepare_v2", f.sqlite3_prepare_v2) &&
      resolve(library, "sqlite3_finalize", f.sqlite3_finalize) &&
      resolve(library, "sqlite3_bind_text", f.sqlite3_bind_text) &&
      resolve(library, "sqlite3_step", f.sqlite3_step) &&
      resolve(library, "sqlite3_column_text", f.sqlite3_column_text) &&
      resolve(library, "sqlite3_column_bytes", f.sqlite3_column_bytes) &&
      resolve(library, "sqlite3_column_type", f.sqlite3_column_type) &&
      resolve(library, "sqlite3_column_int64", f.sqlite3_column_int64);
  // The library stays loaded for the process: its functions are kept.
  if (all) loaded = f;
}

}  // namespace

// Concurrent first callers wait in call_once until load returns. A failure is final for the
// process: later calls give the same WHY without retrying. WHY is untouched on success.
bool load_sqlite(std::string& why) {
  static std::once_flag once;
  std::call_once(once, load);
  if (loaded.sqlite3_open_v2 == nullptr) {
    why = load_error;
    return false;
  }
  return true;
}

// Call through it only after load_sqlite has returned true.
const sqlite_functions& sqlite() { return loaded; }

}  // namespace fdkeys
