// engine_keys_test.cpp - The engine's key search against the brute-force
// oracle and keyfind's enumeration; its limit, progress and origins.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/keys.h"
#include "engine_test_util.h"
#include "keyfind/keyfind.h"
#include "oracle.h"

namespace {

using engine_test::listed;
using engine_test::schema_of;

// With the variable unset the seed is fixed, so repeated runs see the same cases. Base 0 lets it
// be written in decimal, hex or octal, so 010 means 8, and text that does not start with a number
// gives seed 0.
std::uint32_t base_seed() {
  const char* s = std::getenv("FDKEYS_ORACLE_SEED");
  return s != nullptr ? static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0))
                      : 20251222u;
}

// Returns only the key list and drops the result's complete flag, so a search that was cut short
// shows up here only as missing keys in the compared text.
std::string engine_keys(const fdkeys::schema& s,
                        const fdkeys::key_search_options& o = {}) {
  return listed(s, fdkeys::candidate_keys(s, o).keys);
}

// The result is compared with the engine's text as a whole, so the order of the keys must match
// too, not just the set of them.
std::string keyfind_keys(const func_dep_set& fs) {
  return written(candidate_keys(fs, universe(fs)));
}

// n pairs {Ai} -> {Bi}, {Bi} -> {Ai}: 2^n keys.
std::string pairs(int n) {
  // A key takes one attribute from each pair, so pairs(4) has 2^4 = 16 keys. The final '.' ends
  // the input; a caller that adds dependencies must remove it first and put it back.
  std::string text;
  for (int i = 0; i < n; ++i) {
    const std::string a = "A" + std::to_string(i);
    const std::string b = "B" + std::to_string(i);
    text += "{" + a + "} -> {" + b + "}, {" + b + "} -> {" + a + "}\n";
  }
  return text + ".";
}

struct key_case {
  const char* input;
  // The keys must stand in the order in which the engine lists them, since the comparison is
  // between whole texts.
  const char* keys;  // "; " between keys
  const char* why;
};

// In the fifth case {A,C} is a key, and {B} -> {A} leads from it to ({A,C} - {A}) | {B} = {B,C}.
// In the case with B10 and B9, B10 comes first because '1' sorts before '9'.
constexpr key_case key_cases[] = {
    {".", "{}", "no attributes: the empty key"},
    {"{} -> {A}.", "{}", "{}+ = U: the empty key"},
    {"{} -> {A}, {B} -> {C}.", "{B}", "an empty left side holds always"},
    {"{A} -> {A}, {B} -> {B}.", "{A,B}", "trivial dependencies only"},
    {"{A} -> {B}, {B} -> {A}, {A,C} -> {D}.", "{A,C}; {B,C}",
     "a key reached only through another dependency's right side"},
    {"{A,B} -> {C}, {C} -> {B}.", "{A,B}; {A,C}", "overlapping keys"},
    {"{B10} -> {B9}, {B9} -> {B10}.", "{B10}; {B9}", "byte order of names"},
    {"{A}->{B,C}, {B}->{A}, {C,D}->{E}, {E}->{D}.",
     "{A,D}; {A,E}; {B,D}; {B,E}", "keys from several dependencies"},
};

TEST(EngineKeys, KnownCases) {
  for (const key_case& c : key_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(engine_keys(schema_of(c.input)), lines(c.keys)) << c.input;
  }
}

// The generator's sets have cycles, empty sides, repeats and long names.
TEST(EngineKeys, AgreeWithOracleAndKeyfindOnSeededSets) {
  oracle::generator gen(base_seed());
  for (int i = 0; i < 3000; ++i) {
    const oracle::random_case c = gen.next(i % 3 == 0 ? 16 : 10, 18);
    const func_dep_set fs = fdset(c.text);
    const fdkeys::schema s = fdkeys::schema_from_library(fs);
    // The empty key is written as "{}", so brute is empty only before the first key and the test
    // for the separator holds even then.
    std::string brute;
    for (const oracle::names& k : oracle::brute_force_keys(c.deps)) {
      brute += (brute.empty() ? "" : "\n") + oracle::braced(k);
    }
    const std::string got = engine_keys(s);
    ASSERT_EQ(got, brute) << c.text;
    ASSERT_EQ(got, keyfind_keys(fs)) << c.text;
    // The default options may choose a method by themselves, so each one is also forced, to cover
    // both on the same input.
    for (const auto method : {fdkeys::key_search_method::lucchesi_osborn,
                              fdkeys::key_search_method::all_subsets}) {
      fdkeys::key_search_options o;
      o.method = method;
      ASSERT_EQ(engine_keys(s, o), brute)
          << c.text << " by method " << static_cast<int>(method);
    }
  }
}

// Many keys over about twenty attributes, where the search hands over to
// the table of subsets: pairs give 2^n keys, random dependencies over them
// join and cut keys; attributes outside every right side are in every key.
TEST(EngineKeys, MethodsAgreeOnSetsRichInKeys) {
  // The offset keeps this random stream apart from the one at base_seed() that the test on wider
  // sets draws from.
  std::mt19937 rng(base_seed() + 2);
  // Both bounds are included. The standard fixes the output of mt19937 but not that of the
  // distribution, so one seed can give other cases with another standard library.
  auto pick = [&rng](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  for (int i = 0; i < 40; ++i) {
    // Five to ten pairs alone give 32 to 1024 keys, over 10 to 20 attributes.
    const std::size_t pair_count = pick(5, 10);
    std::string text = pairs(static_cast<int>(pair_count));
    text.pop_back();  // the '.'
    // Even numbers name the A side and odd ones the B side of pair a / 2, so 7 is B3. Drawing from
    // 0 to 2 * pair_count - 1 therefore reaches both sides of each pair.
    auto name = [&](std::size_t a) {
      return (a % 2 == 0 ? "A" : "B") + std::to_string(a / 2 % pair_count);
    };
    for (std::size_t extra = pick(0, 12); extra > 0; --extra) {
      // The F names occur only on left sides, so nothing derives them and each one used is in
      // every key. The G names occur only on right sides, so they are in no key.
      text += "{" + name(pick(0, 2 * pair_count - 1)) + "," +
              name(pick(0, 2 * pair_count - 1)) + ",F" +
              std::to_string(pick(0, 2)) + "} -> {" +
              name(pick(0, 2 * pair_count - 1)) + ",G" +
              std::to_string(pick(0, 3)) + "}\n";
    }
    const fdkeys::schema s = schema_of(text + ".");
    // The method's enumerator value is the index, so the values of the three methods must lie
    // within 0 to 2; a further method needs a larger array.
    std::string by_method[3];
    for (const auto method : {fdkeys::key_search_method::automatic,
                              fdkeys::key_search_method::lucchesi_osborn,
                              fdkeys::key_search_method::all_subsets}) {
      fdkeys::key_search_options o;
      o.method = method;
      const fdkeys::key_search_result r = fdkeys::candidate_keys(s, o);
      ASSERT_TRUE(r.complete);
      by_method[static_cast<int>(method)] = listed(s, r.keys);
    }
    ASSERT_EQ(by_method[0], by_method[1]) << text;
    ASSERT_EQ(by_method[2], by_method[1]) << text;
  }
}

// Beyond the oracle's reach: wider schemas, compared with keyfind. Small
// cycles give many keys (their lengths multiply, kept to a two hundred so
// that keyfind stays quick); random dependencies over them join and cut keys.
TEST(EngineKeys, AgreeWithKeyfindOnWiderSets) {
  std::mt19937 rng(base_seed());
  auto pick = [&rng](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  std::size_t most = 0;
  for (int i = 0; i < 60; ++i) {
    const std::size_t n = pick(16, 30);
    auto name = [](std::size_t a) { return "N" + std::to_string(a); };
    std::string text;
    std::size_t product = 1;
    // Each round adds one cycle over the next len names: a = 4 and len = 3 give N4 -> N5 -> N6 ->
    // N4. A key of the cycles alone takes one name from each, so product counts those keys and is
    // kept at 64 or less: at 27, another 3 would make 81, so len becomes 1. A cycle of one is {N}
    // -> {N}, which is trivial but still brings the name into the universe.
    for (std::size_t a = 0; a < n;) {
      std::size_t len = std::min(pick(1, 3), n - a);
      if (product * len > 64) len = 1;
      product *= len;
      for (std::size_t j = 0; j < len; ++j) {
        text += "{" + name(a + j) + "} -> {" + name(a + (j + 1) % len) + "}\n";
      }
      a += len;
    }
    for (std::size_t extra = pick(0, n / 3); extra > 0; --extra) {
      text += "{" + name(pick(0, n - 1)) + "," + name(pick(0, n - 1)) +
              "} -> {" + name(pick(0, n - 1)) + "}\n";
    }
    const func_dep_set fs = fdset(text + ".");
    const fdkeys::schema s = fdkeys::schema_from_library(fs);
    const fdkeys::key_search_result r = fdkeys::candidate_keys(s);
    most = std::max(most, r.keys.size());
    ASSERT_EQ(listed(s, r.keys), keyfind_keys(fs)) << text;
  }
  // Guards the generator rather than the engine: if a change to it left only schemas with few
  // keys, the comparisons above would still pass but test little.
  EXPECT_GT(most, 30u) << "the cases should include many-key schemas";
}

TEST(EngineKeys, MaxKeysKeepsTheFirstFoundAndSaysTheListIsCut) {
  const fdkeys::schema s = schema_of(pairs(4));  // 16 keys
  const fdkeys::key_search_result all = fdkeys::candidate_keys(s);
  ASSERT_EQ(all.keys.size(), 16u);
  ASSERT_TRUE(all.complete);
  struct limit_case {
    std::size_t max_keys;
    std::size_t kept;
    bool complete;
  };
  // The edge is at 15, 16 and 17. A limit equal to the number of keys still counts as complete, so
  // reaching the limit is not enough to call the list cut; there must be another key beyond it.
  for (const limit_case& c :
       {limit_case{1, 1, false}, limit_case{5, 5, false},
        limit_case{15, 15, false}, limit_case{16, 16, true},
        limit_case{17, 16, true}}) {
    SCOPED_TRACE(c.max_keys);
    fdkeys::key_search_options o;
    o.max_keys = c.max_keys;
    const fdkeys::key_search_result r = fdkeys::candidate_keys(s, o);
    EXPECT_EQ(r.keys.size(), c.kept);
    EXPECT_EQ(r.complete, c.complete);
    EXPECT_TRUE(
        std::is_sorted(r.keys.begin(), r.keys.end(), fdkeys::set_order()));
    // Checks that each kept key is a real one, without fixing which of the 16 a cut search
    // returns.
    for (const fdkeys::attribute_set& k : r.keys) {
      EXPECT_NE(std::find(all.keys.begin(), all.keys.end(), k), all.keys.end())
          << engine_test::braced(s, k);
    }
  }
}

TEST(EngineKeys, ProgressSeesEveryNewKeyAndCanStopTheSearch) {
  const fdkeys::schema s = schema_of(pairs(6));  // 64 keys
  std::size_t calls = 0;
  std::size_t last = 0;
  fdkeys::key_search_options o;
  o.progress = [&](std::size_t found) {
    // Equal counts are allowed, so the search may report more than once between two new keys; a
    // count that falls is an error.
    EXPECT_GE(found, last);
    last = found;
    ++calls;
    return true;
  };
  EXPECT_TRUE(fdkeys::candidate_keys(s, o).complete);
  EXPECT_EQ(last, 64u);
  EXPECT_GE(calls, 64u);

  // The callback first returns false at 10, and the key that brought the count there stays in the
  // result, hence exactly 10 keys.
  o.progress = [](std::size_t found) { return found < 10; };
  const fdkeys::key_search_result cut = fdkeys::candidate_keys(s, o);
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(cut.keys.size(), 10u);

  // The table of subsets reports and stops too, with keys of the list.
  const fdkeys::key_search_result all = fdkeys::candidate_keys(s);
  o.method = fdkeys::key_search_method::all_subsets;
  // Needs the reset: last still holds 64 from the first run, and the first smaller count would
  // fail the check in the callback.
  last = 0;
  o.progress = [&](std::size_t found) {
    EXPECT_GE(found, last);
    last = found;
    return true;
  };
  EXPECT_EQ(listed(s, fdkeys::candidate_keys(s, o).keys), listed(s, all.keys));
  EXPECT_EQ(last, 64u);
  o.progress = [](std::size_t found) { return found < 10; };
  const fdkeys::key_search_result stopped = fdkeys::candidate_keys(s, o);
  EXPECT_FALSE(stopped.complete);
  for (const fdkeys::attribute_set& k : stopped.keys) {
    EXPECT_NE(std::find(all.keys.begin(), all.keys.end(), k), all.keys.end());
  }
}

TEST(EngineKeys, OriginsExplainEachKey) {
  const fdkeys::schema s =
      schema_of("{A}->{B,C}, {B}->{A}, {C,D}->{E}, {E}->{D}, {A,E}->{F}.");
  fdkeys::key_search_options o;
  o.record_origins = true;
  const fdkeys::key_search_result r = fdkeys::candidate_keys(s, o);
  // Origins match keys by index, so whatever orders the keys must move their origins along with
  // them.
  ASSERT_EQ(r.origins.size(), r.keys.size());
  std::size_t from_universe = 0;
  for (std::size_t i = 0; i < r.keys.size(); ++i) {
    SCOPED_TRACE(engine_test::braced(s, r.keys[i]));
    const fdkeys::key_origin& why = r.origins[i];
    if (why.from_universe) {
      ++from_universe;
      // The whole universe reduces to {B,E}: A follows from B, C from A, D from E, and F from A
      // and E, while B and E cannot go.
      EXPECT_EQ(fdkeys::reduce_to_key(s, s.all()), r.keys[i]);
      continue;
    }
    const fdkeys::dependency& d = s.dependencies().at(why.dependency);
    // From the known key {B,E}, {C,D} -> {E} gives ({B,E} - {E}) | {C,D} = {B,C,D}. That is a
    // superkey but not minimal, since B yields C through A, and it reduces to the key {B,D}.
    EXPECT_EQ(why.superkey, (why.known_key - d.rhs) | d.lhs);
    EXPECT_EQ(fdkeys::reduce_to_key(s, why.superkey), r.keys[i]);
  }
  // Only the first key can start from the universe; each other key must name the known key and the
  // dependency that led to it.
  EXPECT_EQ(from_universe, 1u);
}

TEST(EngineKeys, ReduceToKeyMatchesMinimalKey) {
  std::mt19937 rng(base_seed() + 1);
  for (int i = 0; i < 1000; ++i) {
    const func_dep_set fs = engine_test::random_dependencies(rng, 12, 10);
    const fdkeys::schema s = fdkeys::schema_from_library(fs);
    // Sparse and dense starts: small superkeys are reduced by closures,
    // large ones by the test of what lies outside them.
    fdkeys::attribute_set start = s.empty_set();
    // Runs from 1 to 5, so each attribute enters start with a chance between 1/6 and 5/6. Nothing
    // makes start a superkey, so both sides must also agree on starts that are not.
    const unsigned in_six = 1 + static_cast<unsigned>(i % 5);
    for (std::size_t a = 0; a < s.attribute_count(); ++a) {
      if (rng() % 6 < in_six)
        start.insert(static_cast<fdkeys::attribute_id>(a));
    }
    const attribute_set u = universe(fs);
    ASSERT_EQ(engine_test::braced(s, fdkeys::reduce_to_key(s, start)),
              written(minimal_key(u, fs, engine_test::to_library(s, start))))
        << written(fs) << "from " << engine_test::braced(s, start);
  }
}

// Superkeys of more than 64 attributes are reduced by halving runs of
// them; the key must still be the one-at-a-time ascending reduction's. Long
// chains (N0 -> N1 -> ...) beside random dependencies make both long runs
// that go at once and runs cut down to single attributes.
TEST(EngineKeys, ReduceToKeyByHalvingMatchesMinimalKey) {
  std::mt19937 rng(base_seed() + 2);
  for (int i = 0; i < 20; ++i) {
    const std::size_t n = 80 + static_cast<std::size_t>(rng() % 120);
    auto name = [&](std::size_t a) { return "N" + std::to_string(a); };
    auto some = [&] { return name(static_cast<std::size_t>(rng() % n)); };
    std::string text;
    for (std::size_t a = 0; a + 1 < n; ++a) {
      if (rng() % 4 != 0)
        text += "{" + name(a) + "} -> {" + name(a + 1) + "}\n";
    }
    for (std::size_t d = 0; d < n / 2; ++d) {
      text += "{" + some() + "," + some() + "} -> {" + some() + "}\n";
    }
    const func_dep_set fs = fdset(text + ".");
    const fdkeys::schema s = fdkeys::schema_from_library(fs);
    fdkeys::attribute_set start = s.all();
    if (i % 2 == 1) {
      // Ids follow the byte order of names, where N10 comes before N2, so the gaps fall at
      // scattered places in the chains. Of 80 attributes this takes out 12 and leaves 68, still
      // above 64.
      for (std::size_t a = 0; a < s.attribute_count(); a += 7) {
        start.erase(static_cast<fdkeys::attribute_id>(a));
      }
    }
    const fdkeys::attribute_set key = fdkeys::reduce_to_key(s, start);
    const attribute_set u = universe(fs);
    const ::attribute_set from = engine_test::to_library(s, start);
    // The leading :: is needed because the local variable key hides the library's function of that
    // name.
    if (::key(u, fs, from) == 0) continue;  // no superkey: kept as it is
    // Makes sure the start is large enough for the halving; a smaller one would pass without
    // testing it.
    ASSERT_GT(start.count(), 64u);
    ASSERT_EQ(engine_test::braced(s, key), written(minimal_key(u, fs, from)))
        << written(fs);
  }
}

TEST(EngineKeys, PrimeAttributesComeFromEveryKey) {
  // Only the smallest keys, or one key, would leave B non-prime.
  const fdkeys::schema s = schema_of("{A} -> {B}, {B} -> {A}, {A,C} -> {D}.");
  const fdkeys::prime_split p =
      fdkeys::split_prime(s, fdkeys::candidate_keys(s).keys);
  // The keys are {A,C} and {B,C}, and their union is the prime part. D occurs only on a right
  // side, so no key holds it.
  EXPECT_EQ(engine_test::braced(s, p.prime), "{A,B,C}");
  EXPECT_EQ(engine_test::braced(s, p.nonprime), "{D}");
}

}  // namespace
