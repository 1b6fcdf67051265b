// fddiscover's progress line: phase, rows and candidates, shown only when
// enabled and after its delay, erased at the end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "fddiscover/discover_progress.h"

namespace {

// Flushing and rewinding first lets the same stream be read back from its start. Reading into an
// int keeps EOF apart from a byte of value 0xFF.
std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
  return out;
}

TEST(DiscoverProgress, PhaseRowsCandidatesThenErased) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    fdkeys::discovery_progress_line line(f, true, std::chrono::seconds(0));
    line.update("searching", 1000, 42, 7, true);
    line.update("searching", 1000, 43, 7, true);  // within 200 ms: not written
    line.finish();
  }
  const std::string text = contents(f);
  EXPECT_EQ(text.rfind("\rfddiscover: searching, 1000 rows, 42 candidates "
                       "checked, 0.",
                       0),
            0u)
      << text;
  EXPECT_EQ(text.find("43"), std::string::npos) << text;
  EXPECT_EQ(text.find("\r\033[K"), text.size() - 4) << "erased once, last";
  std::fclose(f);
}

TEST(DiscoverProgress, PairsComparedUntilTheFirstCandidate) {
  // Sampling checks no candidate: its pairs show it moving; once there are
  // candidates, or with none to show, the pairs are not shown.
  struct {
    std::size_t candidates, pairs;
    bool with_candidates;
    const char* shown;
  } const cases[] = {
      {0, 81234, true, "sampling, 10 rows, 81234 pairs compared, 1.5 s"},
      {0, 0, true, "sampling, 10 rows, 0 candidates checked, 1.5 s"},
      {12, 81234, true, "sampling, 10 rows, 12 candidates checked, 1.5 s"},
      {0, 81234, false, "sampling, 10 rows, 1.5 s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fdkeys::discovery_wording::text(1.5, "sampling", 10, c.candidates,
                                              c.pairs, c.with_candidates),
              std::string("fddiscover: ") + c.shown);
}

TEST(DiscoverProgress, SilentWhenDisabledOrBeforeTheDelay) {
  for (bool enabled : {false, true}) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
      fdkeys::discovery_progress_line line(f, enabled, std::chrono::hours(1));
      line.update("reading", 5, 0, 0, false);
    }
    EXPECT_EQ(contents(f), "") << enabled;
    std::fclose(f);
  }
}

}  // namespace
