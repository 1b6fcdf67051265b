// libpq_loader.cpp - libpq through dlopen, once.

#include "discovery/sources/libpq_loader.h"

#include <mutex>

#include "discovery/sources/dynamic_library.h"

namespace fdkeys {
namespace {

// Fills one process-wide table of libpq function pointers on the first call of load_libpq and
// hands it out through libpq(). Either every pointer is set, or the table stays all null and
// load_error holds the reason.
libpq_functions loaded;
std::string load_error;

void load() {
  // The soname of every libpq since PostgreSQL 8.3 (Debian: libpq5).
  dynamic_library library("libpq.so.5", "libpq", "libpq5");
  // Resolved into a local first, so a symbol missing halfway leaves `loaded` untouched; the &&
  // chain stops at that symbol, and error() names it.
  libpq_functions f;
  const bool all =
      library.opened() && library.resolve("PQconnectdb", f.PQconnectdb) &&
      library.resolve("PQstatus", f.PQstatus) &&
      library.resolve("PQerrorMessage", f.PQerrorMessage) &&
      library.resolve("PQsetClientEncoding", f.PQsetClientEncoding) &&
      library.resolve("PQfinish", f.PQfinish) &&
      library.resolve("PQexecParams", f.PQexecParams) &&
      library.resolve("PQresultStatus", f.PQresultStatus) &&
      library.resolve("PQresultErrorMessage", f.PQresultErrorMessage) &&
      library.resolve("PQclear", f.PQclear) &&
      library.resolve("PQntuples", f.PQntuples) &&
      library.resolve("PQgetisnull", f.PQgetisnull) &&
      library.resolve("PQgetvalue", f.PQgetvalue) &&
      library.resolve("PQgetlength", f.PQgetlength) &&
      library.resolve("PQgetCancel", f.PQgetCancel) &&
      library.resolve("PQcancel", f.PQcancel) &&
      library.resolve("PQfreeCancel", f.PQfreeCancel);
  // The library stays loaded for the process: its functions are kept.
  if (all) {
    loaded = f;
  } else {
    load_error = library.error();
  }
}

}  // namespace

bool load_libpq(std::string& why) {
  static std::once_flag once;
  std::call_once(once, load);
  // One pointer can stand for all, since load() publishes them together. A failed load is not
  // retried: later calls give the same reason.
  if (loaded.PQconnectdb == nullptr) {
    why = load_error;
    return false;
  }
  return true;
}

const libpq_functions& libpq() { return loaded; }

}  // namespace fdkeys
