// One seeded table as CSV, as an SQLite table and as a PostgreSQL table:
// the same dependencies and keys from each, under both NULL rules; and
// from PostgreSQL also when the table stays in the server (a sample
// searched here, every candidate checked there), which must be exact.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "discovery/approximate.h"
#include "discovery/dependency_check.h"
#include "discovery/sources/csv_reader.h"
#include "discovery/sources/sql_source.h"
#include "fddiscover/discover_run.h"

namespace {

using fdkeys::null_rule;
using row = std::vector<std::optional<std::string>>;

// A memory limit of 1 GiB, far above what these tables need. The bound test also compares against
// it to tell the in-memory run from the one in the server.
constexpr std::size_t kPlenty = std::size_t{1} << 30;
// The names hold a space, a non-ASCII letter, a quote and a comma, so each source has to quote
// them properly. Results refer to columns by position here: 0 is id, 5 is e.
const std::vector<std::string> kColumns = {"id",   "order no", "Größe",
                                           "a\"b", "c,d",      "e"};

// Planted: id is a key but for one duplicate id; "order no" -> Größe
// (but NULLs); a"b and c,d together fix e; values with commas, quotes,
// line breaks and letters beyond ASCII.
std::vector<row> seeded_rows(std::size_t count, unsigned seed) {
  // The standard fixes the output of mt19937, and plain remainders are used instead of a
  // distribution, so a seed gives the same rows with any standard library. Adding, removing or
  // moving a draw changes all the values after it.
  std::mt19937 random(seed);
  static const char* const kWords[] = {"x",          "y,z", "say \"hi\"",
                                       "two\nlines", "Öl",  " pad "};
  std::vector<row> rows;
  for (std::size_t i = 0; i < count; ++i) {
    // Sixty order numbers share six words: order 13 gives 13 % 6 = 1, the word "y,z". The word
    // therefore does not determine the order.
    const unsigned order = static_cast<unsigned>(random() % 60);
    const unsigned p = static_cast<unsigned>(random() % 6);
    const unsigned q = static_cast<unsigned>(random() % 4);
    row r(kColumns.size());
    // Row 7 repeats the id of row 3, the only duplicate, so removing a single row makes id a key.
    r[0] = std::to_string(i == 7 ? 3 : i);
    // NULLs strike this column and the next independently. An order can thus have its word in one
    // row and NULL in another, and rows without an order can have different words.
    if (random() % 10 != 0) r[1] = std::to_string(order);
    if (random() % 12 != 0) r[2] = kWords[order % 6];
    r[3] = kWords[p];
    if (random() % 9 != 0) r[4] = std::to_string(q);
    // With p = 2 and q = 3 this is 13 % 7 = 6. It is computed from q even where column 4 was left
    // NULL, so rows with a NULL there can differ in e.
    r[5] = std::to_string((p * 5 + q) % 7);
    rows.push_back(r);
  }
  return rows;
}

// Quotes a field only if it holds a comma, a quote or a line feed, and doubles inner quotes: say
// "hi" becomes "say ""hi""". The value with outer blanks goes out unquoted, so the reader has to
// keep them. NULL is written as an empty field, which no seeded value collides with.
std::string csv_of(const std::vector<row>& rows) {
  const auto field = [](const std::string& v) {
    return v.find_first_of(",\"\n") == std::string::npos ? v : "\"" + [&v] {
      std::string q;
      for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
      return q;
    }() + "\"";
  };
  std::string out;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    out += (c > 0 ? "," : "") + field(kColumns[c]);
  }
  out += "\r\n";
  for (const row& r : rows) {
    for (std::size_t c = 0; c < r.size(); ++c) {
      out += (c > 0 ? "," : "") + (r[c] ? field(*r[c]) : std::string());
    }
    out += "\r\n";
  }
  return out;
}

// Turns a result into text so that two results compare as strings; the order of the lists counts
// too. Columns 3 and 4 fixing 5 read "3 4 -> 5", an empty left side starts at the arrow, and a key
// on column 0 reads "key 0".
std::string described(const fdkeys::discovery_result& r) {
  std::string out;
  for (const fdkeys::discovered_dependency& d : r.dependencies) {
    for (std::size_t c : d.lhs) out += std::to_string(c) + " ";
    out += "-> " + std::to_string(d.rhs) + "\n";
  }
  for (const std::vector<std::size_t>& k : r.keys) {
    out += "key";
    for (std::size_t c : k) out += " " + std::to_string(c);
    out += "\n";
  }
  return out + (r.complete ? "complete\n" : "incomplete\n");
}

fdkeys::discovery_options search(std::size_t max_lhs = 0) {
  fdkeys::discovery_options options;
  options.max_lhs = max_lhs;
  return options;
}

// The reference the other sources are held to: the same rows written as CSV, read back and
// searched in memory. It uses EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
std::string from_csv(const std::vector<row>& rows, null_rule nulls,
                     std::size_t max_lhs = 0) {
  const fdkeys::csv_outcome read =
      fdkeys::read_csv_text(csv_of(rows), "t.csv", {}, nulls, kPlenty);
  EXPECT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.table.names, kColumns);
  return described(fdkeys::discover(read.table.cells, search(max_lhs)));
}

// --- SQLite -----------------------------------------------------------

std::string sqlite_database(const std::vector<row>& rows) {
  // SQLite creates a missing database file but not a missing directory.
  std::filesystem::create_directories(FDKEYS_TEST_WORKDIR);
  const std::string path = std::string(FDKEYS_TEST_WORKDIR) + "/sources" +
                           std::to_string(::getpid()) + ".db";
  // A file left by an earlier process with the same id would already hold the table, and CREATE
  // TABLE would fail.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string create =
      "CREATE TABLE " + fdkeys::quote_identifier("Odd \"Name") + "(";
  std::string insert =
      "INSERT INTO " + fdkeys::quote_identifier("Odd \"Name") + " VALUES(";
  // The columns are declared without a type, so SQLite stores the bound text as it is and does not
  // turn digits into numbers.
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    create += (c > 0 ? ", " : "") + fdkeys::quote_identifier(kColumns[c]);
    insert += c > 0 ? ", ?" : "?";
  }
  EXPECT_EQ(sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  // One transaction for all rows; otherwise every insert would commit on its own, which is slow
  // for thousands of rows.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &statement, nullptr);
  for (const row& r : rows) {
    for (std::size_t c = 0; c < r.size(); ++c) {
      // SQLite numbers parameters from 1, the row from 0.
      const int at = static_cast<int>(c) + 1;
      if (r[c]) {
        sqlite3_bind_text(statement, at, r[c]->c_str(),
                          static_cast<int>(r[c]->size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(statement, at);
      }
    }
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    // A statement that has been stepped must be reset before new values can be bound for the next
    // row.
    sqlite3_reset(statement);
  }
  // Finalized before the close, since sqlite3_close refuses a connection that still has
  // statements.
  sqlite3_finalize(statement);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

// --- PostgreSQL -------------------------------------------------------

std::string conninfo() {
  // The variable names a file whose first line is the connection string; it does not hold the
  // string itself. If it is unset, or the file cannot be read, the result is empty.
  const char* file = std::getenv("FDKEYS_POSTGRES_CONNINFO");
  if (file == nullptr) return "";
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  return text;
}

// Runs one statement, as PQexecParams accepts no more than one per call. Values travel apart from
// the SQL text, so they need no quoting, and a null pointer stands for SQL NULL. The pointers
// borrow from values, which has to stay alive until the call returns.
void exec(PGconn* db, const std::string& sql,
          const std::vector<std::optional<std::string>>& values = {}) {
  std::vector<const char*> p;
  for (const auto& v : values) p.push_back(v ? v->c_str() : nullptr);
  PGresult* r = PQexecParams(db, sql.c_str(), static_cast<int>(p.size()),
                             nullptr, p.data(), nullptr, nullptr, 0);
  const ExecStatusType s = PQresultStatus(r);
  // Statements without a result set report COMMAND_OK, those that return rows TUPLES_OK. The
  // message belongs to the result, so it has to be read before PQclear.
  EXPECT_TRUE(s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK)
      << sql << ": " << PQresultErrorMessage(r);
  PQclear(r);
}

// Each test process has a schema of its own ("fd s" and its process id):
// ctest runs the cases side by side.
std::string schema() { return "fd s" + std::to_string(::getpid()); }

// The table in schema() as `Odd "Name`, every column text; or, with no
// rows, the schema dropped.
void postgres_table(const std::vector<row>& rows) {
  PGconn* db = PQconnectdb(conninfo().c_str());
  ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
  const std::string table = fdkeys::quote_identifier(schema()) + "." +
                            fdkeys::quote_identifier("Odd \"Name");
  // Silences the notice that DROP SCHEMA IF EXISTS sends when there is nothing to drop.
  exec(db, "SET client_min_messages = warning");
  // Dropping first makes the function repeatable: a test can load one table after another under
  // the same name. CASCADE is needed because the schema still contains the table.
  exec(db, "DROP SCHEMA IF EXISTS " + fdkeys::quote_identifier(schema()) +
               " CASCADE");
  if (rows.empty()) {
    PQfinish(db);
    return;
  }
  exec(db, "CREATE SCHEMA " + fdkeys::quote_identifier(schema()));
  std::string create = "CREATE TABLE " + table + "(";
  std::string insert = "INSERT INTO " + table + " VALUES(";
  // Builds the column list and the placeholders $1 to $6 side by side, so that parameter c + 1
  // always belongs to column c.
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    create +=
        (c > 0 ? ", " : "") + fdkeys::quote_identifier(kColumns[c]) + " text";
    insert += (c > 0 ? ", $" : "$") + std::to_string(c + 1);
  }
  exec(db, create + ")");
  exec(db, "BEGIN");
  for (const row& r : rows) exec(db, insert + ")", r);
  exec(db, "COMMIT");
  // A newly filled table has no statistics until it is analyzed; this gives the server figures for
  // the rows just committed.
  exec(db, "ANALYZE " + table);
  PQfinish(db);
}

// SEED fixes the server's first sample, so that a test that counts the
// rounds counts the same ones every run.
fdkeys::postgres_outcome from_postgres(null_rule nulls, std::size_t memory,
                                       bool in_server, std::size_t max_lhs = 0,
                                       std::optional<double> seed = {}) {
  fdkeys::postgres_request request;
  request.conninfo = conninfo();
  // The name splits at the first dot. The schema name contains none, so everything after the dot,
  // with its blank and quote, is the table.
  fdkeys::split_table_name(schema() + ".Odd \"Name", request.table);
  request.nulls = nulls;
  request.memory_limit = memory;
  request.validate_in_server = in_server;
  request.discovery = search(max_lhs);
  request.sample_seed = seed;
  return fdkeys::discover_postgres_table(request);
}

class Sources : public ::testing::Test {
 protected:
  // Runs once per process before the first Sources test. The tests share rows_ and the server
  // table, so they must leave both unchanged.
  static void SetUpTestSuite() {
    rows_ = seeded_rows(3000, 21);
    postgres_table(rows_);
  }
  static void TearDownTestSuite() { postgres_table({}); }
  static std::vector<row> rows_;
};
std::vector<row> Sources::rows_;

TEST_F(Sources, CsvSqliteAndPostgresAgree) {
  const std::string database = sqlite_database(rows_);
  for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
    SCOPED_TRACE(fdkeys::null_rule_name(nulls));
    // Computed anew for each NULL rule, because the rule decides whether two NULLs agree and so
    // which dependencies and keys hold.
    const std::string expected = from_csv(rows_, nulls);
    const fdkeys::sql_outcome lite = fdkeys::read_sqlite_table(
        database, {"main", "Odd \"Name"}, nulls, kPlenty, nullptr);
    ASSERT_TRUE(lite.ok) << lite.error;
    // Names are compared separately, since the described text carries only column positions.
    EXPECT_EQ(lite.table.names, kColumns);
    EXPECT_EQ(described(fdkeys::discover(lite.table.cells, search())),
              expected);

    const fdkeys::postgres_outcome pg = from_postgres(nulls, kPlenty, false);
    ASSERT_TRUE(pg.ok) << pg.error;
    // With room for the whole table and no request for server checks, the table is loaded and
    // searched here.
    EXPECT_FALSE(pg.checked_in_server);
    EXPECT_EQ(pg.names, kColumns);
    EXPECT_EQ(pg.rows, rows_.size());
    EXPECT_EQ(described(pg.result), expected);
  }
}

// 3,000 rows of 6 columns need 72,000 bytes of codes alone: 64K forbids
// loading them, so the sample is searched and checked in the server.
TEST_F(Sources, CheckedInTheServerIsExact) {
  for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
    SCOPED_TRACE(fdkeys::null_rule_name(nulls));
    const std::string expected = from_csv(rows_, nulls);
    EXPECT_NE(expected.find("complete\n"), std::string::npos);
    // The last argument is false, so the memory limit alone has to bring about the check in the
    // server.
    const fdkeys::postgres_outcome pg = from_postgres(nulls, 64 << 10, false);
    ASSERT_TRUE(pg.ok) << pg.error;
    EXPECT_TRUE(pg.checked_in_server);
    EXPECT_LT(pg.sample_rows, rows_.size());
    EXPECT_GT(pg.rounds, 1u);  // the first sample was refuted somewhere
    EXPECT_EQ(described(pg.result), expected);

    // Bounded left sides: the same list. A sample may need longer left
    // sides than the table, so it may say incomplete where the table would
    // not; never the other way round.
    const fdkeys::postgres_outcome bounded =
        from_postgres(nulls, 64 << 10, true, 2);
    ASSERT_TRUE(bounded.ok) << bounded.error;
    // A copy with the flag forced to true, so that the comparison below is about the lists; the
    // real flag is tested on its own.
    fdkeys::discovery_result listed = bounded.result;
    listed.complete = true;
    std::string whole = from_csv(rows_, nulls, 2);
    // When the search of the whole table is itself incomplete at two columns, the server run must
    // say so too. The closing word, ten letters long, is then replaced so that both texts end
    // alike.
    if (whole.find("\nincomplete\n") != std::string::npos) {
      EXPECT_FALSE(bounded.result.complete);
      whole.replace(whole.rfind("incomplete"), 10, "complete");
    }
    EXPECT_EQ(described(listed), whole);
  }
}

// --stream from each source: the same dependencies in the same order; from
// PostgreSQL the result comes whole, checked in the server or not, and is
// written in that order too.
TEST_F(Sources, StreamedAlikeFromEverySource) {
  const std::string csv = std::string(FDKEYS_TEST_WORKDIR) + "/streamed" +
                          std::to_string(::getpid()) + ".csv";
  std::ofstream(csv, std::ios::binary) << csv_of(rows_);
  const std::string database = sqlite_database(rows_);
  // Takes the command by value, so setting the two flags leaves the caller's copy as it was.
  const auto streamed = [](fdkeys::discover_command command) {
    command.stream = true;
    command.json = true;
    fdkeys::discovery_progress_line progress(stderr, false);
    std::string out;
    const fdkeys::discover_outcome outcome = fdkeys::run_discover(
        command, progress, [&out](const std::string& chunk) { out += chunk; });
    EXPECT_EQ(outcome.status, 0) << outcome.notes;
    auto json = nlohmann::ordered_json::parse(out);
    // Dropped because the runs differ in where the table came from. The rest is compared as text,
    // and ordered_json keeps the fields in written order, so a change in field order fails as
    // well.
    json.erase("source");
    return json.dump();
  };
  for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
    SCOPED_TRACE(fdkeys::null_rule_name(nulls));
    fdkeys::discover_command from_file;
    from_file.file = csv;
    from_file.nulls = nulls;
    const std::string want = streamed(from_file);
    // Copied from the CSV command so that only the source settings differ.
    fdkeys::discover_command lite = from_file;
    lite.source = fdkeys::source_kind::sqlite;
    lite.database = database;
    lite.table = "Odd \"Name";
    EXPECT_EQ(streamed(lite), want);
    fdkeys::discover_command server = from_file;
    server.source = fdkeys::source_kind::postgres;
    server.database = conninfo();
    server.table = schema() + ".Odd \"Name";
    EXPECT_EQ(streamed(server), want);
    // The same command with 64K: only the place of the check changes, so the output must not.
    server.memory = 64 << 10;  // checked in the server
    EXPECT_EQ(streamed(server), want);
  }
  std::filesystem::remove(csv);
}

// --- within a bound, and checks ------------------------------------------

std::string described(const fdkeys::approximate_result& r,
                      const std::vector<std::vector<std::size_t>>& exact) {
  // Each line ends in the number of rows to remove, as in "key 0 but 1". The exact keys come as a
  // separate argument because the in-memory path gets them from a second search, while the server
  // returns them with the approximate result.
  std::string out;
  for (const fdkeys::discovered_dependency& d : r.dependencies) {
    for (std::size_t c : d.lhs) out += std::to_string(c) + " ";
    out += "-> " + std::to_string(d.rhs) + " but " +
           std::to_string(d.rows_to_remove) + "\n";
  }
  for (const fdkeys::approximate_key& k : r.keys) {
    out += "key";
    for (std::size_t c : k.columns) out += " " + std::to_string(c);
    out += " but " + std::to_string(k.rows_to_remove) + "\n";
  }
  for (const std::vector<std::size_t>& k : exact) {
    out += "exact key";
    for (std::size_t c : k) out += " " + std::to_string(c);
    out += "\n";
  }
  return out + (r.complete ? "complete\n" : "incomplete\n");
}

std::string described(const std::vector<fdkeys::check_result>& checks) {
  std::string out;
  // Values are put in quotes and NULL is not, so the text 'NULL' and a missing value stay apart.
  const auto text = [](const fdkeys::cell_text& v) {
    return v ? "'" + *v + "'" : std::string("NULL");
  };
  // One headline per check with the rows to remove and the total, then one line per breaking
  // group: its left side values, a colon, and each right side value with its count and row
  // numbers. Any difference in groups, order or positions shows up in the text.
  for (const fdkeys::check_result& c : checks) {
    out += c.request.text + ": " + std::to_string(c.rows_to_remove) + " of " +
           std::to_string(c.rows) + "\n";
    for (const fdkeys::breaking_group& g : c.groups) {
      for (const fdkeys::cell_text& v : g.lhs_values) out += " " + text(v);
      out += ":";
      for (const fdkeys::value_rows& v : g.rhs_values) {
        out += " " + text(v.value) + " x" + std::to_string(v.count) + " at";
        for (std::size_t r : v.rows) out += " " + std::to_string(r);
      }
      out += "\n";
    }
  }
  return out;
}

// Covers a name with a blank that needs no quotes, a left side whose values repeat often, two
// quoted names holding a quote and a comma, and an empty left side, which asks whether the column
// is constant.
const std::vector<std::string> kChecks = {
    "order no -> Größe", "e -> id", "\"a\"\"b\", \"c,d\" -> e", "-> \"c,d\""};

std::vector<fdkeys::check_result> checks_of(const fdkeys::source_table& t) {
  const std::vector<std::string> notation = t.names;
  std::vector<fdkeys::check_request> requests;
  std::string why;
  for (const std::string& text : kChecks)
    EXPECT_TRUE(fdkeys::parse_check(text, t.names, notation, requests, why))
        << why;
  std::vector<fdkeys::check_result> out;
  // Needs the cell values beside their codes, which is why the CSV reader below is told to keep
  // them.
  for (const fdkeys::check_request& q : requests)
    out.push_back(fdkeys::check_dependency(t.cells, t.values, q));
  return out;
}

// Two searches over one table: the approximate one within bound rows, and an exact one only for
// its keys.
std::string approximate_of(const fdkeys::encoded_table& t, std::size_t bound) {
  fdkeys::approximate_options options;
  options.rows_allowed = bound;
  return described(fdkeys::discover_approximate(t, options),
                   fdkeys::discover(t, search()).keys);
}

TEST_F(Sources, WithinABoundAndChecksAgreeEverywhere) {
  const std::string database = sqlite_database(rows_);
  fdkeys::error_bound bound;
  // The server request takes this bound, the in-memory calls the literal 3, and 0.1% of 3,000 rows
  // is that 3. A change in the size of the seeded table has to change the literals as well.
  ASSERT_TRUE(fdkeys::parse_error_bound("0.1%", bound));  // 3 rows
  for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
    SCOPED_TRACE(fdkeys::null_rule_name(nulls));
    fdkeys::csv_format format;
    format.keep_values = true;
    const fdkeys::csv_outcome csv =
        fdkeys::read_csv_text(csv_of(rows_), "t.csv", format, nulls, kPlenty);
    ASSERT_TRUE(csv.ok) << csv.error;
    const std::string approximate = approximate_of(csv.table.cells, 3);
    const std::string checks = described(checks_of(csv.table));
    // The repeated id in row 7 makes id a key once one row is removed.
    EXPECT_NE(approximate.find(" but 1\n"), std::string::npos);  // planted

    const fdkeys::sql_outcome lite = fdkeys::read_sqlite_table(
        database, {"main", "Odd \"Name"}, nulls, kPlenty, nullptr, true);
    ASSERT_TRUE(lite.ok) << lite.error;
    EXPECT_EQ(approximate_of(lite.table.cells, 3), approximate);
    EXPECT_EQ(described(checks_of(lite.table)), checks);

    // The first limit lets the table be loaded, the second is too small for it, so the server has
    // to do the counting.
    for (std::size_t memory : {kPlenty, std::size_t{64} << 10}) {
      SCOPED_TRACE(memory == kPlenty ? "in memory" : "in the server");
      fdkeys::approximate_options options;
      // Asks for the exact keys as well, as the expected text ends with them.
      options.exact_keys = true;
      fdkeys::postgres_request request;
      request.conninfo = conninfo();
      fdkeys::split_table_name(schema() + ".Odd \"Name", request.table);
      request.nulls = nulls;
      request.memory_limit = memory;
      request.hand_over = true;
      // The request keeps only a pointer, so options must live as long as the request uses it.
      request.approximate = &options;
      request.bound = bound;
      const fdkeys::postgres_outcome found =
          fdkeys::discover_postgres_table(request);
      ASSERT_TRUE(found.ok) << found.error;
      EXPECT_EQ(found.counted_in_server, memory != kPlenty);
      // Counted in the server, the outcome brings finished results. Otherwise it hands over the
      // table, and the test runs the same searches and checks on it as on the CSV table.
      if (found.counted_in_server) {
        EXPECT_EQ(described(found.approximate, found.approximate.exact_keys),
                  approximate);
      } else {
        EXPECT_EQ(approximate_of(found.table.cells, 3), approximate);
        EXPECT_EQ(described(checks_of(found.table)), checks);
      }
      // The request is used again for the checks alone, so the approximate search is switched off
      // first.
      request.approximate = nullptr;
      request.checks = kChecks;
      const fdkeys::postgres_outcome checked =
          fdkeys::discover_postgres_table(request);
      ASSERT_TRUE(checked.ok) << checked.error;
      // Compared only for the server; for the in-memory run the checks were already compared on
      // the table handed over above.
      if (checked.counted_in_server) {
        EXPECT_EQ(described(checked.checks), checks);
      }
    }
  }
}

TEST_F(Sources, RefusalsNameTheirCause) {
  fdkeys::postgres_request request;
  request.conninfo = conninfo();
  request.memory_limit = kPlenty;
  ASSERT_TRUE(fdkeys::split_table_name("fd s.nope", request.table));
  EXPECT_EQ(fdkeys::discover_postgres_table(request).error,
            "no table fd s.nope in the database");
  // Quoted, a name that would end the statement is only a name.
  ASSERT_TRUE(fdkeys::split_table_name("x\"; DROP TABLE t; --", request.table));
  EXPECT_EQ(fdkeys::discover_postgres_table(request).error,
            "no table x\"; DROP TABLE t; -- in the database");
  // libpq takes a host that starts with a slash as a socket directory, so this fails locally
  // without a name lookup or network traffic.
  request.conninfo = "host=/nonexistent/socket";
  // rfind with position 0 tests for a prefix. What follows is libpq's own wording, which is left
  // out of the test.
  EXPECT_EQ(fdkeys::discover_postgres_table(request).error.rfind(
                "cannot connect to PostgreSQL: ", 0),
            0u);

  const std::string database = sqlite_database(rows_);
  EXPECT_EQ(fdkeys::read_sqlite_table(database, {"", "nope"}, null_rule::equal,
                                      kPlenty, nullptr)
                .error,
            "no table nope in " + database);
  // The limit is 65,536 bytes, less than the 72,000 that the codes of 3,000 rows by 6 columns
  // take.
  EXPECT_EQ(fdkeys::read_sqlite_table(database, {"", "Odd \"Name"},
                                      null_rule::equal, 1 << 16, nullptr)
                .error,
            "Odd \"Name needs more memory than --memory allows (64K): 3000 "
            "rows of 6 columns");
}

// Dependencies planted on 1,500 rows and each broken by one or two rows
// only, so a small sample misses the pairs that refute them: the server
// must bring them, over several rounds. Also exact duplicate rows (no key
// but under NULL-distinct rules on a NULL) and NULLs in the planted columns.
std::vector<row> rarely_broken_rows(unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&random](unsigned n) {
    return static_cast<unsigned>(random() % n);
  };
  std::vector<row> rows;
  for (unsigned i = 0; i < 1500; ++i) {
    // Forty values of a over 1,500 rows make about 37 rows per value, so a single broken row is
    // easily absent from a sample.
    const unsigned a = pick(40);
    const unsigned b = pick(5);
    // For a = 3 this is 21 % 11 = 10. Forty values map to eleven, so c does not determine a.
    const unsigned c = (a * 7) % 11;  // a -> c
    row r(kColumns.size());
    r[0] = std::to_string(a);
    r[1] = std::to_string(b);
    r[2] = std::to_string(c);
    // With b = 4 and c = 10 this is 22 % 13 = 9.
    r[3] = std::to_string((b * 3 + c) % 13);  // b c -> d
    if (pick(8) != 0) r[4] = std::to_string(pick(3));
    r[5] = std::to_string(i);  // a key
    rows.push_back(r);
  }
  // One to three breaks, each in a row drawn at random.
  const unsigned breaks = 1 + pick(3);
  for (unsigned k = 0; k < breaks; ++k) {
    row& r = rows[pick(1500)];
    switch (pick(4)) {
      case 0:
        // The letter keeps this value apart from all the planted numbers, and k keeps two such
        // breaks apart from each other, so the row disagrees with the others of its a.
        r[2] = "x" + std::to_string(k);
        break;
      case 1:
        // A NULL among the values that b and c fix, so that group no longer has a single d.
        r[3] = std::nullopt;
        break;
      case 2:
        r[2] = std::nullopt;
        break;
      default:
        r[5] = rows[pick(1500)][5];
        break;  // the key broken once
    }
  }
  // Seeds 2, 4 and 6 get the duplicate. std::vector allows pushing a copy of one of its own
  // elements, even if it has to grow for it.
  if (seed % 2 == 0) rows.push_back(rows[pick(1500)]);  // two equal rows
  // Seeds 3 and 6 get a NULL in the key column, so seed 6 has this and the duplicate row.
  if (seed % 3 == 0) rows[pick(1500)][5] = std::nullopt;
  return rows;
}

TEST(ServerChecks, RarelyBrokenDependenciesAreFoundOverRounds) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<row> rows = rarely_broken_rows(seed);
    // Replaces the table of the previous seed, as the function drops the schema first.
    postgres_table(rows);
    for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
      SCOPED_TRACE(fdkeys::null_rule_name(nulls));
      // The codes of 1,500 rows by 6 columns, at 4 bytes each, come to 36,000 bytes, well below
      // 256K. The true argument therefore asks for the check in the server instead of leaving it
      // to the limit.
      const fdkeys::postgres_outcome pg =
          from_postgres(nulls, 256 << 10, true, 0, 0.25);
      ASSERT_TRUE(pg.ok) << pg.error;
      EXPECT_LT(pg.sample_rows, rows.size());
      // More than one round means that the server refuted something the first sample had
      // suggested.
      EXPECT_GT(pg.rounds, 1u);
      EXPECT_EQ(described(pg.result), from_csv(rows, nulls));
    }
  }
  // These tests do not use the Sources fixture, so they drop their schema themselves.
  postgres_table({});
}

// One NULL beside a value in one group of a is all that breaks a -> b, and
// the fixed sample holds no two rows of that group: only the server's
// check (a group holds two values when COUNT(b) < COUNT(*) beside a value)
// can find it, under both NULL rules. b -> a and the key id hold.
TEST(ServerChecks, ANullBesideAValueBreaksADependency) {
  std::vector<row> rows;
  for (unsigned i = 0; i < 1200; ++i) {
    row r(kColumns.size());
    r[0] = std::to_string(i);
    // Four rows to each a: rows 100, 400, 700 and 1000 all have a = 100. Since b is a times 7,
    // each b belongs to one a, and the single row with a NULL b cannot contradict itself.
    r[1] = std::to_string(i % 300);
    r[2] = std::to_string(i % 300 * 7);
    r[3] = "x";
    r[4] = "y";
    r[5] = std::to_string(i % 2);
    rows.push_back(r);
  }
  rows[1000][2] = std::nullopt;  // a = 100 has b = 700 three times, and NULL
  postgres_table(rows);
  for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
    SCOPED_TRACE(fdkeys::null_rule_name(nulls));
    const std::string expected = from_csv(rows, nulls);
    // Confirms on the whole table that the dependency is broken. The leading line break keeps a
    // longer left side that merely ends in column 1 from matching.
    EXPECT_EQ(expected.find("\n1 -> 2\n"), std::string::npos);
    const fdkeys::postgres_outcome pg =
        from_postgres(nulls, 256 << 10, true, 0, 0.5);
    ASSERT_TRUE(pg.ok) << pg.error;
    EXPECT_GT(pg.rounds, 1u);  // the sample alone had a -> b
    EXPECT_EQ(described(pg.result), expected);
  }
  postgres_table({});
}

// Only the first dot separates, so public.a.b is table a.b in schema public, and a name without a
// dot has no schema part. An empty part on either side of the dot is refused, as is the empty
// text.
TEST(TableNames, SplitAtTheFirstDot) {
  struct name_case {
    const char* text;
    const char* quoted;  // nullptr: refused
  };
  const name_case cases[] = {
      {"t", "\"t\""},
      {"Sales.Orders", "\"Sales\".\"Orders\""},
      {"public.a.b", "\"public\".\"a.b\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"", nullptr},
      {".t", nullptr},
      {"s.", nullptr},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.text);
    fdkeys::table_name name;
    const bool ok = fdkeys::split_table_name(c.text, name);
    EXPECT_EQ(ok, c.quoted != nullptr);
    // The EXPECT above does not stop the test, so the null check keeps a wrongly accepted name
    // from being compared with a null pointer.
    if (ok && c.quoted != nullptr) {
      EXPECT_EQ(fdkeys::quoted_table(name), c.quoted);
    }
  }
}

}  // namespace
