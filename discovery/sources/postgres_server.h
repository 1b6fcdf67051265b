// postgres_server.h - One connection to a PostgreSQL server for the
// source: queries with bound parameters, their first line of error,
// a query in flight cancelled by an interrupt; and how the queries
// name a column as text.

#ifndef FDKEYS_SOURCES_POSTGRES_SERVER_H_
#define FDKEYS_SOURCES_POSTGRES_SERVER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/interrupt.h"
#include "cli/memory_size.h"
#include "discovery/sources/connection_message.h"
#include "discovery/sources/libpq_loader.h"
#include "discovery/sources/postgres_source.h"
#include "engine/notation_names.h"

namespace fdkeys::postgres {

using raw_row = std::vector<std::optional<std::string>>;

struct connection_closer {
  void operator()(PGconn* c) const { libpq().PQfinish(c); }
};
struct result_clearer {
  void operator()(PGresult* r) const { libpq().PQclear(r); }
};
using connection = std::unique_ptr<PGconn, connection_closer>;
using result = std::unique_ptr<PGresult, result_clearer>;

inline std::string first_line(const char* message) {
  std::string text = message == nullptr ? "" : message;
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  for (const char* prefix : {"ERROR:  ", "FATAL:  "}) {
    if (text.rfind(prefix, 0) == 0) text.erase(0, std::string(prefix).size());
  }
  return printable(text);
}

// Each value as discovery compares it: its text, byte by byte.
inline std::string text_of(const std::string& column) {
  return "(CAST(" + quote_identifier(column) + " AS text) COLLATE \"C\")";
}

inline std::string joined(const std::vector<std::string>& parts,
                          const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

class server {
 public:
  bool connect(const std::string& conninfo, std::string& why) {
    if (!load_libpq(why)) return false;
    conn_.reset(libpq().PQconnectdb(conninfo.c_str()));
    if (!conn_ || libpq().PQstatus(conn_.get()) != CONNECTION_OK) {
      // libpq quotes what it could not read of the string: a password
      // among it is taken out.
      why = "cannot connect to PostgreSQL: " +
            scrubbed_connection_message(
                conn_ ? libpq().PQerrorMessage(conn_.get()) : "out of memory",
                conninfo);
      return false;
    }
    libpq().PQsetClientEncoding(conn_.get(), "UTF8");
    // An interrupt cancels the query the server is running.
    cancel_ = libpq().PQgetCancel(conn_.get());
    if (cancel_ != nullptr) set_interrupt_hook(cancel_query, cancel_);
    return true;
  }

  server() = default;
  server(const server&) = delete;
  server& operator=(const server&) = delete;
  ~server() {
    if (cancel_ != nullptr) {
      set_interrupt_hook(nullptr, nullptr);
      libpq().PQfreeCancel(cancel_);
    }
  }

  /// Runs sql with text parameters (nullopt: NULL); null on failure, with
  /// error set.
  result run(const std::string& sql,
             const std::vector<std::optional<std::string>>& parameters = {}) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::optional<std::string>& p : parameters) {
      values.push_back(p ? p->c_str() : nullptr);
      lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    if (interrupted()) {
      error = "interrupted";
      return nullptr;
    }
    ++queries;
    result r(libpq().PQexecParams(conn_.get(), sql.c_str(),
                                  static_cast<int>(parameters.size()), nullptr,
                                  values.data(), lengths.data(), nullptr, 0));
    const ExecStatusType status =
        r ? libpq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      error =
          "PostgreSQL: " + first_line(r ? libpq().PQresultErrorMessage(r.get())
                                        : libpq().PQerrorMessage(conn_.get()));
      return nullptr;
    }
    return r;
  }

  std::string error;
  std::size_t queries = 0;

 private:
  // From the signal handler: PQcancel with a buffer of its own is safe there.
  static void cancel_query(void* cancel) {
    char why[256];
    libpq().PQcancel(static_cast<PGcancel*>(cancel), why, sizeof why);
  }

  connection conn_;
  PGcancel* cancel_ = nullptr;
};

inline raw_row row_of(const PGresult* r, int row, int first_column,
                      std::size_t width) {
  raw_row out(width);
  for (std::size_t c = 0; c < width; ++c) {
    const int column = first_column + static_cast<int>(c);
    if (!libpq().PQgetisnull(r, row, column)) {
      out[c] = std::string(
          libpq().PQgetvalue(r, row, column),
          static_cast<std::size_t>(libpq().PQgetlength(r, row, column)));
    }
  }
  return out;
}

}  // namespace fdkeys::postgres

#endif  // FDKEYS_SOURCES_POSTGRES_SERVER_H_
