// fddiscover_types_test.cpp - A column's type is the narrowest that every
// non-NULL value parses as, and a value is typed only when it reads back as
// written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/discover_report.h"
#include "discovery/sources/csv_reader.h"
#include "discovery/table.h"

namespace fdkeys {
namespace {

TEST(ColumnTypes, EachValueByItsForm) {
  struct type_case {
    const char* value;
    column_type type;
  };
  const type_case cases[] = {
      {"0", column_type::integer},
      {"42", column_type::integer},
      {"-7", column_type::integer},
      {"9223372036854775807", column_type::integer},
      {"-9223372036854775808", column_type::integer},
      {"9223372036854775808", column_type::text},  // past 64 bits
      {"007", column_type::text},                  // would read back as 7
      {"-0", column_type::text},
      {"+1", column_type::text},
      {"1.5", column_type::real},
      {"-0.25", column_type::real},
      {"0.5", column_type::real},
      {"1e5", column_type::real},
      {"2.5E-3", column_type::real},
      {"1.", column_type::text},
      {".5", column_type::text},
      {"1e", column_type::text},
      {"01.5", column_type::text},
      {"NaN", column_type::text},
      {" 1", column_type::text},
      {"2026-06-04", column_type::date},
      {"2024-02-29", column_type::date},
      {"2023-02-29", column_type::text},  // no such day
      {"2026-13-01", column_type::text},
      {"2026-6-4", column_type::text},
      {"", column_type::text},
      {"abc", column_type::text},
  };
  for (const type_case& c : cases) {
    EXPECT_EQ(value_type(c.value), c.type) << c.value;
  }
}

TEST(ColumnTypes, AColumnTakesTheNarrowestTypeOfAllItsValues) {
  const csv_outcome read = read_csv_text(
      "i,r,d,t,n,mixed\n"
      "1,1,2026-01-01,x,,1\n"
      "2,2.5,2026-01-02,3,,2026-01-01\n"
      "2,-3,,4,,\n",
      "t.csv", {}, null_rule::equal, std::size_t{1} << 24);
  ASSERT_TRUE(read.ok) << read.error;
  const std::vector<column_type> want = {
      column_type::integer, column_type::real, column_type::date,
      column_type::text,    column_type::none, column_type::text};
  EXPECT_EQ(read.table.types, want);
  EXPECT_STREQ(column_type_name(column_type::none), "text");
}

// The file of --types: the table's order, names as the names notation
// writes them, types both databases take.
TEST(ColumnTypes, TheTypesFileNamesEachColumnAsWritten) {
  discovery_report report;
  report.originals = {"emp_no", "Order Date", "a\"b", "ID", "when"};
  report.types = {column_type::integer, column_type::real, column_type::text,
                  column_type::none, column_type::date};
  EXPECT_EQ(types_output(report),
            "emp_no BIGINT\n\"Order Date\" DOUBLE PRECISION\n\"a\"\"b\" TEXT\n"
            "\"ID\" TEXT\nwhen DATE\n");
  // With braces the text names the columns by their notation names.
  report.braces = true;
  EXPECT_EQ(types_output(report),
            "EmpNo BIGINT\nOrderDate DOUBLE PRECISION\nAB TEXT\nID TEXT\n"
            "when DATE\n");
}

}  // namespace
}  // namespace fdkeys
