// fddiscover's text is what fdnormal reads: on seeded tables without equal
// rows, the candidate keys fdnormal finds in the written dependencies are
// exactly the keys discovered in the data, and the text draws no notation
// warning. The JSON agrees with the text.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "discovery/discover_report.h"
#include "discovery/sources/csv_reader.h"
#include "discovery/workers.h"

namespace {

using fdkeys::null_rule;

struct generated {
  std::string csv;
  std::size_t rows = 0;
};

// Columns with few values (so dependencies hold by chance), some empty
// fields, names that the braces notation must rename and the names
// notation must quote (distinct ones only: the names notation keeps every
// name as it is, so a table must have distinct names); no two rows alike.
generated random_table(std::mt19937& random, std::size_t columns,
                       std::size_t rows, bool distinct = false) {
  static const char* const kNames[] = {
      "order no", "order-no", "Größe", "x",      "x",      "",
      "1st",      "{A}",      "ID",    "a\"\"b", "select", "\xE6\x97\xA5 #"};
  constexpr std::size_t kCount = sizeof kNames / sizeof kNames[0];
  generated out;
  std::set<std::string> used;
  for (std::size_t c = 0; c < columns; ++c) {
    std::string name = kNames[random() % (distinct ? kCount : 8)];
    while (distinct && (name.empty() || !used.insert(name).second)) {
      name = kNames[random() % kCount] + std::to_string(c);
    }
    if (name.empty() || name.find_first_of(",{\"") != std::string::npos) {
      name = "\"" + name + "\"";
    }
    out.csv += (c > 0 ? "," : "") + name;
  }
  out.csv += "\n";
  std::vector<unsigned> domain(columns);
  for (unsigned& d : domain) d = 1 + static_cast<unsigned>(random() % 4);
  std::set<std::string> seen;
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line;
    for (std::size_t c = 0; c < columns; ++c) {
      const unsigned v = static_cast<unsigned>(random() % (domain[c] + 1));
      line += (c > 0 ? "," : "") + (v == 0 ? std::string() : std::to_string(v));
    }
    if (line.empty()) line = "\"\"";  // a blank line would be skipped
    if (seen.insert(line).second) {
      out.csv += line + "\n";
      ++out.rows;
    }
  }
  return out;
}

fdkeys::discovery_report discovered(const generated& table, null_rule nulls,
                                    bool keys_only, bool braces = true) {
  fdkeys::csv_outcome read = fdkeys::read_csv_text(table.csv, "t.csv", {},
                                                   nulls, std::size_t{1} << 30);
  EXPECT_TRUE(read.ok) << read.error;
  fdkeys::discovery_report report;
  report.source = {"csv", "t.csv", "t.csv"};
  report.rows = read.table.cells.rows;
  report.originals = read.table.names;
  report.nulls = nulls;
  report.keys_only = keys_only;
  report.braces = braces;
  fdkeys::discovery_options options;
  options.dependencies = !keys_only;
  options.threads = 1;  // tiny tables: starting threads would cost the most
  report.result = fdkeys::discover(read.table.cells, options);
  return report;
}

// In both notations; in the names notation fdnormal's relation is the
// header's names, byte for byte.
TEST(DiscoverPipeline, FdnormalFindsTheDiscoveredKeys) {
  std::mt19937 random(2026);
  for (int round = 0; round < 300; ++round) {
    const std::size_t columns = 1 + static_cast<std::size_t>(random() % 6);
    const std::size_t rows = static_cast<std::size_t>(random() % 25);
    const bool braces = round % 2 == 0;
    const generated table = random_table(random, columns, rows, !braces);
    for (null_rule nulls : {null_rule::equal, null_rule::distinct}) {
      SCOPED_TRACE(table.csv + fdkeys::null_rule_name(nulls));
      const fdkeys::discovery_report report =
          discovered(table, nulls, false, braces);
      const std::string text = fdkeys::text_output(report);
      const std::string keys =
          fdkeys::text_output(discovered(table, nulls, true, braces));
      fdkeys::analysis_request request;
      request.input = text;
      request.keys_only = true;
      const fdkeys::analysis_outcome outcome =
          fdkeys::analyse(request, true, false);
      ASSERT_EQ(outcome.status, fdkeys::analysis_status::ok) << text;
      EXPECT_TRUE(outcome.warnings.empty()) << text;
      EXPECT_EQ(outcome.text, keys) << text;
      if (!braces) {
        std::set<std::string> header(report.originals.begin(),
                                     report.originals.end());
        request.keys_only = false;
        const fdkeys::analysis_outcome whole =
            fdkeys::analyse(request, false, true);
        const nlohmann::json json = nlohmann::json::parse(whole.json);
        std::set<std::string> relation;
        for (const nlohmann::json& name : json["relation"]) {
          relation.insert(name.get<std::string>());
        }
        EXPECT_EQ(relation, header) << text;
      }
    }
  }
}

// The text's dependencies, split into single right sides, are the JSON's;
// the trivial line of unused columns adds nothing.
TEST(DiscoverPipeline, JsonAndTextAgree) {
  std::mt19937 random(19);
  for (int round = 0; round < 100; ++round) {
    const generated table =
        random_table(random, 1 + static_cast<std::size_t>(random() % 5),
                     static_cast<std::size_t>(random() % 20));
    const fdkeys::discovery_report report =
        discovered(table, null_rule::equal, false);
    const nlohmann::json json =
        nlohmann::json::parse(fdkeys::json_output(report));
    std::set<std::string> from_json;
    for (const nlohmann::json& d : json["dependencies"]) {
      std::string lhs;
      for (const nlohmann::json& n : d["lhs"]) {
        lhs += (lhs.empty() ? "" : ",") + n.get<std::string>();
      }
      from_json.insert("{" + lhs + "} -> " + d["rhs"][0].get<std::string>());
    }
    std::set<std::string> from_text;
    const std::string text = fdkeys::text_output(report);
    std::size_t at = text.find('\n') + 1;
    while (text.compare(at, 2, ".\n") != 0) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      const std::size_t arrow = line.find(" -> ");
      const std::string lhs = line.substr(0, arrow);
      const std::string rhs = line.substr(arrow + 5, line.size() - arrow - 6);
      if (lhs != "{" + rhs + "}") {
        std::size_t from = 0;
        for (;;) {
          const std::size_t comma = rhs.find(',', from);
          from_text.insert(lhs + " -> " + rhs.substr(from, comma - from));
          if (comma == std::string::npos) break;
          from = comma + 1;
        }
      }
      at = end + 1;
    }
    EXPECT_EQ(from_text, from_json) << text;
    EXPECT_EQ(json["source"]["rows"], table.rows);
  }
}

}  // namespace

namespace {

// The shipped benchmark tables through the program's own reader: the
// published counts of minimal dependencies and keys.
TEST(DiscoverPipeline, PublishedCountsThroughTheCsvReader) {
  struct dataset {
    const char* file;
    bool header;
    std::size_t rows, dependencies, keys;
  };
  const dataset datasets[] = {
      {"ncvoter.csv", true, 1000, 758, 69},  // a header, empty fields
      {"hepatitis.csv", false, 155, 8250, 348},
      {"abalone.csv", false, 4177, 137, 29},
      {"breast-cancer-wisconsin.csv", false, 699, 46, 0},  // equal rows
  };
  for (const dataset& d : datasets) {
    SCOPED_TRACE(d.file);
    fdkeys::csv_format format;
    format.header = d.header;
    const fdkeys::csv_outcome read = fdkeys::read_csv_file(
        std::string(FDKEYS_TEST_DIR) + "/data/discovery/" + d.file, format,
        null_rule::equal, std::size_t{1} << 30, nullptr, 4);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.table.cells.rows, d.rows);
    const fdkeys::discovery_result r =
        fdkeys::discover(read.table.cells, fdkeys::discovery_options());
    EXPECT_EQ(r.dependencies.size(), d.dependencies);
    EXPECT_EQ(r.keys.size(), d.keys);
  }
}

// A large answer reaches the sink in bounded pieces, never as one text,
// and the pieces make the whole output; formatted on threads, the same.
TEST(DiscoverPipeline, LargeOutputsComeInPieces) {
  fdkeys::discovery_report report;
  report.source = {"csv", "t.csv", "t.csv"};
  report.rows = 10;
  constexpr std::size_t kColumns = 40;
  for (std::size_t c = 0; c < kColumns; ++c)
    report.originals.push_back("column " + std::to_string(c));
  for (std::size_t a = 0; a < kColumns; ++a)
    for (std::size_t b = a + 1; b < kColumns; ++b)
      for (std::size_t rhs = 0; rhs < kColumns; ++rhs)
        if (rhs != a && rhs != b)
          report.result.dependencies.push_back({{a, b}, rhs, (a + rhs) % 5});
  report.result.keys.push_back({0, 1, 2});
  report.result.complete = true;
  std::string one_thread[2];
  for (const unsigned threads : {1u, 8u})
    for (const bool json : {false, true}) {
      SCOPED_TRACE((json ? "json, threads " : "text, threads ") +
                   std::to_string(threads));
      report.pool = threads == 1
                        ? nullptr
                        : std::make_shared<fdkeys::workers>(threads, 0);
      std::vector<std::size_t> pieces;
      std::string whole;
      const fdkeys::output_sink sink = [&](const std::string& piece) {
        pieces.push_back(piece.size());
        whole += piece;
      };
      if (json) {
        fdkeys::write_json_output(report, sink);
      } else {
        fdkeys::write_text_output(report, sink);
      }
      EXPECT_GT(pieces.size(), 4u);
      for (std::size_t size : pieces) EXPECT_LT(size, std::size_t{80'000});
      if (threads == 1)
        one_thread[json] = whole;
      else
        EXPECT_EQ(whole, one_thread[json]);
      if (json) {
        const nlohmann::json parsed = nlohmann::json::parse(whole);
        EXPECT_EQ(parsed["dependencies"].size(),
                  report.result.dependencies.size());
        EXPECT_EQ(parsed["dependencies"][0]["lhs"],
                  nlohmann::json::array({"column 0", "column 1"}));
        EXPECT_EQ(parsed["keys"].size(), 1u);
      } else {
        EXPECT_EQ(whole.rfind("# Minimal dependencies of t.csv (10 rows, ", 0),
                  0u);
        EXPECT_EQ(whole.substr(whole.size() - 2), ".\n");
        // One line per left side, after the two lines of comments.
        EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'),
                  2 + kColumns * (kColumns - 1) / 2 + 1);
      }
    }
}

}  // namespace
