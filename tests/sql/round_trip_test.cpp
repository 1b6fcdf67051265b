// round_trip_test.cpp - The SQL writer and the SQLite source in one program:
// a script written for a relation runs in an SQLite file, and the source
// reads the tables back.
//
// The joined view must hold the source table's rows, so discovery finds the
// same dependencies and keys in both; each table of the decomposition must
// have its part's key as a key. Linking the two libraries together is itself
// part of the test: both quote identifiers, with one definition.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/report.h"
#include "analysis/sql_writer.h"
#include "discovery/discovery.h"
#include "discovery/sources/sql_source.h"
#include "engine/schema.h"

namespace fdkeys {
namespace {

constexpr std::size_t kPlenty = std::size_t{1} << 30;

// R(Id, "Odd \"Name", City, Day): Id -> Odd "Name -> City; key {Id, Day}.
const std::vector<std::string> kColumns = {"Id", "Odd \"Name", "City", "Day"};

report relation_report() {
  schema s(kColumns);
  s.add_dependency(*s.make_set({"Id"}), *s.make_set({"Odd \"Name"}));
  s.add_dependency(*s.make_set({"Odd \"Name"}), *s.make_set({"City"}));
  return compute_report(std::move(s), report_request());
}

void execute(sqlite3* db, const std::string& script) {
  char* message = nullptr;
  const int status =
      sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(status, SQLITE_OK) << (message ? message : "") << "\n" << script;
  sqlite3_free(message);
}

// A database file holding the source table "source".
std::string source_database(const std::string& tag) {
  std::filesystem::create_directories(FDKEYS_TEST_WORKDIR);
  const std::string path = std::string(FDKEYS_TEST_WORKDIR) + "/round_trip_" +
                           tag + std::to_string(::getpid()) + ".db";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string create = "CREATE TABLE source (";
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    create += (c > 0 ? ", " : "") + quote_identifier(kColumns[c]) + " TEXT";
  }
  execute(db, create + ");");
  std::string rows = "BEGIN;";
  for (int id = 0; id < 12; ++id) {
    for (int day = 0; day < 3; ++day) {
      if ((id + day) % 4 == 0) continue;  // not every combination
      rows += "INSERT INTO source VALUES ('i" + std::to_string(id) + "', 'n" +
              std::to_string(id % 5) + "', 'c" + std::to_string(id % 5 % 2) +
              "', 'd" + std::to_string(day) + "');";
    }
  }
  execute(db, rows + "COMMIT;");
  sqlite3_close(db);
  return path;
}

source_table read_table(const std::string& path, const std::string& name) {
  table_name table;
  EXPECT_TRUE(split_table_name(name, table));
  sql_outcome read =
      read_sqlite_table(path, table, null_rule::equal, kPlenty, {});
  EXPECT_TRUE(read.ok) << read.error;
  return std::move(read.table);
}

// Dependencies and keys by column names, so that tables whose columns come
// in another order compare.
std::string described(const source_table& t) {
  const discovery_result r = discover(t.cells, discovery_options());
  std::vector<std::string> lines;
  auto names = [&](const std::vector<std::size_t>& columns) {
    std::vector<std::string> out;
    for (std::size_t c : columns) out.push_back(t.names[c]);
    std::sort(out.begin(), out.end());
    std::string text;
    for (const std::string& n : out) text += "[" + n + "]";
    return text;
  };
  for (const discovered_dependency& d : r.dependencies) {
    lines.push_back(names(d.lhs) + " -> [" + t.names[d.rhs] + "]");
  }
  for (const std::vector<std::size_t>& k : r.keys) {
    lines.push_back("key " + names(k));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

TEST(SqlRoundTrip, ViewAndTablesReadBackThroughTheSource) {
  const report r = relation_report();
  for (sql_decomposition d :
       {sql_decomposition::synthesis_3nf, sql_decomposition::bcnf}) {
    SCOPED_TRACE(d == sql_decomposition::bcnf ? "bcnf" : "3nf");
    sql_options options;
    options.decomposition = d;
    const sql_script script = write_sql(r, options);
    ASSERT_EQ(script.error, "");
    const std::string path =
        source_database(d == sql_decomposition::bcnf ? "bcnf" : "3nf");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    execute(db, script.text);
    sqlite3_close(db);

    const source_table source = read_table(path, "source");
    const sql_plan plan = plan_sql(r, options);
    const source_table joined = read_table(path, plan.view);
    EXPECT_EQ(joined.cells.rows, source.cells.rows);
    EXPECT_EQ(described(joined), described(source));
    ASSERT_GE(plan.tables.size(), 2u);
    for (const sql_table& t : plan.tables) {
      const source_table part = read_table(path, t.name);
      std::string key = "key ";
      std::vector<std::string> names;
      for (attribute_id a = t.primary_key.first(); a != attribute_set::npos;
           a = t.primary_key.next(a)) {
        names.push_back(r.relation.name(a));
      }
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) key += "[" + n + "]";
      EXPECT_NE(described(part).find(key + "\n"), std::string::npos)
          << t.name << "\n"
          << described(part);
    }
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace fdkeys
