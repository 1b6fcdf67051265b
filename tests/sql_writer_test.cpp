// sql_writer_test.cpp - The rules of the SQL writer that no database run
// shows: how tables are named, what a column type may be, how a name is
// quoted. The scripts themselves run in real databases in tests/sql/.

#include "analysis/sql_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fdkeys {
namespace {

// Checks what the SQL writer decides before any database is involved. report_of turns names and
// dependencies into a report; plan_sql then shows the table names, their order and their
// references, while write_sql shows which relations are refused. Quoting and column types are
// tested directly, without a report. Every name used in a dependency must be among the names
// given, because the results of make_set are dereferenced unchecked.
report report_of(const std::vector<std::string>& names,
                 const std::vector<std::pair<std::vector<std::string>,
                                             std::vector<std::string>>>& fds) {
  schema s(names);
  for (const auto& [lhs, rhs] : fds) {
    s.add_dependency(*s.make_set(lhs), *s.make_set(rhs));
  }
  return compute_report(std::move(s), report_request());
}

// The names keep the plan's order, so one comparison checks both the naming and the order of
// creation.
std::vector<std::string> table_names(const report& r,
                                     const sql_options& options = {}) {
  std::vector<std::string> out;
  for (const sql_table& t : plan_sql(r, options).tables) out.push_back(t.name);
  return out;
}

TEST(SqlNames, TablesAreNamedAfterTheFirstKey) {
  const std::string long_name(40, 'x');
  // With the leading a used below, the name has 64 bytes, one too many. A cut at 63 would fall
  // between the two bytes of the last character, so the whole character goes and 62 bytes remain.
  const std::string umlaut_name = std::string(61, 'u') + "\xc3\xa4";  // 63 B
  struct naming_case {
    std::vector<std::string> names;
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>
        fds;
    std::vector<std::string> tables;  // in creation order
    const char* why;
  };
  // The options are the defaults, so the source is called source and its view source_joined, and
  // both names are taken. In the long case 40 + 1 + 41 bytes make 82; the cut at 63 keeps the
  // first name, the underscore and 22 bytes of the second.
  const naming_case cases[] = {
      {{"A", "B", "C"}, {{{"A", "B"}, {"C"}}}, {"A_B"}, "names joined by _"},
      {{"A", "B"}, {{{}, {"A"}}}, {"constants", "B"}, "the empty key"},
      {{"source", "x"},
       {{{"source"}, {"x"}}},
       {"source_2"},
       "the source table's name is taken"},
      {{"SOURCE_joined", "x"},
       {{{"SOURCE_joined"}, {"x"}}},
       {"SOURCE_joined_2"},
       "so is its view's, in any case"},
      {{"A", "B", "C", "D"},
       {{{"A"}, {"B", "C"}}, {{"B"}, {"A", "D"}}},
       {"A", "A_2"},
       "two parts with one first key"},
      {{"sqlite_x", "y"},
       {{{"sqlite_x"}, {"y"}}},
       {"t_sqlite_x"},
       "SQLite keeps sqlite_ names"},
      {{long_name, long_name + "y", "z"},
       {{{long_name, long_name + "y"}, {"z"}}},
       {long_name + "_" + std::string(22, 'x')},
       "cut to 63 bytes"},
      {{"a" + umlaut_name, "z"},
       {{{"a" + umlaut_name}, {"z"}}},
       {"a" + std::string(61, 'u')},
       "never inside a UTF-8 character"},
  };
  for (const naming_case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(table_names(report_of(c.names, c.fds)), c.tables);
  }
}

TEST(SqlNames, AReferencedTableIsCreatedFirst) {
  // R1 {A,B} holds the key of R2 {B,C}: R2 comes first.
  const report r = report_of({"A", "B", "C"}, {{{"A"}, {"B"}}, {{"B"}, {"C"}}});
  const sql_plan plan = plan_sql(r, {});
  ASSERT_EQ(table_names(r), (std::vector<std::string>{"B", "A"}));
  // References are positions in the plan's own list: table 1, named A, points to table 0, named B.
  EXPECT_EQ(plan.tables[1].references, std::vector<std::size_t>{0});
  EXPECT_TRUE(plan.tables[0].references.empty());
}

TEST(SqlNames, RefusedRelations) {
  struct refusal_case {
    std::vector<std::string> names;
    sql_dialect dialect;
    std::string table;
    const char* error;
  };
  // Each error is a fragment of the expected message. The source name is limited to 56 bytes
  // because the view adds the 7 bytes of _joined, which makes 63; the case with 57 is the first to
  // go over.
  const refusal_case cases[] = {
      {{"a", "A"}, sql_dialect::sqlite, "source", "differ only in case"},
      {{std::string(64, 'n')},
       sql_dialect::postgresql,
       "source",
       "longer than PostgreSQL's names of 63 bytes"},
      {{"A"}, sql_dialect::sqlite, std::string(57, 't'), "at most 56 bytes"},
      {{"A"}, sql_dialect::sqlite, "", "needs a name"},
      {{}, sql_dialect::sqlite, "source", "no attributes"},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.error);
    sql_options options;
    options.dialect = c.dialect;
    options.table = c.table;
    const sql_script script = write_sql(report_of(c.names, {}), options);
    EXPECT_NE(script.error.find(c.error), std::string::npos) << script.error;
    // A refused relation must give no script text at all, so that no part of one can be run by
    // mistake.
    EXPECT_EQ(script.text, "");
  }
  // PostgreSQL tells a and A apart.
  sql_options postgres;
  postgres.dialect = sql_dialect::postgresql;
  EXPECT_EQ(write_sql(report_of({"a", "A"}, {}), postgres).error, "");
}

TEST(SqlQuoting, EveryQuoteDoubled) {
  EXPECT_EQ(quote_identifier("order"), "\"order\"");
  // Each of the three quotes is doubled and one more pair encloses the name, hence the five quotes
  // at the end: four for the last two characters and one to close.
  EXPECT_EQ(quote_identifier("a\"b\"\""), R"("a""b""""")");
  EXPECT_EQ(quote_identifier(""), "\"\"");
}

TEST(SqlTypes, TheGrammarAndItsPlaces) {
  const schema s({"A", "Price"});
  struct type_case {
    const char* text;
    const char* type_of_price;  // "" when refused
    const char* error;          // the place and the start of the reason
  };
  // Places are line and column, both counted from 1. In the DROP TABLE case INTEGER fills columns
  // 7 to 13, so the bracket at 14 is reported; an unfinished type is reported just past the end of
  // the text, as with 18 for NUMERIC(10, and its 17 characters. Accepted types keep their letter
  // case but lose spare spaces.
  const type_case cases[] = {
      {"Price INTEGER\n", "INTEGER", ""},
      {"# types\n\n  Price   numeric ( 10 , 2 )  \r\n", "numeric(10,2)", ""},
      {"Price DOUBLE PRECISION", "DOUBLE PRECISION", ""},
      {"Price TIMESTAMP(3) WITH TIME ZONE", "TIMESTAMP(3) WITH TIME ZONE", ""},
      {"Price INT4", "INT4", ""},
      {"Price INTEGER); DROP TABLE t; --", "", "types:1:14: not a type"},
      {"Price 'text'", "", "types:1:7: not a type"},
      {"Price NUMERIC(10,", "", "types:1:18: not a type"},
      {"Price NUMERIC(,2)", "", "types:1:15: not a type"},
      {"Price NUMERIC(1)(2)", "", "types:1:17: not a type"},
      {"Price INTEGER[]", "", "types:1:14: not a type"},
      {"Price 9X", "", "types:1:7: not a type"},
      {"A TEXT\n  Colour TEXT", "", "types:2:3: Colour is not an attribute"},
      {"Price", "", "types:1:6: a type after Price"},
      {"Price TEXT\nPrice TEXT", "", "types:2:1: Price has a type already"},
  };
  for (const type_case& c : cases) {
    SCOPED_TRACE(c.text);
    const column_types types = parse_column_types(c.text, "types", s);
    if (*c.type_of_price != '\0') {
      EXPECT_EQ(types.error, "");
      EXPECT_EQ(types.types.at("Price"), c.type_of_price);
    } else {
      // Searching from position 0 only makes this a test for a prefix: the place and the start of
      // the reason must match, while the rest of the message is free.
      EXPECT_EQ(types.error.rfind(c.error, 0), 0u) << types.error;
    }
  }
}

}  // namespace
}  // namespace fdkeys
