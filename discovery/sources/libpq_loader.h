// libpq_loader.h - libpq, loaded when a PostgreSQL table is first asked for.
//
// Linked at build time, libpq and the thirty libraries behind it (Kerberos,
// LDAP, TLS) cost every run of fddiscover about 7 ms of loading, which is
// most of the whole run on a small CSV file. Only --postgres needs them.

#ifndef FDKEYS_SOURCES_LIBPQ_LOADER_H_
#define FDKEYS_SOURCES_LIBPQ_LOADER_H_

#include <libpq-fe.h>  // types and constants only

#include <string>

namespace fdkeys {

/// The libpq functions fddiscover calls, by their own names.
struct libpq_functions {
  decltype(&::PQconnectdb) PQconnectdb = nullptr;
  decltype(&::PQstatus) PQstatus = nullptr;
  decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
  decltype(&::PQsetClientEncoding) PQsetClientEncoding = nullptr;
  decltype(&::PQfinish) PQfinish = nullptr;
  decltype(&::PQexecParams) PQexecParams = nullptr;
  decltype(&::PQresultStatus) PQresultStatus = nullptr;
  decltype(&::PQresultErrorMessage) PQresultErrorMessage = nullptr;
  decltype(&::PQclear) PQclear = nullptr;
  decltype(&::PQntuples) PQntuples = nullptr;
  decltype(&::PQgetisnull) PQgetisnull = nullptr;
  decltype(&::PQgetvalue) PQgetvalue = nullptr;
  decltype(&::PQgetlength) PQgetlength = nullptr;
  decltype(&::PQgetCancel) PQgetCancel = nullptr;
  decltype(&::PQcancel) PQcancel = nullptr;
  decltype(&::PQfreeCancel) PQfreeCancel = nullptr;
};

/// Loads libpq once; false, with why ("cannot load libpq ..."), when it is
/// not installed. The functions stay valid for the rest of the process.
bool load_libpq(std::string& why);

/// The loaded functions; only after load_libpq returned true.
const libpq_functions& libpq();

}  // namespace fdkeys

#endif  // FDKEYS_SOURCES_LIBPQ_LOADER_H_
