// json_contract_test.cpp - fdnormal's JSON against its contract: the schema
// in tests/fdnormal.schema.json, and the rules a schema cannot say (set
// order, which members are null together, which violations are listed).
// Checked on every golden JSON file and on analyse() over seeded inputs with
// every option.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "json_schema_check.h"
#include "oracle.h"

namespace {

using json = nlohmann::json;

// A file that cannot be opened reads as empty input, and json::parse throws on that just as it
// does on malformed text. A wrong path therefore fails the test instead of yielding an empty
// document.
json load(const std::filesystem::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// The schema is read on the first call and the one validator then serves every test, so patterns
// it has compiled are kept from document to document. Sharing it works because check() clears the
// problems of the previous document first.
schema_check::validator& contract() {
  static schema_check::validator v(
      load(std::filesystem::path(FDKEYS_TEST_DIR) / "fdnormal.schema.json"));
  return v;
}

using names = std::vector<std::string>;

// Walks the whole document and adds a line to problems for each pair of neighbours out of order.
// No list of member names says what an array is: its first element decides, so strings make a set,
// arrays a list of sets, and objects with "lhs" but no "form" a list of dependencies. Scalars and
// null pass through untouched.
void check_sets_ordered(const json& value, const std::string& where,
                        std::string& problems) {
  if (value.is_object()) {
    for (const auto& member : value.items()) {
      // Nothing below these two members is visited, so arrays inside them may stand in any order.
      if (member.key() == "explanation" || member.key() == "warnings") continue;
      // Answers in the order asked, derivations in the order derived: only
      // the sets inside them are in set order.
      if (member.key() == "implications" || member.key() == "proof") {
        // Visiting the items and not the array itself leaves out the comparison between
        // neighbours, while sets inside each item are still checked.
        for (const json& item : member.value()) {
          check_sets_ordered(item, where + "." + member.key() + "[]", problems);
        }
        continue;
      }
      check_sets_ordered(member.value(), where + "." + member.key(), problems);
    }
    return;
  }
  // front() below needs at least one element, so empty arrays must leave here.
  if (!value.is_array() || value.empty()) return;
  if (value.front().is_string()) {  // a set: names strictly ascending
    for (std::size_t i = 1; i < value.size(); ++i) {
      // The strict comparison refuses a repeated name as well as a wrong order. Strings compare by
      // bytes, so "B" comes before "a".
      if (!(value[i - 1].get<std::string>() < value[i].get<std::string>())) {
        problems += where + ": names out of set order\n";
      }
    }
    return;
  }
  if (value.front().is_array()) {  // a list of sets
    for (std::size_t i = 1; i < value.size(); ++i) {
      // Vectors compare name by name and a prefix comes first: ["A"], then ["A","B"], then ["B"].
      // Two equal sets are reported too. The loop at the end still goes into each set to check its
      // own names.
      if (!(value[i - 1].get<names>() < value[i].get<names>())) {
        problems += where + ": sets out of set order\n";
      }
    }
  }
  // Violations also have an "lhs"; their "form" member keeps them out of this comparison, though
  // their sets are still visited below.
  if (value.front().is_object() && value.front().contains("lhs") &&
      !value.front().contains("form")) {  // a list of dependencies
    for (std::size_t i = 1; i < value.size(); ++i) {
      // Pairs compare the left side first and the right side only on a tie, so A -> C comes before
      // B -> A, and A -> B before A -> C.
      const auto x = std::make_pair(value[i - 1]["lhs"].get<names>(),
                                    value[i - 1]["rhs"].get<names>());
      const auto y = std::make_pair(value[i]["lhs"].get<names>(),
                                    value[i]["rhs"].get<names>());
      if (!(x < y)) problems += where + ": dependencies out of set order\n";
    }
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    check_sets_ordered(value[i], where + "[" + std::to_string(i) + "]",
                       problems);
  }
}

// "" when the document keeps the contract.
std::string problems_of(const json& document) {
  std::string problems = contract().check(document);
  check_sets_ordered(document, "$", problems);
  // The shorter document has none of the members read below, so only the schema and the set order
  // apply to it. The first six broken texts in the test below are judged by those two alone.
  if (!document.contains("relation")) return problems;  // --keys
  const bool complete = document["keys_complete"].get<bool>();
  for (const char* member : {"prime", "nonprime", "synthesis_3nf"}) {
    // Equality is the broken case: null (true) with complete keys (true), or a value (false) with
    // incomplete keys (false). With "keys_complete": true and "prime": null the line is added.
    if (document[member].is_null() == complete) {
      problems += std::string(member) + " is null exactly when keys are " +
                  "incomplete: not so here\n";
    }
  }
  const json& form = document["normal_form"];
  // This goes one way only: a normal form given while the keys are incomplete is accepted.
  if (form.is_null() && complete)
    problems += "normal_form null with every key\n";
  // The lowest form the relation fails, which is the one its violations must name: "2NF" gives
  // "3NF". An undecided (null) form counts as failing BCNF, so it needs BCNF violations listed.
  // The empty string means that nothing is left to fail.
  const std::string next = form.is_null()  ? "BCNF"
                           : form == "1NF" ? "2NF"
                           : form == "2NF" ? "3NF"
                           : form == "3NF" ? "BCNF"
                                           : "";
  const json& violations = document["violations"];
  // Reports both mismatches: violations listed although next is empty, and none listed although
  // some form fails.
  if (next.empty() != violations.empty()) {
    problems += "violations listed exactly when below BCNF: not so here\n";
  }
  for (const json& v : violations) {
    // For a "3NF" document next is "BCNF", so a violation marked "2NF" is reported, as in the last
    // broken text below.
    if (v["form"] != next)
      problems += "a violation of " + v["form"].dump() + " where " + next +
                  " fails first\n";
  }
  return problems;
}

// Shows that problems_of can fail at all; a checker that accepted everything would let the other
// two tests pass. Each text is well-formed JSON, so what is rejected is its content and not its
// syntax.
TEST(JsonContract, TheCheckCatchesBrokenDocuments) {
  const char* const broken[] = {
      R"({"keys": [["A"]]})",  // keys_complete missing
      R"({"keys": [["A"]], "keys_complete": true, "extra": 1})",
      R"({"keys": [["A"]], "keys_complete": "yes"})",
      R"({"keys": [["A-B"]], "keys_complete": true})",       // not a name
      R"({"keys": [["B"], ["A"]], "keys_complete": true})",  // order
      R"({"keys": [["B", "A"]], "keys_complete": true})",
      R"({"keys": [["A"]], "keys_complete": true, "relation": ["A"],
          "dependencies": [], "prime": null, "nonprime": ["A"],
          "minimal_cover": [], "normal_form": "BCNF", "violations": [],
          "synthesis_3nf": [], "decomposition_bcnf":
          {"relations": [], "lost": [], "exact": true}})",  // null with every
                                                            // key
      R"({"keys": [["A"]], "keys_complete": true, "relation": ["A", "B"],
          "dependencies": [], "prime": ["A"], "nonprime": ["B"],
          "minimal_cover": [], "normal_form": "3NF", "violations":
          [{"form": "2NF", "lhs": ["A"], "rhs": ["B"], "reason": "r"}],
          "synthesis_3nf": [], "decomposition_bcnf":
          {"relations": [], "lost": [], "exact": true}})",  // wrong form
  };
  for (const char* text : broken) {
    EXPECT_NE(problems_of(json::parse(text)), "") << text;
  }
}

TEST(JsonContract, GoldenFilesKeepIt) {
  std::size_t files = 0;
  for (const auto* dir :
       {FDKEYS_EXAMPLES_DIR "/expected", FDKEYS_TEST_DIR "/fdnormal/report"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      // The iterator lists only the directory itself, not its subdirectories, and files of other
      // kinds beside the JSON are passed over.
      if (entry.path().extension() != ".json") continue;
      ++files;
      EXPECT_EQ(problems_of(load(entry.path())), "") << entry.path();
    }
  }
  // Without this, directories holding no JSON file would pass with nothing checked.
  EXPECT_GT(files, 0u);
}

// The periods 2, 5, 3 and 11 share no factor, so every combination of these four switches comes up
// within 330 rounds, fewer than the 400 run. Changing a period or the number of rounds can lose
// that.
TEST(JsonContract, AnalyseKeepsItWithEveryOption) {
  oracle::generator generate(1312);
  for (int round = 0; round < 400; ++round) {
    const oracle::random_case c = generate.next(7, 9);
    fdkeys::analysis_request request;
    request.input = c.text;
    request.explain = round % 2 == 0;
    request.max_keys = round % 5 == 0 ? 1 : 0;
    request.warnings_in_json = round % 3 == 0;
    request.keys_only = round % 11 == 0;
    // The first dependency's left side as --closure; as --check, the whole
    // relation and the first dependency's attributes.
    const oracle::dependency_list read = oracle::canonical(c.deps);
    // With no dependency there is no read[0], and the round runs with the plain options only.
    if (!read.empty()) {
      request.closures.push_back(oracle::braced(read[0].left));
      // Both are plain lists in which names may repeat: for A -> B and B -> C, all is A, B, B, C
      // and first is A, B.
      names all, first = read[0].left;
      first.insert(first.end(), read[0].right.begin(), read[0].right.end());
      for (const oracle::dependency& d : read) {
        all.insert(all.end(), d.left.begin(), d.left.end());
        all.insert(all.end(), d.right.begin(), d.right.end());
      }
      // all stays empty when every dependency has two empty sides; no check is asked for then.
      if (!all.empty()) {
        request.check = oracle::braced(all) + " " + oracle::braced(first);
      }
      // The course questions: the first dependency turned round (which may
      // or may not follow), a projection onto its attributes, and another
      // set for equivalence.
      if (round % 3 != 1) {
        request.implications.push_back(oracle::braced(read[0].right) + " -> " +
                                       oracle::braced(read[0].left));
        request.projection = oracle::braced(first);
        // This draws from the same generator as the cases themselves, so changing when the branch
        // runs changes the input of every later round.
        request.equivalent_input = generate.next(7, 9).text;
      }
    }
    const fdkeys::analysis_outcome outcome =
        fdkeys::analyse(request, false, true);
    // ASSERT ends the test at the first bad round, before an outcome without a result is parsed,
    // and the message carries the input needed to repeat it.
    ASSERT_EQ(outcome.status, fdkeys::analysis_status::ok)
        << c.text << outcome.error;
    const json document = json::parse(outcome.json);
    ASSERT_EQ(problems_of(document), "") << c.text << "\n" << outcome.json;
  }
}

}  // namespace
