// from_text_test.cpp - The reader into the engine's schema against the
// library's reader and its adapter: the same completeness, notices, names
// and dependencies in the same order, on the notation's traps and on seeded
// texts; and fdnormal's whole report the same for a set in any order.

#include "engine/from_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/notation_reader.h"
#include "engine_test_util.h"
#include "notation_test_util.h"
#include "oracle.h"

namespace {

std::string described(const fdkeys::schema& s) {
  std::string out;
  for (const std::string& name : s.names()) out += name + " ";
  out += "|";
  for (const fdkeys::dependency& d : s.dependencies()) {
    out += "\n" + engine_test::braced(s, d.lhs) + " -> " +
           engine_test::braced(s, d.rhs);
  }
  return out;
}

class FromText : public NotationTest {
 protected:
  // Reads text both ways and holds them against each other.
  void expect_as_library(const std::string& text,
                         const std::vector<std::string>& extra = {}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    take_notices();
    func_dep_set fs;
    std::istringstream in(text);
    in >> fs;
    const std::string notices = take_notices();
    const fdkeys::text_reading r = fdkeys::schema_from_text(text, extra);
    EXPECT_EQ(take_notices(), "") << "nothing on std::cerr";
    ASSERT_EQ(r.complete, !in.fail());
    EXPECT_EQ(r.notices, notices);
    if (!r.complete) {
      EXPECT_EQ(r.relation.attribute_count(), 0u);
      return;
    }
    const std::string adapted =
        described(fdkeys::schema_from_library(fs, extra));
    EXPECT_EQ(described(r.relation), adapted);
    // The attributes added afterwards, as fdnormal adds --relation's.
    EXPECT_EQ(described(fdkeys::with_attributes(
                  fdkeys::schema_from_text(text).relation, extra)),
              adapted);
  }
};

TEST_F(FromText, ReadsTheNotationsTrapsAsTheLibraryDoes) {
  const std::string n80 = long_name(80);
  const std::string n79 = long_name(79);
  const char* const cases[] = {
      ".",
      "",
      "   \n",
      "{A}->{B}",  // no '.'
      "{A}->{B}.",
      "{B} -> {A}, {A} -> {B}, {A} -> {B,C}, {A} -> {C}.",
      "{A,B} -> {C}, {B} -> {A}, {} -> {A}, {A} -> {}.",
      "{B10} -> {B9}, {B2} -> {B10}, {Z} -> {a}.",  // byte order
      "{Emp No} -> {Emp\nNo}.",                     // blanks join a name
      "{Emp_No} -> {Gr\xC3\xB6\xC3\x9F"
      "e}.",                  // not name characters
      "{A,} -> {B} -> {C}.",  // '}' after a separator is skipped
      "X{A} determines {B}.",
      "{A}.{B}, {C}->{D}.",
      "{A}->{B}.{C}->{D}.",
      "{,} -> {B}.",
      "{A} -> {B}, {A} -> {B}, {B,A,A} -> {B}.",  // repeats
      "{ABC",
      "{A}->{B",
      "{A}->{B}, {C",
      "{A}->{B}, ",
      "{A\r\n}\t->\v{B}\f.",
      "\0{A}->{B}.",
  };
  for (const char* text : cases) expect_as_library(text);
  expect_as_library(std::string("{A}\0->{B}.", 10));
  // The 80-character cut: a notice exactly when the next character is not
  // ',' or '}', and the text up to one of them skipped.
  for (const std::string& text :
       {"{" + n80 + "} -> {B}.", "{" + n80 + " } -> {B}.",
        "{" + n80 + ",A} -> {B}.", "{" + n80 + "-A} -> {B}.",
        "{" + n80 + ".B} -> {C}.", "{" + n79 + "-B} -> {C}.",
        "{" + n80 + "XYZ} -> {" + n80 + "Q}.", "{" + n80 + "XYZ",
        "{A} -> {" + n80 + "X. {B} -> {C}.", "{A} -> {" + n80}) {
    expect_as_library(text);
  }
  // Names only in the relation, and names in both.
  expect_as_library("{A} -> {B}.", {"C", "A", "0"});
  expect_as_library(".", {"B", "A"});
}

// Texts from the oracle's generator, and text that is mostly punctuation:
// braces, separators and full stops in any order, with short and long
// names.
TEST_F(FromText, ReadsSeededTextsAsTheLibraryDoes) {
  oracle::generator gen(20270105u);
  for (int i = 0; i < 1500; ++i) {
    expect_as_library(gen.next(14, 30).text);
  }
  std::mt19937 rng(20270105u);
  const std::string long_one = long_name(78);
  const char* const pieces[] = {"{", "}", ",",  ".", " ", "\n",   "->",
                                "A", "b", "B1", "9", "-", "\xE9", "_"};
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int k = 0; k < length; ++k) {
      const int roll = std::uniform_int_distribution<int>(0, 40)(rng);
      text += roll == 0 ? long_one
                        : pieces[static_cast<std::size_t>(roll) %
                                 (sizeof pieces / sizeof pieces[0])];
    }
    if (i % 2 == 0) text += ".";
    expect_as_library(text);
  }
}

// The names notation's dependencies handed over by name give the schema
// its braces text gives: seeded texts with repeats, empty sets, a columns
// line, quoted and renamed names.
TEST(FromTextLists, GiveTheSchemaOfTheBracesText) {
  std::mt19937 rng(20270105u);
  const char* const names[] = {"a",     "B",       "a1",   "emp_no", "EmpNo",
                               "x-y",   "\"p q\"", "Zz9",  "b",      "A_b",
                               "\"a\"", "c2",      "Order"};
  const auto pick = [&] {
    return names[rng() % (sizeof names / sizeof names[0])];
  };
  for (int i = 0; i < 400; ++i) {
    std::string text = i % 5 == 0 ? "# columns: Zz9, b, a, EmpNo\n" : "";
    const int lines = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int line = 0; line < lines; ++line) {
      for (int side = 0; side < 2; ++side) {
        const int count = std::uniform_int_distribution<int>(0, 3)(rng);
        if (count == 0) text += "{}";
        for (int k = 0; k < count; ++k)
          text += (k ? ", " : "") + std::string(pick());
        text += side == 0 ? " -> " : "\n";
      }
    }
    SCOPED_TRACE(text);
    fdkeys::notation_reading r = fdkeys::read_notation(text, "names");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.has_lists);
    const fdkeys::text_reading again = fdkeys::schema_from_text(r.braces_text);
    ASSERT_TRUE(again.complete);
    EXPECT_EQ(described(fdkeys::schema_from_lists(std::move(r.lists))),
              described(again.relation));
  }
}

// One dependency a line, shuffled (seeded), some repeated: fdnormal's
// whole report, text and JSON, does not change.
TEST(FromTextOrder, TheReportIsTheSameForAnyOrder) {
  std::mt19937 rng(20270105u);
  for (int i = 0; i < 30; ++i) {
    const func_dep_set fs = engine_test::random_dependencies(
        rng, 6 + static_cast<std::size_t>(i % 10),
        4 + 3 * static_cast<std::size_t>(i), 3, 2);
    std::vector<std::string> lines;
    func_dep_set_iterator next(fs);
    while (const func_dep* d = next()) {
      std::ostringstream line;
      line << *d;
      lines.push_back(line.str());
    }
    auto report = [](const std::vector<std::string>& dependencies) {
      fdkeys::analysis_request request;
      for (const std::string& d : dependencies) request.input += d + "\n";
      request.input += ".\n";
      const fdkeys::analysis_outcome outcome =
          fdkeys::analyse(request, true, true);
      EXPECT_EQ(outcome.status, fdkeys::analysis_status::ok);
      EXPECT_TRUE(outcome.warnings.empty());
      return outcome.text + outcome.json;
    };
    const std::string in_order = report(lines);
    for (int shuffle = 0; shuffle < 3; ++shuffle) {
      std::vector<std::string> other = lines;
      if (!other.empty() && shuffle > 0) {
        other.push_back(other[rng() % other.size()]);
      }
      std::shuffle(other.begin(), other.end(), rng);
      ASSERT_EQ(report(other), in_order) << "set " << i;
    }
  }
}

}  // namespace
