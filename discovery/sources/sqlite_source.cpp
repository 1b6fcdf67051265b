// sqlite_source.cpp - One read-only connection, the columns from
// pragma_table_info with bound names, the rows cast to text.

#include "discovery/sources/sqlite_source.h"

#include <memory>

#include "cli/interrupt.h"
#include "cli/memory_size.h"
#include "discovery/sources/sqlite_loader.h"

namespace fdkeys {
namespace {

// unique_ptr calls this for a non-null handle only, and a handle exists only once load_sqlite has
// succeeded, so the function pointer is set by then.
struct database_closer {
  void operator()(sqlite3* db) const { sqlite().sqlite3_close(db); }
};
struct statement_finaliser {
  void operator()(sqlite3_stmt* s) const { sqlite().sqlite3_finalize(s); }
};
using database = std::unique_ptr<sqlite3, database_closer>;
using statement = std::unique_ptr<sqlite3_stmt, statement_finaliser>;

}  // namespace

sql_outcome read_sqlite_table(const std::string& path, const table_name& table,
                              null_rule nulls, std::size_t memory_limit,
                              const row_progress& progress, bool keep_values) {
  sql_outcome out;
  // Each early return below hands out this status; only the last lines turn it into success.
  out.status = exit_failure;  // until the table is read
  if (!load_sqlite(out.error)) return out;
  const std::string shown_table = printable(
      table.schema.empty() ? table.name : table.schema + "." + table.name);
  sqlite3* raw = nullptr;
  const int opened = sqlite().sqlite3_open_v2(path.c_str(), &raw,
                                              SQLITE_OPEN_READONLY, nullptr);
  // Owned before the result is checked, because SQLite usually gives a handle even when opening
  // fails, and that handle must be closed too. Declared before the statements, so it is destroyed
  // after them: sqlite3_close refuses a connection that still has open statements.
  database db(raw);
  if (opened != SQLITE_OK) {
    // The handle is null only when SQLite could not allocate it; then the text comes from the
    // result code instead.
    out.error = "cannot open SQLite database " + printable(path) + ": " +
                (db ? sqlite().sqlite3_errmsg(db.get())
                    : sqlite().sqlite3_errstr(opened));
    return out;
  }
  const auto failed = [&](const char* what) {
    out.error = printable(path) + ": " + what + ": " +
                sqlite().sqlite3_errmsg(db.get());
    return out;
  };

  // The columns, found by bound name: a missing table has none.
  sqlite3_stmt* raw_statement = nullptr;
  const char* columns_sql = table.schema.empty()
                                ? "SELECT name FROM pragma_table_info(?1)"
                                : "SELECT name FROM pragma_table_info(?1, ?2)";
  if (sqlite().sqlite3_prepare_v2(db.get(), columns_sql, -1, &raw_statement,
                                  nullptr) != SQLITE_OK) {
    return failed("cannot read the table list");
  }
  statement columns(raw_statement);
  sqlite().sqlite3_bind_text(columns.get(), 1, table.name.c_str(),
                             static_cast<int>(table.name.size()),
                             SQLITE_TRANSIENT);
  if (!table.schema.empty()) {
    sqlite().sqlite3_bind_text(columns.get(), 2, table.schema.c_str(),
                               static_cast<int>(table.schema.size()),
                               SQLITE_TRANSIENT);
  }
  int step = 0;
  while ((step = sqlite().sqlite3_step(columns.get())) == SQLITE_ROW) {
    // The text is asked for before its size, so that the size is that of the UTF-8 form.
    const unsigned char* text = sqlite().sqlite3_column_text(columns.get(), 0);
    out.table.names.emplace_back(
        text == nullptr ? "" : reinterpret_cast<const char*>(text),
        static_cast<std::size_t>(
            sqlite().sqlite3_column_bytes(columns.get(), 0)));
  }
  // The loop ends on an error as well as at the end of the rows; without this test an error would
  // pass for a short column list.
  if (step != SQLITE_DONE) return failed("cannot read the table list");
  if (out.table.names.empty()) {
    out.error = "no table " + shown_table + " in " + printable(path);
    return out;
  }
  // Refused before a row is read: the search takes no wider table.
  if (out.table.names.size() > discovery_column_limit) {
    out.error = shown_table + " has " + std::to_string(out.table.names.size()) +
                " columns; at most " + std::to_string(discovery_column_limit) +
                " can be searched";
    return out;
  }

  // After the cast an integer 1 and a text '1' are the same value to the builder.
  std::string select = "SELECT ";
  for (std::size_t c = 0; c < out.table.names.size(); ++c) {
    if (c > 0) select += ", ";
    select += "CAST(" + quote_identifier(out.table.names[c]) + " AS TEXT)";
  }
  const std::string from = " FROM " + quoted_table(table);
  const std::size_t width = out.table.names.size();
  table_builder builder(width, nulls, memory_limit);

  // The row count first: a table that cannot fit is refused unread.
  if (sqlite().sqlite3_prepare_v2(db.get(), ("SELECT count(*)" + from).c_str(),
                                  -1, &raw_statement, nullptr) != SQLITE_OK) {
    return failed("cannot read the table");
  }
  statement count(raw_statement);
  if (sqlite().sqlite3_step(count.get()) != SQLITE_ROW)
    return failed("cannot read the table");
  // The count only sizes the lists and the message. The loop below reads until SQLITE_DONE, and
  // the builder checks the limit again at each cell.
  const sqlite3_int64 rows = sqlite().sqlite3_column_int64(count.get(), 0);
  const std::string too_large = shown_table +
                                " needs more memory than --memory allows (" +
                                memory_size_text(memory_limit) + ")";
  if (!builder.reserve(static_cast<std::size_t>(rows))) {
    out.error = too_large + ": " + std::to_string(rows) + " rows of " +
                std::to_string(width) + " columns";
    return out;
  }

  if (sqlite().sqlite3_prepare_v2(db.get(), (select + from).c_str(), -1,
                                  &raw_statement, nullptr) != SQLITE_OK) {
    return failed("cannot read the table");
  }
  statement cells(raw_statement);
  std::size_t read = 0;
  while ((step = sqlite().sqlite3_step(cells.get())) == SQLITE_ROW) {
    // Asked once a row, so a long read stops soon; ok is still false, so the rows read so far are
    // not handed out.
    if (interrupted()) {
      out.error = "interrupted";
      return out;
    }
    for (std::size_t c = 0; c < width; ++c) {
      const int column = static_cast<int>(c);
      bool ok = true;
      // NULL goes its own way, so it never meets the empty string, which is stored as a value.
      if (sqlite().sqlite3_column_type(cells.get(), column) == SQLITE_NULL) {
        ok = builder.add_null(c);
      } else {
        // SQLite owns this text and may drop it at the next step; builder.add copies a new value
        // into its own memory before that.
        const unsigned char* text =
            sqlite().sqlite3_column_text(cells.get(), column);
        const std::size_t size = static_cast<std::size_t>(
            sqlite().sqlite3_column_bytes(cells.get(), column));
        ok = builder.add(
            c, std::string_view(reinterpret_cast<const char*>(text), size));
      }
      if (!ok) {
        // read counts finished rows, so the row that failed is one more: with 41 rows done it is
        // row 42.
        out.error = too_large + "; stopped at row " + std::to_string(read + 1);
        return out;
      }
    }
    ++read;
    // Reports after each 65536 rows, and only when the caller gave a callback.
    if (progress && (read & 0xFFFF) == 0) progress(read);
  }
  if (step != SQLITE_DONE) return failed("cannot read the table");
  out.table.types = builder.types();
  out.table.cells = builder.finish(keep_values ? &out.table.values : nullptr);
  out.ok = true;
  out.status = exit_ok;
  return out;
}

}  // namespace fdkeys
