// postgres_read.cpp - The table read: its columns, its rows through a
// cursor.

#include "discovery/sources/postgres_run.h"

namespace fdkeys::postgres {

// Passes on the message that server::run left in db_.error, so call it right after the query that
// failed. Its constant false lets callers write "return fail()".
bool postgres_run::fail() {
  out_.error = db_.error;
  return false;
}

// Must succeed before load() or sample_and_check(), which build their cursors from the select_ and
// from_ set here.
bool postgres_run::describe() {
  const table_name& t = request_.table;
  shown_ = t.schema.empty() ? t.name : t.schema + "." + t.name;
  from_ = quoted_table(t);
  result oid =
      db_.run("SELECT pg_catalog.to_regclass($1)::oid", {quoted_table(t)});
  if (!oid) return fail();
  // to_regclass gives NULL for a name it cannot find rather than an error, so a missing table
  // arrives here as a successful query.
  if (libpq().PQgetisnull(oid.get(), 0, 0)) {
    out_.error = "no table " + first_line(shown_.c_str()) + " in the database";
    return false;
  }
  // System columns have an attnum below 1, and a dropped column keeps its pg_attribute row. The
  // order fixes each column's index in out_.names, which select_ follows.
  result columns = db_.run(
      "SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = $1 "
      "AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
      {std::string(libpq().PQgetvalue(oid.get(), 0, 0))});
  if (!columns) return fail();
  for (int r = 0; r < libpq().PQntuples(columns.get()); ++r) {
    out_.names.emplace_back(libpq().PQgetvalue(columns.get(), r, 0));
  }
  if (out_.names.empty()) {
    out_.error = "table " + first_line(shown_.c_str()) + " has no columns";
    return false;
  }
  if (out_.names.size() > discovery_column_limit) {
    out_.error = first_line(shown_.c_str()) + " has " +
                 std::to_string(out_.names.size()) + " columns; at most " +
                 std::to_string(discovery_column_limit) + " can be searched";
    return false;
  }
  std::vector<std::string> texts;
  std::vector<std::string> row_texts;
  std::vector<std::string> row_names;
  // For a column a at c = 0, row_select_ gets the cast of fddiscover_t's a under the alias
  // fddiscover_v1. The "C" collation makes comparisons bytewise, whatever collation the column
  // has.
  for (std::size_t c = 0; c < out_.names.size(); ++c) {
    const std::string& n = out_.names[c];
    texts.push_back("CAST(" + quote_identifier(n) + " AS text)");
    column_texts_.push_back(text_of(n));
    const std::string in_row = "fddiscover_t." + quote_identifier(n);
    row_texts_.push_back("(CAST(" + in_row + " AS text) COLLATE \"C\")");
    row_names.push_back("fddiscover_v" + std::to_string(c + 1));
    row_texts.push_back("CAST(" + in_row + " AS text) AS " + row_names.back());
  }
  select_ = joined(texts, ", ");
  row_select_ = joined(row_texts, ", ");
  row_names_ = joined(row_names, ", ");
  return true;
}

// All rows through a cursor; false only on a failed query. A builder
// that runs out of room stops the reading early (rows() tells).
bool postgres_run::load(table_builder& builder) {
  // Without WITH HOLD the cursor lives only inside a transaction, so one must be open already.
  if (!db_.run("DECLARE fddiscover_rows NO SCROLL CURSOR FOR SELECT " +
               select_ + " FROM " + from_)) {
    return fail();
  }
  const std::size_t width = out_.names.size();
  std::size_t read = 0;
  for (;;) {
    result batch = db_.run("FETCH FORWARD " + std::to_string(kFetchRows) +
                           " FROM fddiscover_rows");
    if (!batch) return fail();
    const int n = libpq().PQntuples(batch.get());
    row_batch rows(width);
    for (int r = 0; r < n; ++r) {
      for (std::size_t c = 0; c < width; ++c) {
        const int column = static_cast<int>(c);
        // PQgetvalue returns an empty string for NULL too; only this test tells them apart.
        if (libpq().PQgetisnull(batch.get(), r, column)) {
          rows.add_null(c);
        } else {
          rows.add(
              c, std::string_view(libpq().PQgetvalue(batch.get(), r, column),
                                  static_cast<std::size_t>(libpq().PQgetlength(
                                      batch.get(), r, column))));
        }
      }
    }
    // Frees the server's copy before the builder works; rows must not point into it from here on.
    batch.reset();
    std::size_t failed_row = 0;
    if (!builder.add(rows, failed_row, threads_)) return close_cursor();
    read += static_cast<std::size_t>(n);
    if (request_.progress) request_.progress(read);
    // A short batch ends the table: 25000 rows take three fetches, the last of 5000, while 20000
    // also take three, the last empty.
    if (static_cast<std::size_t>(n) < kFetchRows) break;
  }
  return close_cursor();
}

bool postgres_run::close_cursor() {
  if (!db_.run("CLOSE fddiscover_rows")) return fail();
  return true;
}

}  // namespace fdkeys::postgres
