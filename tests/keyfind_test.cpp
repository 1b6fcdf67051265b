// keyfind_test.cpp - Closure, the superkey test, key reduction and the
// enumeration of keys.
//
// Dependency sets are typed in the notation, members separated by "; ";
// results are compared in written form, lines joined by "; " likewise.

#include "keyfind/keyfind.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "library/fdio.h"
#include "test_util.h"

namespace {

// Adds the full stop that ends a set in the notation, so the tables leave it out; "" becomes "."
// and stands for the empty set.
func_dep_set deps(const std::string& text) { return fdset(text + "."); }

// Asks whether the set f implies the single dependency x, 1 for yes and 0 for no. The texts are
// parsed when the test runs, which lets the table be constexpr.
struct member_case {
  const char* f;
  const char* x;
  int expected;
  const char* why;
};

// In the row with the chain against the set order, the closure starts as {C}. {B} -> {A} is looked
// at first and cannot be used yet, {C} -> {B} then adds B, and only a second pass adds A. An
// implementation with a single pass would answer 0 there.
constexpr member_case member_cases[] = {
    {"", "{A,B} -> {A}", 1, "empty f: the right side lies in the left"},
    {"", "{A} -> {B}", 0, "empty f: nothing is gained"},
    {"", "{A} -> {}", 1, "an empty right side always follows"},
    {"", "{} -> {}", 1, "empty sides"},
    {"{A} -> {B}", "{C} -> {}", 1, "an empty right side always follows"},
    {"{} -> {A}", "{B} -> {A}", 1,
     "an empty left side applies from the first pass on"},
    {"{} -> {A}", "{} -> {A,B}", 0, "only A comes from nothing"},
    {"{B} -> {A}; {C} -> {B}", "{C} -> {A}", 1,
     "a chain against the set order takes a second pass"},
    {"{A} -> {B}; {B} -> {C}", "{A} -> {C}", 1,
     "a dependency made usable earlier in the same pass"},
    {"{A} -> {B}", "{B} -> {A}", 0, "dependencies are one-way"},
    {"{A,B} -> {C}", "{A} -> {C}", 0, "the whole left side is needed"},
    {"{A,B} -> {C}; {C} -> {D}", "{A,B} -> {D}", 1, "a compound left side"},
    {"{A} -> {B,C}; {C,D} -> {E}", "{A,D} -> {A,B,C,D,E}", 1,
     "part of a right side joins another left side"},
};

TEST(Member, ClosureDecides) {
  for (const member_case& c : member_cases) {
    SCOPED_TRACE(c.why);
    // EXPECT lets the remaining rows run after a failure, and the trace names the row by its
    // reason.
    EXPECT_EQ(member(deps(c.f), dep(c.x)), c.expected)
        << "f = " << c.f << ", x = " << c.x;
  }
}

// The fields stand in the order of the arguments of key(): does k determine all of a under f? a
// and k are both sets, so swapping them would still compile.
struct key_case {
  const char* a;
  const char* f;
  const char* k;
  int expected;
  const char* why;
};

// In the last row {A} gains B and nothing more; {A,B} does not cover {A,B,C}, so the answer is 0.
constexpr key_case key_cases[] = {
    {"{A}", "", "{A,B}", 1, "a inside k, whatever f"},
    {"{A,B}", "", "{A,B}", 1, "a equal to k"},
    {"{}", "{A} -> {B}", "{}", 1, "an empty a always holds"},
    {"{}", "", "{C}", 1, "an empty a always holds"},
    {"{A,B}", "{A} -> {B}", "{A}", 1, "k determines a"},
    {"{A,B}", "{A} -> {B}", "{B}", 0, "k is on the left side, a on the right"},
    {"{A,B,C}", "{A} -> {B}", "{A}", 0, "C is not reached"},
};

TEST(Key, SuperkeyTest) {
  for (const key_case& c : key_cases) {
    SCOPED_TRACE(c.why);
    const attribute_set a = attrs(c.a);
    const attribute_set k = attrs(c.k);
    // The result is compared with exactly 1 or 0, so another nonzero value for yes would fail.
    EXPECT_EQ(key(a, deps(c.f), k), c.expected)
        << "a = " << c.a << ", f = " << c.f << ", k = " << c.k;
  }
}

// expected is the written form of the reduced key, compared as text. Where several minimal keys
// exist, it names the one that the order of dropping leads to.
struct reduction_case {
  const char* a;
  const char* f;
  const char* k;
  const char* expected;
  const char* why;
};

// Trace of the row ending in {B,D}, from {A,B,C,D}: without A, D still gives A, so A goes. Without
// B nothing gives B, so it stays. Without C, {B,D} gives A and then C, so C goes. Without D only
// {B} is left, which gains nothing, so D stays. {A,B} is a key too, but trying A first rules it
// out.
constexpr reduction_case reduction_cases[] = {
    {"{A}", "{A} -> {B}", "{}", "{}", "an empty k stays empty"},
    {"{}", "{A} -> {B}", "{A,B}", "{}", "an empty a lets every attribute go"},
    {"{A,B,C}", "{A} -> {B}", "{A,B}", "{A,B}",
     "k does not determine a: returned unchanged"},
    {"{A,B}", "{A} -> {B}; {B} -> {A}", "{A,B}", "{B}",
     "greedy: A goes first, then B must stay"},
    {"{A,B,C,D}", "{A,B} -> {C}; {C} -> {D}; {D} -> {A}", "{A,B,C,D}", "{B,D}",
     "A dropped, B kept, C dropped, D kept"},
    {"{1,B,b}", "{1} -> {B}; {B} -> {b}; {b} -> {1}", "{1,B,b}", "{b}",
     "byte order: 1, then B, then b is tried"},
    {"{1,B,b}", "{b} -> {B}; {B} -> {b}; {1} -> {b}", "{1,B,b}", "{1}",
     "the only key"},
    {"{A,B,C}", "{A} -> {B}", "{A,B,C}", "{A,C}", "C is in every key"},
    {"{A,B}", "{} -> {A}", "{A,B}", "{B}", "A comes from nothing"},
};

// A k that does not determine a comes back whole: with {A} -> {B}, k = {A,B} keeps B although A
// gives it, because C of a is never reached.
TEST(MinimalKey, DropsGreedilyInAttributeOrder) {
  for (const reduction_case& c : reduction_cases) {
    SCOPED_TRACE(c.why);
    const attribute_set a = attrs(c.a);
    const attribute_set k = attrs(c.k);
    EXPECT_EQ(written(minimal_key(a, deps(c.f), k)), c.expected)
        << "a = " << c.a << ", f = " << c.f << ", k = " << c.k;
  }
}

// keys lists all candidate keys in set order, separated by "; ", so a row fails on a missing key,
// an extra one or a wrong order.
struct enumeration_case {
  const char* input;
  const char* keys;
  const char* why;
};

// For {A,B} -> {C}; {C} -> {D}; {D} -> {A}, B is on no right side and so is in every key. Alone it
// gains nothing, but with any one of A, C or D it reaches the other two, which gives the three
// keys.
constexpr enumeration_case enumeration_cases[] = {
    {"", "{}", "no dependencies: the empty key"},
    {"{A} -> {B}", "{A}", "one dependency"},
    {"{B} -> {A}; {A,B} -> {C}; {A} -> {C}", "{B}", "an extraneous attribute"},
    {"{A} -> {B}; {B} -> {C}; {C} -> {A}", "{A}; {B}; {C}",
     "{B} found while {C} is processed; {C} is removed by value"},
    {"{A,B} -> {C}; {C} -> {D}; {D} -> {A}", "{A,B}; {B,C}; {B,D}",
     "keys found in reverse order"},
    {"{A} -> {B}; {B} -> {A}; {C} -> {D}", "{A,C}; {B,C}",
     "right-only D in no key, C in every key"},
    {"{A} -> {B,C,D}; {B} -> {A}; {C} -> {A}; {D} -> {A}", "{A}; {B}; {C}; {D}",
     "two keys found in one iteration"},
    {"{EmpNo} -> {Name,Dept}; {Dept} -> {Mgr}; {Mgr} -> {Dept}", "{EmpNo}",
     "long names"},
    {"{b} -> {B}; {B} -> {b}; {1} -> {b}", "{1}", "digits, capitals, small"},
    {"{} -> {A}; {B} -> {C}", "{B}", "an empty left side yields no new key"},
    {"{} -> {A}", "{}", "the empty set determines everything"},
    {"{A} -> {}", "{A}", "an empty right side"},
    {"{} -> {}", "{}", "empty sides only"},
};

TEST(CandidateKeys, EveryKeyInSetOrder) {
  for (const enumeration_case& c : enumeration_cases) {
    SCOPED_TRACE(c.why);
    const func_dep_set fs = deps(c.input);
    // The relation is taken from the dependencies themselves, so an attribute that no dependency
    // mentions cannot appear in a key.
    EXPECT_EQ(written(candidate_keys(fs, universe(fs))), lines(c.keys))
        << c.input;
  }
}

// In the last case C appears only on a left side and B only on a right side, while A is on both
// and is still listed once.
TEST(Universe, BothSidesOfEveryDependency) {
  EXPECT_EQ(written(universe(deps(""))), "{}");
  EXPECT_EQ(written(universe(deps("{} -> {}"))), "{}");
  EXPECT_EQ(written(universe(deps("{C} -> {}; {} -> {B}; {A,D} -> {A}"))),
            "{A,B,C,D}");
}

// What a caller can see of a set: its record, its count of handles and its
// members.
struct set_snapshot {
  // A bare pointer, compared by address and never followed later; it takes no share, so the
  // snapshot does not change the count it records.
  const shead* record;
  int refcount;
  std::string text;
};

// A template, so that attribute sets and dependency sets go through the same steps. The text is a
// copy, which later changes to the set cannot reach.
template <class S>
set_snapshot snapshot(const S& s) {
  return {record_of(s), record_of(s)->refcount, written(s)};
}

template <class S>
void expect_unchanged(const S& s, const set_snapshot& before,
                      const char* what) {
  SCOPED_TRACE(what);
  // An equal copy put in place of the record would still pass the comparison of the text; the
  // address shows the difference.
  EXPECT_EQ(record_of(s), before.record);
  EXPECT_EQ(record_of(s)->refcount, before.refcount) << "a share was kept";
  EXPECT_EQ(written(s), before.text);
}

TEST(KeyFunctions, LeaveTheirArgumentsAlone) {
  const func_dep_set f = deps("{A,B} -> {C}; {C} -> {D}; {D} -> {A}");
  const func_dep x = dep("{B,C} -> {A,D}");
  const attribute_set a = universe(f);
  const attribute_set k = a + attribute_set();  // its own record
  // Taken only once all the sets exist, because a further handle made on one of these records
  // would change its count and look like a share kept by the functions under test.
  const set_snapshot f0 = snapshot(f), a0 = snapshot(a), k0 = snapshot(k),
                     left0 = snapshot(x.lhs()), right0 = snapshot(x.rhs());

  // The results are checked too, so a function that leaves its arguments alone by doing nothing
  // does not pass. Temporaries end with each statement, and the handles they hold are gone before
  // the counts are compared. Here {B,C} gives D through C and A through D, so x follows.
  EXPECT_EQ(member(f, x), 1);
  EXPECT_EQ(key(a, f, k), 1);
  EXPECT_EQ(written(minimal_key(a, f, k)), "{B,D}");
  EXPECT_EQ(written(candidate_keys(f, a)), lines("{A,B}; {B,C}; {B,D}"));
  EXPECT_EQ(written(universe(f)), "{A,B,C,D}");

  expect_unchanged(f, f0, "f");
  expect_unchanged(a, a0, "a");
  expect_unchanged(k, k0, "k");
  expect_unchanged(x.lhs(), left0, "x.lhs()");
  expect_unchanged(x.rhs(), right0, "x.rhs()");
  // Each chain is checked with the comparison for its own kind of member, attributes for k and
  // dependencies for f.
  expect_valid_chain(k, attributecmp);
  expect_valid_chain(f, func_depcmp);
}

}  // namespace
