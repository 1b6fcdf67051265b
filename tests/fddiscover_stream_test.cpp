// fddiscover_stream_test.cpp - --stream through the whole run, from a CSV
// file to the text: the dependencies and keys of the whole output, in an
// order no thread count changes, on tables whose search compares every pair
// and on tables it samples and checks, under both NULL rules.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "discovery/null_rule.h"
#include "fddiscover/discover_options.h"
#include "fddiscover/discover_progress.h"
#include "fddiscover/discover_run.h"

namespace {

std::string work_dir() {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) /
      ("fddiscover_stream" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Columns of few values, some derived from others, and some empty fields
// (NULL), so that the NULL rule changes the answer.
std::string seeded_csv(std::mt19937& rng, std::size_t rows, std::size_t columns,
                       std::size_t domain) {
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  std::ostringstream csv;
  for (std::size_t c = 0; c < columns; ++c)
    csv << (c > 0 ? "," : "") << "col " << (columns - c);
  csv << "\n";
  std::vector<std::size_t> row(columns);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      row[c] = c % 3 == 2 ? (row[c - 1] + row[c - 2]) % domain : pick(domain);
      csv << (c > 0 ? "," : "");
      if (pick(8) != 0) csv << row[c];  // else NULL
    }
    csv << "\n";
  }
  return csv.str();
}

std::string run(const std::string& file, bool stream, bool json,
                fdkeys::null_rule nulls, unsigned threads) {
  fdkeys::discover_command command;
  command.file = file;
  command.stream = stream;
  command.json = json;
  command.nulls = nulls;
  command.threads = threads;
  fdkeys::discovery_progress_line progress(stderr, false);
  std::string out;
  const fdkeys::output_sink sink = [&out](const std::string& chunk) {
    out += chunk;
  };
  const fdkeys::discover_outcome outcome =
      fdkeys::run_discover(command, progress, sink);
  EXPECT_EQ(outcome.status, 0) << outcome.notes;
  EXPECT_EQ(outcome.streamed, stream);
  if (!stream) fdkeys::write_output(outcome, sink);
  return out;
}

// One line per dependency X -> A: merged right sides split apart.
std::multiset<std::string> dependency_lines(const std::string& text) {
  std::multiset<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) {
      out.insert(line);
      continue;
    }
    const std::string right = line.substr(arrow + 4);
    for (std::size_t from = 0;;) {
      const std::size_t at = right.find(", ", from);
      out.insert(line.substr(0, arrow + 4) + right.substr(from, at - from));
      if (at == std::string::npos) break;
      from = at + 2;
    }
  }
  return out;
}

TEST(FddiscoverStream, TheWholeAnswerInOneOrderOnEveryThreadCount) {
  const std::string dir = work_dir();
  std::mt19937 rng(20270105);
  struct table_case {
    const char* name;
    std::size_t rows, columns, domain;
  };
  // Every pair compared; and, with more pairs than that path takes, sampled
  // and checked.
  for (const table_case& c :
       {table_case{"pairs", 40, 7, 3}, table_case{"sampled", 3000, 8, 12}}) {
    const std::string file = dir + "/" + c.name + ".csv";
    std::ofstream(file) << seeded_csv(rng, c.rows, c.columns, c.domain);
    for (const auto nulls :
         {fdkeys::null_rule::equal, fdkeys::null_rule::distinct}) {
      const std::string where =
          std::string(c.name) +
          (nulls == fdkeys::null_rule::equal ? ", equal" : ", distinct");
      const std::string text = run(file, true, false, nulls, 1);
      const std::string json = run(file, true, true, nulls, 1);
      for (const unsigned threads : {2U, 8U}) {
        EXPECT_EQ(run(file, true, false, nulls, threads), text) << where;
        EXPECT_EQ(run(file, true, true, nulls, threads), json) << where;
      }
      EXPECT_EQ(dependency_lines(text),
                dependency_lines(run(file, false, false, nulls, 4)))
          << where;
      const auto streamed = nlohmann::ordered_json::parse(json);
      const auto whole =
          nlohmann::ordered_json::parse(run(file, false, true, nulls, 4));
      std::multiset<std::string> have, want;
      for (const auto& d : streamed["dependencies"]) have.insert(d.dump());
      for (const auto& d : whole["dependencies"]) want.insert(d.dump());
      EXPECT_EQ(have, want) << where;
      EXPECT_FALSE(have.empty()) << where;
      EXPECT_EQ(streamed["keys"], whole["keys"]) << where;
      EXPECT_EQ(streamed["nulls"], whole["nulls"]) << where;
      EXPECT_EQ(streamed["complete"], true) << where;
    }
  }
  std::filesystem::remove_all(dir);
}

// --memory reached after the first lines: the text ends marked as cut,
// with no final '.', and the run fails as it does without --stream.
TEST(FddiscoverStream, MemoryRunningOutMidwayEndsTheTextMarkedAsCut) {
  const std::string dir = work_dir();
  const std::string file = dir + "/rich.csv";
  {
    // Tens of thousands of dependencies, so that their lists outgrow what
    // the search needs besides.
    std::mt19937 rng(47);
    std::ofstream csv(file);
    for (int c = 0; c < 18; ++c) csv << (c > 0 ? "," : "") << "c" << c;
    csv << "\n";
    for (int r = 0; r < 120; ++r) {
      for (int c = 0; c < 18; ++c)
        csv << (c > 0 ? "," : "")
            << std::uniform_int_distribution<int>(0, 3)(rng);
      csv << "\n";
    }
  }
  const std::string mark =
      "# stopped: out of memory; the list above is not whole\n";
  int cut_midway = 0;
  for (std::size_t limit = 1 << 20; limit < (std::size_t{16} << 20);
       limit = limit * 5 / 4) {
    fdkeys::discover_command command;
    command.file = file;
    command.stream = true;
    command.threads = 2;
    command.memory = limit;
    fdkeys::discovery_progress_line progress(stderr, false);
    std::string out;
    const fdkeys::discover_outcome outcome = fdkeys::run_discover(
        command, progress, [&out](const std::string& chunk) { out += chunk; });
    const std::string where = "limit " + std::to_string(limit);
    if (outcome.status == 0) {
      EXPECT_EQ(out.substr(out.size() - 2), ".\n") << where;
      continue;
    }
    EXPECT_EQ(outcome.status, 2) << where;
    EXPECT_NE(outcome.notes.find("the search needs more memory than --memory"),
              std::string::npos)
        << where << ": " << outcome.notes;
    if (out.empty()) continue;  // refused before the search began
    ASSERT_GE(out.size(), mark.size()) << where;
    EXPECT_EQ(out.substr(out.size() - mark.size()), mark) << where;
    EXPECT_EQ(out.find("\n.\n"), std::string::npos) << where;
    cut_midway += out.find(" -> ") != std::string::npos;
  }
  EXPECT_GT(cut_midway, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
