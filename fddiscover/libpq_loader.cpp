// libpq_loader.cpp - libpq through dlopen, once.

#include "libpq_loader.h"

#include <dlfcn.h>

#include <mutex>

namespace fdkeys {
namespace {

// Stays all null until load() has found every symbol, then is not written again.
libpq_functions loaded;
// Written only under call_once, so later callers read it without a lock.
std::string load_error;

// Function is deduced from the member passed as out, which gives dlsym's untyped pointer the
// signature declared in libpq-fe.h.
template <typename Function>
bool resolve(void* library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(::dlsym(library, name));
  if (out == nullptr) load_error = std::string("libpq has no ") + name;
  return out != nullptr;
}

void load() {
  // The soname of every libpq since PostgreSQL 8.3 (Debian: libpq5).
  void* library = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror() clears its message when read, so one call's result is kept and tested.
    const char* why = ::dlerror();
    load_error = std::string("cannot load libpq (Debian package libpq5): ") +
                 (why != nullptr ? why : "not found");
    return;
  }
  // A local copy, so that a symbol missing halfway leaves loaded untouched, not partly filled.
  libpq_functions f;
  // && stops at the first missing symbol, the one load_error then names.
  const bool all = resolve(library, "PQconnectdb", f.PQconnectdb) &&
                   resolve(library, "PQstatus", f.PQstatus) &&
                   resolve(library, "PQerrorMessage", f.PQerrorMessage) &&
                   resolve(library, "PQsetClientEncoding",
                           f.PQsetClientEncoding) &&
                   resolve(library, "PQfinish", f.PQfinish) &&
                   resolve(library, "PQexecParams", f.PQexecParams) &&
                   resolve(library, "PQresultStatus", f.PQresultStatus) &&
                   resolve(library, "PQresultErrorMessage",
                           f.PQresultErrorMessage) &&
                   resolve(library, "PQclear", f.PQclear) &&
                   resolve(library, "PQntuples", f.PQntuples) &&
                   resolve(library, "PQgetisnull", f.PQgetisnull) &&
                   resolve(library, "PQgetvalue", f.PQgetvalue) &&
                   resolve(library, "PQgetlength", f.PQgetlength);
  // The library stays loaded for the process: its functions are kept.
  if (all) loaded = f;
}

}  // namespace

bool load_libpq(std::string& why) {
  static std::once_flag once;
  // Concurrent callers wait here until load() ends. A failed load returns normally and so counts
  // as done: it is not retried.
  std::call_once(once, load);
  // One pointer answers for the whole set, since loaded is assigned all at once.
  if (loaded.PQconnectdb == nullptr) {
    why = load_error;
    return false;
  }
  return true;
}

const libpq_functions& libpq() { return loaded; }

}  // namespace fdkeys
