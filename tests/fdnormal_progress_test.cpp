// fdnormal_progress_test.cpp - The progress line: shown only when enabled
// and after its delay, rewritten in place, erased at the end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "fdnormal/progress.h"

namespace {

std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
  return out;
}

TEST(ProgressLine, ShownAfterTheDelayAndErasedAtTheEnd) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    fdkeys::progress_line line(f, true, std::chrono::seconds(0));
    EXPECT_TRUE(line.update(3));
    EXPECT_TRUE(line.update(4));  // within 200 ms: not written again
    line.finish();
    line.finish();  // erased once
  }
  const std::string text = contents(f);
  EXPECT_EQ(text.rfind("\rfdnormal: 3 keys found, 0.", 0), 0u) << text;
  EXPECT_EQ(text.find("4 keys"), std::string::npos) << text;
  const std::string erase = "\r\033[K";
  ASSERT_GE(text.size(), erase.size());
  EXPECT_EQ(text.substr(text.size() - erase.size()), erase);
  EXPECT_EQ(text.find(erase), text.size() - erase.size()) << "erased twice";
  std::fclose(f);
}

TEST(ProgressLine, SilentWhenDisabledOrBeforeTheDelay) {
  for (bool enabled : {false, true}) {
    SCOPED_TRACE(enabled);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
      // Disabled, or enabled with a delay no test run reaches.
      fdkeys::progress_line line(f, enabled, std::chrono::hours(1));
      for (std::size_t k = 0; k < 1000; ++k) EXPECT_TRUE(line.update(k));
    }  // the destructor erases nothing that was never shown
    EXPECT_EQ(contents(f), "");
    std::fclose(f);
  }
}

}  // namespace
