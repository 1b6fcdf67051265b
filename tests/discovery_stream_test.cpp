// discovery_stream_test.cpp - Right sides handed over as they become final
// (discovery_options::settled), and the report written from them: the same
// answer as the whole search's, in an order that no thread count changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "discovery/discover_report.h"
#include "discovery/discover_stream.h"
#include "discovery/discovery.h"
#include "discovery/discovery_tuning.h"
#include "discovery/memory_budget.h"
#include "engine/notation_names.h"

namespace {

using fdkeys::discovery_options;
using fdkeys::discovery_result;
using fdkeys::encoded_table;

using left_sides = std::vector<std::vector<std::size_t>>;
using answer = std::map<std::size_t, std::set<std::vector<std::size_t>>>;

// Columns over small domains, some a function of earlier ones: many
// dependencies, spread over every right side.
encoded_table seeded_table(std::mt19937& rng, std::size_t rows,
                           std::size_t columns) {
  encoded_table t;
  t.rows = rows;
  t.columns.assign(columns, std::vector<std::uint32_t>(rows));
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  for (std::size_t c = 0; c < columns; ++c) {
    const std::size_t domain = 2 + pick(rows < 20 ? 3 : 8);
    const std::size_t from = c > 0 && pick(2) == 0 ? pick(c) : columns;
    for (std::size_t r = 0; r < rows; ++r)
      t.columns[c][r] = static_cast<std::uint32_t>(
          from == columns ? pick(domain)
                          : (t.columns[from][r] * 7 + 3) % domain);
    // A function of another column broken in one row: a pair that a
    // sample misses, found by a later round's checks.
    if (from != columns && rows > 0 && pick(2) == 0)
      t.columns[c][pick(rows)] = static_cast<std::uint32_t>(domain);
  }
  return t;
}

enum class path { sampled, all_pairs };

fdkeys::discovery_tuning tuning_for(path way) {
  fdkeys::discovery_tuning tuning;
  tuning.all_pairs_limit = way == path::sampled ? 0 : UINT64_MAX;
  tuning.rich_pairs_limit = 0;
  tuning.serial_work = 0;  // every loop on every thread, however small
  // A sample that stops early leaves agree sets to the rounds of checks,
  // so that right sides settle in different rounds.
  tuning.efficiency = 0.9;
  return tuning;
}

answer whole_answer(const discovery_result& r, std::size_t columns) {
  answer a;
  for (const auto& d : r.dependencies) a[d.rhs].insert(d.lhs);
  for (const auto& k : r.keys) a[columns].insert(k);
  return a;
}

struct handed_over {
  std::vector<std::size_t> order;  // the right sides, as handed over
  answer found;
  discovery_result result;
};

handed_over stream_search(const encoded_table& t, discovery_options options,
                          path way) {
  handed_over out;
  options.settled = [&out](std::size_t rhs, left_sides& lhs) {
    out.order.push_back(rhs);
    out.found[rhs].insert(lhs.begin(), lhs.end());
  };
  out.result = fdkeys::discover(t, options, tuning_for(way));
  return out;
}

TEST(DiscoveryStream, EveryRightSideOnceInColumnOrderWithTheWholeAnswer) {
  std::mt19937 rng(20270105);
  for (int round = 0; round < 120; ++round) {
    const std::size_t rows = std::uniform_int_distribution<std::size_t>(
        0, round % 4 == 0 ? 8 : 120)(rng);
    const std::size_t columns =
        std::uniform_int_distribution<std::size_t>(0, 9)(rng);
    const encoded_table t = seeded_table(rng, rows, columns);
    discovery_options options;
    options.max_lhs = round % 5 == 0 ? 2 : 0;
    options.dependencies = round % 7 != 0;
    for (const path way : {path::sampled, path::all_pairs}) {
      const discovery_result whole =
          fdkeys::discover(t, options, tuning_for(way));
      for (const unsigned threads : {1U, 2U, 8U}) {
        options.threads = threads;
        const handed_over got = stream_search(t, options, way);
        std::vector<std::size_t> wanted;
        for (std::size_t rhs = options.dependencies ? 0 : columns;
             rhs <= columns; ++rhs)
          wanted.push_back(rhs);
        const std::string where = "round " + std::to_string(round) +
                                  ", threads " + std::to_string(threads) +
                                  (way == path::sampled ? ", sampled" : "");
        ASSERT_EQ(got.order, wanted) << where;
        answer want = whole_answer(whole, columns);
        answer have = got.found;
        for (auto it = have.begin(); it != have.end();)
          it = it->second.empty() ? have.erase(it) : std::next(it);
        ASSERT_EQ(have, want) << where;
        EXPECT_TRUE(got.result.dependencies.empty() && got.result.keys.empty())
            << where;
        EXPECT_EQ(got.result.complete, whole.complete) << where;
      }
    }
  }
}

// Stops the search at the STOP_AT-th progress report after AFTER right
// sides were handed over; each one handed over must carry its whole answer.
void expect_stopped_prefix(const encoded_table& t, const answer& want, path way,
                           unsigned threads, std::size_t after, int stop_at,
                           const std::string& where, int& cut_midway) {
  const std::size_t columns = t.columns.size();
  discovery_options options;
  options.threads = threads;
  fdkeys::discovery_tuning tuning = tuning_for(way);
  tuning.progress_milliseconds = 0;
  answer found;
  std::vector<std::size_t> order;
  int reports_left = stop_at;
  options.progress = [&](const fdkeys::discovery_progress&) {
    return order.size() < after || --reports_left > 0;
  };
  options.settled = [&](std::size_t rhs, left_sides& lhs) {
    order.push_back(rhs);
    found[rhs].insert(lhs.begin(), lhs.end());
  };
  const discovery_result r = fdkeys::discover(t, options, tuning);
  for (std::size_t i = 0; i < order.size(); ++i) {
    ASSERT_EQ(order[i], i) << where;
    const auto at = want.find(i);
    const std::set<std::vector<std::size_t>> none;
    ASSERT_EQ(found[i], at == want.end() ? none : at->second)
        << where << ", rhs " << i;
  }
  if (order.size() <= columns) {
    EXPECT_FALSE(r.complete) << where;
  }
  cut_midway += !order.empty() && order.size() <= columns;
}

TEST(DiscoveryStream, AStoppedSearchHandsOverOnlyFinishedRightSides) {
  std::mt19937 rng(31);
  int cut_midway = 0;  // runs stopped after some right sides, not all
  for (int round = 0; round < 20; ++round) {
    const encoded_table t = seeded_table(rng, 400, 10);
    expect_stopped_prefix(t, whole_answer(fdkeys::discover(t, {}), 10),
                          round % 2 == 0 ? path::sampled : path::all_pairs,
                          round % 3 == 0 ? 1 : 4,
                          static_cast<std::size_t>(round % 10), 1 + round % 7,
                          "round " + std::to_string(round), cut_midway);
  }
  // Every column of four values: each right side takes many thousands of
  // steps, so that the stop lands inside one, on one thread and on several.
  encoded_table wide = seeded_table(rng, 120, 18);
  for (auto& column : wide.columns)
    for (auto& code : column)
      code = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng);
  const answer want = whole_answer(fdkeys::discover(wide, {}), 18);
  for (const unsigned threads : {1U, 4U})
    for (int stop_at = 1; stop_at <= 4; ++stop_at)
      expect_stopped_prefix(wide, want, path::all_pairs, threads, 2, stop_at,
                            "wide, threads " + std::to_string(threads) +
                                ", stop at " + std::to_string(stop_at),
                            cut_midway);
  EXPECT_GT(cut_midway, 0);
}

// A budget that runs out midway: what was handed over is a prefix of the
// right sides, each whole; the result says out of memory.
TEST(DiscoveryStream, ARefusedChargeStopsAfterWholeRightSides) {
  std::mt19937 rng(47);
  encoded_table t = seeded_table(rng, 120, 18);
  for (auto& column : t.columns)
    for (auto& code : column)
      code = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng);
  const answer want = whole_answer(fdkeys::discover(t, {}), 18);
  int cut_midway = 0;
  // From a budget too small for the first right side to one that holds
  // them all (about 70,000 dependencies).
  int step = 0;
  for (std::size_t limit = 1 << 20; limit < (std::size_t{16} << 20);
       limit = limit * 5 / 4, ++step) {
    // The sampled path settles this table's right sides together, in its
    // last round: a few of its budgets suffice.
    for (const path way : {path::sampled, path::all_pairs}) {
      if (way == path::sampled && step % 4 != 0) continue;
      fdkeys::memory_budget budget(limit);
      discovery_options options;
      options.threads = 2;
      options.budget = &budget;
      answer found;
      std::vector<std::size_t> order;
      options.settled = [&](std::size_t rhs, left_sides& lhs) {
        order.push_back(rhs);
        found[rhs].insert(lhs.begin(), lhs.end());
      };
      const discovery_result r = fdkeys::discover(t, options, tuning_for(way));
      const std::string where = "limit " + std::to_string(limit);
      for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(order[i], i) << where;
        const auto at = want.find(i);
        const std::set<std::vector<std::size_t>> none;
        ASSERT_EQ(found[i], at == want.end() ? none : at->second)
            << where << ", rhs " << i;
      }
      EXPECT_EQ(r.out_of_memory, order.size() <= 18) << where;
      cut_midway += r.out_of_memory && !order.empty();
    }
  }
  EXPECT_GT(cut_midway, 0);
}

// --- the report written from what is handed over ---------------------------

fdkeys::discovery_report report_of(const encoded_table& t, bool braces,
                                   bool keys_only) {
  fdkeys::discovery_report report;
  report.source = {"csv", "t.csv", "t.csv"};
  report.rows = t.rows;
  // Names whose byte order is not the column order, one to be quoted.
  const std::vector<std::string> names = {"m", "b", "order no", "Z", "a",
                                          "k", "c", "y",        "e", "d"};
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    report.originals.push_back(c < names.size()
                                   ? names[c]
                                   : (c % 2 == 0 ? "x" : "w") +
                                         std::to_string(t.columns.size() - c));
  report.braces = braces;
  report.keys_only = keys_only;
  return report;
}

std::string streamed_text(const encoded_table& t, bool json, bool braces,
                          bool keys_only, unsigned threads, path way,
                          std::size_t max_lhs = 0) {
  fdkeys::discovery_report report = report_of(t, braces, keys_only);
  report.max_lhs = max_lhs;
  std::string out;
  fdkeys::streamed_report writer(
      json, [&out](const std::string& chunk) { out += chunk; });
  writer.begin(report);
  discovery_options options;
  options.threads = threads;
  options.max_lhs = max_lhs;
  options.dependencies = !keys_only;
  options.settled = [&writer](std::size_t rhs, left_sides& lhs) {
    writer.add(rhs, lhs);
  };
  report.result = fdkeys::discover(t, options, tuning_for(way));
  writer.finish(report);
  return out;
}

std::string whole_text(const encoded_table& t, bool json, bool braces,
                       bool keys_only, std::size_t max_lhs = 0) {
  fdkeys::discovery_report report = report_of(t, braces, keys_only);
  report.max_lhs = max_lhs;
  discovery_options options;
  options.max_lhs = max_lhs;
  options.dependencies = !keys_only;
  report.result = fdkeys::discover(t, options);
  return json ? fdkeys::json_output(report) : fdkeys::text_output(report);
}

// The text's lines split into one dependency per right side (comments kept
// as they are); both notations.
std::multiset<std::string> text_dependencies(const std::string& text,
                                             bool braces) {
  std::multiset<std::string> out;
  std::istringstream lines(text);
  std::string line;
  const std::string comma = braces ? "," : ", ";
  while (std::getline(lines, line)) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) {
      out.insert(line);
      continue;
    }
    std::string right = line.substr(arrow + 4);
    if (braces) right = right.substr(1, right.size() - 2);
    for (std::size_t from = 0;;) {
      const std::size_t at = right.find(comma, from);
      const std::string one = right.substr(from, at - from);
      out.insert(line.substr(0, arrow) + " -> " +
                 (braces ? "{" + one + "}" : one));
      if (at == std::string::npos) break;
      from = at + comma.size();
    }
  }
  return out;
}

// The names of one side of a line: "a, \"b c\"" or "{A,B}".
std::vector<std::string> side_names(std::string side, bool braces) {
  std::vector<std::string> names;
  if (side == "{}") return names;
  if (braces) side = side.substr(1, side.size() - 2);
  const std::string comma = braces ? "," : ", ";
  for (std::size_t from = 0;;) {
    const std::size_t at = side.find(comma, from);
    std::string name = side.substr(from, at - from);
    if (!braces && name.size() >= 2 && name.front() == '"')
      name = name.substr(1, name.size() - 2);
    names.push_back(name);
    if (at == std::string::npos) break;
    from = at + comma.size();
  }
  return names;
}

// Right sides in column order; within one, left sides in set order of the
// written names (lists of names compared by byte).
void expect_stream_order(const std::string& text,
                         const fdkeys::discovery_report& report,
                         const std::string& where) {
  const std::vector<std::string> names =
      report.braces ? fdkeys::notation_names(report.originals)
                    : report.originals;
  std::istringstream lines(text);
  std::string line;
  std::size_t last_rhs = 0;
  std::vector<std::string> last_lhs;
  bool first = true;
  while (std::getline(lines, line)) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    const std::vector<std::string> lhs =
        side_names(line.substr(0, arrow), report.braces);
    const std::vector<std::string> rhs =
        side_names(line.substr(arrow + 4), report.braces);
    if (lhs == rhs) continue;  // the trivial line of the columns in no other
    ASSERT_EQ(rhs.size(), 1U) << where << ": " << line;
    const std::size_t column = static_cast<std::size_t>(
        std::find(names.begin(), names.end(), rhs[0]) - names.begin());
    ASSERT_LT(column, names.size()) << where << ": " << line;
    if (!first) {
      ASSERT_LE(last_rhs, column) << where << ": " << line;
      if (last_rhs == column) {
        ASSERT_LT(last_lhs, lhs) << where << ": " << line;
      }
    }
    first = false;
    last_rhs = column;
    last_lhs = lhs;
  }
}

TEST(DiscoveryStream, WrittenReportIsTheWholeOneInStreamOrder) {
  std::mt19937 rng(5);
  for (int round = 0; round < 26; ++round) {
    const std::size_t columns = 3 + static_cast<std::size_t>(round % 8);
    encoded_table t = seeded_table(rng, round % 3 == 0 ? 30 : 300, columns);
    if (round >= 24) {
      // More names than a word has bits: sets sorted as lists.
      t = seeded_table(rng, 6, 70);
      for (std::size_t c = 0; c < 70; ++c)
        for (std::size_t r = 0; r < 6; ++r)
          t.columns[c][r] = static_cast<std::uint32_t>((r * (c % 5 + 1)) % 3);
    }
    const path way = round % 2 == 0 ? path::sampled : path::all_pairs;
    const bool braces = round % 4 == 1;
    const std::size_t max_lhs = round % 6 == 5 ? 1 : 0;
    const std::string where = "round " + std::to_string(round);
    // Text: the same lines once merged ones are split, and byte for byte
    // the same whatever the threads.
    const std::string text =
        streamed_text(t, false, braces, false, 1, way, max_lhs);
    for (const unsigned threads : {2U, 8U})
      ASSERT_EQ(streamed_text(t, false, braces, false, threads, way, max_lhs),
                text)
          << where;
    std::multiset<std::string> have = text_dependencies(text, braces);
    // What the whole text says on its first line, the stream says before
    // its end.
    const std::string whole_lines =
        whole_text(t, false, braces, false, max_lhs);
    const bool cut =
        whole_lines.substr(0, whole_lines.find('\n')).find("--max-lhs") !=
        std::string::npos;
    EXPECT_EQ(
        text.find("# incomplete: only left sides and keys of at most "
                  "1 column, as --max-lhs asks\n.\n") != std::string::npos,
        cut)
        << where;
    EXPECT_EQ(text.find("--max-lhs") == text.rfind("--max-lhs"), true) << where;
    std::multiset<std::string> want = text_dependencies(whole_lines, braces);
    const auto drop_prose = [](std::multiset<std::string>& lines) {
      for (auto it = lines.begin(); it != lines.end();)
        it = it->find(" -> ") == std::string::npos ? lines.erase(it)
                                                   : std::next(it);
    };
    drop_prose(want);
    drop_prose(have);
    EXPECT_EQ(have, want) << where << "\n" << text;
    EXPECT_EQ(text.substr(text.size() - 2), ".\n") << where;
    expect_stream_order(text, report_of(t, braces, false), where);

    // JSON: the same members in the same order, the same dependencies and
    // the keys in the same order; the text the same on every thread count.
    const std::string json = streamed_text(t, true, braces, false, 1, way);
    ASSERT_EQ(streamed_text(t, true, braces, false, 8, way), json) << where;
    const auto streamed = nlohmann::ordered_json::parse(json);
    const auto whole =
        nlohmann::ordered_json::parse(whole_text(t, true, braces, false));
    std::vector<std::string> members, whole_members;
    for (const auto& [key, value] : streamed.items()) members.push_back(key);
    for (const auto& [key, value] : whole.items()) whole_members.push_back(key);
    EXPECT_EQ(members, whole_members) << where;
    std::multiset<std::string> dependencies, whole_dependencies;
    for (const auto& d : streamed["dependencies"])
      dependencies.insert(d.dump());
    for (const auto& d : whole["dependencies"])
      whole_dependencies.insert(d.dump());
    EXPECT_EQ(dependencies, whole_dependencies) << where;
    EXPECT_EQ(streamed["keys"], whole["keys"]) << where;
    EXPECT_EQ(streamed["source"], whole["source"]) << where;
    EXPECT_EQ(streamed["complete"], whole["complete"]) << where;
    // --keys: nothing to reorder, so the very same output.
    EXPECT_EQ(streamed_text(t, false, braces, true, 2, way),
              whole_text(t, false, braces, true))
        << where;
    EXPECT_EQ(streamed_text(t, true, braces, true, 2, way),
              whole_text(t, true, braces, true))
        << where;
  }
}

}  // namespace
