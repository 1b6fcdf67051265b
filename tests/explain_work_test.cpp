// explain_work_test.cpp - The closures that --explain writes out, replayed:
// each key's reduction, each extraneous attribute and redundant dependency
// of the cover, each violation and each BCNF split, on seeded schemas.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/report.h"
#include "normal_form_oracle.h"

namespace {

using mask_oracle::closure;
using mask_oracle::fd;
using mask_oracle::mask;
using mask_oracle::subset;
using mask_oracle::to_mask;

// The steps fire in order from the start set, each once its left side is
// reached, adding exactly what is new; "" when they do, and end in result.
std::string replay(const fdkeys::closure_trace& t) {
  // Holds everything derived so far. With start {A}, a step firing A -> BC must report BC as
  // added, and a later B -> CD may report only D, because C is already reached.
  mask reached = to_mask(t.start);
  for (const fdkeys::traced_step& step : t.steps) {
    const fd d = mask_oracle::to_fd(step.fired);
    if (!subset(d.lhs, reached)) return "fires before its left side";
    // Exact equality, so both a missing attribute and one reported a second time fail.
    if (to_mask(step.added) != (d.rhs & ~reached)) return "adds other than new";
    reached |= d.rhs;
  }
  // Agreement with the recorded result does not show that the result is closed: a trace that stops
  // early but says so passes. The test therefore also compares results with the oracle's closure.
  return reached == to_mask(t.result) ? "" : "ends elsewhere";
}

// Both sides must match a given dependency exactly; one with a shortened left side does not count
// as given. A trace without steps passes.
bool fires_only_given(const fdkeys::closure_trace& t,
                      const std::vector<fd>& f) {
  for (const fdkeys::traced_step& step : t.steps) {
    const fd d = mask_oracle::to_fd(step.fired);
    bool member = false;
    for (const fd& e : f) member = member || (e.lhs == d.lhs && e.rhs == d.rhs);
    if (!member) return false;
  }
  return true;
}

TEST(ExplainWork, EveryClosureReplaysOnSeededSchemas) {
  mask_oracle::generator gen(2326);
  // Counted so that the loops below cannot pass merely because the schemas never produced such a
  // step.
  std::size_t reduced = 0, redundant = 0, splits = 0;
  for (int round = 0; round < 300; ++round) {
    const mask_oracle::relation r = gen.next(7);
    SCOPED_TRACE(mask_oracle::text(r));
    fdkeys::report_request request;
    request.explain = true;
    const fdkeys::report rep =
        fdkeys::compute_report(mask_oracle::to_schema(r), request);
    const fdkeys::hand_work& work = rep.work;

    ASSERT_EQ(work.keys.size(), rep.keys.keys.size());
    for (std::size_t i = 0; i < work.keys.size(); ++i) {
      // Trials build on each other. From ABC (binary 111), the trial of attribute 1 starts at 101;
      // if that still reaches everything, 101 becomes current and the next trial removes from it,
      // otherwise 111 stays.
      mask current = to_mask(work.keys[i].superkey);
      for (const fdkeys::key_trial& trial : work.keys[i].trials) {
        const mask start = to_mask(trial.closure.start);
        ASSERT_EQ(start, current & ~(mask{1} << trial.attribute));
        ASSERT_EQ(replay(trial.closure), "");
        ASSERT_TRUE(fires_only_given(trial.closure, r.deps));
        ASSERT_EQ(to_mask(trial.closure.result), closure(r.deps, start));
        ASSERT_EQ(trial.dropped, closure(r.deps, start) == r.all());
        if (trial.dropped) current = start;
      }
      ASSERT_EQ(current, to_mask(rep.keys.keys[i])) << "the key reached";
    }

    for (const fdkeys::cover_step& step : rep.cover_steps) {
      using kind = fdkeys::cover_step::kind;
      if (step.what != kind::reduced_left &&
          step.what != kind::dropped_redundant) {
        continue;
      }
      const fdkeys::closure_trace& t = step.proof;
      ASSERT_EQ(replay(t), "");
      // For a reduced left side, whose trace starts from the shortened side, this shows that the
      // shorter side still reaches the right side.
      ASSERT_TRUE(subset(to_mask(step.after.rhs), to_mask(t.result)));
      for (const fdkeys::traced_step& s : t.steps) {  // each fired one holds
        const fd d = mask_oracle::to_fd(s.fired);
        // A fired dependency need not be one of the given ones, since the cover changes as it is
        // worked on, so it is only required to follow from them.
        ASSERT_TRUE(subset(d.rhs, closure(r.deps, d.lhs)));
      }
      if (step.what == kind::reduced_left) {
        ++reduced;
        ASSERT_EQ(to_mask(t.start), to_mask(step.after.lhs));
        ASSERT_TRUE(fires_only_given(t, r.deps));
      } else {
        ++redundant;
        ASSERT_EQ(to_mask(t.start), to_mask(step.before.lhs));
        // A dependency reaches its own right side trivially, so redundancy is shown only if the
        // others do it.
        for (const fdkeys::traced_step& s : t.steps) {
          ASSERT_NE(s.fired, step.before) << "proved by itself";
        }
      }
    }

    ASSERT_EQ(work.violations.size(), rep.normal_form.violations.size());
    for (std::size_t i = 0; i < work.violations.size(); ++i) {
      const fdkeys::closure_trace& t = work.violations[i];
      ASSERT_EQ(to_mask(t.start), to_mask(rep.normal_form.violations[i].lhs));
      ASSERT_EQ(replay(t), "");
      ASSERT_EQ(to_mask(t.result), closure(r.deps, to_mask(t.start)));
    }

    // One trace slot per decomposition step, also for steps that are not splits, which keeps index
    // i aligned in both lists.
    ASSERT_EQ(work.splits.size(), rep.decomposition.steps.size());
    for (std::size_t i = 0; i < work.splits.size(); ++i) {
      const fdkeys::decomposition_step& step = rep.decomposition.steps[i];
      if (step.what != fdkeys::decomposition_step::kind::split) continue;
      ++splits;
      const fdkeys::closure_trace& t = work.splits[i];
      ASSERT_EQ(replay(t), "");
      ASSERT_TRUE(fires_only_given(t, r.deps));
      // The closure runs over the whole schema and is then cut to the part being split: part ABC
      // with closure ABD gives AB as the first half.
      ASSERT_EQ(to_mask(t.result) & to_mask(step.part), to_mask(step.first));
    }
  }
  // The seeds reach every kind of step.
  EXPECT_GT(reduced, 20u);
  EXPECT_GT(redundant, 20u);
  EXPECT_GT(splits, 20u);
}

}  // namespace
