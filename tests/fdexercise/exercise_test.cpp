// exercise_test.cpp - fdexercise's sheets against the definitions: every
// asked property checked on many seeds by the brute-force oracle (not the
// engine that made them), read back by the library's reader and analysed by
// fdnormal's report; the refusals held against an enumeration of every
// small schema; the random stream and the command line.

#include "exercise/exercise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "engine/from_library.h"
#include "exercise/exercise_random.h"
#include "fdexercise/exercise_options.h"
#include "normal_form_oracle.h"
#include "test_util.h"

namespace {

using fdkeys::exercise_request;
using fdkeys::normal_form;
using mask_oracle::mask;

// A form or key count left out stays an empty optional, which asks for no particular value. Seed
// and count keep the defaults of exercise_request until a test sets them.
exercise_request request(std::size_t attributes, std::size_t dependencies,
                         std::optional<normal_form> form = std::nullopt,
                         std::optional<std::size_t> keys = std::nullopt) {
  exercise_request r;
  r.attributes = attributes;
  r.dependencies = dependencies;
  r.form = form;
  r.keys = keys;
  return r;
}

// Joins the texts of the whole sheet, so two sheets can be compared as one string. It checks with
// EXPECT because gtest's ASSERT macros only work in functions returning void; a failed sheet is
// reported and whatever exercises it holds are still joined.
std::string sheet_text(const exercise_request& r) {
  const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(r);
  EXPECT_TRUE(sheet.ok) << sheet.error;
  std::string out;
  for (const fdkeys::exercise& e : sheet.exercises) {
    out += fdkeys::exercise_text(e, r.seed);
  }
  return out;
}

TEST(SeededRandom, IsSplitmix64) {
  // The published first outputs of splitmix64 from seed 0.
  fdkeys::seeded_random r(0);
  // The three values are successive outputs of one generator, so these lines must keep their
  // order.
  EXPECT_EQ(r.next(), 0xE220A8397B1DCDAFu);
  EXPECT_EQ(r.next(), 0x6E789E6AA1B965F4u);
  EXPECT_EQ(r.next(), 0x06C45D188009454Fu);
}

// One generator serves all the bounds in turn. With a fixed seed the outcome is the same on every
// run, and 2000 draws leave even bound 26 a negligible chance of missing a value.
TEST(SeededRandom, BelowStaysBelowAndReachesEveryValue) {
  fdkeys::seeded_random r(42);
  for (std::uint64_t bound : {1u, 2u, 3u, 7u, 26u}) {
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const std::uint64_t v = r.below(bound);
      // Stopping here on a value out of range keeps the set within 0 to bound - 1, so a size equal
      // to bound below means that each of those values came up. For bound 1 only 0 passes.
      ASSERT_LT(v, bound);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), bound);
  }
}

struct sheet_case {
  exercise_request request;
  const char* why;
};

// The property every exercise must have, checked without the engine:
// its text read by the library's reader, keys and form by brute force.
void expect_exercise_fits(const std::string& text, const exercise_request& r) {
  SCOPED_TRACE(text);
  // The prose is the text before the first newline; the schema follows from there.
  const std::string prose = text.substr(0, text.find('\n'));
  EXPECT_EQ(prose.find_first_of("{."), std::string::npos)
      << "the reader would take the prose for notation";
  const fdkeys::schema s = fdkeys::schema_from_library(fdset(text));
  // Must stop on a mismatch, since the loop below indexes names() up to r.attributes. The loop
  // then expects the names A, B, C and so on in that order, which single letters allow up to 26
  // attributes.
  ASSERT_EQ(s.attribute_count(), r.attributes) << "every attribute occurs";
  for (std::size_t a = 0; a < r.attributes; ++a) {
    EXPECT_EQ(s.names()[a], std::string(1, static_cast<char>('A' + a)));
  }
  ASSERT_EQ(s.dependencies().size(), r.dependencies) << "all distinct";
  mask_oracle::relation rel;
  rel.n = static_cast<int>(r.attributes);
  for (const fdkeys::dependency& d : s.dependencies()) {
    const mask_oracle::fd f = mask_oracle::to_fd(d);
    EXPECT_NE(f.lhs, 0u);
    EXPECT_NE(f.rhs, 0u);
    // Both sides are bit sets over the same attributes, so a shared attribute leaves a non-zero
    // AND.
    EXPECT_EQ(f.lhs & f.rhs, 0u) << "trivial part in a dependency";
    rel.deps.push_back(f);
  }
  // Keys and form are worked out whether or not the request names them, because the comparison
  // with the report at the end needs both.
  const std::vector<mask> keys = mask_oracle::keys(rel, rel.all());
  const normal_form form = mask_oracle::form(rel, rel.all());
  if (r.keys) {
    EXPECT_EQ(keys.size(), *r.keys);
  }
  // The form must match exactly: a BCNF schema does not pass for a 3NF request, although it meets
  // the 3NF conditions too.
  if (r.form) {
    EXPECT_EQ(form, *r.form);
  }

  // And fdnormal's report agrees, with no warning about the notation.
  fdkeys::analysis_request a;
  a.input = text;
  const fdkeys::analysis_outcome outcome = fdkeys::analyse(a, false, true);
  // Stops before the JSON is parsed, as parse throws on text that is not JSON.
  ASSERT_EQ(outcome.status, fdkeys::analysis_status::ok) << outcome.error;
  // The streamed message is evaluated only when the expectation fails, that is when there is at
  // least one warning, so front() is not called on an empty list.
  EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings.front().message;
  const nlohmann::json report = nlohmann::json::parse(outcome.json);
  EXPECT_EQ(report["relation"].size(), r.attributes);
  // Only the number of keys is compared with the oracle's, not the keys themselves.
  EXPECT_EQ(report["keys"].size(), keys.size());
  EXPECT_EQ(report["normal_form"], fdkeys::normal_form_name(form));
}

// Nine requests on six seeds with two exercises each give 108 exercises to check. The requests
// cover each normal form, open and fixed key counts, and sparse and dense schemas.
TEST(ExerciseSheet, HasTheAskedPropertiesOnManySeeds) {
  const sheet_case cases[] = {
      {request(5, 4), "the defaults, form drawn"},
      {request(5, 4, normal_form::first, 2), "1NF, two keys"},
      {request(5, 4, normal_form::second), "2NF"},
      {request(6, 5, normal_form::third, 3), "3NF, three keys"},
      {request(6, 5, normal_form::boyce_codd, 2), "BCNF, two keys"},
      {request(3, 2, normal_form::third, 2), "smallest 3NF"},
      {request(8, 3, normal_form::first), "few dependencies, many attributes"},
      {request(4, 12, normal_form::second), "dense"},
      {request(7, 6, std::nullopt, 1), "one key, form drawn"},
  };
  for (const sheet_case& c : cases) {
    SCOPED_TRACE(c.why);
    for (std::uint64_t seed : {1u, 2u, 3u, 7u, 1000u, 123456789u}) {
      exercise_request r = c.request;
      r.seed = seed;
      r.count = 2;
      const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(r);
      ASSERT_TRUE(sheet.ok) << "seed " << seed << ": " << sheet.error;
      ASSERT_EQ(sheet.exercises.size(), 2u);
      for (const fdkeys::exercise& e : sheet.exercises) {
        // An ASSERT that fails inside this call returns from the helper only, so the remaining
        // exercises and seeds are still checked.
        expect_exercise_fits(fdkeys::exercise_text(e, seed), r);
      }
    }
  }
}

// A sheet depends on its request and seed alone, and a larger count may only append exercises: the
// first of six must equal the single one made before.
TEST(ExerciseSheet, SameSeedSameSheetAndDistinctExercises) {
  exercise_request r = request(5, 4);
  r.seed = 7;
  const std::string one = sheet_text(r);
  EXPECT_EQ(sheet_text(r), one);
  r.count = 6;
  const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(r);
  ASSERT_TRUE(sheet.ok) << sheet.error;
  EXPECT_EQ(fdkeys::exercise_text(sheet.exercises[0], 7), one)
      << "a longer sheet starts with the shorter one";
  std::set<std::string> bodies;
  for (const fdkeys::exercise& e : sheet.exercises) {
    const std::string text = fdkeys::exercise_text(e, 7);
    // Cuts off the prose line, so that exercises differing only there would count as repeated.
    bodies.insert(text.substr(text.find('\n')));
  }
  EXPECT_EQ(bodies.size(), sheet.exercises.size()) << "a sheet repeats nothing";
  r.count = 1;
  r.seed = 8;
  EXPECT_NE(sheet_text(r).substr(one.find('\n')), one.substr(one.find('\n')));
}

// The second argument bounds how many schemas are tried for an exercise. The request must get past
// impossible_request, otherwise the error would be a refusal reason instead of this message, which
// counts exercises from 1.
TEST(ExerciseSheet, GivesUpAtTheBoundAndSaysSo) {
  exercise_request r = request(6, 2, normal_form::second, 2);
  const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(r, 200);
  EXPECT_FALSE(sheet.ok);
  EXPECT_TRUE(sheet.exercises.empty());
  EXPECT_EQ(sheet.error,
            "gave up on exercise 1 after 200 schemas: none of 6 attributes and "
            "2 dependencies in 2NF with 2 keys found (try another seed or "
            "other sizes)");
}

struct refusal_case {
  exercise_request request;
  const char* reason;  // "" when some schema may fit
};

// The limits in the messages can be recomputed. Each attribute goes left, right or nowhere, less
// the cases with an empty side: 3 attributes give 27 - 8 - 8 + 1 = 12 dependencies, and 4 give 50,
// so 50 is still accepted. Keys never contain one another, so 4 attributes have at most C(4,2) =
// 6, and 26 have C(26,13) = 10400600. One non-prime attribute among 5 leaves 4 for the keys, hence
// 6 again.
TEST(ImpossibleRequest, SaysWhy) {
  const refusal_case cases[] = {
      {request(1, 1),
       "1 attribute admits no dependency X -> Y with Y outside X"},
      {request(3, 13),
       "3 attributes admit only 12 distinct dependencies X -> Y (X not empty, "
       "Y not empty and outside X)"},
      {request(4, 3, std::nullopt, 7),
       "4 attributes have at most 6 candidate keys (the sets of 2 of them)"},
      {request(5, 1, normal_form::third),
       "one dependency X -> Y makes X the only key, so the relation is in "
       "BCNF"},
      {request(5, 1, std::nullopt, 2),
       "one dependency X -> Y makes X the only key"},
      {request(5, 2, std::nullopt, 3),
       "two dependencies X -> Y and V -> W leave at most 2 keys, one inside "
       "U - Y and one inside U - W"},
      {request(2, 2, normal_form::first),
       "below BCNF needs at least 3 attributes (2 attributes asked)"},
      {request(5, 4, normal_form::third, 1),
       "3NF but not BCNF needs a second key: a dependency X -> A with A prime "
       "and X no superkey makes one"},
      {request(5, 4, normal_form::second, 7),
       "in 2NF but not 3NF a relation has a non-prime attribute, which leaves "
       "room for at most 6 keys among 5 attributes"},
      {request(3, 4, normal_form::first, 2),
       "below 2NF a relation has a non-prime attribute and a composite key, "
       "which leaves room for at most 1 key among 3 attributes"},
      {request(2, 2, normal_form::boyce_codd, 2), ""},
      {request(4, 50), ""},
      {request(26, 100, normal_form::third, 10400600), ""},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(fdkeys::impossible_request(c.request), c.reason);
    // With a bound of one schema, a refused request must still report its reason and not that the
    // search gave up. For accepted requests the result is left unchecked, since a single try may
    // well miss.
    const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(c.request, 1);
    if (*c.reason != '\0') {
      EXPECT_FALSE(sheet.ok);
      EXPECT_EQ(sheet.error, c.reason);
    }
  }
}

// Every set of m distinct non-trivial dependencies over n attributes, each
// attribute occurring, by (normal form, number of keys).
std::set<std::pair<normal_form, std::size_t>> every_schema(int n,
                                                           std::size_t m) {
  // One bit per attribute: n = 3 gives binary 111. Both loops start at 1, which leaves out empty
  // sides, and the AND keeps the sides disjoint. The pool then has 2, 12 or 50 entries for n = 2,
  // 3 or 4.
  const mask all = (mask{1} << n) - 1;
  std::vector<mask_oracle::fd> pool;
  for (mask x = 1; x <= all; ++x) {
    for (mask y = 1; y <= all; ++y) {
      if ((x & y) == 0) pool.push_back({x, y});
    }
  }
  std::set<std::pair<normal_form, std::size_t>> found;
  // With fewer dependencies than m there is no combination, as for n = 2 and m = 3. Without this
  // return, pick would index past the pool and pool.size() - m below would wrap around.
  if (m > pool.size()) return found;
  std::vector<std::size_t> pick(m);
  // Combinations of m indices into pool, in increasing order.
  for (std::size_t i = 0; i < m; ++i) pick[i] = i;
  while (true) {
    mask_oracle::relation r;
    r.n = n;
    mask seen = 0;
    for (std::size_t i : pick) {
      r.deps.push_back(pool[i]);
      seen |= pool[i].lhs | pool[i].rhs;
    }
    // Schemas that leave an attribute unused are skipped, because the exercises must mention every
    // attribute.
    if (seen == all) {
      found.insert(
          {mask_oracle::form(r, all), mask_oracle::keys(r, all).size()});
    }
    // Looks from the right for an index that can still grow. With 12 entries and m = 3 the highest
    // values are 9, 10, 11, so from {0, 10, 11} the scan stops at the first index, and the next
    // combination is {1, 2, 3}.
    std::size_t i = m;
    while (i > 0 && pick[i - 1] == pool.size() - m + i - 1) --i;
    // Every index is at its highest value, so the last combination has been handled.
    if (i == 0) break;
    ++pick[i - 1];
    // Restarts the later indices right after the raised one, which keeps them increasing and
    // visits each combination once.
    for (std::size_t j = i; j < m; ++j) pick[j] = pick[j - 1] + 1;
  }
  return found;
}

TEST(ImpossibleRequest, RefusesOnlyWhatNoSchemaHasAndTheSearchFindsTheRest) {
  const normal_form forms[] = {normal_form::first, normal_form::second,
                               normal_form::third, normal_form::boyce_codd};
  for (int n : {2, 3, 4}) {
    // Four attributes stop at 3 dependencies to keep the enumeration short: C(50,3) is 19600
    // schemas, while C(50,4) would be 230300.
    for (std::size_t m = 1; m <= (n == 4 ? 3u : 4u); ++m) {
      const auto exists = every_schema(n, m);
      for (normal_form form : forms) {
        // Six is the largest number of keys that 4 attributes can have, so no larger count needs
        // trying.
        for (std::size_t k = 1; k <= 6; ++k) {
          exercise_request r = request(static_cast<std::size_t>(n), m, form, k);
          SCOPED_TRACE(std::to_string(n) + " attributes, " + std::to_string(m) +
                       " dependencies, " + fdkeys::normal_form_name(form) +
                       ", " + std::to_string(k) + " keys");
          const bool possible = exists.count({form, k}) > 0;
          // A refusal must be right, and a combination that exists must be found within the
          // default bound. A request that is neither refused nor possible is let through
          // unchecked: impossible_request need not recognise every hopeless case.
          if (!fdkeys::impossible_request(r).empty()) {
            EXPECT_FALSE(possible) << "refused, but a schema has it";
          } else if (possible) {
            const fdkeys::exercise_sheet sheet = fdkeys::make_exercises(r);
            EXPECT_TRUE(sheet.ok) << sheet.error;
          }
        }
      }
    }
  }
}

// The arguments exclude the program name, which the test puts in front, and the error is the bare
// message without the prefix and the help hint.
struct option_case {
  std::vector<const char*> args;
  const char* error;  // "" when accepted
};

// Covers missing, repeated, unknown and out-of-range options. 18446744073709551616 is 2^64, one
// more than the largest seed, so it must be refused and not wrap to 0.
TEST(ExerciseOptions, RefusesOnOneLine) {
  const option_case cases[] = {
      {{"--seed"}, "option '--seed' needs a value"},
      {{"--seed", "1", "--seed", "2"}, "option '--seed' given more than once"},
      {{"--form=2NF", "--form=3NF"}, "option '--form' given more than once"},
      {{"--seed", "1", "2"},
       "unexpected argument '2'; fdexercise reads no input"},
      {{"--seed=-1"},
       "--seed needs a whole number from 0 to "
       "18446744073709551615, not '-1'"},
      {{"--seed", "18446744073709551616"},
       "--seed needs a whole number from 0 to 18446744073709551615, not "
       "'18446744073709551616'"},
      {{"--attributes", "27"},
       "--attributes needs a number from 1 to 26, not '27'"},
      {{"--attributes=0"}, "--attributes needs a number from 1 to 26, not '0'"},
      {{"--dependencies", "x"},
       "--dependencies needs a number from 1 to 100, not 'x'"},
      {{"--form", "4NF"}, "--form needs 1NF, 2NF, 3NF or BCNF, not '4NF'"},
      {{"--form", "bcnf"}, "--form needs 1NF, 2NF, 3NF or BCNF, not 'bcnf'"},
      {{"--keys", "0"}, "--keys needs a whole number of at least 1, not '0'"},
      {{"--count", "1001"},
       "--count needs a number from 1 to 1000, not '1001'"},
      {{"--output-dir="}, "option '--output-dir' needs a value"},
      {{"--help=1"}, "option '--help' takes no value"},
      {{"--frm", "2NF"}, "unknown option '--frm'"},
      {{"7"}, "unexpected argument '7'; fdexercise reads no input"},
      {{"--seed", "1\n2"},
       "--seed needs a whole number from 0 to 18446744073709551615, not '1?2'"},
  };
  for (const option_case& c : cases) {
    std::vector<const char*> argv = {"fdexercise"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.error);
    const fdkeys::exercise_parse_result r = fdkeys::parse_exercise_command_line(
        static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(r.what, fdkeys::exercise_parse_result::action::refuse);
    // The whole message is compared, including its single newline at the end. A newline inside a
    // value is shown as '?', which keeps the message on one line.
    EXPECT_EQ(r.error, std::string("fdexercise: ") + c.error +
                           " (see fdexercise --help)\n");
  }
}

TEST(ExerciseOptions, ReadsEveryValueInBothSpellings) {
  const char* argv[] = {"fdexercise",
                        "--seed=18446744073709551615",
                        "--attributes",
                        "7",
                        "--dependencies=9",
                        "--form",
                        "3NF",
                        "--keys=2",
                        "--count",
                        "3",
                        "--output-dir",
                        "sheet"};
  // The count must match the 12 entries of argv, the program name included.
  const fdkeys::exercise_parse_result r =
      fdkeys::parse_exercise_command_line(12, argv);
  ASSERT_EQ(r.what, fdkeys::exercise_parse_result::action::run) << r.error;
  const exercise_request& q = r.options.request;
  EXPECT_EQ(q.seed, UINT64_MAX);
  EXPECT_TRUE(r.options.seed_given);
  EXPECT_EQ(q.attributes, 7u);
  EXPECT_EQ(q.dependencies, 9u);
  // Comparing the optional with a plain value also fails when it is empty, so no separate check is
  // needed for form and keys.
  EXPECT_EQ(q.form, normal_form::third);
  EXPECT_EQ(q.keys, 2u);
  EXPECT_EQ(q.count, 3u);
  EXPECT_EQ(r.options.output_dir, "sheet");

  const char* none[] = {"fdexercise"};
  const fdkeys::exercise_parse_result d =
      fdkeys::parse_exercise_command_line(1, none);
  // Without arguments the seed is marked as not given, form and keys stay open, and the sizes fall
  // back to 5 attributes and 4 dependencies.
  EXPECT_FALSE(d.options.seed_given);
  EXPECT_FALSE(d.options.request.form);
  EXPECT_FALSE(d.options.request.keys);
  EXPECT_EQ(d.options.request.attributes, 5u);
  EXPECT_EQ(d.options.request.dependencies, 4u);
}

}  // namespace
