// fdfamily_test.cpp - Trivial implication, unification, family insertion and
// the saturation of families.
//
// Dependencies and families are typed in the notation, members separated by
// "; "; results are compared in written form, lines joined by "; " likewise.
// The call counts pin the structure of the saturation, which the keys alone
// do not show: a missing widening or a pass too few changes the family and
// the counts long before it changes a key.

#include "fdfamily/fdfamily.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

#include "library/fdio.h"
#include "test_util.h"

namespace {

// Checks the family functions from the bottom up: ImpliedBy and Unify on two dependencies,
// AddToFamily and TakeNewFD on a family and a newcomer, then SimplifyFamily and FamilyKeys on
// whole families. Table rows are parsed from text, run, and written back to text for comparison;
// this helper adds the period that closes a typed family. SimplifyFamily is handed families
// already put through with_all, while FamilyKeys takes them as typed. The counters behind
// CallCounts are shared, so a test clears them just before the calls it measures and reads them
// before the next family call.
func_dep_set family(const std::string& text) { return fdset(text + "."); }

// x with the dependency from all its attributes to all of them.
func_dep_set with_all(const func_dep_set& x) {
  // Starts empty, so the empty family yields {} -> {}, the one member that the first saturation
  // row works on. For {A} -> {B} it grows to {A,B}.
  attribute_set all;
  func_dep_set_iterator next(x);
  while (const func_dep* d = next()) all = all + d->lhs() + d->rhs();
  // The sum has fresh storage, so x stays as it was. A member that is already there is merged: {A}
  // -> {B}; {A,B} -> {A,B} has two members before and after.
  return x + func_dep_set(func_dep(all, all));
}

// One pass of the saturation: TakeNewFD with each member of the family as
// it was when the pass began.
func_dep_set one_pass(const func_dep_set& start) {
  // Shares the storage of start, so the walk below depends on TakeNewFD returning a new family; an
  // insertion into its argument would change start under its own iterator.
  func_dep_set newfam = start;
  // Walks start and not newfam: a member pruned earlier in the pass still takes its turn, and a
  // member gained during the pass waits for the next one.
  func_dep_set_iterator next(start);
  while (const func_dep* d = next()) newfam = TakeNewFD(newfam, *d);
  return newfam;
}

// The result is 1 when the left side of fd2 lies inside that of fd1 and the right side of fd1 lies
// inside that of fd2. For {A,B} -> {C} from {A} -> {C,D}, {A} is inside {A,B} and {C} is inside
// {C,D}.
struct implied_case {
  const char* fd1;
  const char* fd2;
  int expected;
  const char* why;
};

// Rows two and three are one pair in both orders, which pins the argument that is the conclusion.
// An empty left side in fd2 passes the left test whatever fd1 has there.
constexpr implied_case implied_cases[] = {
    {"{A} -> {B}", "{A} -> {B}", 1, "every dependency follows from itself"},
    {"{A,B} -> {C}", "{A} -> {C,D}", 1, "larger left side, smaller right"},
    {"{A} -> {C,D}", "{A,B} -> {C}", 0, "the other way round"},
    {"{A} -> {B}", "{A} -> {C}", 0, "different right sides"},
    {"{A} -> {B}", "{} -> {A,B}", 1, "an empty left side"},
    {"{A} -> {}", "{} -> {}", 1, "empty sides"},
    {"{A,B} -> {A,B}", "{A} -> {A,B}", 1, "all -> all follows from a key"},
    {"{} -> {A}", "{A} -> {A}", 0, "left side of fd2 not inside fd1's"},
};

TEST(ImpliedBy, FirstFollowsTriviallyFromSecond) {
  for (const implied_case& c : implied_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ImpliedBy(dep(c.fd1), dep(c.fd2)), c.expected)
        << c.fd1 << " from " << c.fd2;
  }
}

// The expected left side is that of fd1 plus whatever fd2 needs that the right side of fd1 does
// not supply; the expected right side is the union of both.
struct unify_case {
  const char* fd1;
  const char* fd2;
  const char* expected;
  const char* why;
};

// Traced for {} -> {A} with {A,B} -> {C}: the left side is {} + ({A,B} - {A}) = {B} and the right
// side {A} + {C} = {A,C}. The result is not widened: {A} -> {B} with itself does not gain A on the
// right.
constexpr unify_case unify_cases[] = {
    {"{A} -> {B}", "{B} -> {C}", "{A} -> {B,C}", "transitivity"},
    {"{B} -> {C}", "{A} -> {B}", "{A,B} -> {B,C}", "not symmetric"},
    {"{A} -> {B}", "{A} -> {B}", "{A} -> {B}", "with itself; not widened"},
    {"{A,B} -> {C}", "{C} -> {D}", "{A,B} -> {C,D}", "compound left side"},
    {"{C} -> {D}", "{A,B} -> {C}", "{A,B,C} -> {C,D}", "nothing supplied"},
    {"{} -> {A}", "{A,B} -> {C}", "{B} -> {A,C}", "empty left side first"},
    {"{A,B} -> {C}", "{} -> {A}", "{A,B} -> {A,C}", "empty left side second"},
    {"{A} -> {B}", "{C} -> {D}", "{A,C} -> {B,D}", "unrelated"},
};

TEST(Unify, LeftSideTakesWhatTheFirstRightSideLacks) {
  for (const unify_case& c : unify_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(written(Unify(dep(c.fd1), dep(c.fd2))), c.expected)
        << c.fd1 << " with " << c.fd2;
  }
}

// The newcomer is widened first, its left side joining its right. Members that follow from the
// widened form are dropped, and it is inserted unless a remaining member already implies it.
struct insertion_case {
  const char* family;
  const char* nfd;
  const char* expected;
  const char* why;
};

// Traced for {A,B} -> {C} into {A} -> {A,B,C}; {A,B} -> {A,B}: widened it is {A,B} -> {A,B,C},
// which follows from the first member and so is not kept, yet the second member follows from it
// and goes. Pruning therefore must not hinge on the newcomer being inserted.
constexpr insertion_case insertion_cases[] = {
    {"", "{A} -> {B}", "{A} -> {A,B}", "into the empty family, widened"},
    {"{A} -> {A,B}", "{A} -> {B}", "{A} -> {A,B}",
     "the widened newcomer equals the member"},
    {"{A} -> {B}", "{A} -> {B}", "{A} -> {A,B}",
     "the member follows from the widened newcomer and is dropped"},
    {"{A} -> {A,B,C}; {A,B} -> {A,B}", "{A,B} -> {C}", "{A} -> {A,B,C}",
     "not wanted, and the second member is dropped all the same"},
    {"{A} -> {B}", "{C} -> {D}", "{A} -> {B}; {C} -> {C,D}",
     "the member carried over is not widened"},
    {"{A,B} -> {A,B,C}; {B} -> {B,D}", "{B} -> {A}",
     "{A,B} -> {A,B,C}; {B} -> {A,B}; {B} -> {B,D}", "no right sides merged"},
    {"{A} -> {B}; {A,C} -> {D}", "{A} -> {C}",
     "{A} -> {A,C}; {A} -> {B}; {A,C} -> {D}", "inserted in dependency order"},
    {"{A} -> {A,B}; {A,B} -> {A,B}; {B} -> {B}", "{} -> {A,B}", "{} -> {A,B}",
     "one newcomer drops every member"},
};

TEST(AddToFamily, WidensInsertsAndPrunes) {
  for (const insertion_case& c : insertion_cases) {
    SCOPED_TRACE(c.why);
    const func_dep_set fam = family(c.family);
    const std::string before = written(fam);
    const func_dep_set got = AddToFamily(fam, dep(c.nfd));
    EXPECT_EQ(written(got), lines(c.expected)) << c.family << " + " << c.nfd;
    expect_valid_chain(got, func_depcmp);
    // Copies of a family share storage, so an insertion made in place would show through fam here.
    EXPECT_EQ(written(fam), before) << "the family passed in changed";
  }
}

// The first steps of saturating {A} -> {B}: x = {A} -> {B}; {A,B} -> {A,B}.
// Each row is one member ofd met by TakeNewFD(before, nfd).
struct walk_step {
  // The family as accumulated so far, not the one being walked: in the second row it no longer
  // holds that row's ofd.
  const char* before;
  const char* nfd;
  const char* ofd;
  const char* nfd1;  // Unify(ofd, nfd)
  const char* nfd2;  // Unify(nfd, ofd)
  const char* after;
};

// Rows one and two are the first call, over both members of x. Row three is the call for {A,B} ->
// {A,B}, by then over one member, and row four is the second pass, which changes nothing. Two
// insertions a row give the 8 that the saturation table expects for this input.
constexpr walk_step walk_steps[] = {
    {"{A} -> {B}; {A,B} -> {A,B}", "{A} -> {B}", "{A} -> {B}", "{A} -> {B}",
     "{A} -> {B}", "{A} -> {A,B}"},
    {"{A} -> {A,B}", "{A} -> {B}", "{A,B} -> {A,B}", "{A,B} -> {A,B}",
     "{A} -> {A,B}", "{A} -> {A,B}"},
    {"{A} -> {A,B}", "{A,B} -> {A,B}", "{A} -> {A,B}", "{A} -> {A,B}",
     "{A,B} -> {A,B}", "{A} -> {A,B}"},
    {"{A} -> {A,B}", "{A} -> {A,B}", "{A} -> {A,B}", "{A} -> {A,B}",
     "{A} -> {A,B}", "{A} -> {A,B}"},
};

TEST(TakeNewFD, SaturationWalkOfOneDependency) {
  for (const walk_step& s : walk_steps) {
    SCOPED_TRACE(std::string(s.nfd) + " meets " + s.ofd);
    // Both orders are taken because Unify is not symmetric. In the second row this one keeps {A,B}
    // on the left, while the other gives {A} + ({A,B} - {B}) = {A}.
    const func_dep nfd1 = Unify(dep(s.ofd), dep(s.nfd));
    const func_dep nfd2 = Unify(dep(s.nfd), dep(s.ofd));
    EXPECT_EQ(written(nfd1), s.nfd1);
    EXPECT_EQ(written(nfd2), s.nfd2);
    // Replays the step by hand, nfd1 before nfd2, so a failure points at a single member of the
    // walk.
    EXPECT_EQ(written(AddToFamily(AddToFamily(family(s.before), nfd1), nfd2)),
              lines(s.after));
  }
}

TEST(TakeNewFD, WalksTheFamilyItWasGiven) {
  // The newcomer's widening drops both members at the first one; the walk
  // still meets the second, so four insertions are made, not two.
  const func_dep_set x = family("{A} -> {B}; {A,B} -> {A,B}");
  const std::string before = written(x);
  CallCounts() = {};
  const func_dep_set got = TakeNewFD(x, dep("{A} -> {B}"));
  EXPECT_EQ(written(got), "{A} -> {A,B}");
  EXPECT_EQ(CallCounts().take_new_fd, 1);
  EXPECT_EQ(CallCounts().add_to_family, 4);
  EXPECT_EQ(written(x), before);
}

TEST(TakeNewFD, EmptyFamilyMakesNoInsertion) {
  CallCounts() = {};
  // The newcomer enters a family through its unifications with members, not by itself, so with no
  // member to meet it is lost.
  EXPECT_EQ(written(TakeNewFD(family(""), dep("{A} -> {B}"))), "");
  EXPECT_EQ(CallCounts().add_to_family, 0);
}

TEST(TakeNewFD, FirstPassOfThreePassInput) {
  // Five members go in and seven come out. {A} still lacks D after this pass; once the next one
  // supplies it, the members led by {A,B}, {A,C} and {A,E} follow from {A} and are dropped.
  const func_dep_set x =
      with_all(family("{B} -> {D}; {A} -> {C}; {C} -> {E}; {E} -> {B}"));
  EXPECT_EQ(written(one_pass(x)),
            lines("{A} -> {A,B,C,E}; {A,B} -> {A,B,C,D,E}; "
                  "{A,C} -> {A,B,C,D,E}; {A,E} -> {A,B,C,D,E}; {B} -> {B,D}; "
                  "{C} -> {B,C,D,E}; {E} -> {B,D,E}"));
}

struct saturation_case {
  const char* input;
  const char* saturated;
  // Includes the last pass, the one that finds nothing to change, so 1 means the input was
  // saturated already.
  int passes;
  // The sum of the family sizes at the start of each pass. The three-pass input has 5, 7 and 4
  // members, which makes 16.
  long take_new_fd;
  // Two for each member met in each call. {A} -> {A}; {B} -> {B} has three members with the added
  // one and a single pass: 3 * 3 * 2 = 18.
  long add_to_family;
  const char* keys;
};

constexpr saturation_case saturation_cases[] = {
    {"", "{} -> {}", 1, 1, 2, "{}"},
    {"{A} -> {B}", "{A} -> {A,B}", 2, 3, 8, "{A}"},
    {"{A} -> {B}; {B} -> {C}; {C} -> {A}; {D} -> {D}",
     "{A} -> {A,B,C}; {A,D} -> {A,B,C,D}; {B} -> {A,B,C}; "
     "{B,D} -> {A,B,C,D}; {C} -> {A,B,C}; {C,D} -> {A,B,C,D}; {D} -> {D}",
     2, 12, 160, "{A,D}; {B,D}; {C,D}"},
    {"{} -> {A}; {A,B} -> {C}", "{} -> {A}; {B} -> {A,B,C}", 2, 5, 22, "{B}"},
    {"{A} -> {B}; {B} -> {C}", "{A} -> {A,B,C}; {B} -> {B,C}", 2, 5, 22, "{A}"},
    {"{A,B} -> {C}; {C} -> {B}",
     "{A,B} -> {A,B,C}; {A,C} -> {A,B,C}; {C} -> {B,C}", 2, 6, 36,
     "{A,B}; {A,C}"},
    {"{B} -> {D}; {A} -> {C}; {C} -> {E}; {E} -> {B}",
     "{A} -> {A,B,C,D,E}; {B} -> {B,D}; {C} -> {B,C,D,E}; {E} -> {B,D,E}", 3,
     16, 164, "{A}"},
    {"{B} -> {A}; {A,B} -> {C}; {A} -> {C}", "{A} -> {A,C}; {B} -> {A,B,C}", 2,
     6, 28, "{B}"},
    {"{A} -> {B}; {B} -> {C}; {C} -> {A}",
     "{A} -> {A,B,C}; {B} -> {A,B,C}; {C} -> {A,B,C}", 2, 7, 44,
     "{A}; {B}; {C}"},
    {"{A,B} -> {C}; {C} -> {D}; {D} -> {A}",
     "{A,B} -> {A,B,C,D}; {B,C} -> {A,B,C,D}; {B,D} -> {A,B,C,D}; "
     "{C} -> {A,C,D}; {D} -> {A,D}",
     2, 9, 84, "{A,B}; {B,C}; {B,D}"},
    {"{A} -> {B}; {B} -> {A}; {C} -> {D}",
     "{A} -> {A,B}; {A,C} -> {A,B,C,D}; {B} -> {A,B}; {B,C} -> {A,B,C,D}; "
     "{C} -> {C,D}",
     2, 9, 86, "{A,C}; {B,C}"},
    {"{A} -> {B,C,D}; {B} -> {A}; {C} -> {A}; {D} -> {A}",
     "{A} -> {A,B,C,D}; {B} -> {A,B,C,D}; {C} -> {A,B,C,D}; "
     "{D} -> {A,B,C,D}",
     2, 9, 74, "{A}; {B}; {C}; {D}"},
    {"{EmpNo} -> {Name,Dept}; {Dept} -> {Mgr}; {Mgr} -> {Dept}",
     "{Dept} -> {Dept,Mgr}; {EmpNo} -> {Dept,EmpNo,Mgr,Name}; "
     "{Mgr} -> {Dept,Mgr}",
     2, 7, 44, "{EmpNo}"},
    {"{b} -> {B}; {B} -> {b}; {1} -> {b}",
     "{1} -> {1,B,b}; {B} -> {B,b}; {b} -> {B,b}", 2, 7, 44, "{1}"},
    {"{A} -> {B}; {C} -> {B}", "{A} -> {A,B}; {A,C} -> {A,B,C}; {C} -> {B,C}",
     2, 6, 36, "{A,C}"},
    {"{A} -> {A}; {B} -> {B}", "{A} -> {A}; {A,B} -> {A,B}; {B} -> {B}", 1, 3,
     18, "{A,B}"},
    {"{} -> {}; {A} -> {B}", "{} -> {}; {A} -> {A,B}", 2, 5, 22, "{A}"},
    {"{A} -> {B}; {A,B} -> {A,B}", "{A} -> {A,B}", 2, 3, 8, "{A}"},
    {"{} -> {A}", "{} -> {A}", 2, 3, 8, "{}"},
    {"{A} -> {}", "{A} -> {A}", 2, 3, 8, "{A}"},
    {"{} -> {}", "{} -> {}", 1, 1, 2, "{}"},
};

TEST(SimplifyFamily, SaturatedFamilyAndCallCounts) {
  for (const saturation_case& c : saturation_cases) {
    SCOPED_TRACE(c.input);
    // Built before the counters are cleared, so that the counts cover SimplifyFamily alone.
    const func_dep_set x = with_all(family(c.input));
    CallCounts() = {};
    const func_dep_set y = SimplifyFamily(x);
    EXPECT_EQ(CallCounts().take_new_fd, c.take_new_fd);
    EXPECT_EQ(CallCounts().add_to_family, c.add_to_family);
    EXPECT_EQ(written(y), lines(c.saturated));
    expect_valid_chain(y, func_depcmp);
  }
}

TEST(SimplifyFamily, EndsAfterTheFirstPassThatChangesNothing) {
  for (const saturation_case& c : saturation_cases) {
    SCOPED_TRACE(c.input);
    func_dep_set fam = with_all(family(c.input));
    // Runs the passes that must still change something; for a row with one pass the body is
    // skipped. Stopping a pass early or running one too many fails here or at the last check.
    for (int pass = 1; pass < c.passes; ++pass) {
      const func_dep_set next = one_pass(fam);
      EXPECT_FALSE(next == fam) << "pass " << pass << " changed nothing";
      fam = next;
    }
    EXPECT_EQ(written(fam), lines(c.saturated));
    EXPECT_TRUE(one_pass(fam) == fam) << "pass " << c.passes << " changed it";
  }
}

TEST(FamilyKeys, LeftSidesOfTheMembersWithRightSideAll) {
  for (const saturation_case& c : saturation_cases) {
    SCOPED_TRACE(c.input);
    // For {A} -> {B}; {C} -> {B} the full set is {A,B,C}, and {A,C} is the one left side in the
    // saturated family that reaches it.
    EXPECT_EQ(written(FamilyKeys(family(c.input))), lines(c.keys));
  }
}

TEST(FamilyKeys, AllToAllTypedInFullChangesNothing) {
  CallCounts() = {};
  const attribute_set_set typed =
      FamilyKeys(family("{A} -> {B}; {A,B} -> {A,B}"));
  // A copy, because the counters are cleared again for the second run.
  const FamilyCallCounts with_it = CallCounts();
  CallCounts() = {};
  const attribute_set_set untyped = FamilyKeys(family("{A} -> {B}"));
  EXPECT_EQ(written(typed), written(untyped));
  EXPECT_EQ(with_it.take_new_fd, CallCounts().take_new_fd);
  EXPECT_EQ(with_it.add_to_family, CallCounts().add_to_family);
}

TEST(FamilyFunctions, LeaveTheirArgumentsAlone) {
  const func_dep_set x =
      with_all(family("{A,B} -> {C}; {C} -> {D}; {D} -> {A}"));
  const func_dep nfd = dep("{C} -> {A}");
  const shead* record = record_of(x);
  // A function that kept a handle to x would leave this count higher, even with the text of x
  // unchanged.
  const int refcount = record->refcount;
  const std::string text = written(x);
  const shead* left = record_of(nfd.lhs());
  const shead* right = record_of(nfd.rhs());

  EXPECT_FALSE(written(AddToFamily(x, nfd)).empty());
  EXPECT_FALSE(written(TakeNewFD(x, nfd)).empty());
  EXPECT_FALSE(written(SimplifyFamily(x)).empty());
  // x already holds the dependency that with_all adds, so adding it again must not alter the keys.
  EXPECT_EQ(written(FamilyKeys(x)), lines("{A,B}; {B,C}; {B,D}"));

  EXPECT_EQ(record_of(x), record);
  EXPECT_EQ(record_of(x)->refcount, refcount) << "a share was kept";
  EXPECT_EQ(written(x), text);
  expect_valid_chain(x, func_depcmp);
  EXPECT_EQ(record_of(nfd.lhs()), left);
  EXPECT_EQ(record_of(nfd.rhs()), right);
  EXPECT_EQ(written(nfd), "{C} -> {A}");
}

}  // namespace
