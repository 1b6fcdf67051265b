// sql_database_test.cpp - The scripts of fdnormal --sql run in real
// databases: SQLite in memory, and PostgreSQL when FDKEYS_PG_CONNINFO_FILE
// names the test cluster's connection string.
//
// Each case loads a source table, runs the script and asks the database:
// every table's keys, NOT NULL columns and foreign keys as the parts say,
// the joined view equal to the source's distinct rows, and a row that breaks
// a key refused for that key. The cases are the shipped orders example,
// fixed schemas for names and creation order, and seeded random schemas
// with random tables that satisfy them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "analysis/report.h"
#include "analysis/sql_writer.h"
#include "analysis/wording.h"
#include "database.h"

namespace fdkeys {
namespace {

using testing::cell;
using testing::database;
using testing::refusal;
using testing::row;
using testing::table_facts;

// Each case turns attribute names and dependencies into a report, loads a source table into a
// database it has just opened, and runs the script written from that report. The source must be
// loaded before the script runs, because the script fills its tables from it. Four of the tests
// pass the result to check_script, which derives the expected keys, references and refusals from
// the report's parts and compares them with what the database says; the typed-column and
// refused-source tests run the script themselves. The opener function given as the test parameter
// picks both the database and the SQL dialect.
std::string q(const std::string& name) { return quote_identifier(name); }

// The notation text is used only in failure messages and traces; comparisons with the database go
// through names_of.
std::string set_text(const schema& s, const attribute_set& x) {
  return notation_writer(s).set(x);
}

// Cells are matched to columns by position, so every row needs as many cells as there are columns.
// An empty optional is a NULL.
struct instance {
  std::vector<std::string> columns;  // the source's, any order
  std::vector<row> rows;
};

// Dependencies as pairs of name lists over the given attributes.
using named_dependencies =
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>;

// The results of make_set are dereferenced unchecked, so every name in a dependency must also be
// in names. An empty list is allowed and gives the empty set, as in {} -> A.
report make_report(const std::vector<std::string>& names,
                   const named_dependencies& dependencies) {
  schema s(names);
  for (const auto& [lhs, rhs] : dependencies) {
    s.add_dependency(*s.make_set(lhs), *s.make_set(rhs));
  }
  return compute_report(std::move(s), report_request());
}

// The result refers into the report, which must outlive it. The options must be the ones the
// script is written with, or the expected parts belong to the other decomposition.
const std::vector<relation_part>& parts_of(const report& r,
                                           const sql_options& options) {
  return options.decomposition == sql_decomposition::bcnf
             ? r.decomposition.result.parts
             : r.synthesis->parts;
}

// An ordered set of names compares equal to the catalogue's column sets whatever order the
// attributes or the columns come in.
std::set<std::string> names_of(const schema& s, const attribute_set& x) {
  std::set<std::string> out;
  for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
    out.insert(s.name(a));
  }
  return out;
}

// The names keep their order, since callers pair the list with numbered placeholders or with a
// second SELECT. The names A and x y give "A", "x y"; no names give an empty string.
std::string column_list(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + q(n);
  return out;
}

// Returns an empty string on success, else the message of the first statement that failed; later
// rows are then not tried. The table has no constraints of its own, so rows that break a key or a
// dependency still load and are left for the script to refuse.
std::string load(database& db, const std::string& table, const instance& data,
                 const std::map<std::string, std::string>& types = {}) {
  std::string create = "CREATE TABLE " + q(table) + " (";
  std::string marks;
  for (std::size_t i = 0; i < data.columns.size(); ++i) {
    const auto type = types.find(data.columns[i]);
    create += (i ? ", " : "") + q(data.columns[i]) + " " +
              (type == types.end() ? "TEXT" : type->second);
    // Values are bound through placeholders, so quotes and NULLs in the data need no escaping;
    // three columns give $1, $2, $3.
    marks += (i ? ", $" : "$") + std::to_string(i + 1);
  }
  std::string error = db.execute(create + ")");
  if (!error.empty()) return error;
  const std::string insert = "INSERT INTO " + q(table) + " (" +
                             column_list(data.columns) + ") VALUES (" + marks +
                             ")";
  for (const row& r : data.rows) {
    std::string message;
    if (db.run(insert, r, nullptr, &message) != refusal::none) return message;
  }
  return "";
}

// Reads the first cell of the first row as an unsigned number, so it also serves for sums. The
// cell must not be NULL, because it is dereferenced unchecked. A refused query records a failure
// here.
std::size_t count(database& db, const std::string& query) {
  std::vector<row> rows;
  std::string message;
  EXPECT_EQ(db.run(query, {}, &rows, &message), refusal::none)
      << message << "\n"
      << query;
  return rows.empty() ? 0 : std::stoul(*rows[0][0]);
}

// Runs the script on the loaded source and checks everything the database
// can tell. The source is `options.table`.
void check_script(database& db, const report& r, const sql_options& options) {
  const sql_script script = write_sql(r, options);
  // A failed ASSERT leaves only this function, not the test that called it, so a caller that loops
  // has to look for failures itself.
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(db.execute(script.text), "") << script.text;
  const schema& s = r.relation;
  const std::vector<relation_part>& parts = parts_of(r, options);

  // Which table holds which part: the one with exactly its columns.
  std::map<std::set<std::string>, std::string> table_of;
  for (const std::string& t : db.tables()) {
    // The source was loaded by the test and is not one of the parts, so it must not enter the map.
    if (t == options.table) continue;
    table_of[db.facts(t).columns] = t;
  }
  // Two tables with the same columns would share one map entry and leave the count short, while an
  // extra table with other columns would raise it.
  ASSERT_EQ(table_of.size(), parts.size()) << script.text;
  for (const relation_part& part : parts) {
    SCOPED_TRACE(set_text(s, part.attributes));
    const auto found = table_of.find(names_of(s, part.attributes));
    ASSERT_NE(found, table_of.end());
    const table_facts facts = db.facts(found->second);
    // The first key of a part is expected as the primary key, and each further key as a UNIQUE
    // constraint.
    const attribute_set primary = part.keys.front();
    EXPECT_EQ(facts.primary_key, names_of(s, primary));
    std::set<std::set<std::string>> unique;
    std::set<std::string> key_columns;
    for (const attribute_set& k : part.keys) {
      if (k != primary) unique.insert(names_of(s, k));
      for (const std::string& n : names_of(s, k)) key_columns.insert(n);
    }
    EXPECT_EQ(facts.unique, unique);
    // The sets must be equal, so a NOT NULL on a column outside every key fails too; such a column
    // has to accept the source's NULLs.
    EXPECT_EQ(facts.not_null, key_columns);
    std::set<table_facts::reference> references;
    // A part refers to every other part whose first key lies inside its own attributes. In the
    // orders example the part with OrderNo, Customer and OrderDate holds Customer, so it refers to
    // the customers' table.
    for (const relation_part& other : parts) {
      const attribute_set& k = other.keys.front();
      // Parts are told apart by address, not by key: each contains its own key, and two parts with
      // the same first key must refer to each other. An empty key has no columns to refer to.
      if (&other == &part || k.empty() || !k.is_subset_of(part.attributes)) {
        continue;
      }
      // A column has the same name in both tables, so one set of names stands for both ends of the
      // reference.
      references.insert({names_of(s, k),
                         table_of.at(names_of(s, other.attributes)),
                         names_of(s, k)});
    }
    EXPECT_EQ(facts.foreign_keys, references);

    // A row that repeats a key's values, fresh elsewhere, is refused; so is
    // a NULL in a key column.
    std::vector<std::string> columns;
    // The columns come in name order, and the SELECT, the INSERT and the rows built below all use
    // this one order, so index i means the same column in each.
    for (const std::string& n : names_of(s, part.attributes)) {
      columns.push_back(n);
    }
    std::string marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      marks += (i ? ", $" : "$") + std::to_string(i + 1);
    }
    const std::string select =
        "SELECT " + column_list(columns) + " FROM " + q(found->second);
    const std::string insert = "INSERT INTO " + q(found->second) + " (" +
                               column_list(columns) + ") VALUES (" + marks +
                               ")";
    std::vector<row> existing;
    // An empty table yields no row to repeat, and the duplicate check below is then skipped.
    db.run(select + " LIMIT 1", {}, &existing);
    for (const attribute_set& k : part.keys) {
      const std::set<std::string> key = names_of(s, k);
      row fresh;
      for (const std::string& n : columns) {
        fresh.emplace_back("fresh value of " + n);
      }
      if (!existing.empty()) {
        row repeat = fresh;
        for (std::size_t i = 0; i < columns.size(); ++i) {
          // Only this key's columns copy the stored row, so no other key is repeated as a whole.
          // For key A of a table with A and B the new row has the stored A and a fresh B. For the
          // empty key nothing is copied, and the row must still be refused, since such a table
          // holds at most one.
          if (key.count(columns[i]) > 0) repeat[i] = existing[0][i];
        }
        std::string message;
        // The fresh values may also lack a partner in a referenced table, yet the refusal expected
        // is the one for the key.
        EXPECT_EQ(db.run(insert, repeat, nullptr, &message), refusal::unique)
            << "key " << set_text(s, k) << ": " << message;
      }
      // The empty key has no column to set to NULL. For any other key its first column is enough,
      // as the NOT NULL set was compared as a whole above.
      if (!key.empty()) {
        row with_null = fresh;
        for (std::size_t i = 0; i < columns.size(); ++i) {
          if (columns[i] == *key.begin()) with_null[i] = std::nullopt;
        }
        EXPECT_EQ(db.run(insert, with_null), refusal::not_null);
      }
    }
  }

  // The view holds exactly the source's distinct rows.
  const std::string all = column_list(s.names());
  const std::string source = q(options.table);
  const std::string view = q(options.table + "_joined");
  // EXCEPT drops duplicates, so the two checks below can't see a row that the view returns twice.
  // With two distinct source rows, a view that gives one of them twice counts 3 against 2 and
  // fails here.
  EXPECT_EQ(count(db, "SELECT count(*) FROM " + view),
            count(db, "SELECT count(*) FROM (SELECT DISTINCT " + all +
                          " FROM " + source + ") AS d"));
  // EXCEPT matches columns by position and treats NULLs as equal. Both sides therefore list the
  // columns in the same order, and rows with NULLs compare like any others.
  EXPECT_EQ(
      count(db, "SELECT count(*) FROM (SELECT " + all + " FROM " + source +
                    " EXCEPT SELECT " + all + " FROM " + view + ") AS d"),
      0u);
  EXPECT_EQ(
      count(db, "SELECT count(*) FROM (SELECT " + all + " FROM " + view +
                    " EXCEPT SELECT " + all + " FROM " + source + ") AS d"),
      0u);
}

// ---- the shipped example ----

std::vector<std::string> csv_fields(const std::string& line) {
  // There is always a current field to append to, so an empty line gives one empty field. The text
  // a,"b,""c""" gives the two fields a and b,"c".
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one, or the first quote of the pair
      // would end the field. The extra step skips the second quote.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Each call reads the file again, so a test may change its copy. Empty fields become empty
// strings, not NULLs. A file that can't be opened leaves no rows, which the row count in the first
// test catches.
instance orders_table() {
  std::ifstream in(std::string(FDKEYS_EXAMPLES_DIR) + "/orders.csv");
  instance data;
  std::string line;
  std::getline(in, line);
  data.columns = csv_fields(line);
  while (std::getline(in, line)) {
    row r;
    for (std::string& f : csv_fields(line)) r.emplace_back(std::move(f));
    data.rows.push_back(std::move(r));
  }
  return data;
}

// examples/orders.fd, as pairs of names.
const named_dependencies orders_dependencies = {
    {{"OrderNo"}, {"Customer", "OrderDate"}},
    {{"Customer"}, {"CustName", "Address"}},
    {{"Product"}, {"ProdName", "Price"}},
    {{"OrderNo", "LineNo"}, {"Product", "Quantity"}},
    {{"OrderNo", "Product"}, {"LineNo"}},
};

using opener = std::unique_ptr<database> (*)(std::string&);
// The address of this function is what marks a test as running on SQLite: dialect() and SetUp()
// compare the parameter with it.
std::unique_ptr<database> sqlite_opener(std::string&) {
  return testing::open_sqlite();
}

// The suite runs once for each opener. It keeps no database of its own: open() gives the caller a
// new one to own.
class SqlScript : public ::testing::TestWithParam<opener> {
 protected:
  std::unique_ptr<database> open() {
    std::string why;
    std::unique_ptr<database> db = GetParam()(why);
    // ADD_FAILURE is used because a fatal assertion can't stand in a function that returns a
    // value. The caller gets null and must assert on it before use.
    if (!db) ADD_FAILURE() << "no database: " << why;
    return db;
  }
  sql_dialect dialect() {
    // Every opener other than the SQLite one counts as PostgreSQL, both here and in SetUp(), so a
    // third database would need a change in both places.
    return GetParam() == &sqlite_opener ? sql_dialect::sqlite
                                        : sql_dialect::postgresql;
  }
  void SetUp() override {
    if (GetParam() != &sqlite_opener &&
        std::getenv("FDKEYS_PG_CONNINFO_FILE") == nullptr) {
      // A skip in SetUp() keeps the test body from running, so open() is not reached without a
      // connection string.
      GTEST_SKIP() << "no PostgreSQL: FDKEYS_PG_CONNINFO_FILE is not set";
    }
  }
};

TEST_P(SqlScript, OrdersExampleInBothDecompositions) {
  const instance data = orders_table();
  // Guards against a missing or shortened example file, with which the later checks would pass on
  // little or no data.
  ASSERT_GE(data.rows.size(), 200u);
  const report r = make_report(data.columns, orders_dependencies);
  for (sql_decomposition d :
       {sql_decomposition::synthesis_3nf, sql_decomposition::bcnf}) {
    // Each decomposition gets its own database, since both create the source table and may give
    // their tables the same names.
    auto db = open();
    ASSERT_TRUE(db);
    sql_options options;
    options.decomposition = d;
    options.dialect = dialect();
    ASSERT_EQ(load(*db, "source", data), "");
    check_script(*db, r, options);
    // The table is named after its key. The 120 rows are one for each order, fewer than the 200 or
    // more order lines loaded.
    EXPECT_EQ(count(*db, "SELECT count(*) FROM \"OrderNo\""), 120u);
  }
}

TEST_P(SqlScript, TypedColumnsAreCastFromText) {
  instance data = orders_table();
  const report r = make_report(data.columns, orders_dependencies);
  sql_options options;
  options.dialect = dialect();
  options.types = {{"Price", "NUMERIC(10,2)"}, {"Quantity", "INTEGER"}};
  auto db = open();
  ASSERT_TRUE(db);
  // The source columns are all TEXT, so the script has to convert Price and Quantity while it
  // copies them.
  ASSERT_EQ(load(*db, "source", data), "");
  ASSERT_EQ(db->execute(write_sql(r, options).text), "");
  // The table has one row for each order line, so the sums agree only if every line arrived with
  // its quantity intact.
  EXPECT_EQ(count(*db, "SELECT sum(\"Quantity\") FROM \"LineNo_OrderNo\""),
            count(*db,
                  "SELECT sum(CAST(\"Quantity\" AS INTEGER)) FROM "
                  "\"source\""));
  std::vector<row> rows;
  // The addition needs a numeric column: PostgreSQL has no operator that adds an integer to TEXT
  // and would refuse the query.
  db->run("SELECT \"Price\" + 1 FROM \"Product\" WHERE \"Product\" = 'P01'", {},
          &rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0][0], std::nullopt);
}

// Refused data leaves nothing behind: a NULL in a key column, and a row
// that breaks a dependency (a second customer for an order).
TEST_P(SqlScript, RefusedSourceLeavesNoTable) {
  struct bad_case {
    const char* column;
    std::optional<std::string> value;
    const char* why;
  };
  const bad_case cases[] = {
      {"OrderNo", std::nullopt, "NULL in the key of the orders"},
      {"Customer", std::nullopt, "NULL in a column that is a key elsewhere"},
      {"Customer", "C999", "the order's customer changes on one line"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.why);
    instance data = orders_table();
    // A name that isn't found gives an index equal to the number of columns, which the assertion
    // below stops before it is used on a row.
    const std::size_t at = static_cast<std::size_t>(
        std::find(data.columns.begin(), data.columns.end(), c.column) -
        data.columns.begin());
    ASSERT_LT(at, data.columns.size());
    // Row 1 is line 2 of order 1001 when the first order has two lines,
    // else the first line of the next order: either way it names a key.
    data.rows[1][at] = c.value;
    // The report depends only on the names and dependencies, so the script is the same one that
    // succeeds on the unchanged data.
    const report r = make_report(data.columns, orders_dependencies);
    sql_options options;
    options.dialect = dialect();
    auto db = open();
    ASSERT_TRUE(db);
    ASSERT_EQ(load(*db, "source", data), "");
    EXPECT_NE(db->execute(write_sql(r, options).text), "");
    // Only the source may remain. Tables created before the failing statement must be gone too, so
    // the script has to take effect as a whole or not at all.
    EXPECT_EQ(db->tables(), std::vector<std::string>{"source"});
  }
}

// NULLs outside every key are kept, and the view still gives each row back:
// the join compares such columns as NULL-equal.
TEST_P(SqlScript, NullsOutsideKeysSurviveTheJoin) {
  // A -> B, C -> {B,D}, key {A,C}: the parts {A,B} and {B,C,D} share B,
  // which no key of either holds, so the join compares B itself.
  const report r =
      make_report({"A", "B", "C", "D"}, {{{"A"}, {"B"}}, {{"C"}, {"B", "D"}}});
  // The first two rows agree on A and both have NULL in B, so A -> B holds when NULLs count as
  // equal. A join on B with a plain = would lose both, since NULL = NULL is not true in SQL.
  instance data{{"A", "B", "C", "D"},
                {{"a1", std::nullopt, "c1", "d1"},
                 {"a1", std::nullopt, "c2", std::nullopt},
                 {"a2", "b2", "c3", "d3"}}};
  for (sql_decomposition d :
       {sql_decomposition::synthesis_3nf, sql_decomposition::bcnf}) {
    auto db = open();
    ASSERT_TRUE(db);
    sql_options options;
    options.decomposition = d;
    options.dialect = dialect();
    ASSERT_EQ(load(*db, "source", data), "");
    check_script(*db, r, options);
  }
}

// Names that need quoting, a source named like a part, the empty key, a
// cycle of references, an empty table.
TEST_P(SqlScript, FixedSchemasWithAwkwardNames) {
  struct fixed_case {
    std::vector<std::string> names;
    named_dependencies dependencies;
    std::string table;
    instance data;
    const char* why;
  };
  // The rows of each case must satisfy its dependencies, or the script would rightly be refused.
  // In the third case {} -> A means that A has one value in the whole table, hence k in both rows.
  // The split in the UTF-8 name is needed because a hex escape takes every hex digit that follows,
  // and the final e is one.
  const std::vector<fixed_case> cases = {
      {{"order", "a\"b", "x y",
        "Gr\xc3\xb6\xc3\x9f"
        "e"},
       {{{"order"}, {"a\"b"}}, {{"a\"b"}, {"x y"}}},
       "my \"orders\"; --",
       {{"order", "a\"b", "x y",
         "Gr\xc3\xb6\xc3\x9f"
         "e"},
        {{"1", "q\"1", "it's", "g1"},
         {"2", "q\"1", "it's", "g2"},
         {"1", "q\"1", "it's", "g3"}}},
       "keywords, quotes, a space, UTF-8; a source name with ; and --"},
      {{"source", "x"},
       {{{"source"}, {"x"}}},
       "source",
       {{"source", "x"}, {{"1", "a"}, {"2", "a"}}},
       "the part's name is the source table's"},
      {{"A", "B", "C"},
       {{{}, {"A"}}, {{"B"}, {"C"}}},
       "source",
       {{"A", "B", "C"}, {{"k", "b1", "c1"}, {"k", "b2", "c1"}}},
       "the empty key: a table of one row"},
      {{"A", "B", "C", "D"},
       {{{"A"}, {"B", "C"}}, {{"B"}, {"A", "D"}}},
       "source",
       {{"A", "B", "C", "D"},
        {{"a1", "b1", "c1", "d1"}, {"a2", "b2", "c1", "d1"}}},
       "two parts with the key {A}: references both ways"},
      {{"A", "B", "C"},
       {{{"A"}, {"B"}}},
       "source",
       {{"A", "B", "C"}, {}},
       "an empty source"},
  };
  for (const fixed_case& c : cases) {
    SCOPED_TRACE(c.why);
    const report r = make_report(c.names, c.dependencies);
    for (sql_decomposition d :
         {sql_decomposition::synthesis_3nf, sql_decomposition::bcnf}) {
      auto db = open();
      ASSERT_TRUE(db);
      sql_options options;
      options.decomposition = d;
      options.dialect = dialect();
      options.table = c.table;
      // The same name goes to load() and to options.table; the script reads the table that the
      // options name.
      ASSERT_EQ(load(*db, c.table, c.data), "");
      check_script(*db, r, options);
    }
  }
}

// ---- seeded random schemas and tables ----

class random_numbers {
 public:
  // The sequence depends on the seed alone, so the seed shown in a failure's trace brings back the
  // same schema and rows.
  explicit random_numbers(std::uint64_t seed) : state_(seed) {}
  // Returns a number from 0 to n - 1; n must not be 0, as it is the divisor. Each call advances
  // the state, so an added, removed or reordered draw changes everything that follows for every
  // seed.
  std::size_t below(std::size_t n) {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<std::size_t>((z ^ (z >> 31)) % n);
  }

 private:
  std::uint64_t state_;
};

// Rows that satisfy every dependency of s: random values, then for each
// pair of rows that agree on a left side, the later row's value of each
// right-side column renamed to the earlier one's throughout its column.
// Every rename removes a value from a column, so the loop ends. NULL is a
// value like any other here, as SELECT DISTINCT treats it; only columns
// in `nullable` get NULLs.
std::vector<row> satisfying_rows(const schema& s, const attribute_set& nullable,
                                 random_numbers& rng) {
  const std::size_t width = s.attribute_count();
  // One table in six is empty; the others have 1 to 25 rows.
  const std::size_t count = rng.below(6) == 0 ? 0 : 1 + rng.below(25);
  std::vector<std::size_t> domain(width);
  // Each column draws from at most five values, so that rows often agree on a left side and the
  // dependencies have work to do.
  for (std::size_t& d : domain) d = 1 + rng.below(5);
  std::vector<row> rows(count, row(width));
  for (row& r : rows) {
    for (attribute_id a = 0; a < width; ++a) {
      // The cells start out empty, so skipping the assignment leaves a NULL.
      if (nullable.contains(a) && rng.below(4) == 0) continue;  // NULL
      r[a] = "v" + std::to_string(rng.below(domain[a]));
    }
  }
  // A rename can make rows agree on another left side, so passes repeat until one changes nothing.
  // With B -> C listed before A -> B, two rows that share only A get equal B values in the first
  // pass and equal C values in the second; the third finds nothing to do.
  for (bool changed = true; changed;) {
    changed = false;
    for (const dependency& d : s.dependencies()) {
      for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
          // With an empty left side the loop below has nothing to compare and every pair agrees,
          // which makes the right-side columns constant.
          bool agree = true;
          for (attribute_id a = d.lhs.first();
               agree && a != attribute_set::npos; a = d.lhs.next(a)) {
            agree = rows[i][a] == rows[j][a];
          }
          if (!agree) continue;
          for (attribute_id a = d.rhs.first(); a != attribute_set::npos;
               a = d.rhs.next(a)) {
            if (rows[i][a] == rows[j][a]) continue;
            // This has to be a copy, because the loop below overwrites rows[j][a] itself and later
            // rows must still be compared with the old value. Values move only within their
            // column, so a column without NULLs never gets one.
            const cell from = rows[j][a];
            for (row& r : rows) {
              if (r[a] == from) r[a] = rows[i][a];
            }
            changed = true;
          }
        }
      }
    }
  }
  return rows;
}

void run_random_cases(const std::function<std::unique_ptr<database>()>& open,
                      sql_dialect dialect, std::uint64_t seeds) {
  // The pool mixes plain names with keywords, quotes, spaces and a comment marker. The name s is
  // also the source table's name for every third seed.
  const std::vector<std::string> pool = {"A",
                                         "B",
                                         "C",
                                         "D",
                                         "E",
                                         "order",
                                         "select",
                                         "a\"b",
                                         "x y",
                                         "O'Brien",
                                         "t1",
                                         "group by",
                                         "-- c",
                                         "s",
                                         "Gr\xc3\xb6\xc3\x9f"
                                         "e"};
  for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    random_numbers rng(seed);
    std::vector<std::string> names = pool;
    // Shuffling the pool and keeping the first 3 to 6 names gives a random choice without
    // duplicates.
    for (std::size_t i = names.size(); i > 1; --i) {
      std::swap(names[i - 1], names[rng.below(i)]);
    }
    names.resize(3 + rng.below(4));
    schema s(names);
    const std::size_t fds = 1 + rng.below(4);
    for (std::size_t f = 0; f < fds; ++f) {
      attribute_set lhs = s.empty_set();
      attribute_set rhs = s.empty_set();
      // One left side in ten is empty. The others take one or two draws, which may hit the same
      // attribute.
      const std::size_t left = rng.below(10) == 0 ? 0 : 1 + rng.below(2);
      for (std::size_t i = 0; i < left; ++i) {
        lhs.insert(static_cast<attribute_id>(rng.below(names.size())));
      }
      // The bound is drawn again at every test: the first test always passes, the second passes
      // for one of two draws, the third never. One or two attributes are tried, and moving the
      // draw out of the loop would change every seed's schema.
      for (std::size_t i = 0; i < 1 + rng.below(2); ++i) {
        const auto a = static_cast<attribute_id>(rng.below(names.size()));
        if (!lhs.contains(a)) rhs.insert(a);
      }
      // Attributes already on the left are left out, so the right side can end up empty. No
      // dependency is added then, and a schema may have none at all.
      if (!rhs.empty()) s.add_dependency(lhs, rhs);
    }
    // The schema is passed as a copy because the rows below are still built from it.
    const report r = compute_report(s, report_request());
    for (sql_decomposition d :
         {sql_decomposition::synthesis_3nf, sql_decomposition::bcnf}) {
      sql_options options;
      options.decomposition = d;
      options.dialect = dialect;
      options.table = seed % 3 == 0 ? "s" : "source";
      // The columns of every key become NOT NULL, so only the rest may hold NULLs. The keys belong
      // to the parts of the chosen decomposition, so this is worked out anew for each.
      attribute_set nullable = s.all();
      for (const relation_part& part : parts_of(r, options)) {
        for (const attribute_set& k : part.keys) nullable -= k;
      }
      // The generator runs on between the decompositions, so the second gets rows of its own
      // rather than the first one's.
      instance data{s.names(), satisfying_rows(s, nullable, rng)};
      auto db = open();
      ASSERT_TRUE(db);
      ASSERT_EQ(load(*db, options.table, data), "");
      check_script(*db, r, options);
      // Stops at the first failing seed, since an ASSERT inside check_script returns only to this
      // loop.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST_P(SqlScript, SeededRandomTablesRoundTrip) {
  // Every seed opens two databases, one for each decomposition: 600 for SQLite and 120 for
  // PostgreSQL.
  run_random_cases([this] { return open(); }, dialect(),
                   dialect() == sql_dialect::sqlite ? 300 : 60);
}

// The reason for a failed connection goes back through why, and open() puts it into the test's
// failure message.
std::unique_ptr<database> postgres_opener(std::string& why) {
  return testing::open_postgresql(why);
}

// Two separate instantiations put the database into the test names, so a filter can run one of
// them alone.
INSTANTIATE_TEST_SUITE_P(Sqlite, SqlScript, ::testing::Values(&sqlite_opener));
INSTANTIATE_TEST_SUITE_P(Postgres, SqlScript,
                         ::testing::Values(&postgres_opener));

}  // namespace
}  // namespace fdkeys
