// notation_reader_test.cpp - Letters and names turned into braces text; the
// choice of auto; the errors with their places.

#include "analysis/notation_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace fdkeys {
namespace {

TEST(NotationReader, ReadsEachFormIntoBraces) {
  const struct {
    const char* text;
    const char* choice;
    notation_kind kind;
    const char* braces;  // "" for braces: the input itself is read
    const char* why;
  } cases[] = {
      {"AB -> C, C -> A.", "auto", notation_kind::letters,
       "{A,B} -> {C}\n{C} -> {A}\n.\n", "comma between dependencies"},
      {"A -> B\nA,B -> C\n", "auto", notation_kind::letters,
       "{A} -> {B}\n{A,B} -> {C}\n.\n", "one a line, no full stop"},
      {"A \xE2\x86\x92 B; B => C ;", "auto", notation_kind::letters,
       "{A} -> {B}\n{B} -> {C}\n.\n", "every arrow, ';' and a trailing one"},
      {"AB -> C,\nC -> A,\n.", "auto", notation_kind::letters,
       "{A,B} -> {C}\n{C} -> {A}\n.\n", "a comma before each line break"},
      {"{} -> A\n\xE2\x88\x85 -> B\nC -> { }", "auto", notation_kind::letters,
       "{} -> {A}\n{} -> {B}\n{C} -> {}\n.\n", "both empty sets"},
      {"EmpNo, ProjNo -> Hours.", "auto", notation_kind::names,
       "{EmpNo,ProjNo} -> {Hours}\n.\n", "names apart by commas"},
      {"EmpNo ProjNo -> Hours", "auto", notation_kind::names,
       "{EmpNo,ProjNo} -> {Hours}\n.\n", "names apart by blanks"},
      {"ID -> NAME", "names", notation_kind::names, "{ID} -> {NAME}\n.\n",
       "capitals as names when asked"},
      {"ID -> NAME", "auto", notation_kind::letters, "{I,D} -> {N,A,M,E}\n.\n",
       "capitals are letters for auto"},
      {"a-b->c_d\nc_d\xE2\x86\x92"
       "e",
       "names", notation_kind::names, "{AB} -> {CD}\n{CD} -> {e}\n.\n",
       "'-' in a word, arrow right after one"},
      {"{A} -> {B}.", "auto", notation_kind::braces, "", "braces"},
      {"{} -> {A} A -> B.", "auto", notation_kind::braces, "",
       "the braces reader reads it to its '.': braces, as always"},
      {"AB", "auto", notation_kind::braces, "",
       "no arrow: braces, which says the input ended"},
      {"", "auto", notation_kind::braces, "", "empty input"},
      {".", "letters", notation_kind::letters, ".\n", "no dependency"},
      {" \n.\nA -> B", "auto", notation_kind::braces, "",
       "no '{', and the braces reader reads to its first '.'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const notation_reading r = read_notation(c.text, c.choice);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.braces_text, c.braces);
    EXPECT_EQ(r.summary.empty(), c.kind == notation_kind::braces);
  }
}

TEST(NotationReader, RefusesWithPlaceAndWhatWasExpected) {
  const struct {
    const char* text;
    const char* choice;
    std::size_t line;
    std::size_t column;
    const char* message_start;
  } cases[] = {
      {"->", "auto", 1, 1, "missing left side before the arrow"},
      {"A -> B\n  C ->\n", "auto", 2, 5, "missing right side after the arrow"},
      {"ab -> c", "letters", 1, 1, "lowercase 'a': in the letters notation"},
      {"AB -> C1", "letters", 1, 8, "'1' is not a capital letter"},
      {"A -> {B}", "letters", 1, 6, "'{' starts a set in braces"},
      {"A -> B C -> D", "auto", 1, 10, "a second arrow in one dependency"},
      {"A -> B, C, D -> E", "auto", 1, 7, "',' is ambiguous here"},
      {"A -> B. C -> D", "auto", 1, 9, "text after the closing '.'"},
      {"A -> B\nHello world\n", "auto", 2, 1, "expected '->' between"},
      {"A, -> B", "auto", 1, 2, "',' where a name was expected"},
      {"{} B -> C", "auto", 1, 4, "the empty set stands alone"},
      {"A -> (B)", "auto", 1, 6, "'(' is not part of a dependency"},
      {"A -> B}", "names", 1, 7, "'}' is not part of a dependency"},
      // A byte no notation reads, then a bad "# columns:" line, come before
      // an earlier dependency's error.
      {"A -> B C -> D\n(", "auto", 2, 1, "'(' is not part of a dependency"},
      {"a -> b -> c\n# columns: a -> b", "auto", 2, 14,
       "a \"# columns:\" line holds names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const notation_reading r = read_notation(c.text, c.choice);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.column, c.column);
    EXPECT_EQ(r.error.rfind(c.message_start, 0), 0u) << r.error;
  }
}

// The hint does not turn the reading into a failure: ok stays true, and line and column, which
// otherwise place an error, here place the hint. They point at the arrow of "C -> D", the first
// dependency without braces.
TEST(NotationReader, MixedBracesAreReadAsBracesWithAHint) {
  const notation_reading r = read_notation("{A} -> {B}\nC -> D.", "auto");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.kind, notation_kind::braces);
  EXPECT_EQ(r.line, 2u);
  EXPECT_EQ(r.column, 3u);
  EXPECT_EQ(r.hint.rfind("mixed notations", 0), 0u);
  // Complete in braces: nothing to say.
  EXPECT_EQ(read_notation("{A} -> {B} C -> D {E} -> {F}.", "auto").hint, "");
}

TEST(NotationReader, SaysHowItRead) {
  EXPECT_EQ(read_notation("A -> B, CD -> E", "auto").summary,
            "read as single-letter attributes: CD is {C,D}");
  EXPECT_EQ(read_notation("A -> B", "auto").summary,
            "read as single-letter attributes: AB is {A,B}");
  EXPECT_EQ(read_notation("emp_no, Proj -> Hours", "auto").summary,
            "read as names separated by commas or blanks: emp_no, Proj is "
            "{emp_no,Proj}");
}

// Quoted names, comments and a table's "# columns:" line: the names as
// written, in the source's order, beside their notation names.
TEST(NotationReader, QuotedNamesAreReadAsWritten) {
  struct quoted_case {
    const char* text;
    const char* choice;
    std::vector<std::string> written;  // as_written, in order
    const char* braces;
  };
  const quoted_case cases[] = {
      {"\"Order Date\" -> x",
       "auto",
       {"Order Date", "x"},
       "{OrderDate} -> {x}\n.\n"},
      {"\"it's\", \"a\"\"b\" -> \"{c}\"",
       "auto",
       {"it's", "a\"b", "{c}"},
       "{ItS,AB} -> {C}\n.\n"},
      {"\"ID\" -> \"NAME\"", "auto", {"ID", "NAME"}, "{ID} -> {NAME}\n.\n"},
      {"# a comment, {braces} in it\nx -> y # and another\n.",
       "auto",
       {"x", "y"},
       "{x} -> {y}\n.\n"},
      {"# columns: b, \"a a\", ID\nID -> b\n\"a a\" -> \"a a\"\n.",
       "auto",
       {"b", "a a", "ID"},
       "{ID} -> {b}\n{AA} -> {AA}\n.\n"},
      {"\"x\" -> x", "names", {"x"}, "{x} -> {x}\n.\n"},
      {"\"\xE6\x97\xA5 \xE2\x86\x92\" -> \"1st\"",
       "names",
       {"\xE6\x97\xA5 \xE2\x86\x92", "1st"},
       "{C2} -> {1st}\n.\n"},
  };
  for (const quoted_case& c : cases) {
    const notation_reading r = read_notation(c.text, c.choice);
    ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
    EXPECT_EQ(r.kind, notation_kind::names) << c.text;
    EXPECT_EQ(r.braces_text, c.braces) << c.text;
    std::vector<std::string> written;
    for (const renamed_attribute& a : r.as_written) {
      written.push_back(a.original);
    }
    EXPECT_EQ(written, c.written) << c.text;
  }
}

TEST(NotationReader, QuotedNamesRefuseWithThePlace) {
  struct bad_case {
    const char* text;
    std::size_t line, column;
    const char* starts;
  };
  const bad_case cases[] = {
      {"\"open -> b", 1, 1, "a name in double quotes needs its closing"},
      {"a -> \"\"", 1, 6, "\"\" is an empty name"},
      {"a -> \"x\ty\"", 1, 8, "byte 0x09 in a name"},
      {"a -> \"x\ny\"", 1, 8, "byte 0x0A in a name"},
      {"# columns: a -> b\na -> b", 1, 14, "a \"# columns:\" line"},
  };
  for (const bad_case& c : cases) {
    const notation_reading r = read_notation(c.text, "names");
    ASSERT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
    EXPECT_EQ(r.error.rfind(c.starts, 0), 0u) << c.text << ": " << r.error;
  }
}

TEST(NotationReader, NamesMapByTheOneRuleAndListWhatChanged) {
  const notation_reading r = read_notation(
      "emp_no -> emp_name\norder-id, Gr\xC3\xB6\xC3\x9F"
      "e -> EmpNo\n"
      "emp_no, \xE6\x97\xA5 -> x",
      "names");
  ASSERT_TRUE(r.ok) << r.error;
  // EmpNo as typed keeps its name; emp_no, which changes anyway, is
  // numbered; a word with nothing to spell gets C and its place.
  EXPECT_EQ(r.braces_text,
            "{EmpNo2} -> {EmpName}\n{OrderId,Groesse} -> {EmpNo}\n"
            "{EmpNo2,C7} -> {x}\n.\n");
  // emp_no is used twice but listed once, and EmpNo and x are left out because they did not
  // change. The size must be asserted first, since the loop below indexes the five rows of
  // expected by the size of renamed.
  ASSERT_EQ(r.renamed.size(), 5u);
  // Each row holds the new name, then the word as typed, in the order in which the words first
  // appear.
  const char* expected[][2] = {{"EmpNo2", "emp_no"},
                               {"EmpName", "emp_name"},
                               {"OrderId", "order-id"},
                               {"Groesse",
                                "Gr\xC3\xB6\xC3\x9F"
                                "e"},
                               {"C7", "\xE6\x97\xA5"}};
  for (std::size_t i = 0; i < r.renamed.size(); ++i) {
    EXPECT_EQ(r.renamed[i].name, expected[i][0]);
    EXPECT_EQ(r.renamed[i].original, expected[i][1]);
  }
  // The limit is the number of renamings spelled out; the other 5 - 2 = 3 are only counted.
  EXPECT_EQ(renaming_line(r.renamed, 2),
            "names in the braces notation: emp_no is EmpNo2, emp_name is "
            "EmpName and 3 more");
}

}  // namespace
}  // namespace fdkeys
