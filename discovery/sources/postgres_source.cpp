// postgres_source.cpp - A table of a PostgreSQL server: read through a
// cursor and searched here, or searched on a sample and checked there.
//
// Why the sample answer is exact: the sample is a sub-multiset of the
// table's rows, so every dependency and key of the table holds on it. The
// minimal ones of the sample that all hold on the table are then exactly
// the table's minimal ones (a smaller left side that held on the table
// would hold on the sample too). A candidate that fails brings two rows of
// the table that refute it; with them the sample grows, so the loop ends.

#include "discovery/sources/postgres_run.h"

namespace fdkeys {

namespace postgres {

bool postgres_run::run() {
  if (!db_.connect(request_.conninfo, out_.error)) return false;
  // One snapshot for every query: a sample and its checks see one table.
  if (!db_.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {
    return fail();
  }
  if (!describe()) return false;
  result count = db_.run("SELECT count(*) FROM " + from_);
  if (!count) return fail();
  out_.rows = std::stoull(libpq().PQgetvalue(count.get(), 0, 0));
  const std::size_t width = out_.names.size();
  const std::size_t limit = request_.memory_limit;
  const bool fits = out_.rows <= limit / width / 4;
  if (request_.hand_over) {
    table_builder builder(width, request_.nulls, limit);
    if ((!fits || request_.validate_in_server) &&
        (request_.approximate || !request_.checks.empty())) {
      out_.counted_in_server = true;
      if (!(request_.checks.empty() ? count_approximate() : count_checks()))
        return false;
      db_.run("COMMIT");
      out_.ok = true;
      return true;
    }
    if (!fits || !builder.reserve(out_.rows)) {
      out_.error = shown_ + " needs more memory than --memory allows (" +
                   memory_size_text(limit) + "): " + std::to_string(out_.rows) +
                   " rows of " + std::to_string(width) + " columns";
      return false;
    }
    if (!load(builder)) return false;
    if (builder.rows() != out_.rows) {
      out_.error = shown_ + " needs more memory than --memory allows (" +
                   memory_size_text(limit) + ")";
      return false;
    }
    out_.table.names = out_.names;
    out_.table.types = builder.types();
    out_.table.cells = builder.finish(&out_.table.values);
    db_.run("COMMIT");
    out_.ok = true;
    return true;
  }
  if (!request_.validate_in_server && fits) {
    table_builder builder(width, request_.nulls, limit);
    builder.reserve(out_.rows);
    if (!load(builder)) return false;
    if (builder.rows() == out_.rows) {
      out_.types = builder.types();
      out_.result = discover(builder.finish(), request_.discovery);
      db_.run("COMMIT");
      out_.ok = true;
      return true;
    }
  }
  if (!sample_and_check()) return false;
  db_.run("COMMIT");
  out_.ok = true;
  return true;
}

}  // namespace postgres

postgres_outcome discover_postgres_table(const postgres_request& request) {
  postgres_outcome out;
  postgres::postgres_run run(request, out);
  run.run();
  out.status = out.ok ? exit_ok : exit_failure;
  return out;
}

}  // namespace fdkeys
