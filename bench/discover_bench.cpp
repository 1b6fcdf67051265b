// discover_bench.cpp - Times dependency discovery on one CSV file: reading
// and encoding, then the search.
//
//   fddiscover_bench [--no-header] [--threads N] [--max-lhs N]
//                    [--efficiency X] [--all-pairs N] FILE
//
// Prints "rows columns dependencies keys complete read_seconds
// search_seconds". The reader is deliberately plain (comma, double quotes,
// no checks): the program fddiscover has the real one.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/discovery.h"
#include "discovery/discovery_tuning.h"

namespace {

// Splits a CSV file into fields, replaces each value by a small integer code for its column, runs
// discovery on the coded table and prints sizes and timings on one line. The splitter sees a
// single line at a time and keeps no state between calls, so a quoted field cannot run over a line
// end. The end of reading is also the start of the search, so the two times leave no gap.
std::vector<std::string> fields_of(const std::string& line) {
  // Starting with one empty field makes the count one more than the separating commas: "a," gives
  // two fields, the second empty.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Tested before the closing quote, since both begin with the same character; the extra step
      // over the second quote keeps it from ending the field.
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
    } else if (c != '\r') {
      out.back() += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool header = true;
  fdkeys::discovery_options options;
  fdkeys::discovery_tuning tuning;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-header") == 0) {
      header = false;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      options.threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--max-lhs") == 0 && i + 1 < argc) {
      options.max_lhs = static_cast<std::size_t>(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--efficiency") == 0 && i + 1 < argc) {
      tuning.efficiency = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--all-pairs") == 0 && i + 1 < argc) {
      tuning.all_pairs_limit = std::strtoull(argv[++i], nullptr, 10);
    } else {
      file = argv[i];
    }
  }
  std::ifstream in(file != nullptr ? file : "");
  if (!in) {
    std::fprintf(stderr,
                 "usage: fddiscover_bench [--no-header] [--threads N] "
                 "[--max-lhs N] FILE\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  fdkeys::encoded_table table;
  std::vector<std::unordered_map<std::string, std::uint32_t>> codes;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // With CRLF line ends, getline leaves a lone "\r" for a blank line.
    if (line.empty() || line == "\r") continue;
    std::vector<std::string> fields = fields_of(line);
    if (first) {
      // The first line that is not blank fixes the width, header or not; under --no-header it then
      // goes on to be coded as data.
      table.columns.resize(fields.size());
      codes.resize(fields.size());
      first = false;
      if (header) continue;
    }
    if (fields.size() != table.columns.size()) {
      // Counts data rows from 1, leaving out the header and blank lines.
      std::fprintf(stderr, "fddiscover_bench: ragged row %zu\n",
                   table.rows + 1);
      return 2;
    }
    for (std::size_t c = 0; c < fields.size(); ++c) {
      // The size is taken before the insertion, so a new value gets the next free code and a
      // repeated one keeps its own: x, y, x becomes 0, 1, 0.
      auto [it, added] = codes[c].try_emplace(
          std::move(fields[c]), static_cast<std::uint32_t>(codes[c].size()));
      table.columns[c].push_back(it->second);
    }
    ++table.rows;
  }
  // Dropped before the clock is read, so freeing the dictionaries counts as reading and not as
  // search.
  codes.clear();
  const auto read = std::chrono::steady_clock::now();
  const fdkeys::discovery_result r = fdkeys::discover(table, options, tuning);
  const auto done = std::chrono::steady_clock::now();
  std::printf("%zu %zu %zu %zu %s %.3f %.3f\n", table.rows,
              table.columns.size(), r.dependencies.size(), r.keys.size(),
              r.complete ? "complete" : "incomplete",
              std::chrono::duration<double>(read - start).count(),
              std::chrono::duration<double>(done - read).count());
  return 0;
}
