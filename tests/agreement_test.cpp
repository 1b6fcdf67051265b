// agreement_test.cpp - Both key algorithms give the same keys, in the same
// order, for every golden input and every shipped example.
//
// The two programs share nothing but the model and the reader, so agreement
// on these inputs checks each against the other. Inputs that end before their
// full stop are passed over: neither program computes keys for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "fdfamily/fdfamily.h"
#include "keyfind/keyfind.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// The files of dir whose names end in extension, sorted; none when the
// directory does not exist.
std::vector<fs::path> inputs(const fs::path& dir,
                             const std::string& extension) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == extension) {
      found.push_back(it->path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Checks every complete input among files; returns how many were complete.
int expect_agreement(const std::vector<fs::path>& files) {
  int complete = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file);
    EXPECT_TRUE(in.is_open());
    func_dep_set deps;
    testing::internal::CaptureStderr();  // truncation notices are expected
    in >> deps;
    testing::internal::GetCapturedStderr();
    if (in.fail()) continue;
    ++complete;
    EXPECT_EQ(written(candidate_keys(deps, universe(deps))),
              written(FamilyKeys(deps)));
  }
  return complete;
}

TEST(Agreement, GoldenInputs) {
  const std::vector<fs::path> files =
      inputs(fs::path(FDKEYS_TEST_DIR) / "golden", ".in");
  ASSERT_FALSE(files.empty()) << "no golden inputs found";
  EXPECT_GT(expect_agreement(files), 0) << "no golden input was complete";
}

TEST(Agreement, Examples) {
  // The examples may not exist yet; whatever is there must agree.
  expect_agreement(inputs(FDKEYS_EXAMPLES_DIR, ".fd"));
}

}  // namespace
