// database.cpp - SQLite through libsqlite3, PostgreSQL through libpq.

#include "database.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace fdkeys::testing {

namespace {

// Splits at the 0x1f byte that the PostgreSQL catalog query puts between column names. Order and
// repeats are lost in the set, as keys are compared without regard to order.
std::set<std::string> split_names(const std::string& joined) {
  std::set<std::string> out;
  std::size_t start = 0;
  // An empty string gives an empty set, not a set holding one empty name.
  while (start <= joined.size() && !joined.empty()) {
    const std::size_t end = joined.find('\x1f', start);
    // For a last name end is npos, and the huge length is cut to what is left. With "a", 0x1f, "b"
    // the first round takes 1 character from 0, the second the rest from 2.
    out.insert(joined.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

class sqlite_database : public database {
 public:
  // An in-memory database belongs to its connection alone, so each object starts empty and leaves
  // nothing behind when closed.
  sqlite_database() { sqlite3_open(":memory:", &db_); }
  ~sqlite_database() override { sqlite3_close(db_); }
  // The object owns db_; a copy would close the same connection a second time.
  sqlite_database(const sqlite_database&) = delete;
  sqlite_database& operator=(const sqlite_database&) = delete;

  // Returns an empty string on success and otherwise a non-null message. sqlite3_exec stops at the
  // first failing statement, and what ran before it outside a transaction stays.
  std::string execute(const std::string& script) override {
    char* error = nullptr;
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &error) ==
        SQLITE_OK) {
      return "";
    }
    std::string message = error != nullptr ? error : "error";
    sqlite3_free(error);
    // As sqlite3 -bail does when it stops: the open transaction goes.
    if (sqlite3_get_autocommit(db_) == 0) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return message;
  }

  // Adds result rows to *rows without clearing it. Both rows and message may be null when the
  // caller does not want them.
  refusal run_statement(const std::string& statement, const row& parameters,
                        std::vector<row>* rows, std::string* message) override {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, statement.c_str(), -1, &stmt, nullptr) !=
        SQLITE_OK) {
      if (message) *message = sqlite3_errmsg(db_);
      return refusal::other;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      // SQLite treats $1 as a name rather than a position, so each value is looked up by its name:
      // i = 0 binds "$1". The same statement text thus serves PostgreSQL as well.
      const int at = sqlite3_bind_parameter_index(
          stmt, ("$" + std::to_string(i + 1)).c_str());
      // Index 0 means that the statement does not mention this parameter, so its value is skipped.
      if (at == 0) continue;
      if (parameters[i]) {
        sqlite3_bind_text(stmt, at, parameters[i]->c_str(), -1,
                          SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(stmt, at);
      }
    }
    int status = 0;
    while ((status = sqlite3_step(stmt)) == SQLITE_ROW) {
      // Stepping goes on even when nobody wants the rows, because the statement takes full effect,
      // or fails, only by being run to its end.
      if (rows == nullptr) continue;
      row r;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const unsigned char* text = sqlite3_column_text(stmt, c);
        // A null pointer is SQL NULL and becomes an empty cell, distinct from a cell holding an
        // empty string.
        if (text == nullptr) {
          r.emplace_back();
        } else {
          r.emplace_back(reinterpret_cast<const char*>(text));
        }
      }
      rows->push_back(std::move(r));
    }
    refusal result = refusal::none;
    if (status != SQLITE_DONE) {
      if (message) *message = sqlite3_errmsg(db_);
      // The plain code says only that a constraint failed; the extended one says which kind. A
      // primary key clash counts as unique, matching the single code that PostgreSQL has for both.
      switch (sqlite3_extended_errcode(db_)) {
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
          result = refusal::unique;
          break;
        case SQLITE_CONSTRAINT_NOTNULL:
          result = refusal::not_null;
          break;
        default:
          result = refusal::other;
      }
    }
    // Comes after the message and error code are read, since both describe the latest call on the
    // connection.
    sqlite3_finalize(stmt);
    return result;
  }

  std::vector<std::string> tables() override {
    std::vector<row> rows;
    run("SELECT name FROM sqlite_schema WHERE type = 'table'", {}, &rows);
    std::vector<std::string> out;
    for (const row& r : rows) out.push_back(*r[0]);
    return out;
  }

  table_facts facts(const std::string& table) override {
    table_facts f;
    std::vector<row> rows;
    run("SELECT name, \"notnull\", pk FROM pragma_table_info($1)", {table},
        &rows);
    for (const row& r : rows) {
      f.columns.insert(*r[0]);
      if (*r[1] != "0") f.not_null.insert(*r[0]);
      // pk is the column's position within the primary key, counted from 1, and 0 for a column
      // outside it.
      if (*r[2] != "0") f.primary_key.insert(*r[0]);
    }
    rows.clear();
    // Origin 'u' picks the indexes made by UNIQUE constraints and leaves out those of the primary
    // key and of CREATE INDEX.
    run("SELECT name FROM pragma_index_list($1) WHERE origin = 'u'", {table},
        &rows);
    for (const row& index : rows) {
      std::vector<row> names;
      run("SELECT name FROM pragma_index_info($1)", {index[0]}, &names);
      std::set<std::string> key;
      for (const row& n : names) key.insert(*n[0]);
      f.unique.insert(key);
    }
    rows.clear();
    run("SELECT id, \"table\", \"from\", \"to\" FROM "
        "pragma_foreign_key_list($1) ORDER BY id, seq",
        {table}, &rows);
    // A foreign key over two columns comes as two rows with the same id, which are gathered here
    // into one reference. The id itself is dropped afterwards.
    std::map<std::string, table_facts::reference> by_id;
    for (const row& r : rows) {
      table_facts::reference& ref = by_id[*r[0]];
      ref.table = *r[1];
      ref.from.insert(*r[2]);
      ref.to.insert(*r[3]);
    }
    for (const auto& [id, ref] : by_id) f.foreign_keys.insert(ref);
    return f;
  }

  bool is_sqlite() const override { return true; }

 private:
  sqlite3* db_ = nullptr;
};

// Works inside a schema of its own on a shared server. The object owns the connection, and its
// destructor removes the schema with all it contains.
class postgres_database : public database {
 public:
  postgres_database(PGconn* connection, std::string schema)
      : db_(connection), schema_(std::move(schema)) {}
  ~postgres_database() override {
    // The schema has to go while the connection is still open. Any error is ignored, as happens
    // when open_postgresql gives up because the schema could not be created.
    execute("DROP SCHEMA " + schema_ + " CASCADE");
    PQfinish(db_);
  }
  postgres_database(const postgres_database&) = delete;
  postgres_database& operator=(const postgres_database&) = delete;

  std::string execute(const std::string& script) override {
    PGresult* result = PQexec(db_, script.c_str());
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ||
        status == PGRES_EMPTY_QUERY) {
      return "";
    }
    // Copied before the ROLLBACK, because the next PQexec replaces the error message held by the
    // connection.
    std::string message = PQerrorMessage(db_);
    // As psql -v ON_ERROR_STOP=1 leaves it when it quits: nothing kept.
    PQclear(PQexec(db_, "ROLLBACK"));
    // An empty string would read as success, so a failure without text still returns something.
    return message.empty() ? "error" : message;
  }

  refusal run_statement(const std::string& statement, const row& parameters,
                        std::vector<row>* rows, std::string* message) override {
    std::vector<const char*> values;
    for (const cell& c : parameters) {
      // These pointers refer into parameters, which outlives the call; a null pointer is how libpq
      // takes SQL NULL.
      values.push_back(c ? c->c_str() : nullptr);
    }
    PGresult* result =
        PQexecParams(db_, statement.c_str(), static_cast<int>(values.size()),
                     nullptr, values.data(), nullptr, nullptr, 0);
    refusal out = refusal::none;
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK && rows != nullptr) {
      for (int i = 0; i < PQntuples(result); ++i) {
        row r;
        for (int c = 0; c < PQnfields(result); ++c) {
          // PQgetvalue returns an empty string for NULL too, so this question has to come first to
          // tell the two apart.
          if (PQgetisnull(result, i, c)) {
            r.emplace_back();
          } else {
            r.emplace_back(PQgetvalue(result, i, c));
          }
        }
        rows->push_back(std::move(r));
      }
    } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      if (message) *message = PQresultErrorMessage(result);
      const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
      // The SQLSTATE field can be absent, for example when the connection is lost; the empty code
      // then falls through to other.
      const std::string code = state != nullptr ? state : "";
      out = code == "23505"   ? refusal::unique
            : code == "23502" ? refusal::not_null
                              : refusal::other;
    }
    PQclear(result);
    return out;
  }

  std::vector<std::string> tables() override {
    std::vector<row> rows;
    // current_schema() is the one that open_postgresql put on the search path, so tables of other
    // schemas on the server stay out.
    run("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()",
        {}, &rows);
    std::vector<std::string> out;
    for (const row& r : rows) out.push_back(*r[0]);
    return out;
  }

  table_facts facts(const std::string& table) override {
    table_facts f;
    // A cast to regclass parses its text like an identifier. Without quotes a name such as Orders
    // would be folded to orders and not be found.
    const std::string quoted = quote(table);
    std::vector<row> rows;
    run("SELECT attname, attnotnull FROM pg_attribute WHERE attrelid = "
        "$1::regclass AND attnum > 0 AND NOT attisdropped",
        {quoted}, &rows);
    for (const row& r : rows) {
      f.columns.insert(*r[0]);
      if (*r[1] == "t") f.not_null.insert(*r[0]);
    }
    rows.clear();
    // Each row is one constraint, with its columns joined by 0x1f for split_names. The LEFT JOIN
    // keeps primary and unique keys, which refer to no other table and have null in the last two
    // columns.
    run("SELECT c.contype, (SELECT string_agg(a.attname, E'\\x1f') FROM "
        "unnest(c.conkey) k JOIN pg_attribute a ON a.attrelid = c.conrelid "
        "AND a.attnum = k), t.relname, (SELECT string_agg(a.attname, "
        "E'\\x1f') FROM unnest(c.confkey) k JOIN pg_attribute a ON "
        "a.attrelid = c.confrelid AND a.attnum = k) FROM pg_constraint c "
        "LEFT JOIN pg_class t ON t.oid = c.confrelid WHERE c.conrelid = "
        "$1::regclass",
        {quoted}, &rows);
    for (const row& r : rows) {
      // The column list is null for a constraint that names no column, such as some CHECK
      // constraints; other kinds than p, u and f match no branch below.
      const std::set<std::string> columns = split_names(r[1].value_or(""));
      if (*r[0] == "p") {
        f.primary_key = columns;
      } else if (*r[0] == "u") {
        f.unique.insert(columns);
      } else if (*r[0] == "f") {
        f.foreign_keys.insert({columns, *r[2], split_names(*r[3])});
      }
    }
    return f;
  }

  bool is_sqlite() const override { return false; }

 private:
  // Doubles each quote inside the name, as SQL requires: a"b becomes "a""b".
  static std::string quote(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
      out += c;
      if (c == '"') out += '"';
    }
    return out + "\"";
  }

  PGconn* db_;
  std::string schema_;
};

}  // namespace

std::unique_ptr<database> open_sqlite() {
  return std::make_unique<sqlite_database>();
}

// Returns null with the reason in why if any step fails; on success why is left untouched.
std::unique_ptr<database> open_postgresql(std::string& why) {
  const char* file = std::getenv("FDKEYS_PG_CONNINFO_FILE");
  if (file == nullptr) {
    why = "FDKEYS_PG_CONNINFO_FILE is not set";
    return nullptr;
  }
  std::ifstream in(file);
  std::string conninfo;
  // Fails both for a file that cannot be opened and for an empty one. Only the first line is used
  // as the connection string.
  if (!std::getline(in, conninfo)) {
    why = std::string("cannot read ") + file;
    return nullptr;
  }
  PGconn* connection = PQconnectdb(conninfo.c_str());
  if (PQstatus(connection) != CONNECTION_OK) {
    why = PQerrorMessage(connection);
    // libpq hands out a connection object even when connecting fails, and it must be freed. The
    // message belongs to it and is copied first.
    PQfinish(connection);
    return nullptr;
  }
  // By default libpq prints notices to stderr, such as the list of objects dropped by CASCADE;
  // this discards them.
  PQsetNoticeProcessor(
      connection, [](void*, const char*) {}, nullptr);
  static int made = 0;
  // The process id separates test programs running at the same time, the counter several databases
  // in one program: the second in process 4711 gets fdkeys_test_4711_2.
  const std::string schema = "fdkeys_test_" + std::to_string(::getpid()) + "_" +
                             std::to_string(++made);
  // From here on db owns the connection, so the failure return below needs no PQfinish of its own.
  auto db = std::make_unique<postgres_database>(connection, schema);
  const std::string error =
      db->execute("CREATE SCHEMA " + schema + "; SET search_path TO " + schema);
  if (!error.empty()) {
    why = error;
    return nullptr;
  }
  return db;
}

}  // namespace fdkeys::testing
