// oracle_test.cpp - Both key algorithms against a brute-force search, on
// thousands of seeded random dependency sets.
//
// The seed is fixed so that every run checks the same cases; set
// FDKEYS_ORACLE_SEED to explore others. A failure prints the input in the
// notation: piped into keyfind or fdfamily it replays the case.

#include "oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "fdfamily/fdfamily.h"
#include "keyfind/keyfind.h"
#include "library/fdsetio.h"

namespace {

std::uint32_t base_seed() {
  const char* s = std::getenv("FDKEYS_ORACLE_SEED");
  return s != nullptr ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0))
                      : 20240611u;
}

std::string shown(const std::vector<oracle::names>& keys) {
  std::string out;
  for (const oracle::names& k : keys) out += oracle::braced(k) + " ";
  return out;
}

func_dep_set read_case(const std::string& text) {
  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  EXPECT_FALSE(in.fail()) << "the reader did not find the full stop in:\n"
                          << text;
  return fs;
}

struct known_case {
  const char* input;
  const char* keys;  // written as shown() writes them
  const char* why;
};

constexpr known_case known_cases[] = {
    {".", "{} ", "no attributes: the empty set is the one key"},
    {"{} -> {}.", "{} ", "empty sides add no attribute"},
    {"{A} -> {B}, {B} -> {A}.", "{A} {B} ", "two keys"},
    {"{A}->{B}, {B}->{C}, {C}->{A}.", "{A} {B} {C} ", "cycle"},
    {"{A,B}->{C}, {C}->{D}, {D}->{A}.", "{A,B} {B,C} {B,D} ",
     "four attributes"},
    {"{} -> {A}, {B} -> {C}.", "{B} ", "an empty left side holds always"},
    {"{A} -> {A}, {B} -> {B}.", "{A,B} ", "no real dependency"},
};

TEST(Oracle, FindsTheKnownKeys) {
  for (const known_case& c : known_cases) {
    SCOPED_TRACE(c.why);
    const oracle::dependency_list deps = oracle::from_model(read_case(c.input));
    EXPECT_EQ(shown(oracle::brute_force_keys(deps)), c.keys) << c.input;
  }
}

TEST(Oracle, GeneratedTextReadsAsItsDependencies) {
  oracle::generator gen(base_seed());
  for (int i = 0; i < 2000; ++i) {
    const oracle::random_case c = gen.next();
    testing::internal::CaptureStderr();
    const func_dep_set fs = read_case(c.text);
    const std::string notices = testing::internal::GetCapturedStderr();
    EXPECT_EQ(notices, "") << c.text;
    ASSERT_EQ(oracle::from_model(fs).size(), oracle::canonical(c.deps).size())
        << c.text;
    const oracle::dependency_list got = oracle::from_model(fs);
    const oracle::dependency_list want = oracle::canonical(c.deps);
    for (std::size_t j = 0; j < got.size(); ++j) {
      ASSERT_EQ(got[j].left, want[j].left) << "dependency " << j << " of\n"
                                           << c.text;
      ASSERT_EQ(got[j].right, want[j].right) << "dependency " << j << " of\n"
                                             << c.text;
    }
  }
}

// Checks find against the brute force on count generated cases; stops after
// five mismatches, each shown with its input.
template <class Next, class Find>
void expect_exact_keys(const std::string& prog, std::uint32_t seed, int count,
                       Next next, Find find) {
  const std::string label = prog + " keys ";
  std::string oracle_label = "oracle keys";
  oracle_label.resize(label.size(), ' ');  // the two key lists align
  oracle::generator gen(seed);
  int failures = 0;
  for (int i = 0; i < count && failures < 5; ++i) {
    const oracle::random_case c = next(gen, i);
    const func_dep_set fs = read_case(c.text);
    const auto want = oracle::brute_force_keys(oracle::from_model(fs));
    const auto got = oracle::from_model(find(fs));
    if (got != want) {
      ++failures;
      ADD_FAILURE() << label << shown(got) << "\n"
                    << oracle_label << shown(want) << "\ninput:\n"
                    << c.text;
    }
  }
}

attribute_set_set keyfind_keys(const func_dep_set& fs) {
  return candidate_keys(fs, universe(fs));
}

// Up to 12 attributes and 15 dependencies: keyfind is quick on all of them.
TEST(Oracle, KeyfindFindsExactlyTheKeys) {
  expect_exact_keys(
      "keyfind", base_seed() + 1, 4000,
      [](oracle::generator& gen, int) { return gen.next(12, 15); },
      keyfind_keys);
}

// The family grows fast with the attributes, so these stay small.
TEST(Oracle, FdfamilyFindsExactlyTheKeys) {
  expect_exact_keys(
      "fdfamily", base_seed() + 2, 3000,
      [](oracle::generator& gen, int i) {
        return i % 10 == 0 ? gen.next(8, 8) : gen.next(6, 8);
      },
      FamilyKeys);
}

// Fourteen attributes and more dependencies, for keyfind alone.
TEST(Oracle, KeyfindOnWiderSets) {
  expect_exact_keys(
      "keyfind", base_seed() + 3, 150,
      [](oracle::generator& gen, int) { return gen.next(14, 24); },
      keyfind_keys);
}

}  // namespace
