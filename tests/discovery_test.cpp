// discovery_test.cpp - Dependency and key discovery against brute force on
// seeded tables: every X -> A and every candidate key checked over every
// pair of rows.
//
// The generated tables plant dependencies (a column computed from others),
// break some of them in one row only (so that a search which looks at a
// sample of the pairs must still find that row), repeat rows and keep
// columns constant. A failure prints the table.

#include "discovery/discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "discovery/discovery_tuning.h"
#include "discovery/workers.h"
#include "negative_cover_search.h"

namespace {

using fdkeys::discover;
using fdkeys::discovered_dependency;
using fdkeys::discovery_options;
using fdkeys::discovery_result;
using fdkeys::encoded_table;
using mask = std::uint32_t;

std::vector<std::size_t> members(mask m) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < 32; ++i)
    if ((m >> i) & 1U) out.push_back(i);
  return out;
}

// The minimal dependencies and keys by definition. Both properties are
// monotone (a superset of a determining or unique set is one too), so a set
// is minimal when no set one column smaller has the property.
struct oracle_answer {
  std::vector<std::pair<std::vector<std::size_t>, std::size_t>> dependencies;
  std::vector<std::vector<std::size_t>> keys;
};

// The minimal sets for each right side (m: a key), given whether X -> A
// holds.
template <class Holds>
oracle_answer minimal_answer(std::size_t m, std::size_t max_lhs,
                             const Holds& holds) {
  const mask all = static_cast<mask>((std::uint64_t{1} << m) - 1);
  auto minimal = [&](mask x, std::size_t a) {
    if (!holds(x, a)) return false;
    for (std::size_t c = 0; c < m; ++c)
      if (((x >> c) & 1U) != 0 && holds(x & ~(mask{1} << c), a)) return false;
    return true;
  };
  oracle_answer out;
  for (mask x = 0; x <= all; ++x) {
    const auto size = static_cast<std::size_t>(__builtin_popcount(x));
    if (max_lhs != 0 && size > max_lhs) continue;
    for (std::size_t a = 0; a <= m; ++a) {
      if (a < m && ((x >> a) & 1U) != 0) continue;
      if (!minimal(x, a)) continue;
      if (a == m)
        out.keys.push_back(members(x));
      else
        out.dependencies.emplace_back(members(x), a);
    }
    if (x == all) break;  // all may be the largest mask
  }
  std::sort(out.dependencies.begin(), out.dependencies.end());
  std::sort(out.keys.begin(), out.keys.end());
  return out;
}

oracle_answer oracle(const encoded_table& t, std::size_t max_lhs) {
  const std::size_t m = t.columns.size();
  const mask all = static_cast<mask>((std::uint64_t{1} << m) - 1);
  // determined[x]: the columns that no pair agreeing on x tells apart;
  // unique[x]: no pair agrees on x. Filled from every pair's agree set.
  std::vector<mask> determined(std::size_t{1} << m, all);
  std::vector<bool> unique(std::size_t{1} << m, true);
  std::vector<bool> seen(std::size_t{1} << m, false);
  for (std::size_t r = 0; r < t.rows; ++r)
    for (std::size_t s = r + 1; s < t.rows; ++s) {
      mask g = 0;
      for (std::size_t c = 0; c < m; ++c)
        if (t.columns[c][r] == t.columns[c][s]) g |= mask{1} << c;
      if (seen[g]) continue;
      seen[g] = true;
      for (mask x = g;; x = (x - 1) & g) {  // every subset of g
        determined[x] &= g;
        unique[x] = false;
        if (x == 0) break;
      }
    }
  auto holds = [&](mask x, std::size_t a) {  // a == m: x is unique
    return a == m ? unique[x] : ((determined[x] >> a) & 1U) != 0;
  };
  return minimal_answer(m, max_lhs, holds);
}

// The same answer from counting groups: X -> A holds when X and XA split the
// rows into as many groups, and X is a key when its groups are single rows.
// Linear in the rows, for tables with too many pairs to compare.
oracle_answer grouping_oracle(const encoded_table& t) {
  const std::size_t m = t.columns.size();
  const mask all = static_cast<mask>((std::uint64_t{1} << m) - 1);
  std::vector<std::vector<std::uint32_t>> group(std::size_t{1} << m);
  std::vector<std::size_t> groups(std::size_t{1} << m);
  group[0].assign(t.rows, 0);
  groups[0] = t.rows == 0 ? 0 : 1;
  for (mask x = 1; x <= all && x != 0; ++x) {
    const auto c = static_cast<std::size_t>(__builtin_ctz(x));
    const mask rest = x & (x - 1);
    std::unordered_map<std::uint64_t, std::uint32_t> seen;
    group[x].resize(t.rows);
    for (std::size_t r = 0; r < t.rows; ++r) {
      const std::uint64_t key =
          (std::uint64_t{group[rest][r]} << 32) | t.columns[c][r];
      group[x][r] = seen.emplace(key, static_cast<std::uint32_t>(seen.size()))
                        .first->second;
    }
    groups[x] = seen.size();
  }
  auto holds = [&](mask x, std::size_t a) {
    return a == m ? groups[x] == t.rows : groups[x] == groups[x | mask{1} << a];
  };
  return minimal_answer(m, 0, holds);
}

oracle_answer answer_of(const discovery_result& r) {
  oracle_answer out;
  for (const discovered_dependency& d : r.dependencies)
    out.dependencies.emplace_back(d.lhs, d.rhs);
  out.keys = r.keys;
  return out;
}

std::string shown(const encoded_table& t) {
  std::ostringstream out;
  out << t.rows << " rows x " << t.columns.size() << " columns\n";
  for (std::size_t r = 0; r < t.rows; ++r) {
    for (const auto& column : t.columns) out << column[r] << ' ';
    out << '\n';
  }
  return out.str();
}

std::string shown(const oracle_answer& a) {
  std::ostringstream out;
  auto set = [&](const std::vector<std::size_t>& s) {
    out << '{';
    for (std::size_t i = 0; i < s.size(); ++i) out << (i ? "," : "") << s[i];
    out << '}';
  };
  for (const auto& [lhs, rhs] : a.dependencies) {
    set(lhs);
    out << "->" << rhs << ' ';
  }
  out << "\nkeys: ";
  for (const auto& k : a.keys) set(k), out << ' ';
  return out.str();
}

// A seeded table: each column random over a small domain, or a function of
// up to three earlier columns, broken in at most one row; some rows copied.
encoded_table random_table(std::mt19937& rng, std::size_t rows,
                           std::size_t columns) {
  encoded_table t;
  t.rows = rows;
  t.columns.assign(columns, std::vector<std::uint32_t>(rows));
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  for (std::size_t c = 0; c < columns; ++c) {
    const std::size_t domain = 1 + pick(rows < 8 ? 3 : 6);
    // Codes need not be dense: some columns use large, scattered ones.
    const std::uint32_t scale = pick(4) == 0 ? 2654435761U : 1U;
    if (c > 0 && pick(2) == 0) {
      std::vector<std::size_t> from;
      for (std::size_t k = 0, n = 1 + pick(3); k < n; ++k)
        from.push_back(pick(c));
      for (std::size_t r = 0; r < rows; ++r) {
        std::uint64_t h = 17;
        for (std::size_t f : from) h = h * 31 + t.columns[f][r];
        t.columns[c][r] = static_cast<std::uint32_t>(h % domain) * scale;
      }
      if (rows > 0 && pick(3) == 0)
        t.columns[c][pick(rows)] = static_cast<std::uint32_t>(domain) * scale;
    } else {
      for (std::size_t r = 0; r < rows; ++r)
        t.columns[c][r] = static_cast<std::uint32_t>(pick(domain)) * scale;
    }
  }
  if (rows > 1 && pick(4) == 0) {  // an equal pair of rows
    const std::size_t from = pick(rows), to = pick(rows);
    for (auto& column : t.columns) column[to] = column[from];
  }
  return t;
}

// Sampled and checked, whatever the table's size; or every pair compared.
enum class path { sampled, all_pairs };

void expect_oracle(const encoded_table& t, const discovery_options& options,
                   path way = path::sampled) {
  const oracle_answer want = oracle(t, options.max_lhs);
  fdkeys::discovery_tuning tuning;
  tuning.all_pairs_limit = way == path::sampled ? 0 : UINT64_MAX;
  tuning.rich_pairs_limit = 0;  // no switch to every pair after the sample
  tuning.serial_work = 0;       // every loop on every thread, however small
  const discovery_result got = discover(t, options, tuning);
  const oracle_answer have = answer_of(got);
  ASSERT_EQ(shown(have), shown(want)) << "threads " << options.threads
                                      << ", max_lhs " << options.max_lhs << "\n"
                                      << shown(t);
  if (options.max_lhs == 0 || options.max_lhs >= t.columns.size()) {
    EXPECT_TRUE(got.complete);
  } else if (got.complete) {  // complete under a bound: nothing larger exists
    EXPECT_EQ(shown(have), shown(oracle(t, 0))) << shown(t);
  }
}

TEST(Discovery, MatchesBruteForceOnSeededTables) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 600; ++round) {
    const std::size_t rows = std::uniform_int_distribution<std::size_t>(
        0, round % 3 == 0 ? 6 : 60)(rng);
    const std::size_t columns =
        std::uniform_int_distribution<std::size_t>(0, 8)(rng);
    const encoded_table t = random_table(rng, rows, columns);
    discovery_options options;
    options.threads = round % 2 == 0 ? 1 : 4;
    expect_oracle(t, options, path::sampled);
    if (HasFatalFailure()) return;
    expect_oracle(t, options, path::all_pairs);
    if (HasFatalFailure()) return;
  }
}

TEST(Discovery, MatchesBruteForceOnLargerTables) {
  // Enough rows that a violation in one row hides among many pairs.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const std::size_t rows =
        std::uniform_int_distribution<std::size_t>(100, 400)(rng);
    const std::size_t columns =
        std::uniform_int_distribution<std::size_t>(6, 11)(rng);
    const encoded_table t = random_table(rng, rows, columns);
    discovery_options options;
    options.threads = round % 2 == 0 ? 1 : 0;
    expect_oracle(t, options);
    if (HasFatalFailure()) return;
  }
}

TEST(Discovery, BoundedLeftSidesAreTheSmallMinimalOnes) {
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    const encoded_table t = random_table(
        rng, std::uniform_int_distribution<std::size_t>(2, 50)(rng),
        std::uniform_int_distribution<std::size_t>(1, 8)(rng));
    discovery_options options;
    options.max_lhs = std::uniform_int_distribution<std::size_t>(1, 4)(rng);
    expect_oracle(t, options, round % 2 == 0 ? path::sampled : path::all_pairs);
    if (HasFatalFailure()) return;
  }
}

encoded_table table_of(std::vector<std::vector<std::uint32_t>> rows_of) {
  encoded_table t;
  t.rows = rows_of.size();
  const std::size_t m = rows_of.empty() ? 0 : rows_of[0].size();
  t.columns.assign(m, std::vector<std::uint32_t>(t.rows));
  for (std::size_t r = 0; r < t.rows; ++r)
    for (std::size_t c = 0; c < m; ++c) t.columns[c][r] = rows_of[r][c];
  return t;
}

struct edge_case {
  encoded_table table;
  const char* expected;  // as shown() writes the answer
  const char* why;
};

TEST(Discovery, EdgeCases) {
  encoded_table empty;
  empty.columns.assign(2, {});
  const edge_case cases[] = {
      {empty, "{}->0 {}->1 \nkeys: {} ", "no rows: all constant, {} a key"},
      {table_of({{5, 7}}), "{}->0 {}->1 \nkeys: {} ", "one row"},
      {table_of({{1, 2}, {1, 2}}),
       "{}->0 {}->1 \nkeys: ", "equal rows: no key"},
      {table_of({{1, 2, 3}, {1, 4, 5}, {1, 4, 6}}), "{}->0 {2}->1 \nkeys: {2} ",
       "a constant column"},
      {encoded_table{3, {}}, "\nkeys: ", "no columns, three rows"},
      {encoded_table{1, {}}, "\nkeys: {} ", "no columns, one row"},
  };
  fdkeys::discovery_tuning sampled;
  sampled.all_pairs_limit = 0;
  sampled.rich_pairs_limit = 0;  // no switch to every pair after the sample
  for (const edge_case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(shown(answer_of(discover(c.table, {}))), c.expected);
    EXPECT_EQ(shown(answer_of(discover(c.table, {}, sampled))), c.expected);
  }
}

TEST(Discovery, AStoppedSearchListsOnlyWhatHolds) {
  std::mt19937 rng(5);
  for (int round = 0; round < 30; ++round) {
    const encoded_table t = random_table(rng, 200, 8);
    const std::string all = shown(oracle(t, 0));
    for (const path way : {path::sampled, path::all_pairs}) {
      fdkeys::discovery_tuning tuning;
      tuning.all_pairs_limit = way == path::sampled ? 0 : UINT64_MAX;
      tuning.rich_pairs_limit = 0;  // no switch to every pair after the sample
      tuning.progress_milliseconds = 0;
      tuning.serial_work = 0;
      const std::size_t stop_at =
          std::uniform_int_distribution<std::size_t>(1, 300)(rng);
      std::size_t calls = 0;
      std::size_t checked = 0;
      discovery_options options;
      options.threads = 2;
      options.progress = [&](const fdkeys::discovery_progress& p) {
        EXPECT_GE(p.candidates_checked, checked);
        checked = p.candidates_checked;
        return ++calls < stop_at;
      };
      const discovery_result r = discover(t, options, tuning);
      if (calls < stop_at) {  // finished first
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(shown(answer_of(r)), all);
        continue;
      }
      EXPECT_FALSE(r.complete);
      for (const discovered_dependency& d : r.dependencies) {
        oracle_answer one;
        one.dependencies.emplace_back(d.lhs, d.rhs);
        const std::string line = shown(one);
        EXPECT_NE(all.find(line.substr(0, line.find('\n'))), std::string::npos)
            << line << "\n"
            << shown(t);
      }
    }
  }
}

TEST(Discovery, WideTablesOfFewValuesMatchTheEarlierSearch) {
  // 20 to 30 columns of the values 0..2: answers in the thousands, the
  // difference sets cut on a bitmap up to 26 columns and by subset tests
  // beyond. The earlier search (a family narrowed by each agree set) gives
  // the answer by another road.
  std::mt19937 rng(31);
  for (int round = 0; round < 11; ++round) {
    const std::size_t columns = 20 + static_cast<std::size_t>(round);
    const std::size_t rows =
        std::uniform_int_distribution<std::size_t>(8, 15)(rng);
    encoded_table t;
    t.rows = rows;
    t.columns.assign(columns, std::vector<std::uint32_t>(rows));
    for (auto& column : t.columns)
      for (auto& cell : column) cell = static_cast<std::uint32_t>(rng() % 3);
    if (round % 4 == 3)  // an equal pair of rows: no keys
      for (auto& column : t.columns) column[1] = column[0];
    discovery_options options;
    options.max_lhs = round % 5 == 4 ? 3 : 0;
    fdkeys::discovery_tuning every_pair;
    every_pair.all_pairs_limit = UINT64_MAX;
    every_pair.rich_pairs_limit =
        0;  // no switch to every pair after the sample
    const std::string want = shown(
        answer_of(fdkeys::discover_by_negative_cover(t, options, every_pair)));
    for (const bool sampled : {false, true})
      for (const unsigned threads : {1U, 3U}) {
        SCOPED_TRACE(testing::Message()
                     << columns << " columns, " << rows << " rows, sampled "
                     << sampled << ", threads " << threads);
        fdkeys::discovery_tuning tuning;
        tuning.all_pairs_limit = sampled ? 0 : UINT64_MAX;
        tuning.rich_pairs_limit =
            0;  // no switch to every pair after the sample
        tuning.serial_work = 0;
        options.threads = threads;
        auto t1 = std::chrono::steady_clock::now();
        const discovery_result got = discover(t, options, tuning);
        fprintf(
            stderr, "new %d: %f\n", sampled,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t1)
                .count());
        ASSERT_EQ(shown(answer_of(got)), want) << shown(t);
        if (options.max_lhs == 0) {
          EXPECT_TRUE(got.complete);
        }
      }
  }
}

TEST(Discovery, ProgressMovesInEveryPhase) {
  // A table of many dependencies, sampled and checked: every phase reports,
  // and the count of candidates grows within the enumeration too, not only
  // between its loops.
  std::mt19937 rng(8);
  encoded_table t;
  t.rows = 600;
  t.columns.assign(14, std::vector<std::uint32_t>(t.rows));
  for (auto& column : t.columns)
    for (auto& cell : column) cell = static_cast<std::uint32_t>(rng() % 3);
  fdkeys::discovery_tuning tuning;
  tuning.all_pairs_limit = 0;
  tuning.rich_pairs_limit = 0;
  tuning.progress_milliseconds = 0;
  discovery_options options;
  options.threads = 1;
  std::map<std::string, std::set<std::size_t>> seen;  // phase: counts
  std::set<std::size_t> sampled;  // the pairs compared while sampling
  options.progress = [&](const fdkeys::discovery_progress& p) {
    seen[p.phase].insert(p.candidates_checked);
    if (std::string(p.phase) == "sampling") sampled.insert(p.pairs_compared);
    return true;
  };
  EXPECT_TRUE(discover(t, options, tuning).complete);
  for (const char* phase :
       {"sampling", "enumerating", "validating", "collecting"})
    EXPECT_EQ(seen.count(phase), 1U) << phase;
  EXPECT_GT(seen["enumerating"].size(), 2U);
  // Sampling checks no candidate: its count of pairs moves instead.
  EXPECT_GT(sampled.size(), 2U);
  EXPECT_EQ(sampled.count(0), 0U);
}

TEST(Discovery, WideTablesUseWiderColumnSets) {
  // A unique first column, a last column splitting the rows, the others
  // constant: the last column's bit sits in the top word of the set.
  for (const std::size_t width :
       {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{130},
        std::size_t{300}, std::size_t{1100}, fdkeys::discovery_column_limit}) {
    SCOPED_TRACE(width);
    encoded_table t;
    t.rows = 3;
    t.columns.assign(width, std::vector<std::uint32_t>(3, 7));
    t.columns[0] = {0, 1, 2};
    t.columns[width - 1] = {0, 0, 1};
    for (const std::uint64_t limit : {std::uint64_t{0}, UINT64_MAX}) {
      fdkeys::discovery_tuning tuning;
      tuning.all_pairs_limit = limit;
      tuning.rich_pairs_limit = 0;  // no switch to every pair after the sample
      const discovery_result r = discover(t, {}, tuning);
      ASSERT_EQ(r.dependencies.size(), width - 1);
      EXPECT_EQ(r.dependencies.front().lhs, std::vector<std::size_t>{});
      EXPECT_EQ(r.dependencies.front().rhs, 1U);
      EXPECT_EQ(r.dependencies.back().lhs, std::vector<std::size_t>{0});
      EXPECT_EQ(r.dependencies.back().rhs, width - 1);
      EXPECT_EQ(r.keys, std::vector<std::vector<std::size_t>>{{0}});
    }
  }
  encoded_table too_wide;
  too_wide.columns.assign(fdkeys::discovery_column_limit + 1, {});
  EXPECT_THROW(discover(too_wide, {}), std::length_error);
}

TEST(Discovery, SeededColumnsSpreadOverSeveralWordsMatchBruteForce) {
  // A seeded table of 8 columns placed at both sides of word boundaries of
  // a 130-column table, every other column constant: the answer is the
  // small table's, renumbered, plus {} -> each constant column. The column
  // sets then span three words in every step of the search.
  const std::vector<std::size_t> at = {0, 62, 63, 64, 65, 127, 128, 129};
  const std::size_t width = 130;
  std::mt19937 rng(130);
  for (int round = 0; round < 60; ++round) {
    const encoded_table small = random_table(
        rng, std::uniform_int_distribution<std::size_t>(2, 70)(rng), at.size());
    encoded_table t;
    t.rows = small.rows;
    t.columns.assign(width, std::vector<std::uint32_t>(t.rows, 3));
    for (std::size_t c = 0; c < at.size(); ++c)
      t.columns[at[c]] = small.columns[c];
    oracle_answer want;
    for (const auto& [lhs, rhs] : oracle(small, 0).dependencies) {
      std::vector<std::size_t> spread;
      for (std::size_t c : lhs) spread.push_back(at[c]);
      want.dependencies.emplace_back(spread, at[rhs]);
    }
    for (std::size_t c = 0; c < width; ++c)
      if (std::find(at.begin(), at.end(), c) == at.end())
        want.dependencies.emplace_back(std::vector<std::size_t>{}, c);
    for (const std::vector<std::size_t>& key : oracle(small, 0).keys) {
      std::vector<std::size_t> spread;
      for (std::size_t c : key) spread.push_back(at[c]);
      want.keys.push_back(spread);
    }
    std::sort(want.dependencies.begin(), want.dependencies.end());
    std::sort(want.keys.begin(), want.keys.end());
    for (const std::uint64_t limit : {std::uint64_t{0}, UINT64_MAX}) {
      fdkeys::discovery_tuning tuning;
      tuning.all_pairs_limit = limit;
      tuning.rich_pairs_limit = 0;  // no switch to every pair after the sample
      tuning.serial_work = 0;
      discovery_options options;
      options.threads = round % 2 == 0 ? 1 : 4;
      ASSERT_EQ(shown(answer_of(discover(t, options, tuning))), shown(want))
          << "all pairs limit " << limit << "\n"
          << shown(small);
    }
  }
}

// The search keeps a column of at most 256 codes in bytes and one of at most
// 65,536 in 16 bits. Columns right at and just past each bound: a code cut
// to the narrower width would merge the last code with the first, and the
// key {0, 1} (with dependencies planted on the wider columns) would break.
// Two columns of a value per row are the keys the rows are sorted by for
// sampling.
TEST(Discovery, CodesOfEveryWidthAtTheirBounds) {
  struct width_case {
    std::size_t rows;
    std::uint32_t first, second;  // columns 0 and 1 are r % first, r % second
  };
  for (const width_case& w :
       {width_case{600, 256, 257}, width_case{65540, 65536, 65537}}) {
    SCOPED_TRACE(w.second);
    encoded_table t;
    t.rows = w.rows;
    t.columns.assign(7, std::vector<std::uint32_t>(w.rows));
    for (std::size_t r = 0; r < w.rows; ++r) {
      const auto row = static_cast<std::uint32_t>(r);
      t.columns[0][r] = row % w.first;
      t.columns[1][r] = row % w.second;
      t.columns[2][r] = (row % w.second) % 300;  // 1 -> 2
      t.columns[3][r] = row / 3;
      t.columns[4][r] = (row % w.first) * 2654435761U;  // 0 <-> 4, scattered
      // A row number (codes in row order: the rows need no sort for
      // sampling) and a value per row in another order.
      t.columns[5][r] = row;
      t.columns[6][r] =
          static_cast<std::uint32_t>(std::uint64_t{row} * 7919 % w.rows);
    }
    const std::string want = shown(grouping_oracle(t));
    ASSERT_NE(want.find("keys: {0,1} "), std::string::npos) << want;
    fdkeys::discovery_tuning sampled;
    sampled.all_pairs_limit = 0;
    sampled.rich_pairs_limit = 0;  // no switch to every pair after the sample
    for (const unsigned threads : {1U, 4U}) {
      discovery_options options;
      options.threads = threads;
      EXPECT_EQ(shown(answer_of(discover(t, options, sampled))), want);
      // Given up, the table's codes are freed as the search copies them.
      encoded_table copy = t;
      EXPECT_EQ(shown(answer_of(discover(std::move(copy), options, sampled))),
                want);
    }
    if (w.rows < 1000) {
      EXPECT_EQ(shown(oracle(t, 0)), want);  // the two oracles agree
    }
  }
}

// An answer of tens of thousands of left sides is sorted and listed on the
// threads (the lists of candidates too, on the sampled path): the same
// answer on every thread count and path, and through the default
// thresholds, where the sample stops once it shows every pair is compared.
TEST(Discovery, LargeAnswersOnEveryThreadCount) {
  std::mt19937 rng(34);
  encoded_table t;
  t.rows = 400;
  t.columns.assign(16, std::vector<std::uint32_t>(t.rows));
  for (auto& column : t.columns)
    for (std::uint32_t& v : column) v = static_cast<std::uint32_t>(rng() % 4);
  const oracle_answer want = oracle(t, 0);
  ASSERT_GT(want.dependencies.size() + want.keys.size(), 20000u);
  for (const unsigned threads : {1U, 2U, 8U}) {
    discovery_options options;
    options.threads = threads;
    expect_oracle(t, options, path::sampled);
    expect_oracle(t, options, path::all_pairs);
    EXPECT_EQ(shown(answer_of(discover(t, options))), shown(want))
        << "threads " << threads;
  }
}

TEST(Discovery, ThreadsMadeBeforehandServeSearchAfterSearch) {
  // One set of threads, made before the first table exists (started then,
  // or by the first loop that needs them), serves searches on both paths,
  // every loop forced onto every thread.
  for (const bool started : {true, false}) {
    SCOPED_TRACE(started ? "started beforehand" : "started by a loop");
    const std::shared_ptr<fdkeys::workers> pool =
        started ? fdkeys::start_discovery_threads(3)
                : fdkeys::discovery_threads(3);
    std::mt19937 rng(3);
    for (int round = 0; round < 60; ++round) {
      const encoded_table t = random_table(
          rng, std::uniform_int_distribution<std::size_t>(0, 80)(rng),
          std::uniform_int_distribution<std::size_t>(1, 8)(rng));
      discovery_options options;
      options.pool = pool;
      expect_oracle(t, options,
                    round % 2 == 0 ? path::sampled : path::all_pairs);
      if (HasFatalFailure()) return;
    }
  }
}

// A column of more than 65,536 codes is split through a table sized by the
// group: column 1 has 70,500 codes and more clustered rows than column 2,
// so checking {1, 2} -> 4 splits column 2's clusters by column 1's codes
// into groups of two rows, one of which breaks it.
TEST(Discovery, SplitsByColumnsOfManyCodes) {
  encoded_table t;
  t.rows = 80000;
  t.columns.assign(5, std::vector<std::uint32_t>(t.rows));
  for (std::uint32_t r = 0; r < t.rows; ++r) {
    t.columns[0][r] = r % 3;
    t.columns[1][r] = r < 10000 ? r / 20 : r;
    t.columns[2][r] = r < 2000 ? r % 10 : r;
    t.columns[3][r] = r % 11;
    t.columns[4][r] = (t.columns[1][r] * 7 + t.columns[2][r]) % 5;  // 12 -> 4
  }
  t.columns[4][1234] = 0;  // {1, 2} -> 4 broken by rows 1224 and 1234 alone
  const std::string want = shown(grouping_oracle(t));
  ASSERT_EQ(want.find("{1,2}->4 "), std::string::npos) << want;
  fdkeys::discovery_tuning sampled;
  sampled.all_pairs_limit = 0;
  sampled.rich_pairs_limit = 0;  // no switch to every pair after the sample
  sampled.efficiency = 2;  // no sampling: the checks alone find violations
  for (const unsigned threads : {1U, 4U}) {
    discovery_options options;
    options.threads = threads;
    EXPECT_EQ(shown(answer_of(discover(t, options, sampled))), want);
  }
}

// Columns of a few values each, as many tables' attributes are: every row is
// clustered in every column, so the checks order the columns by their
// values, and the groups refined from the first few are of every size. A
// column derived from three others gives deep left sides.
TEST(Discovery, ColumnsOfFewValuesMatchBruteForce) {
  std::mt19937 rng(34);
  for (int round = 0; round < 12; ++round) {
    encoded_table t;
    t.rows = std::uniform_int_distribution<std::size_t>(500, 3000)(rng);
    const std::size_t columns =
        std::uniform_int_distribution<std::size_t>(8, 11)(rng);
    t.columns.assign(columns, std::vector<std::uint32_t>(t.rows));
    for (std::size_t c = 0; c < columns; ++c) {
      const std::uint32_t values = 2 + static_cast<std::uint32_t>(rng() % 9);
      for (std::size_t r = 0; r < t.rows; ++r)
        t.columns[c][r] = c == columns - 1
                              ? (t.columns[0][r] * 7 + t.columns[1][r] * 3 +
                                 t.columns[2][r]) %
                                    values
                              : static_cast<std::uint32_t>(rng() % values);
    }
    t.columns[columns - 1][rng() % t.rows] += 1;  // broken in one row
    const std::string want = shown(grouping_oracle(t));
    fdkeys::discovery_tuning sampled;
    sampled.all_pairs_limit = 0;
    sampled.rich_pairs_limit = 0;  // no switch to every pair after the sample
    sampled.serial_work = 0;
    for (const unsigned threads : {1U, 4U}) {
      discovery_options options;
      options.threads = threads;
      ASSERT_EQ(shown(answer_of(discover(t, options, sampled))), want)
          << t.rows << " rows x " << columns << " columns, threads " << threads;
    }
  }
}

TEST(Discovery, FindsOnlyWhatIsAskedFor) {
  const encoded_table t = table_of({{1, 2, 3}, {1, 4, 5}, {2, 4, 6}});
  discovery_options options;
  options.keys = false;
  discovery_result r = discover(t, options);
  EXPECT_TRUE(r.keys.empty());
  EXPECT_FALSE(r.dependencies.empty());
  options.keys = true;
  options.dependencies = false;
  r = discover(t, options);
  EXPECT_TRUE(r.dependencies.empty());
  EXPECT_EQ(r.keys, (std::vector<std::vector<std::size_t>>{{0, 1}, {2}}));
}

// Out of memory inside a helper thread must reach the caller (and so the
// program's message), not end the process; the pool stays usable.
TEST(Workers, AnItemsExceptionIsThrownOnTheCallingThread) {
  fdkeys::workers pool(4, 0);
  for (const std::size_t throwing : {std::size_t{0}, std::size_t{700}}) {
    std::atomic<std::size_t> done{0};
    EXPECT_THROW(
        pool.run(
            1000, 1000000,
            [&](std::size_t item, unsigned) {
              if (item == throwing) throw std::bad_alloc();
              std::this_thread::sleep_for(std::chrono::microseconds(20));
              done.fetch_add(1);
            },
            [] { return true; }),
        std::bad_alloc);
    EXPECT_LT(done.load(), 1000U);
  }
  std::atomic<std::size_t> sum{0};
  EXPECT_TRUE(pool.run(
      100, 1000000, [&](std::size_t item, unsigned) { sum.fetch_add(item); },
      [] { return true; }));
  EXPECT_EQ(sum.load(), 4950U);
}

}  // namespace
