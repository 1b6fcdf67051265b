// text_report_test.cpp - The promise of the text report: each heading with
// the dependency set under it, and each part's dependency set, reads back
// through the library's reader as exactly the dependencies written.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "library/fdsetio.h"
#include "oracle.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmed(const std::string& line) {
  const auto start = line.find_first_not_of(' ');
  return start == std::string::npos ? "" : line.substr(start);
}

bool is_dependency(const std::string& line) {
  const std::string t = trimmed(line);
  return !t.empty() && t[0] == '{' && t.find("} -> {") != std::string::npos;
}

// Reads text with the library's reader: the dependencies as it writes them,
// one a line, or "unreadable".
std::string read_back(const std::string& text) {
  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  if (in.fail()) return "unreadable";
  std::ostringstream out;
  out << fs;
  return out.str().empty() ? "" : out.str() + "\n";
}

// Every run of dependency lines closed by a line "." reads back as itself;
// where a heading stands right above a run, the heading with it does too.
// (Not above an empty set: after a heading the reader takes a '.' as
// ignored prose, so the line "." reads back only on its own.)
void check_sets(const std::string& report) {
  const std::vector<std::string> lines = lines_of(report);
  std::size_t sets = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trimmed(lines[i]) != ".") continue;
    std::size_t first = i;
    while (first > 0 && is_dependency(lines[first - 1])) --first;
    std::string written;
    for (std::size_t j = first; j < i; ++j) written += trimmed(lines[j]) + "\n";
    ++sets;
    EXPECT_EQ(read_back(written + ".\n"), written) << report;
    const bool headed = first > 0 && first < i && !lines[first - 1].empty() &&
                        lines[first - 1][0] != ' ' &&
                        lines[first - 1][0] != 'R';
    if (headed) {
      EXPECT_EQ(read_back(lines[first - 1] + "\n" + written + ".\n"), written)
          << "under " << lines[first - 1] << "\n"
          << report;
    }
  }
  EXPECT_GE(sets, 3u) << report;  // dependencies, cover, lost at least
}

TEST(TextReport, EveryDependencySetReadsBack) {
  oracle::generator generate(1313);
  for (int round = 0; round < 300; ++round) {
    const oracle::random_case c = generate.next(7, 9);
    fdkeys::analysis_request request;
    request.input = c.text;
    request.explain = round % 2 == 1;
    // The course questions add sets of their own (not implied, projected).
    const oracle::dependency_list read = oracle::canonical(c.deps);
    if (round % 3 == 0 && !read.empty()) {
      request.implications.push_back(oracle::braced(read[0].right) + " -> " +
                                     oracle::braced(read[0].left));
      request.projection = oracle::braced(read[0].left);
      request.equivalent_input = generate.next(7, 9).text;
    }
    const fdkeys::analysis_outcome outcome =
        fdkeys::analyse(request, true, false);
    ASSERT_EQ(outcome.status, fdkeys::analysis_status::ok);
    check_sets(outcome.text);
    if (HasFailure()) return;
  }
}

}  // namespace
