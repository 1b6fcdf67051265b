// analysis_decomposition_test.cpp - The chase, dependency preservation, keys
// and normal forms of parts, 3NF synthesis and BCNF decomposition: published
// cases, and the brute-force oracle on seeded schemas.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/cover.h"
#include "engine/decomposition.h"
#include "normal_form_oracle.h"

namespace {

using fdkeys::normal_form;
using mask_oracle::mask;
namespace oracle = mask_oracle;

std::string written(const std::vector<mask>& sets) {
  std::string out;
  for (mask x : sets) out += (out.empty() ? "" : " ") + oracle::letters(x);
  return out;
}

std::vector<mask> parse_parts(const std::string& text) {
  std::vector<mask> parts{0};
  for (char c : text) {
    if (c == ' ') {
      parts.push_back(0);
    } else {
      parts.back() |= mask{1} << (c - 'A');
    }
  }
  return parts;
}

struct chase_case {
  int attributes;
  const char* dependencies;
  const char* parts;
  bool lossless;
  const char* why;
};

constexpr chase_case chase_cases[] = {
    {3, "A->B", "AB AC", true, "the shared A determines the first part"},
    {3, "A->B", "AB BC", false, "the shared B determines neither part"},
    {5, "A->C, B->C, C->D, DE->C, CE->A", "AD AB BE CDE AE", true,
     "textbook five-part tableau: the row of BE ends all distinguished"},
    {5, "A->C, B->C, C->D, DE->C, CE->A", "AD AB BE CDE", false,
     "the same without AE: no row gets a distinguished A and E"},
    {4, "A->B, B->C, C->D", "AB BC CD", true, "a chain joins back"},
    {3, "", "AB BC", false, "no dependencies: only a part holding U"},
    {3, "", "ABC", true, "one part that is U"},
};

TEST(Chase, PublishedCases) {
  for (const chase_case& c : chase_cases) {
    SCOPED_TRACE(c.why);
    const oracle::relation r = oracle::parse(c.attributes, c.dependencies);
    const std::vector<mask> parts = parse_parts(c.parts);
    EXPECT_EQ(oracle::lossless(r, parts), c.lossless) << "oracle";
    EXPECT_EQ(
        fdkeys::is_lossless(oracle::to_schema(r), oracle::to_sets(r.n, parts)),
        c.lossless);
  }
}

// Two parts join back exactly when their common attributes determine one of
// them: an independent check of the oracle's chase.
TEST(Chase, AgreesWithOracle) {
  oracle::generator random(7001);
  for (int round = 0; round < 3000; ++round) {
    const oracle::relation r = random.next(10);
    const std::vector<mask> parts = random.parts(r);
    SCOPED_TRACE(oracle::text(r) + " parts " + written(parts));
    const bool expected = oracle::lossless(r, parts);
    if (parts.size() == 2) {
      const mask common = oracle::closure(r.deps, parts[0] & parts[1]);
      ASSERT_EQ(expected, oracle::subset(parts[0], common) ||
                              oracle::subset(parts[1], common));
    }
    EXPECT_EQ(
        fdkeys::is_lossless(oracle::to_schema(r), oracle::to_sets(r.n, parts)),
        expected);
  }
}

// Against the projections written out in full, for F's own dependencies and
// for random ones; lost_dependencies keeps exactly those not preserved.
TEST(Preservation, AgreesWithOracle) {
  oracle::generator random(7002);
  for (int round = 0; round < 2000; ++round) {
    const oracle::relation r = random.next(8);
    const std::vector<mask> parts = random.parts(r);
    SCOPED_TRACE(oracle::text(r) + " parts " + written(parts));
    const fdkeys::schema s = oracle::to_schema(r);
    const std::vector<fdkeys::attribute_set> sets = oracle::to_sets(r.n, parts);
    fdkeys::dependency_list asked = s.dependencies();
    asked.push_back({oracle::to_set(r.n, random.subset_of(r.all())),
                     oracle::to_set(r.n, random.subset_of(r.all()))});
    fdkeys::dependency_list expected_lost;
    for (const fdkeys::dependency& d : asked) {
      const bool expected = oracle::preserved(r, parts, oracle::to_fd(d));
      EXPECT_EQ(fdkeys::is_preserved(s, sets, d), expected);
      if (!expected) expected_lost.push_back(d);
    }
    EXPECT_EQ(fdkeys::lost_dependencies(s, sets, asked), expected_lost);
  }
}

TEST(Preservation, TextbookLoss) {
  // R(A,B,C,D): AB->C, C->D, D->A split into AD, CD, BC loses AB->C only.
  const oracle::relation r = oracle::parse(4, "AB->C, C->D, D->A");
  const fdkeys::schema s = oracle::to_schema(r);
  const fdkeys::dependency_list lost = fdkeys::lost_dependencies(
      s, oracle::to_sets(4, parse_parts("AD CD BC")), s.dependencies());
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0], s.dependencies()[0]);
}

// Keys and normal form of a part under the projection of F, where F's
// dependencies inside the part say too little: with A->D, D->C, C->B the
// part ABC has A->C, which no dependency inside it gives.
TEST(Part, ProjectionSeesThroughOtherAttributes) {
  const oracle::relation r = oracle::parse(4, "A->D, D->C, C->B");
  const fdkeys::schema s = oracle::to_schema(r);
  const fdkeys::attribute_set part = oracle::to_set(4, parse_parts("ABC")[0]);
  bool complete = false;
  EXPECT_EQ(written(oracle::to_masks(fdkeys::part_keys(s, part, &complete))),
            "A");
  EXPECT_TRUE(complete);
  // A -> C, C -> B inside ABC: transitive, so 2NF.
  EXPECT_EQ(fdkeys::part_normal_form(s, part), normal_form::second);
}

TEST(Part, AgreesWithOracle) {
  oracle::generator random(7003);
  for (int round = 0; round < 3000; ++round) {
    const oracle::relation r = random.next(round % 2 == 0 ? 6 : 10);
    const mask part = random.subset_of(r.all());
    SCOPED_TRACE(oracle::text(r) + " part " + oracle::letters(part));
    const fdkeys::schema s = oracle::to_schema(r);
    const fdkeys::attribute_set set = oracle::to_set(r.n, part);
    bool complete = false;
    EXPECT_EQ(oracle::to_masks(fdkeys::part_keys(s, set, &complete)),
              oracle::keys(r, part));
    EXPECT_TRUE(complete);
    const std::optional<normal_form> form = fdkeys::part_normal_form(s, set);
    ASSERT_TRUE(form.has_value());
    EXPECT_EQ(*form, oracle::form(r, part));

    // 64 subsets or keys at most: the searches over U often take over;
    // whatever is decided is right.
    fdkeys::decomposition_limits small;
    small.exact_part_size = 6;
    const std::vector<mask> keys =
        oracle::to_masks(fdkeys::part_keys(s, set, small, &complete));
    if (complete) {
      EXPECT_EQ(keys, oracle::keys(r, part));
    } else {
      const std::vector<mask> all = oracle::keys(r, part);
      for (mask k : keys) EXPECT_NE(std::count(all.begin(), all.end(), k), 0);
    }
    const std::optional<normal_form> bounded =
        fdkeys::part_normal_form(s, set, small);
    if (bounded) {
      EXPECT_EQ(*bounded, *form);
    }
  }
}

// Too small a budget gives "not decided", never a guess; whatever is
// reported within it is still true. (A part that is all of U is decided
// from F and the key search, so the parts here leave one attribute out.)
TEST(Part, BudgetCutSaysSo) {
  fdkeys::decomposition_limits tiny;
  tiny.exact_part_size = 2;  // four subsets, four keys

  // Only ABC together determine D, E nothing: the smallest violation in
  // ABCDE, ABC->D, is three levels up. The subset search is cut; the one
  // minimal determinant of D decides.
  const oracle::relation abc = oracle::parse(6, "ABC->D");
  const fdkeys::attribute_set abcde =
      oracle::to_set(6, parse_parts("ABCDE")[0]);
  EXPECT_EQ(fdkeys::part_normal_form(oracle::to_schema(abc), abcde, tiny),
            normal_form::first);

  // A, B give C; D, E give F; G, H give I; CFI gives J. Inside ABDEGHJ the
  // first violation, ADG->J, is three levels up, and over U J has 27
  // minimal determinants (one of A, B, C times one of D, E, F times ...):
  // too many for four subsets' worth of the key search (16 keys).
  const oracle::relation r =
      oracle::parse(10, "A->C, B->C, D->F, E->F, G->I, H->I, CFI->J");
  const fdkeys::schema s = oracle::to_schema(r);
  const fdkeys::attribute_set part =
      oracle::to_set(10, parse_parts("ABDEGHJ")[0]);
  EXPECT_FALSE(fdkeys::part_normal_form(s, part, tiny).has_value());
  EXPECT_EQ(fdkeys::part_normal_form(s, part), normal_form::first);
  bool complete = false;
  fdkeys::part_keys(s, part, tiny, &complete);
  EXPECT_TRUE(complete) << "the key ABDEGH is forced: nothing to search";

  // Cut on most parts, the decomposition splits on violations read off the
  // cover (here G->I, the first too) or that a reduction finds (BEH->J
  // rather than ADG->J), and BEHJ passes the pairwise test: it is in BCNF.
  const fdkeys::bcnf_result cut =
      fdkeys::decompose_bcnf(s, fdkeys::minimal_cover(s), tiny);
  EXPECT_TRUE(cut.exact);
  EXPECT_FALSE(cut.textbook);
  std::vector<mask> made;
  std::string forms;
  for (const fdkeys::relation_part& p : cut.parts) {
    made.push_back(oracle::to_mask(p.attributes));
    forms += p.form ? fdkeys::normal_form_name(*p.form) : "?";
    forms += " ";
  }
  EXPECT_EQ(written(made), "AC DF GI BEHJ ABDEGH");
  EXPECT_EQ(forms, "BCNF BCNF BCNF BCNF BCNF ");
  EXPECT_TRUE(oracle::lossless(r, made));
  const fdkeys::bcnf_result whole =
      fdkeys::decompose_bcnf(s, fdkeys::minimal_cover(s));
  EXPECT_TRUE(whole.exact);
  EXPECT_TRUE(whole.textbook);
  std::vector<mask> exact_parts;
  for (const fdkeys::relation_part& p : whole.parts) {
    exact_parts.push_back(oracle::to_mask(p.attributes));
  }
  EXPECT_EQ(written(exact_parts), written(oracle::decompose(r)));

  // The subset search for the keys of three pairs is cut after eight sets;
  // the key search over U with ABCDEF -> U finds all eight keys.
  fdkeys::decomposition_limits eight;
  eight.exact_part_size = 3;
  const oracle::relation pairs =
      oracle::parse(7, "A->B, B->A, C->D, D->C, E->F, F->E");
  const mask six = parse_parts("ABCDEF")[0];
  EXPECT_EQ(
      oracle::to_masks(fdkeys::part_keys(
          oracle::to_schema(pairs), oracle::to_set(7, six), eight, &complete)),
      oracle::keys(pairs, six));
  EXPECT_TRUE(complete);
}

// The key search over U that takes over from a cut subset search stops
// after 4,096 keys: 13 pairs beside one more attribute have 8,192.
TEST(Part, KeySearchOverUHasItsOwnLimit) {
  std::vector<std::string> names{"Z"};
  for (int i = 10; i < 23; ++i) {
    names.push_back("P" + std::to_string(i));
    names.push_back("Q" + std::to_string(i));
  }
  fdkeys::schema thirteen(names);
  for (int i = 10; i < 23; ++i) {
    const fdkeys::attribute_set p =
        *thirteen.make_set({"P" + std::to_string(i)});
    const fdkeys::attribute_set q =
        *thirteen.make_set({"Q" + std::to_string(i)});
    thirteen.add_dependency(p, q);
    thirteen.add_dependency(q, p);
  }
  fdkeys::attribute_set part = thirteen.all();
  part.erase(*thirteen.find("Z"));
  fdkeys::decomposition_limits four;
  four.exact_part_size = 2;
  bool whole = true;
  const std::vector<fdkeys::attribute_set> some =
      fdkeys::part_keys(thirteen, part, four, &whole);
  EXPECT_FALSE(whole);
  for (const fdkeys::attribute_set& k : some) EXPECT_EQ(k.count(), 13u);
}

struct decomposition_case {
  int attributes;
  const char* dependencies;
  const char* bcnf_parts;  // in the order made
  const char* lost;        // left sides of the lost cover dependencies
  const char* synthesis;   // 3NF parts
  const char* why;
};

const decomposition_case decompositions[] = {
    {4, "B->C, B->D", "BCD AB", "", "BCD AB",
     "textbook: split on B; synthesis adds the key AB"},
    {4, "AB->C, C->D, D->A", "AD CD BC", "AB", "ABC CD AD",
     "textbook: AB->C is lost by BCNF, kept by 3NF"},
    {3, "AB->C, C->B", "BC AC", "AB", "ABC",
     "3NF but not BCNF: the split loses AB->C"},
    {4, "AC->AD, CD->B, C->BD", "BCD AC", "", "BCD AC",
     "the cover over the fixed U is C->BD alone: one part and the key"},
    {1, "->A", "A", "", "A", "the empty key: already BCNF"},
    {3, "", "ABC", "", "ABC", "no dependencies: U is its own key"},
};

TEST(Decomposition, PublishedCases) {
  for (const decomposition_case& c : decompositions) {
    SCOPED_TRACE(c.why);
    const oracle::relation r = oracle::parse(c.attributes, c.dependencies);
    const fdkeys::schema s = oracle::to_schema(r);
    const fdkeys::dependency_list cover = fdkeys::minimal_cover(s);

    const fdkeys::bcnf_result bcnf = fdkeys::decompose_bcnf(s, cover);
    std::vector<mask> made;
    for (const fdkeys::relation_part& p : bcnf.parts) {
      made.push_back(oracle::to_mask(p.attributes));
    }
    EXPECT_EQ(written(made), c.bcnf_parts);
    std::vector<mask> lost;
    for (const fdkeys::dependency& d : bcnf.lost) {
      lost.push_back(oracle::to_mask(d.lhs));
    }
    EXPECT_EQ(written(lost), c.lost);

    made.clear();
    for (const fdkeys::relation_part& p : fdkeys::synthesize_3nf(
             s, cover, oracle::to_sets(r.n, oracle::keys(r, r.all())))) {
      made.push_back(oracle::to_mask(p.attributes));
    }
    EXPECT_EQ(written(made), c.synthesis);
  }
}

// The synthesis by its properties: every part in 3NF, lossless, every
// dependency of F preserved, no part inside another, the cover shared out
// among the parts, and each part's keys exact.
TEST(Synthesis, PropertiesHoldOnRandomSchemas) {
  oracle::generator random(7004);
  for (int round = 0; round < 1500; ++round) {
    const oracle::relation r = random.next(round % 2 == 0 ? 6 : 10);
    SCOPED_TRACE(oracle::text(r));
    const fdkeys::schema s = oracle::to_schema(r);
    const fdkeys::dependency_list cover = fdkeys::minimal_cover(s);
    std::vector<fdkeys::decomposition_step> steps;
    const std::vector<fdkeys::relation_part> parts = fdkeys::synthesize_3nf(
        s, cover, oracle::to_sets(r.n, oracle::keys(r, r.all())), &steps);

    std::vector<mask> sets;
    fdkeys::dependency_list shared;
    for (const fdkeys::relation_part& p : parts) {
      const mask part = oracle::to_mask(p.attributes);
      SCOPED_TRACE(oracle::letters(part));
      EXPECT_GE(static_cast<int>(oracle::form(r, part)),
                static_cast<int>(normal_form::third));
      EXPECT_EQ(oracle::to_masks(p.keys), oracle::keys(r, part));
      EXPECT_TRUE(p.keys_complete);
      for (const fdkeys::dependency& d : p.dependencies) {
        EXPECT_TRUE((d.lhs | d.rhs).is_subset_of(p.attributes));
        shared.push_back(d);
      }
      for (mask other : sets) EXPECT_FALSE(oracle::subset(part, other));
      for (mask other : sets) EXPECT_FALSE(oracle::subset(other, part));
      sets.push_back(part);
    }
    std::sort(shared.begin(), shared.end(), fdkeys::dependency_order());
    EXPECT_EQ(shared, cover);
    EXPECT_TRUE(oracle::lossless(r, sets));
    for (const oracle::fd& d : r.deps) {
      EXPECT_TRUE(oracle::preserved(r, sets, d));
    }
    // The explanation: one part per cover dependency, then each one
    // dropped, then the key part when no part held a key.
    using kind = fdkeys::decomposition_step::kind;
    std::size_t made = 0, dropped = 0, added = 0;
    for (const fdkeys::decomposition_step& step : steps) {
      if (step.what == kind::part_from_dependency) {
        EXPECT_EQ(step.part, step.violating.lhs | step.violating.rhs);
        EXPECT_EQ(step.violating, cover[made]);
        ++made;
      } else if (step.what == kind::dropped_contained) {
        EXPECT_TRUE(step.part.is_subset_of(step.other));
        ++dropped;
      } else if (step.what == kind::added_key_part) {
        EXPECT_EQ(oracle::closure(r.deps, oracle::to_mask(step.part)), r.all());
        ++added;
      }
    }
    EXPECT_EQ(made, cover.size());
    EXPECT_EQ(made - dropped + added, parts.size());
  }
}

// The BCNF decomposition split for split as the oracle makes it (first
// violating X: fewest attributes, then set order), and by its properties:
// every part in BCNF, lossless, the lost cover dependencies exactly those
// that are not preserved, each part's keys exact.
TEST(Decomposition, AgreesWithOracle) {
  oracle::generator random(7005);
  for (int round = 0; round < 1500; ++round) {
    const oracle::relation r = random.next(round % 2 == 0 ? 6 : 10);
    SCOPED_TRACE(oracle::text(r));
    const fdkeys::schema s = oracle::to_schema(r);
    const fdkeys::dependency_list cover = fdkeys::minimal_cover(s);
    std::vector<fdkeys::decomposition_step> steps;
    const fdkeys::bcnf_result result =
        fdkeys::decompose_bcnf(s, cover, {}, &steps);
    EXPECT_TRUE(result.exact);

    std::vector<mask> made;
    for (const fdkeys::relation_part& p : result.parts) {
      const mask part = oracle::to_mask(p.attributes);
      EXPECT_EQ(oracle::form(r, part), normal_form::boyce_codd);
      EXPECT_EQ(oracle::to_masks(p.keys), oracle::keys(r, part));
      made.push_back(part);
    }
    ASSERT_EQ(written(made), written(oracle::decompose(r)));
    EXPECT_TRUE(oracle::lossless(r, made));
    fdkeys::dependency_list lost;
    for (const fdkeys::dependency& d : cover) {
      if (!oracle::preserved(r, made, oracle::to_fd(d))) lost.push_back(d);
    }
    EXPECT_EQ(result.lost, lost);

    std::size_t splits = 0;
    for (const fdkeys::decomposition_step& step : steps) {
      if (step.what != fdkeys::decomposition_step::kind::split) continue;
      ++splits;
      EXPECT_EQ(step.first | step.second, step.part);
      EXPECT_EQ(step.violating.rhs, step.first);
    }
    EXPECT_EQ(splits + 1, made.size());
  }
}

}  // namespace

// With a budget too small for most parts, the decomposition takes the
// polynomial way and is still exact: every part in BCNF with the keys the
// oracle finds, the join lossless, every textbook split on a true
// violation, every pairwise split on a dependency that holds, its first half
// free of pairs. Schemas of twelve attributes with small left sides give
// parts that fail the pairwise test though they are in BCNF.
TEST(Decomposition, PairwiseWayIsExact) {
  oracle::generator random(7006);
  fdkeys::decomposition_limits tiny;
  tiny.exact_part_size = 3;
  std::size_t pairwise_splits = 0;
  std::size_t wide_kept_whole = 0;  // too wide to search, found in BCNF
  for (int round = 0; round < 1500; ++round) {
    const oracle::relation r = random.next(round % 2 == 0 ? 10 : 12);
    SCOPED_TRACE(oracle::text(r));
    const fdkeys::schema s = oracle::to_schema(r);
    const fdkeys::dependency_list cover = fdkeys::minimal_cover(s);
    std::vector<fdkeys::decomposition_step> steps;
    const fdkeys::bcnf_result result =
        fdkeys::decompose_bcnf(s, cover, tiny, &steps);
    EXPECT_TRUE(result.exact);
    mask left_sides = 0;
    for (const fdkeys::dependency& d : cover)
      left_sides |= oracle::to_mask(d.lhs);
    for (const fdkeys::decomposition_step& step : steps) {
      const mask part = oracle::to_mask(step.part);
      if (step.what == fdkeys::decomposition_step::kind::in_bcnf &&
          oracle::size(part & left_sides) > 3) {
        ++wide_kept_whole;
      }
      if (step.what == fdkeys::decomposition_step::kind::split) {
        EXPECT_TRUE(
            oracle::breaks_bcnf(r, part, oracle::to_mask(step.violating.lhs)));
      } else if (step.what == fdkeys::decomposition_step::kind::split_off) {
        ++pairwise_splits;
        const mask x = oracle::to_mask(step.violating.lhs);
        const mask first = oracle::to_mask(step.first);
        const mask second = oracle::to_mask(step.second);
        EXPECT_EQ(first | second, part);
        EXPECT_EQ(first & second, x);
        EXPECT_EQ(oracle::size(first & ~x), 1);
        EXPECT_TRUE(oracle::subset(first, oracle::closure(r.deps, x)));
        EXPECT_EQ(oracle::form(r, first), normal_form::boyce_codd);
      }
    }
    std::vector<mask> made;
    for (const fdkeys::relation_part& p : result.parts) {
      made.push_back(oracle::to_mask(p.attributes));
      ASSERT_TRUE(p.form.has_value());
      EXPECT_EQ(*p.form, normal_form::boyce_codd);
      EXPECT_EQ(oracle::form(r, made.back()), normal_form::boyce_codd);
      if (p.keys_complete) {
        EXPECT_EQ(oracle::to_masks(p.keys), oracle::keys(r, made.back()));
      }
    }
    EXPECT_TRUE(oracle::lossless(r, made));
    fdkeys::dependency_list lost;
    for (const fdkeys::dependency& d : cover) {
      if (!oracle::preserved(r, made, oracle::to_fd(d))) lost.push_back(d);
    }
    EXPECT_EQ(result.lost, lost);
  }
  EXPECT_GT(pairwise_splits, 0u) << "no part failed the pairwise test";
  EXPECT_GT(wide_kept_whole, 0u) << "no wide part was kept whole";
}

// With 64 subsets or keys per search, an exact result is the oracle's split
// for split, though many a subset search is cut.
TEST(Decomposition, ExactThroughDeterminants) {
  oracle::generator random(7007);
  fdkeys::decomposition_limits small;
  small.exact_part_size = 6;
  std::size_t exact = 0;
  for (int round = 0; round < 1000; ++round) {
    const oracle::relation r = random.next(10);
    SCOPED_TRACE(oracle::text(r));
    const fdkeys::schema s = oracle::to_schema(r);
    const fdkeys::bcnf_result result =
        fdkeys::decompose_bcnf(s, fdkeys::minimal_cover(s), small);
    EXPECT_TRUE(result.exact);
    if (!result.textbook) continue;
    ++exact;
    std::vector<mask> made;
    for (const fdkeys::relation_part& p : result.parts) {
      made.push_back(oracle::to_mask(p.attributes));
    }
    EXPECT_EQ(written(made), written(oracle::decompose(r)));
  }
  EXPECT_GT(exact, 900u);
}
