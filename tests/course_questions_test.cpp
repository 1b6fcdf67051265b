// course_questions_test.cpp - Implication with its derivation, equivalence
// and projection, held against brute force over bit masks on seeded
// schemas; every derivation checked line by line by a checker of its own,
// every closure trace replayed.

#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "engine/closure.h"
#include "engine/decomposition.h"
#include "engine/implication.h"
#include "engine/projection.h"
#include "engine/trace.h"
#include "normal_form_oracle.h"

namespace {

using mask_oracle::closure;
using mask_oracle::fd;
using mask_oracle::letters;
using mask_oracle::mask;
using mask_oracle::subset;

// A derivation as masks: what the checker below needs and nothing more.
struct line {
  // Bit 0 stands for A, bit 1 for B and so on, so 0b0001 to 0b1000 reads A->D.
  mask lhs, rhs;
  std::string rule;
  // Line numbers counted from 1, in the order the rule reads them; transitivity depends on that
  // order.
  std::vector<std::size_t> uses;
  // The attributes that augmentation adds to both sides. The checker reads it for no other rule.
  mask with;
};

// Carries the rule over as its name, so that derivations from the engine and those parsed from
// JSON go through the same checker.
std::vector<line> as_masks(const std::vector<fdkeys::proof_line>& proof) {
  std::vector<line> out;
  for (const fdkeys::proof_line& p : proof) {
    out.push_back({mask_oracle::to_mask(p.line.lhs),
                   mask_oracle::to_mask(p.line.rhs),
                   fdkeys::proof_rule_name(p.rule), p.uses,
                   p.rule == fdkeys::proof_rule::augmentation
                       ? mask_oracle::to_mask(p.with)
                       : 0});
  }
  return out;
}

// "" when every line follows from the lines it cites by its rule (cited
// lines come earlier) and the last line is the goal; else what is wrong.
std::string check_proof(const std::vector<fd>& given,
                        const std::vector<line>& proof, fd goal) {
  // Refused up front, because the goal check after the loop reads proof.back(), which needs at
  // least one line.
  if (proof.empty()) return "empty derivation";
  for (std::size_t n = 0; n < proof.size(); ++n) {
    const line& l = proof[n];
    const std::string where =
        "line " + std::to_string(n + 1) + " (" + l.rule + "): ";
    std::vector<const line*> cited;
    for (std::size_t u : l.uses) {
      // N is the index from 0, so it equals the number of lines already passed. The third line has
      // n = 2 and may cite 1 and 2, but not 3, itself. The test against 1 keeps u - 1 from
      // wrapping around on a zero.
      if (u < 1 || u > n) return where + "cites a line not before it";
      cited.push_back(&proof[u - 1]);
    }
    // Comes first in each condition that reads cited, so that the short circuit keeps cited[0] and
    // cited[1] from being read when too few lines are cited.
    auto arity = [&](std::size_t k) { return cited.size() == k; };
    bool ok = false;
    // Both sides must equal a member's exactly. With A->BC given, A->C is no given line; it has to
    // be derived from one by decomposition.
    if (l.rule == "given") {
      ok = arity(0);
      bool member = false;
      for (const fd& d : given)
        member = member || (d.lhs == l.lhs && d.rhs == l.rhs);
      ok = ok && member;
    } else if (l.rule == "reflexivity") {
      ok = arity(0) && subset(l.rhs, l.lhs);
    } else if (l.rule == "augmentation") {
      // The added attributes must show up on both sides, and nothing else may. B->D with B added
      // gives B->BD, so a line AB->BD that cites it is refused: its left side has an A that came
      // from nowhere.
      ok = arity(1) && l.lhs == (cited[0]->lhs | l.with) &&
           l.rhs == (cited[0]->rhs | l.with);
    } else if (l.rule == "transitivity") {
      // The first cited line must end exactly where the second begins. A right side that merely
      // contains the next left side is not enough; a decomposition has to cut it down first.
      ok = arity(2) && cited[0]->lhs == l.lhs &&
           cited[0]->rhs == cited[1]->lhs && cited[1]->rhs == l.rhs;
    } else if (l.rule == "union") {
      ok = arity(2) && cited[0]->lhs == l.lhs && cited[1]->lhs == l.lhs &&
           l.rhs == (cited[0]->rhs | cited[1]->rhs);
    } else if (l.rule == "decomposition") {
      ok = arity(1) && cited[0]->lhs == l.lhs && subset(l.rhs, cited[0]->rhs);
    } else {
      return where + "unknown rule";
    }
    if (!ok)
      return where + letters(l.lhs) + "->" + letters(l.rhs) +
             " does not follow";
  }
  // Steps that are all sound can still prove something else, so the last line is compared with the
  // goal on both sides, exactly.
  if (proof.back().lhs != goal.lhs || proof.back().rhs != goal.rhs) {
    return "the last line is not the goal";
  }
  return "";
}

// Replays a trace from its start set: each step's left side reached before
// it fires, it adds exactly what it says, the end is the closure.
std::string replay(const std::vector<fd>& deps,
                   const fdkeys::closure_trace& t) {
  // The replay keeps its own set of reached attributes and takes from the trace only what each
  // step claims, so a wrong claim shows at the step that makes it.
  mask reached = mask_oracle::to_mask(t.start);
  for (const fdkeys::traced_step& step : t.steps) {
    const fd d = mask_oracle::to_fd(step.fired);
    bool member = false;
    for (const fd& e : deps)
      member = member || (e.lhs == d.lhs && e.rhs == d.rhs);
    if (!member) return "fires a dependency not in the list";
    if (!subset(d.lhs, reached)) return "fires before its left side is reached";
    // A step may claim only what is new. If B is already reached when A->BC fires, it must record
    // C alone.
    if (mask_oracle::to_mask(step.added) != (d.rhs & ~reached)) {
      return "adds other than it brings";
    }
    reached |= d.rhs;
  }
  // Two different failures: a recorded result that the steps do not lead to, and steps that agree
  // with the result but stop before the closure is full. The second needs the brute-force closure
  // to be seen.
  if (reached != mask_oracle::to_mask(t.result)) return "ends elsewhere";
  if (reached != closure(deps, mask_oracle::to_mask(t.start))) {
    return "is not the closure";
  }
  return "";
}

// N is the number of attributes of the schema, which the sets are built for; a mask alone does not
// carry it.
fdkeys::dependency to_dependency(int n, fd d) {
  return {mask_oracle::to_set(n, d.lhs), mask_oracle::to_set(n, d.rhs)};
}

// One row of the table below: a relation, a goal, and what prove must say about it.
struct implication_case {
  const char* relation;  // mask_oracle::parse over `n` attributes
  int n;
  // Parsed like the relation, and its first dependency is taken. "->" has both sides empty.
  const char* goal;
  bool holds;
  // Compared exactly, so a derivation that is sound but longer than expected fails too. Not read
  // when the goal does not hold.
  std::size_t lines;  // of the derivation, when it holds
  const char* why;
};

// The refusals show where a closure stops. From A with A->B and BC->D, only B is added: BC is not
// within AB, so D stays out. In the row with the empty left side, C reaches A at once, and A then
// brings B.
constexpr implication_case implication_cases[] = {
    {"A->B, B->D", 4, "A->D", true, 3, "a chain: given, given, transitivity"},
    {"A->B, B->D", 4, "AC->A", true, 1, "trivial: reflexivity alone"},
    {"A->B, B->D", 4, "B->D", true, 1, "a member: given alone"},
    {"A->BC", 4, "A->C", true, 2, "part of a member: decomposition"},
    {"A->B, A->C", 4, "A->BC", true, 3,
     "two members with one left side: union"},
    {"A->B, B->C, CD->E", 5, "AD->E", true, 8,
     "a left side from X and from the closure: augmentation"},
    {"->A, A->B", 3, "C->B", true, 5, "the empty left side fires at once"},
    {"A->B, B->D", 4, "C->D", false, 0, "nothing fires"},
    {"A->B, BC->D", 4, "A->D", false, 0, "a left side never reached"},
    {"", 2, "->", true, 1, "the empty dependency is trivial"},
};

TEST(Implication, KnownCases) {
  for (const implication_case& c : implication_cases) {
    SCOPED_TRACE(c.why);
    const mask_oracle::relation r = mask_oracle::parse(c.n, c.relation);
    const fd goal = mask_oracle::parse(c.n, c.goal).deps.at(0);
    const fdkeys::schema s = mask_oracle::to_schema(r);
    fdkeys::closure_engine engine(s);
    const fdkeys::implication_answer answer =
        fdkeys::prove(engine, to_dependency(c.n, goal));
    EXPECT_EQ(answer.holds, c.holds);
    if (c.holds) {
      EXPECT_EQ(check_proof(r.deps, as_masks(answer.proof), goal), "");
      EXPECT_EQ(answer.proof.size(), c.lines);
    } else {
      // A goal that does not hold must come without a derivation, not with a partial one.
      EXPECT_TRUE(answer.proof.empty());
    }
    // Replayed for refused goals as well, since a refusal rests on the closure being complete.
    EXPECT_EQ(replay(r.deps, answer.closure), "");
  }
}

TEST(Implication, TheCheckerRefusesWrongDerivations) {
  const std::vector<fd> given = mask_oracle::parse(4, "A->B, B->D").deps;
  const fd goal{0b0001, 0b1000};  // A -> D
  // A->B, B->D, and from these two A->D. It has to pass first, so that each refusal below can only
  // come from the one line replaced.
  const std::vector<line> good = {{0b0001, 0b0010, "given", {}, 0},
                                  {0b0010, 0b1000, "given", {}, 0},
                                  {0b0001, 0b1000, "transitivity", {1, 2}, 0}};
  ASSERT_EQ(check_proof(given, good, goal), "");
  struct broken {
    // Index into the proof from 0, unlike the line numbers in uses, which count from 1.
    std::size_t at;
    line replacement;
    const char* why;
  };
  // Each case breaks a different condition. The last one, A->A, is a sound reflexivity line, so it
  // passes the loop and only the comparison with the goal refuses it.
  const broken cases[] = {
      {0, {0b0001, 0b0100, "given", {}, 0}, "given but not a member"},
      {2,
       {0b0001, 0b1000, "transitivity", {2, 1}, 0},
       "uses in the wrong order"},
      {2, {0b0001, 0b1000, "transitivity", {1, 3}, 0}, "cites itself"},
      {2,
       {0b0001, 0b1000, "union", {1, 2}, 0},
       "union of different left sides"},
      {2, {0b0001, 0b1010, "decomposition", {1}, 0}, "decomposition adds"},
      {2,
       {0b0011, 0b1010, "augmentation", {2}, 0b0010},
       "augmentation with too little"},
      {2, {0b0001, 0b0001, "reflexivity", {}, 0}, "not the goal"},
  };
  for (const broken& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<line> proof = good;
    proof[c.at] = c.replacement;
    // Asks only that the derivation is refused, not with which message.
    EXPECT_NE(check_proof(given, proof, goal), "");
  }
}

// Every goal over small schemas: the verdict and the closure by brute force,
// each derivation checked, each trace replayed.
TEST(Implication, AgreesWithBruteForceOnSeededSchemas) {
  mask_oracle::generator gen(2323);
  for (int round = 0; round < 300; ++round) {
    const mask_oracle::relation r = gen.next(6);
    const fdkeys::schema s = mask_oracle::to_schema(r);
    // One engine answers all twenty goals of a schema, so anything that one call left behind and
    // the next one picked up would show as a wrong closure.
    fdkeys::closure_engine engine(s);
    for (int trial = 0; trial < 20; ++trial) {
      // Braces evaluate from left to right, so the left side is drawn first and a seed gives the
      // same goals with every compiler.
      const fd goal{gen.subset_of(r.all()), gen.subset_of(r.all())};
      SCOPED_TRACE(mask_oracle::text(r) + " goal " + letters(goal.lhs) + "->" +
                   letters(goal.rhs));
      const fdkeys::implication_answer answer =
          fdkeys::prove(engine, to_dependency(r.n, goal));
      const mask expected = closure(r.deps, goal.lhs);
      ASSERT_EQ(mask_oracle::to_mask(answer.closure.result), expected);
      // By the definition of implication: X->Y holds exactly when Y lies within the closure of X.
      ASSERT_EQ(answer.holds, subset(goal.rhs, expected));
      ASSERT_EQ(replay(r.deps, answer.closure), "");
      if (answer.holds) {
        ASSERT_EQ(check_proof(r.deps, as_masks(answer.proof), goal), "");
        // Read off the closure: at most three lines a step, and a few more.
        ASSERT_LE(answer.proof.size(), 3 * answer.closure.steps.size() + 4);
      }
    }
  }
}

// The same through fdnormal's JSON: what the writer puts in "proof" is what
// the checker accepts, for --implies written as a user writes it.
TEST(Implication, TheJsonDerivationsCheckOnSeededSchemas) {
  mask_oracle::generator gen(2327);
  // Writes a mask as a set: 0b101 becomes {A,C} and 0 becomes {}. A size above 1 means that a name
  // already follows the opening brace, so a comma is due.
  auto braced = [](mask x) {
    std::string out = "{";
    for (int a = 0; a < 32; ++a) {
      if ((x >> a & 1) == 0) continue;
      if (out.size() > 1) out += ",";
      out += static_cast<char>('A' + a);
    }
    return out + "}";
  };
  // The way back from names to a mask. It reads the first character of each name, which is enough
  // because braced writes single letters.
  auto to_mask = [](const nlohmann::json& names) {
    mask x = 0;
    for (const auto& name : names) {
      x |= mask{1} << (name.get<std::string>()[0] - 'A');
    }
    return x;
  };
  int held = 0;
  for (int round = 0; round < 200; ++round) {
    const mask_oracle::relation r = gen.next(6);
    // The attributes that the input text mentions. Goals are drawn from these alone, because the
    // text is all that analyse is told about the schema.
    mask occurring = 0;
    fdkeys::analysis_request request;
    for (const fd& d : r.deps) {
      if (!request.input.empty()) request.input += ", ";
      request.input += braced(d.lhs) + " -> " + braced(d.rhs);
      occurring |= d.lhs | d.rhs;
    }
    request.input += ".";
    std::vector<fd> goals;
    for (int i = 0; i < 4; ++i) {
      goals.push_back({gen.subset_of(occurring), gen.subset_of(occurring)});
      request.implications.push_back(braced(goals.back().lhs) + " -> " +
                                     braced(goals.back().rhs));
    }
    SCOPED_TRACE(request.input);
    const fdkeys::analysis_outcome outcome =
        fdkeys::analyse(request, false, true);
    // Checked before the JSON is parsed, so that a failed run reports its own error and not a
    // parse error.
    ASSERT_EQ(outcome.status, fdkeys::analysis_status::ok) << outcome.error;
    const nlohmann::json answers =
        nlohmann::json::parse(outcome.json)["implications"];
    ASSERT_EQ(answers.size(), goals.size());
    for (std::size_t i = 0; i < goals.size(); ++i) {
      const nlohmann::json& answer = answers[i];
      const bool holds = subset(goals[i].rhs, closure(r.deps, goals[i].lhs));
      ASSERT_EQ(answer["holds"].get<bool>(), holds);
      // The member is there exactly when the goal holds. Goals that fail are skipped before it is
      // read, because operator[] on a const json needs the key to exist.
      ASSERT_EQ(answer.contains("proof"), holds);
      if (!holds) continue;
      ++held;
      std::vector<line> proof;
      for (const nlohmann::json& l : answer["proof"]) {
        proof.push_back({to_mask(l["lhs"]), to_mask(l["rhs"]),
                         l["rule"].get<std::string>(),
                         l["uses"].get<std::vector<std::size_t>>(),
                         l.contains("with") ? to_mask(l["with"]) : 0});
      }
      ASSERT_EQ(check_proof(r.deps, proof, goals[i]), "");
    }
  }
  // Of the 800 goals, enough must hold for the derivation checks to have run at all; without this
  // the test could pass on refusals alone.
  EXPECT_GT(held, 100);
}

TEST(Equivalence, AgreesWithBruteForceOnSeededSchemas) {
  mask_oracle::generator gen(2324);
  int equivalent_pairs = 0;
  for (int round = 0; round < 400; ++round) {
    const mask_oracle::relation f = gen.next(5);
    mask_oracle::relation g = gen.next(5);
    // The two relations are drawn separately and may differ in width. G takes the width of f, and
    // its dependencies lose the attributes that f does not have.
    g.n = f.n;
    for (fd& d : g.deps) {
      d.lhs &= f.all();
      d.rhs &= f.all();
    }
    // Every eighth round is also a fourth one, so it copies f first and then drops the last
    // member. The pair stays equivalent only if the other members imply the dropped one.
    if (round % 4 == 0) g.deps = f.deps;      // equivalent pairs, now and then,
    if (round % 8 == 0 && !g.deps.empty()) {  // or one member dropped
      g.deps.pop_back();
    }
    SCOPED_TRACE(mask_oracle::text(f) + " against " + mask_oracle::text(g));
    const fdkeys::schema sf = mask_oracle::to_schema(f);
    const fdkeys::schema sg = mask_oracle::to_schema(g);
    const fdkeys::equivalence_answer answer = fdkeys::compare_dependency_sets(
        static_cast<std::size_t>(f.n), sf.dependencies(), sg.dependencies());
    // Keeps the members in their list order. The comparison below goes index by index, so the
    // answer must list them in that order too.
    auto not_implied = [](const std::vector<fd>& of,
                          const std::vector<fd>& by) {
      std::vector<fd> out;
      for (const fd& d : of) {
        if (!subset(d.rhs, closure(by, d.lhs))) out.push_back(d);
      }
      return out;
    };
    auto same = [](const fdkeys::dependency_list& got,
                   const std::vector<fd>& want) {
      if (got.size() != want.size()) return false;
      for (std::size_t i = 0; i < got.size(); ++i) {
        const fd d = mask_oracle::to_fd(got[i]);
        if (d.lhs != want[i].lhs || d.rhs != want[i].rhs) return false;
      }
      return true;
    };
    // First holds the members of f that g does not imply, second the reverse. The sets are
    // equivalent when both are empty.
    const std::vector<fd> first = not_implied(f.deps, g.deps);
    const std::vector<fd> second = not_implied(g.deps, f.deps);
    EXPECT_TRUE(same(answer.first_not_implied, first));
    EXPECT_TRUE(same(answer.second_not_implied, second));
    EXPECT_EQ(answer.equivalent, first.empty() && second.empty());
    equivalent_pairs += answer.equivalent ? 1 : 0;
  }
  // Rounds 4, 12, 20 and so on keep an intact copy, 50 of the 400, so passing 50 takes at least
  // one equivalent pair from elsewhere.
  EXPECT_GT(equivalent_pairs, 50);  // both verdicts were put to the test
}

// The projection's dependencies generate exactly F+ on the part, and form a
// minimal cover; its keys and form are those of the part by brute force.
TEST(Projection, IsAMinimalCoverOfTheProjectionOnSeededSchemas) {
  mask_oracle::generator gen(2325);
  for (int round = 0; round < 400; ++round) {
    const mask_oracle::relation r = gen.next(7);
    const mask part = gen.subset_of(r.all());
    SCOPED_TRACE(mask_oracle::text(r) + " onto " + letters(part));
    const fdkeys::schema s = mask_oracle::to_schema(r);
    const fdkeys::projection_result p =
        fdkeys::project(s, mask_oracle::to_set(r.n, part));
    ASSERT_TRUE(p.complete);
    std::vector<fd> cover;
    for (const fdkeys::dependency& d : p.dependencies) {
      cover.push_back(mask_oracle::to_fd(d));
    }
    // An ASSERT inside the lambda leaves only the lambda, so the remaining subsets are still tried
    // after a failure.
    mask_oracle::each_subset(part, [&](mask x) {
      ASSERT_EQ(closure(cover, x) & part, closure(r.deps, x) & part)
          << letters(x);
      // The line above cuts both closures down to the part and would miss a cover that names
      // attributes outside it; this one does not.
      ASSERT_TRUE(subset(closure(cover, x), part));
    });
    for (std::size_t i = 0; i < cover.size(); ++i) {
      const fd d = cover[i];
      ASSERT_NE(d.rhs, 0u);
      ASSERT_EQ(d.rhs & d.lhs, 0u) << "trivial part";
      if (i > 0) {
        ASSERT_TRUE(mask_oracle::set_before(cover[i - 1].lhs, d.lhs));
      }
      // Takes the right side one attribute at a time: a & -a is the lowest bit, and a &= a - 1
      // clears it. From 0b0110 come 0b0010 and then 0b0100.
      for (mask a = d.rhs; a != 0; a &= a - 1) {
        const mask one = a & -a;
        std::vector<fd> others = cover;
        // Removes this one attribute and leaves the rest of the dependency in place. If the others
        // still reach it, the cover was not minimal.
        others[i].rhs &= ~one;
        ASSERT_FALSE(subset(one, closure(others, d.lhs))) << "redundant";
        // Drops one attribute of the left side at a time, this time against the full cover. AB->C
        // fails here if A alone already reaches C.
        for (mask b = d.lhs; b != 0; b &= b - 1) {
          ASSERT_FALSE(subset(one, closure(cover, d.lhs & ~(b & -b))))
              << "extraneous";
        }
      }
    }
    const fdkeys::attribute_set part_set = mask_oracle::to_set(r.n, part);
    EXPECT_EQ(mask_oracle::to_masks(fdkeys::part_keys(s, part_set)),
              mask_oracle::keys(r, part));
    EXPECT_EQ(fdkeys::part_normal_form(s, part_set),
              mask_oracle::form(r, part));
  }
}

// Many attributes that determine each other in pairs: 2^12 minimal left
// sides for the part. A budget too small for them says so, and what it
// found still holds.
TEST(Projection, StopsAtItsBudgetAndSaysSo) {
  std::string text;
  const int pairs = 12;
  // Builds A->M, M->A, B->N, N->B and so on up to L and X. Y is the 25th attribute.
  for (int i = 0; i < pairs; ++i) {
    const char a = static_cast<char>('A' + i), b = static_cast<char>('M' + i);
    text += std::string(1, a) + "->" + b + ", " + b + "->" + a + ", ";
  }
  text += "ABCDEFGHIJKL->Y, ";
  mask_oracle::relation r = mask_oracle::parse(25, text);
  const fdkeys::schema s = mask_oracle::to_schema(r);
  const mask part = r.all() & ~((mask{1} << 12) - 1);  // M..X and Y
  fdkeys::projection_limits small;
  // A left side for Y can take either letter of each pair, 2^12 = 4096 choices, well above 1000
  // closures. Only the choice M..X lies inside the part.
  small.max_closures = 1000;
  const fdkeys::projection_result p =
      fdkeys::project(s, mask_oracle::to_set(r.n, part), small);
  EXPECT_FALSE(p.complete);
  // A search cut short may miss dependencies, but each one it lists must follow from the original
  // ones.
  for (const fdkeys::dependency& d : p.dependencies) {
    const fd e = mask_oracle::to_fd(d);
    EXPECT_TRUE(subset(e.rhs, closure(r.deps, e.lhs)));
  }
  const fdkeys::projection_result whole =
      fdkeys::project(s, mask_oracle::to_set(r.n, part));
  EXPECT_TRUE(whole.complete);
  ASSERT_EQ(whole.dependencies.size(), 1u);  // {M..X} -> {Y}
}

}  // namespace
