// fddiscover's progress line: phase, rows and candidates, shown only when
// enabled and after its delay, erased at the end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "fddiscover/discover_progress.h"

namespace {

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
    line.update("searching", 1000, 42, true);
    line.update("searching", 1000, 43, true);  // within 200 ms: not written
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

TEST(DiscoverProgress, SilentWhenDisabledOrBeforeTheDelay) {
  for (bool enabled : {false, true}) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
      fdkeys::discovery_progress_line line(f, enabled, std::chrono::hours(1));
      line.update("reading", 5, 0, false);
    }
    EXPECT_EQ(contents(f), "") << enabled;
    std::fclose(f);
  }
}

}  // namespace
