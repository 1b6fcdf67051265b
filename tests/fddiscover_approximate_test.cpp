// Dependencies and keys that hold but for a few rows, and checks of one
// dependency, against brute force over every column set of small seeded
// tables: planted dependencies broken in one to three rows, NULLs under
// both rules, several bounds.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "discovery/approximate.h"
#include "discovery/dependency_check.h"
#include "discovery/sources/csv_reader.h"

namespace {

using fdkeys::null_rule;
using cell = std::optional<std::string>;
using table_rows = std::vector<std::vector<cell>>;

constexpr std::size_t kPlenty = std::size_t{1} << 30;

// Column 1 follows column 0, column 3 follows columns 1 and 2, each broken
// in BREAKS rows; column 4 is almost constant; a few NULLs everywhere.
table_rows seeded(std::size_t rows, std::size_t breaks, unsigned seed) {
  // The standard fixes what std::mt19937 yields, and the draws are reduced with % rather than
  // through a distribution, whose results differ between libraries, so a seed names the same table
  // everywhere. Adding, dropping or reordering a draw changes every table after it.
  std::mt19937 random(seed);
  table_rows out;
  for (std::size_t r = 0; r < rows; ++r) {
    const unsigned a = static_cast<unsigned>(random() % 5);
    const unsigned c = static_cast<unsigned>(random() % 3);
    std::vector<cell> row(5);
    row[0] = std::to_string(a);
    row[1] = std::to_string(a % 3);
    row[2] = std::to_string(c);
    // The sum runs from 0 to 4 and wraps, so 4 shares the value 0: a = 2 with c = 2 gives "0", as
    // does a = 0 with c = 0. Column 3 thus follows columns 1 and 2 without determining them.
    row[3] = std::to_string((a % 3 + c) % 4);
    // The "y" falls on rows 3, 10, 17 and so on, so a table of three rows or fewer has a constant
    // column here.
    row[4] = r % 7 == 3 ? "y" : "x";
    out.push_back(row);
  }
  // "9" and "8" lie outside what the loop above writes (0 to 2 in column 1, 0 to 3 in column 3),
  // so a write really changes its cell. A row may be drawn twice, which makes BREAKS an upper
  // limit. The test on rows keeps the modulo from dividing by zero.
  for (std::size_t b = 0; b < breaks && rows > 0; ++b) {
    out[random() % rows][1] = "9";
    out[random() % rows][3] = "8";
  }
  // Runs last, so a NULL can also land on a planted break and replace it. A row loses at most one
  // cell.
  for (std::size_t r = 0; r < rows; ++r)
    if (random() % 11 == 0) out[r][random() % 5] = std::nullopt;
  return out;
}

// NULL becomes an empty field. No quoting is done, which is enough because the cells are single
// digits, "x" or "y"; a generator that wrote commas or quotes would need it. The header fixes the
// width at five columns.
std::string csv_of(const table_rows& rows) {
  std::string text = "a,b,c,d,e\n";
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      text += (c > 0 ? "," : "") + row[c].value_or("");
    text += "\n";
  }
  return text;
}

fdkeys::source_table encoded(const table_rows& rows, null_rule nulls) {
  fdkeys::csv_format format;
  // The check test hands the table's values to check_dependency and compares the cells it gets
  // back, so they have to be kept here.
  format.keep_values = true;
  fdkeys::csv_outcome read =
      fdkeys::read_csv_text(csv_of(rows), "t.csv", format, nulls, kPlenty);
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function with a result
  // can't do.
  EXPECT_TRUE(read.ok) << read.error;
  return std::move(read.table);
}

// Codes compared as the loader made them, so NULL follows the rule.
std::vector<std::uint32_t> key_of(const fdkeys::encoded_table& t,
                                  unsigned columns, std::size_t row) {
  // The key lists codes by ascending column, whatever order a caller names the columns in. An
  // empty mask gives every row the same empty key, so the whole table forms one group.
  std::vector<std::uint32_t> key;
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    if (columns >> c & 1U) key.push_back(t.columns[c][row]);
  return key;
}

// The fewest rows to delete so that LHS determines RHS: rows are grouped by their left key and
// each group keeps its most frequent right value. A group with counts 4, 2 and 1 has all = 7 and
// most = 4, so it adds 3. A table without rows gives 0.
std::size_t brute_removal(const fdkeys::encoded_table& t, unsigned lhs,
                          std::size_t rhs) {
  std::map<std::vector<std::uint32_t>, std::map<std::uint32_t, std::size_t>>
      groups;
  for (std::size_t r = 0; r < t.rows; ++r)
    ++groups[key_of(t, lhs, r)][t.columns[rhs][r]];
  std::size_t removed = 0;
  for (const auto& [key, counts] : groups) {
    std::size_t all = 0, most = 0;
    for (const auto& [code, n] : counts) all += n, most = std::max(most, n);
    removed += all - most;
  }
  return removed;
}

// The rows left over when each distinct key keeps one: keys 1, 1, 2, 2, 2 give 5 - 2 = 3. For the
// empty column set this is all rows but one, or 0 in an empty table.
std::size_t brute_key_rows(const fdkeys::encoded_table& t, unsigned columns) {
  std::set<std::vector<std::uint32_t>> distinct;
  for (std::size_t r = 0; r < t.rows; ++r)
    distinct.insert(key_of(t, columns, r));
  return t.rows - distinct.size();
}

// Ascending order matters: the lists are compared element by element with the left sides and keys
// the search reports.
std::vector<std::size_t> members(unsigned set) {
  std::vector<std::size_t> out;
  for (std::size_t c = 0; c < 32; ++c)
    if (set >> c & 1U) out.push_back(c);
  return out;
}

using found_set =
    std::set<std::tuple<std::vector<std::size_t>, std::size_t, std::size_t>>;

// Every minimal X -> A (and key, A = columns) within BOUND, with its rows.
found_set brute_force(const fdkeys::encoded_table& t, std::size_t bound) {
  const auto m = static_cast<unsigned>(t.columns.size());
  found_set out;
  // The extra round a == m handles keys, so one loop covers both kinds of result. The column index
  // m can't clash with a real right side, and searched() tags keys the same way.
  for (std::size_t a = 0; a <= m; ++a) {
    const auto rows_of = [&](unsigned x) {
      return a == m ? brute_key_rows(t, x) : brute_removal(t, x, a);
    };
    for (unsigned x = 0; x < (1U << m); ++x) {
      // A column on its own left side holds trivially and isn't a result.
      if (a < m && (x >> a & 1U)) continue;
      const std::size_t rows = rows_of(x);
      if (rows > bound) continue;
      bool minimal = true;
      // (y - 1) & x steps down through the non-empty subsets of x, and x without y is then the set
      // tested. For x = 101 in binary, y = 101 is skipped, y = 100 tests 001 and y = 001 tests
      // 100. All proper subsets are tried, not just those one column smaller, so the answer
      // doesn't assume that the count falls as columns are added.
      for (unsigned y = x; y != 0 && minimal; y = (y - 1) & x)
        if (y != x && rows_of(x & ~y) <= bound) minimal = false;
      // The empty set would come from y == x, which the loop skips, so it is tested here. x = 0
      // has no proper subset and stays minimal.
      if (x != 0 && rows_of(0) <= bound) minimal = false;
      if (minimal) out.emplace(members(x), a, rows);
    }
  }
  return out;
}

// With a memory limit far above what a small table needs, so that its
// count of the groups held is checked too (a miscount stops the search).
found_set searched(const fdkeys::encoded_table& t, std::size_t bound,
                   unsigned threads) {
  fdkeys::approximate_options options;
  options.rows_allowed = bound;
  options.threads = threads;
  options.memory_limit = std::size_t{1} << 40;
  const fdkeys::approximate_result r = fdkeys::discover_approximate(t, options);
  // An incomplete search could match by luck or differ for the wrong reason, so completeness is
  // checked apart from the results.
  EXPECT_TRUE(r.complete);
  found_set out;
  // Results go into a set, so the order in which several threads deliver them doesn't matter. The
  // row count is part of the tuple, so a right dependency with a wrong count still fails.
  for (const fdkeys::discovered_dependency& d : r.dependencies)
    out.emplace(d.lhs, d.rhs, d.rows_to_remove);
  for (const fdkeys::approximate_key& k : r.keys)
    out.emplace(k.columns, t.columns.size(), k.rows_to_remove);
  return out;
}

TEST(ApproximateSearch, EqualsBruteForceOnSeededTables) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
      // Tables of 12 to 89 rows with one to three planted breaks per column. The bounds run from
      // 0, where no row may go, past the number of breaks, so a planted dependency can fall on
      // either side.
      const std::size_t rows = 5 + seed * 7;
      const fdkeys::source_table t =
          encoded(seeded(rows, 1 + seed % 3, seed), nulls);
      for (std::size_t bound : {0U, 1U, 2U, 3U, 6U}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " +
                     fdkeys::null_rule_name(nulls) + ", bound " +
                     std::to_string(bound));
        const found_set expected = brute_force(t.cells, bound);
        EXPECT_EQ(searched(t.cells, bound, 1), expected);
        EXPECT_EQ(searched(t.cells, bound, 4), expected);
      }
    }
  }
}

// With no row or one row nothing can conflict, so brute force finds the empty left side for each
// column and the empty key, all with 0 rows to remove.
TEST(ApproximateSearch, TablesOfAtMostOneRow) {
  for (std::size_t rows : {0U, 1U}) {
    const fdkeys::source_table t =
        encoded(seeded(rows, 0, 3), null_rule::equal);
    EXPECT_EQ(searched(t.cells, 0, 1), brute_force(t.cells, 0));
  }
}

TEST(ApproximateSearch, MaxLhsCutsAndSaysSo) {
  const fdkeys::source_table t = encoded(seeded(60, 2, 5), null_rule::equal);
  fdkeys::approximate_options options;
  options.rows_allowed = 1;
  options.max_lhs = 1;
  const fdkeys::approximate_result r =
      fdkeys::discover_approximate(t.cells, options);
  EXPECT_FALSE(r.complete);
  const found_set all = brute_force(t.cells, 1);
  // Whether a set is minimal depends on its subsets alone, so cutting the search at one column
  // must leave exactly the small entries of the full answer. {0} -> 1 would be counted, {1, 2} ->
  // 3 would not. Keys are cut by the same limit.
  std::size_t small = 0;
  for (const auto& [lhs, a, rows] : all) small += lhs.size() <= 1 ? 1U : 0U;
  EXPECT_EQ(r.dependencies.size() + r.keys.size(), small);
  for (const fdkeys::discovered_dependency& d : r.dependencies)
    EXPECT_LE(d.lhs.size(), 1U);
}

TEST(ApproximateSearch, MemoryLimitStopsWithWhatHolds) {
  const fdkeys::source_table t = encoded(seeded(200, 2, 8), null_rule::equal);
  fdkeys::approximate_options options;
  options.rows_allowed = 2;
  options.memory_limit = 1024;  // the first level's groups pass it
  const fdkeys::approximate_result r =
      fdkeys::discover_approximate(t.cells, options);
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(r.out_of_memory);
  const found_set all = brute_force(t.cells, 2);
  // How much is found before the stop isn't fixed, so the test only asks that each reported
  // dependency is in the full answer, with the same row count.
  for (const fdkeys::discovered_dependency& d : r.dependencies)
    EXPECT_EQ(all.count({d.lhs, d.rhs, d.rows_to_remove}), 1U);
  // The same table under a roomy limit must not raise the flag, which shows that the limit caused
  // it above.
  options.memory_limit = std::size_t{1} << 30;
  EXPECT_FALSE(fdkeys::discover_approximate(t.cells, options).out_of_memory);
}

struct bound_case {
  const char* text;
  bool ok;
  std::size_t rows, allowed;
  const char* why;
};
// Rows times bound, rounded down: 0.05 of 155 is 7.75, so 7. The seventeen nines catch a parser
// that goes through double, where the text rounds to 1.0 and would allow 10 of 10 rows instead of
// 9. ROWS and ALLOWED are read only for accepted texts.
constexpr bound_case bound_cases[] = {
    {"0.01", true, 20000, 200, "exactly 200 of 20,000 rows is in"},
    {"1%", true, 20000, 200, "a percentage"},
    {"0.05", true, 155, 7, "floor of 7.75"},
    {"0", true, 1000, 0, "zero"},
    {".5", true, 9, 4, "no digit before the point"},
    {"0.99999999999999999", true, 10, 9, "18 digits, still exact"},
    {"0.999999999999999999", false, 0, 0, "19 digits"},
    {"12.5%", true, 8, 1, "a fraction of a percent"},
    {"1", false, 0, 0, "one is not below one"},
    {"100%", false, 0, 0, "nor is 100%"},
    {"-0.1", false, 0, 0, "negative"},
    {"1e-3", false, 0, 0, "no exponents"},
    {"0.1%%", false, 0, 0, "one percent sign"},
    {"", false, 0, 0, "empty"},
    {".", false, 0, 0, "a point alone"},
};

TEST(ErrorBound, ParsedExactly) {
  for (const bound_case& c : bound_cases) {
    SCOPED_TRACE(c.why);
    fdkeys::error_bound bound;
    ASSERT_EQ(fdkeys::parse_error_bound(c.text, bound), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bound.rows_allowed(c.rows), c.allowed);
    }
  }
}

// --- published tables ------------------------------------------------------

fdkeys::source_table published(const std::string& file, bool header) {
  fdkeys::csv_format format;
  format.header = header;
  fdkeys::csv_outcome read = fdkeys::read_csv_file(
      std::string(FDKEYS_TEST_DIR) + "/data/discovery/" + file, format,
      null_rule::equal, kPlenty, nullptr, 1);
  EXPECT_TRUE(read.ok) << read.error;
  return std::move(read.table);
}

TEST(ApproximateDatasets, BoundZeroGivesTheExactSearch) {
  // The flag says whether the file's first line is a header.
  const std::pair<const char*, bool> tables[] = {
      {"iris.csv", false},      {"balance-scale.csv", false},
      {"abalone.csv", false},   {"breast-cancer-wisconsin.csv", false},
      {"bridges.csv", false},   {"echocardiogram.csv", false},
      {"hepatitis.csv", false}, {"ncvoter.csv", true}};
  for (const auto& [file, header] : tables) {
    SCOPED_TRACE(file);
    const fdkeys::source_table t = published(file, header);
    const fdkeys::discovery_result exact = fdkeys::discover(t.cells, {});
    // The exact search reports no row counts, so 0 is filled in; the approximate search must then
    // report 0 for each result as well.
    found_set want;
    for (const fdkeys::discovered_dependency& d : exact.dependencies)
      want.emplace(d.lhs, d.rhs, 0);
    for (const std::vector<std::size_t>& k : exact.keys)
      want.emplace(k, t.cells.columns.size(), 0);
    EXPECT_EQ(searched(t.cells, 0, 2), want);
  }
}

// The counts an exhaustive count over every column set gives.
TEST(ApproximateDatasets, HepatitisPublishedCounts) {
  const fdkeys::source_table t = published("hepatitis.csv", false);
  const std::pair<const char*, std::size_t> bounds[] = {{"0.01", 14983},
                                                        {"0.05", 28789}};
  for (const auto& [text, count] : bounds) {
    fdkeys::error_bound bound;
    ASSERT_TRUE(fdkeys::parse_error_bound(text, bound));
    fdkeys::approximate_options options;
    // The bound goes from text to a number of rows by way of the parser, so a change in its
    // rounding would shift the counts below too.
    options.rows_allowed = bound.rows_allowed(t.cells.rows);
    options.memory_limit = std::size_t{1} << 40;
    const fdkeys::approximate_result r =
        fdkeys::discover_approximate(t.cells, options);
    EXPECT_TRUE(r.complete) << text;
    EXPECT_EQ(r.dependencies.size(), count) << text;
  }
}

// --- checks --------------------------------------------------------------

struct expected_group {
  // One cell per left column, in the order of the request.
  std::vector<cell> lhs_values;
  // A right value, how many rows of the group have it, and the numbers of the first of those rows.
  std::vector<std::tuple<cell, std::size_t, std::vector<std::size_t>>> values;
};

// The breaking groups by their first row, values most frequent first (ties
// by first row), each value's first rows 1-based.
std::vector<expected_group> brute_groups(const fdkeys::source_table& t,
                                         const table_rows& rows,
                                         const std::vector<std::size_t>& lhs,
                                         std::size_t rhs) {
  unsigned x = 0;
  for (std::size_t c : lhs) x |= 1U << c;
  std::vector<std::vector<std::uint32_t>> order;
  std::map<std::vector<std::uint32_t>, std::vector<std::size_t>> members_of;
  for (std::size_t r = 0; r < t.cells.rows; ++r) {
    const auto key = key_of(t.cells, x, r);
    // The map sorts by code, so the order of first appearance is kept separately. Looking up a new
    // key creates an empty list, which is how a first sighting is recognised.
    if (members_of[key].empty()) order.push_back(key);
    members_of[key].push_back(r);
  }
  std::vector<expected_group> out;
  for (const auto& key : order) {
    const std::vector<std::size_t>& in = members_of[key];
    std::vector<std::uint32_t> codes;
    std::map<std::uint32_t, std::vector<std::size_t>> by_code;
    for (std::size_t r : in) {
      const std::uint32_t code = t.cells.columns[rhs][r];
      if (by_code[code].empty()) codes.push_back(code);
      by_code[code].push_back(r);
    }
    // A group with a single right value breaks nothing and isn't listed.
    if (codes.size() < 2) continue;
    // The codes stand in order of first row and the sort is stable, so ties keep it: values seen
    // in the order p, q, s with 1, 2 and 2 rows come out as q, s, p.
    std::stable_sort(codes.begin(), codes.end(), [&](auto p, auto q) {
      return by_code[p].size() > by_code[q].size();
    });
    expected_group g;
    // The cells come from the generated rows, not from the codes, so the comparison also covers
    // turning codes back into values and NULLs.
    for (std::size_t c : lhs) g.lhs_values.push_back(rows[in[0]][c]);
    for (std::uint32_t code : codes) {
      const std::vector<std::size_t>& at = by_code[code];
      std::vector<std::size_t> shown;
      // Only the row list is cut short; the count stored beside it covers the whole value.
      for (std::size_t k = 0; k < at.size() && k < fdkeys::check_rows_shown;
           ++k)
        shown.push_back(at[k] + 1);
      g.values.emplace_back(rows[at[0]][rhs], at.size(), shown);
    }
    out.push_back(g);
  }
  return out;
}

TEST(Check, GroupsValuesAndRowsEqualBruteForce) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
      const table_rows rows = seeded(40 + seed * 5, seed % 4, seed);
      const fdkeys::source_table t = encoded(rows, nulls);
      // All 32 subsets of the five columns, the empty one included, serve as left side. Seeds 4
      // and 8 plant no breaks.
      for (unsigned x = 0; x < 32; ++x) {
        for (std::size_t a = 0; a < 5; ++a) {
          if (x >> a & 1U) continue;
          SCOPED_TRACE("seed " + std::to_string(seed) + " lhs " +
                       std::to_string(x) + " rhs " + std::to_string(a));
          fdkeys::check_request q;
          q.lhs = members(x);
          q.rhs = a;
          const fdkeys::check_result r =
              fdkeys::check_dependency(t.cells, t.values, q);
          EXPECT_EQ(r.rows_to_remove, brute_removal(t.cells, x, a));
          const std::vector<expected_group> want =
              brute_groups(t, rows, q.lhs, a);
          // Fatal, because the loop below indexes both lists by the expected size and would run
          // past a shorter result.
          ASSERT_EQ(r.groups.size(), want.size());
          for (std::size_t g = 0; g < want.size(); ++g) {
            EXPECT_EQ(r.groups[g].lhs_values, want[g].lhs_values);
            ASSERT_EQ(r.groups[g].rhs_values.size(), want[g].values.size());
            for (std::size_t v = 0; v < want[g].values.size(); ++v) {
              const auto& [value, count, shown] = want[g].values[v];
              EXPECT_EQ(r.groups[g].rhs_values[v].value, value);
              EXPECT_EQ(r.groups[g].rhs_values[v].count, count);
              EXPECT_EQ(r.groups[g].rhs_values[v].rows, shown);
            }
          }
        }
      }
    }
  }
}

struct parse_case {
  const char* text;
  std::vector<std::size_t> lhs;
  std::vector<std::size_t> rhs;  // empty: refused
  const char* why;
};

TEST(Check, ReadsNamesAsTheTableHasThem) {
  // The two lists run in parallel: entry i of each is a name for column i, and a dependency may
  // use either.
  const std::vector<std::string> names = {"zip", "city name", "a,b", "Größe"};
  const std::vector<std::string> notation = {"zip", "CityName", "AB",
                                             "Groesse"};
  // An empty RHS marks a refusal; an empty LHS can't, since "-> zip" is valid.
  const parse_case cases[] = {
      {"zip -> city name", {0}, {1}, "a blank inside a name"},
      {"zip, \"a,b\" -> Größe", {0, 2}, {3}, "a quoted name with a comma"},
      {"{zip,CityName} -> {Groesse}", {0, 1}, {3}, "braces, notation names"},
      {"-> zip", {}, {0}, "the empty left side"},
      {"zip -> city name, Größe", {0}, {1, 3}, "two right columns: two checks"},
      {"zip -> town", {}, {}, "no such column"},
      {"zip city name", {}, {}, "no arrow"},
      {"zip ->", {}, {}, "no right side"},
      {"\"zip -> city name", {}, {}, "an open quote"},
  };
  for (const parse_case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<fdkeys::check_request> out;
    std::string why;
    const bool ok = fdkeys::parse_check(c.text, names, notation, out, why);
    EXPECT_EQ(ok, !c.rhs.empty()) << why;
    if (!ok) {
      // A refusal has to give its reason.
      EXPECT_FALSE(why.empty());
      continue;
    }
    // One request per right column, in the order written, each with the full left side: "zip ->
    // city name, Größe" gives {0} -> 1 and {0} -> 3.
    ASSERT_EQ(out.size(), c.rhs.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].lhs, c.lhs);
      EXPECT_EQ(out[i].rhs, c.rhs[i]);
    }
  }
}

}  // namespace
