// discovery_datasets_test.cpp - The published counts of minimal dependencies
// and keys on the shipped benchmark tables (tests/data/discovery, described
// in docs/discovery-data.md).
//
// Every field is compared as text, a missing value such as "?" being one
// more value. The reader here is only what these files need (commas,
// double quotes); the program's reader has tests of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/discovery.h"

namespace {

// Gives each column's values codes from 0 in order of first appearance, so x, y, x becomes 0, 1,
// 0. Equal codes within a column mean equal text; codes of different columns are unrelated.
fdkeys::encoded_table read_table(const std::string& path, bool header) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  fdkeys::encoded_table table;
  std::vector<std::unordered_map<std::string, std::uint32_t>> codes;
  std::string line;
  while (std::getline(in, line)) {
    // Otherwise the carriage return would become part of the last field's text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      // Must come before the plain quote test, which would end the quoted part. Inside quotes, two
      // quotes give one, and ++i skips the second.
      if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
        fields.back() += line[++i];
      else if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted)
        fields.emplace_back();
      else
        fields.back() += c;
    }
    // True only for the first line that is not blank. It fixes the width; a header stops here,
    // neither coded nor counted as a row.
    if (codes.empty()) {
      codes.resize(fields.size());
      table.columns.resize(fields.size());
      if (header) continue;
    }
    EXPECT_EQ(fields.size(), table.columns.size()) << path << ": " << line;
    // EXPECT reports but goes on, so the break keeps a longer line from indexing past the columns.
    if (fields.size() != table.columns.size()) break;
    for (std::size_t c = 0; c < fields.size(); ++c) {
      // The size before insertion is the next free code; try_emplace ignores it when the value is
      // already known.
      const auto next = static_cast<std::uint32_t>(codes[c].size());
      table.columns[c].push_back(
          codes[c].try_emplace(fields[c], next).first->second);
    }
    ++table.rows;
  }
  return table;
}

struct dataset {
  const char* file;
  bool header;
  std::size_t rows, columns, dependencies, keys;
};

// Zero keys is a real answer: if two rows are equal, no set of columns tells them apart.
constexpr dataset datasets[] = {
    {"iris.csv", false, 150, 5, 4, 0},
    {"balance-scale.csv", false, 625, 5, 1, 1},
    {"chess.csv", false, 28056, 7, 1, 1},
    {"abalone.csv", false, 4177, 9, 137, 29},
    {"nursery.csv", false, 12960, 9, 1, 1},
    {"breast-cancer-wisconsin.csv", false, 699, 11, 46, 0},
    {"bridges.csv", false, 108, 13, 142, 5},
    {"echocardiogram.csv", false, 132, 13, 527, 72},
    {"adult.csv", false, 32561, 15, 78, 0},
    {"letter.csv", false, 20000, 17, 61, 0},
    {"hepatitis.csv", false, 155, 20, 8250, 348},
    {"ncvoter.csv", true, 1000, 19, 758, 69},
};

TEST(DiscoveryDatasets, FindThePublishedCounts) {
  for (const dataset& d : datasets) {
    SCOPED_TRACE(d.file);
    const fdkeys::encoded_table t = read_table(
        std::string(FDKEYS_TEST_DIR) + "/data/discovery/" + d.file, d.header);
    // The shape is asserted first, so that a misread file is not taken for a wrong search result.
    ASSERT_EQ(t.rows, d.rows);
    ASSERT_EQ(t.columns.size(), d.columns);
    const fdkeys::discovery_result r = fdkeys::discover(t, {});
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.dependencies.size(), d.dependencies);
    EXPECT_EQ(r.keys.size(), d.keys);
  }
}

}  // namespace
