// fdnormal_oracle_test.cpp - The whole report, as analyse() writes it in
// JSON, held against the brute-force oracle on seeded schemas: keys, prime
// attributes, closures, the cover's equivalence, the normal form and the
// truth of every violation, the synthesis and the decomposition by their
// promised properties, and every answer of --check.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "normal_form_oracle.h"

namespace {

using json = nlohmann::json;
using mask_oracle::mask;
using mask_oracle::relation;

// Turns generated schemas, held as bit masks, into notation text, runs analyse() on it and turns
// the JSON answer back into masks to compare with results computed independently from the same
// masks. The first test passes each report to check_report, which recomputes the keys first
// because the prime attributes and the violation checks depend on them. The second test limits the
// search to one key and checks what may still be claimed. Schemas come from fixed seeds, so a
// failing round can be repeated.
std::string braced(mask x) {
  std::string out = "{";
  // Bit a stands for the letter 'A' + a, so mask 5, with bits 0 and 2 set, gives "{A,C}".
  for (int a = 0; a < 32; ++a) {
    if ((x >> a & 1) == 0) continue;
    if (out.size() > 1) out += ",";
    out += static_cast<char>('A' + a);
  }
  return out + "}";
}

std::string notation(const relation& r) {
  std::string out;
  for (const mask_oracle::fd& d : r.deps) {
    out += braced(d.lhs) + " -> " + braced(d.rhs) + "\n";
  }
  // The lone full stop ends the dependency set, so a schema without dependencies still gives a
  // complete input.
  return out + ".\n";
}

// Undoes braced() for names of one letter: only the first character counts, so "C" sets bit 2. An
// empty list gives 0.
mask to_mask(const json& names) {
  mask x = 0;
  for (const json& name : names)
    x |= mask{1} << (name.get<std::string>()[0] - 'A');
  return x;
}

std::vector<mask> to_masks(const json& sets) {
  std::vector<mask> out;
  for (const json& s : sets) out.push_back(to_mask(s));
  return out;
}

std::vector<mask_oracle::fd> to_fds(const json& list) {
  std::vector<mask_oracle::fd> out;
  for (const json& d : list)
    out.push_back({to_mask(d["lhs"]), to_mask(d["rhs"])});
  return out;
}

std::vector<mask> part_attributes(const json& parts) {
  std::vector<mask> out;
  for (const json& p : parts) out.push_back(to_mask(p["attributes"]));
  return out;
}

const char* form_name(fdkeys::normal_form f) {
  return fdkeys::normal_form_name(f);
}

// The dependencies of list that the parts do not preserve, in list order.
std::vector<mask_oracle::fd> not_preserved(
    const relation& r, const std::vector<mask>& parts,
    const std::vector<mask_oracle::fd>& list) {
  std::vector<mask_oracle::fd> out;
  for (const mask_oracle::fd& d : list) {
    if (!mask_oracle::preserved(r, parts, d)) out.push_back(d);
  }
  return out;
}

// Order counts as well as content, so a report must list its lost dependencies in the order of the
// cover it printed.
bool same(const std::vector<mask_oracle::fd>& x,
          const std::vector<mask_oracle::fd>& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].lhs != y[i].lhs || x[i].rhs != y[i].rhs) return false;
  }
  return true;
}

// A violation is true when it breaks its form by the definitions.
bool violation_holds(const relation& r, const std::vector<mask>& keys,
                     const json& v) {
  const mask lhs = to_mask(v["lhs"]), rhs = to_mask(v["rhs"]);
  const mask plus = mask_oracle::closure(r.deps, lhs);
  const mask prime = mask_oracle::prime(keys);
  // Whatever the form, the dependency must follow from F and its right side must not lie wholly
  // inside its left side.
  if (!mask_oracle::subset(rhs, plus) || mask_oracle::subset(rhs, lhs))
    return false;
  if (v["form"] == "BCNF") return plus != r.all();
  if (v["form"] == "3NF") return plus != r.all() && (rhs & prime) == 0;
  // Any other form name is judged as 2NF: the left side must be a proper part of some key and the
  // right side free of prime attributes. With the single key {A,B}, A -> C qualifies: mask 1 lies
  // inside 3, and 4 & 3 is 0.
  bool inside_key = false;
  for (mask k : keys)
    inside_key = inside_key || (mask_oracle::subset(lhs, k) && lhs != k);
  return inside_key && (rhs & prime) == 0;
}

void check_parts_keys(const relation& r, const json& parts,
                      const std::string& what) {
  for (const json& p : parts) {
    // The keys are compared as vectors, so their order must match the oracle's too.
    EXPECT_EQ(to_masks(p["keys"]),
              mask_oracle::keys(r, to_mask(p["attributes"])))
        << what << " part " << p["attributes"].dump();
  }
}

void check_report(const relation& r, const json& doc, mask closure_of,
                  const std::vector<mask>& check_parts) {
  const std::vector<mask> keys = mask_oracle::keys(r, r.all());
  const mask prime = mask_oracle::prime(keys);
  EXPECT_EQ(to_mask(doc["relation"]), r.all());
  // Without every key the comparisons below would mean nothing, so this assertion leaves the
  // function. It does not end the calling test, which has to look at HasFailure() itself.
  ASSERT_TRUE(doc["keys_complete"].get<bool>());
  EXPECT_EQ(to_masks(doc["keys"]), keys);
  EXPECT_EQ(to_mask(doc["prime"]), prime);
  EXPECT_EQ(to_mask(doc["nonprime"]), r.all() & ~prime);
  EXPECT_EQ(to_mask(doc["closures"][0]["closure"]),
            mask_oracle::closure(r.deps, closure_of));

  // The cover: equivalent to F, no trivial member, left sides distinct.
  const std::vector<mask_oracle::fd> cover = to_fds(doc["minimal_cover"]);
  // Equivalence takes both directions: here each given dependency must follow from the cover, and
  // in the next loop each cover member must follow from the given ones.
  for (const mask_oracle::fd& d : r.deps) {
    EXPECT_TRUE(mask_oracle::subset(d.rhs, mask_oracle::closure(cover, d.lhs)));
  }
  for (std::size_t i = 0; i < cover.size(); ++i) {
    EXPECT_TRUE(mask_oracle::subset(
        cover[i].rhs, mask_oracle::closure(r.deps, cover[i].lhs)));
    EXPECT_EQ(cover[i].rhs & cover[i].lhs, 0u);
    if (i > 0) {
      EXPECT_NE(cover[i].lhs, cover[i - 1].lhs);
    }
  }

  const fdkeys::normal_form form = mask_oracle::form(r, r.all());
  EXPECT_EQ(doc["normal_form"], form_name(form));
  EXPECT_EQ(doc["violations"].empty(), form == fdkeys::normal_form::boyce_codd);
  for (const json& v : doc["violations"]) {
    EXPECT_TRUE(violation_holds(r, keys, v)) << v.dump();
  }

  // 3NF synthesis: covers U, lossless, preserves the cover, parts in 3NF.
  const json& synthesis = doc["synthesis_3nf"];
  const std::vector<mask> made = part_attributes(synthesis);
  mask covered = 0;
  for (mask p : made) {
    covered |= p;
    // The comparison relies on the enumerators rising with the strength of the form, so a part in
    // BCNF passes as well.
    EXPECT_GE(mask_oracle::form(r, p), fdkeys::normal_form::third) << braced(p);
  }
  EXPECT_EQ(covered, r.all());
  EXPECT_TRUE(mask_oracle::lossless(r, made));
  // Testing the cover is enough: it was shown equivalent to F above, so parts that preserve one
  // preserve the other.
  EXPECT_TRUE(not_preserved(r, made, cover).empty());
  check_parts_keys(r, synthesis, "synthesis");

  // BCNF decomposition: lossless, parts in BCNF, lost exactly the unpreserved.
  const json& bcnf = doc["decomposition_bcnf"];
  const std::vector<mask> split = part_attributes(bcnf["relations"]);
  EXPECT_TRUE(bcnf["exact"].get<bool>());
  for (mask p : split) EXPECT_TRUE(mask_oracle::is_bcnf(r, p)) << braced(p);
  EXPECT_TRUE(mask_oracle::lossless(r, split));
  // The losses are also counted in members of the printed cover, not in the dependencies of the
  // input.
  EXPECT_TRUE(same(to_fds(bcnf["lost"]), not_preserved(r, split, cover)));
  check_parts_keys(r, bcnf["relations"], "bcnf");

  // --check: every answer as the oracle gives it.
  const json& check = doc["check"];
  EXPECT_EQ(check["lossless"].get<bool>(),
            mask_oracle::lossless(r, check_parts));
  EXPECT_TRUE(
      same(to_fds(check["lost"]), not_preserved(r, check_parts, cover)));
  check_parts_keys(r, check["relations"], "check");
  for (const json& p : check["relations"]) {
    EXPECT_EQ(p["normal_form"],
              form_name(mask_oracle::form(r, to_mask(p["attributes"]))));
  }
}

TEST(FdnormalOracle, EverySectionOnSeededSchemas) {
  mask_oracle::generator generate(2026);
  for (int round = 0; round < 2500; ++round) {
    // The first 2000 rounds pass 7 to the generator and the last 500 pass 10.
    const relation r = generate.next(round < 2000 ? 7 : 10);
    const std::vector<mask> parts = generate.parts(r);
    const mask closure_of = generate.subset_of(r.all());
    fdkeys::analysis_request request;
    request.input = notation(r);
    request.relation = braced(r.all());
    request.closures.push_back(braced(closure_of));
    // The optional text is created by the first part and extended by later ones: {A,B} and {B,C}
    // give "{A,B} {B,C} ".
    for (mask p : parts)
      request.check = request.check.value_or("") + braced(p) + " ";
    const fdkeys::analysis_outcome outcome =
        fdkeys::analyse(request, false, true);
    ASSERT_EQ(outcome.status, fdkeys::analysis_status::ok) << outcome.error;
    SCOPED_TRACE(mask_oracle::text(r));
    check_report(r, json::parse(outcome.json), closure_of, parts);
    // Stops at the first failing schema, so its trace is not buried under those of later rounds.
    if (HasFailure()) return;
  }
}

// With the key search cut short, the sections that need every key are
// null and the relation is BCNF or undecided, never a guess.
TEST(FdnormalOracle, IncompleteKeysDecideOnlyBcnf) {
  mask_oracle::generator generate(77);
  int cut = 0;
  for (int round = 0; round < 3000 && cut < 500; ++round) {
    const relation r = generate.next(8);
    const std::vector<mask> keys = mask_oracle::keys(r, r.all());
    // A limit of one key cuts the search short only if there is a second key to miss, so other
    // schemas are passed over and not counted.
    if (keys.size() < 2) continue;
    ++cut;
    fdkeys::analysis_request request;
    request.input = notation(r);
    request.relation = braced(r.all());
    request.max_keys = 1;
    const fdkeys::analysis_outcome outcome =
        fdkeys::analyse(request, false, true);
    ASSERT_EQ(outcome.status, fdkeys::analysis_status::ok);
    const json doc = json::parse(outcome.json);
    SCOPED_TRACE(mask_oracle::text(r));
    EXPECT_FALSE(doc["keys_complete"].get<bool>());
    ASSERT_EQ(doc["keys"].size(), 1u);
    // Which key is found first is left open; it only has to be one of the true keys.
    EXPECT_NE(std::find(keys.begin(), keys.end(), to_mask(doc["keys"][0])),
              keys.end());
    EXPECT_TRUE(doc["prime"].is_null() && doc["synthesis_3nf"].is_null());
    // BCNF can be decided without the full list of keys, since it only asks whether the left sides
    // determine the whole relation.
    const bool bcnf = mask_oracle::is_bcnf(r, r.all());
    EXPECT_EQ(doc["normal_form"].is_null(), !bcnf);
    for (const json& v : doc["violations"]) {
      EXPECT_EQ(v["form"], "BCNF");
      EXPECT_TRUE(violation_holds(r, keys, v)) << v.dump();
    }
    if (HasFailure()) return;
  }
  // Guards against an empty success: if the generator gave few schemas with several keys, the loop
  // would check little and still pass.
  EXPECT_GT(cut, 300);
}

}  // namespace
