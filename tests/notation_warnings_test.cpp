// notation_warnings_test.cpp - The warnings about the notation's traps, each
// with its exact place and wording, and the scan's agreement with the
// reader it retraces.

#include "analysis/notation_warnings.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/fdsetio.h"
#include "oracle.h"

namespace {

std::string warnings_of(const std::string& text) {
  std::string out;
  for (const fdkeys::notation_warning& w :
       fdkeys::scan_notation(text).warnings) {
    out += fdkeys::warning_line("in.fd", w) + "\n";
  }
  return out;
}

struct warning_case {
  std::string text;
  const char* expected;  // every warning line, in order
};

const warning_case warning_cases[] = {
    // Each trap once.
    {"{A,} -> {B} -> {C}.",
     "in.fd:1:3: warning: ',' just before '}': the '}' is skipped and the "
     "names after it join this set\n"},
    {"Orders {by customer}\n{A} -> {B}\n{B} -> {C}\n.",
     "in.fd:1:8: warning: '{' in the text before the first set: the first "
     "set starts here\n"
     "in.fd:4:1: warning: '.' between the two sides of a dependency is "
     "ignored: the reader still looks for the right side\n"},
    {"{A} -> {B}\nThat is all.\n",
     "in.fd:2:1: warning: 'That' after the last dependency, where the "
     "closing '.' was expected: the reader goes on looking for a "
     "dependency\n"},
    {"{" + std::string(81, 'N') + "} -> {B}.",
     "in.fd:1:2: warning: name cut at 80 characters: the text after it up "
     "to the next ',' or '}' is skipped\n"},
    {"{A} -> {B} {C}.",
     "in.fd:1:15: warning: '.' between the two sides of a dependency is "
     "ignored: the reader still looks for the right side\n"},
    {"{R, .A} -> {B}.",
     "in.fd:1:5: warning: '.' inside a set is ignored: it only separates "
     "names\n"},
    {"{A} -> {B},\n  .",
     "in.fd:2:3: warning: '.' is ignored: the closing full stop must come "
     "right after the last dependency\n"},
    // The reader stops at the closing '.': a second paragraph is lost.
    {"{emp_no} -> {name, dept_no}. {dept_no} -> {dept_name}.",
     "in.fd:1:2: warning: 'emp_no' is read as two attributes, emp and no: "
     "only ASCII letters and digits make a name\n"
     "in.fd:1:20: warning: 'dept_no' is read as two attributes, dept and "
     "no: only ASCII letters and digits make a name\n"
     "in.fd:1:30: warning: text after the final '.' is ignored\n"},
    {"{A, B} -> {C}\n.\n  Notes after the end {x}.",
     "in.fd:3:3: warning: text after the final '.' is ignored\n"},
    // Places: lines and columns count bytes from 1, tabs as one.
    {"x\n\t{A} -> {B}\n\t{C ;} -> {D} -> {E}.",
     "in.fd:3:5: warning: ';' just before '}': the '}' is skipped and the "
     "names after it join this set\n"},
    // A separator that is no printable byte is named by its value.
    {"{A\x01} -> {B} -> {C}.",
     "in.fd:1:3: warning: byte 0x01 just before '}': the '}' is skipped and "
     "the names after it join this set\n"},
    // One warning per skipped stretch, and several traps in one text.
    {"{A,} {B} -> {C.D}\nend.",
     "in.fd:1:3: warning: ',' just before '}': the '}' is skipped and the "
     "names after it join this set\n"
     "in.fd:1:14: warning: 'C.D' is read as two attributes, C and D: only "
     "ASCII letters and digits make a name\n"
     "in.fd:2:1: warning: 'end' after the last dependency, where the "
     "closing '.' was expected: the reader goes on looking for a "
     "dependency\n"},
};

// Names as people write them, which the reader splits or drops.
const warning_case split_cases[] = {
    {"{emp_no} -> {emp_name}.",
     "in.fd:1:2: warning: 'emp_no' is read as two attributes, emp and no: "
     "only ASCII letters and digits make a name\n"
     "in.fd:1:14: warning: 'emp_name' is read as two attributes, emp and "
     "name: only ASCII letters and digits make a name\n"},
    {"{order-id, O'Brien} -> {a.b.c}.",
     "in.fd:1:2: warning: 'order-id' is read as two attributes, order and "
     "id: only ASCII letters and digits make a name\n"
     "in.fd:1:12: warning: 'O'Brien' is read as two attributes, O and "
     "Brien: only ASCII letters and digits make a name\n"
     "in.fd:1:25: warning: 'a.b.c' is read as three attributes, a, b and "
     "c: only ASCII letters and digits make a name\n"},
    {"{Gr\xC3\xB6\xC3\x9F"
     "e} -> {B}.",
     "in.fd:1:2: warning: 'Gr\xC3\xB6\xC3\x9F"
     "e' is read as two "
     "attributes, Gr and e: only ASCII letters and digits make a name\n"},
    {"{\xC3\x84pfel} -> {B}.",
     "in.fd:1:2: warning: '\xC3\x84pfel' is read as the one attribute "
     "pfel: non-ASCII letters separate names\n"},
    {"{\xE6\x97\xA5, B} -> {C}.",
     "in.fd:1:2: warning: '\xE6\x97\xA5' is read as no attribute: "
     "non-ASCII letters separate names\n"},
    // A non-ASCII letter last in a set: the '}' skipped, also at the end.
    {"{A} -> {\xC3\x84}.",
     "in.fd:1:9: warning: '\xC3\x84' just before '}': non-ASCII bytes "
     "separate names, so the '}' is skipped and the names after it join "
     "this set\n"},
    {"{A, \xC3\x84 } -> {B} -> {C}.",
     "in.fd:1:5: warning: '\xC3\x84' just before '}': non-ASCII bytes "
     "separate names, so the '}' is skipped and the names after it join "
     "this set\n"},
    // Bytes that are no UTF-8 are shown by value.
    {"{A\xe9} -> {B} -> {C}.",
     "in.fd:1:2: warning: 'A\\xE9' is read as the one attribute A: "
     "non-ASCII letters separate names\n"
     "in.fd:1:3: warning: '\\xE9' just before '}': non-ASCII bytes separate "
     "names, so the '}' is skipped and the names after it join this set\n"},
};

TEST(NotationWarnings, SplitNamesSayHowTheyAreRead) {
  for (const warning_case& c : split_cases) {
    EXPECT_EQ(warnings_of(c.text), c.expected) << "text: " << c.text;
  }
}

// What is legal and meant draws no warning.
const char* const quiet_cases[] = {
    "Company: employees in departments.\n{EmpNo} -> {Name}\n.",  // prose
    "{A} -> {B} and {C} -> {D}.",  // words between dependencies, no stop
    "{A} determines {B}.",         // words between the sides
    "{A, B} -> {C}\n.\n \t\n",     // blanks after the '.'
    "{Emp No} -> {Name}.",         // blanks join a name, as documented
    "{}->{A}.",
    ".",
    "",  // ends early: an error, not a warning
    "{A} -> {B}",
};

TEST(NotationWarnings, EachTrapAtItsPlace) {
  for (const warning_case& c : warning_cases) {
    EXPECT_EQ(warnings_of(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(NotationWarnings, MeantTextIsQuiet) {
  for (const char* text : quiet_cases) {
    EXPECT_EQ(warnings_of(text), "") << "text: " << text;
  }
}

// The library notices a cut name exactly at 80 characters followed by
// anything but ',' or '}' (blanks skipped); the warning follows that rule.
TEST(NotationWarnings, CutFollowsTheReadersRule) {
  const std::string name80(80, 'N');
  const std::string expected =
      "in.fd:1:2: warning: name cut at 80 characters: the text after it up "
      "to the next ',' or '}' is skipped\n";
  EXPECT_EQ(warnings_of("{" + name80 + "} -> {B}."), "");
  EXPECT_EQ(warnings_of("{" + name80 + " , C} -> {B}."), "");
  // Not cut, but split: the name and C.
  EXPECT_EQ(warnings_of("{" + std::string(79, 'N') + "-C} -> {B}."),
            "in.fd:1:2: warning: '" + std::string(79, 'N') +
                "-C' is read as two attributes, " + std::string(79, 'N') +
                " and C: only ASCII letters and digits make a name\n");
  EXPECT_EQ(warnings_of("{" + name80 + "-C,D} -> {B}."), expected);
  EXPECT_EQ(warnings_of("{" + name80 + ".} -> {B}."), expected);
}

// Random texts over the bytes that steer the reader: the scan completes
// exactly when the reader does and sees the same dependencies.
TEST(NotationWarnings, ScanSeesWhatTheReaderReads) {
  std::mt19937 random(13);
  const std::string alphabet = "AB{},. ->\nx.}{,,  A";
  std::stringbuf notices;
  std::streambuf* saved = std::cerr.rdbuf(&notices);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const auto length = random() % 40;
    for (unsigned i = 0; i < length; ++i) {
      if (random() % 60 == 0) {
        text += std::string(79 + random() % 3, 'N');
      } else {
        text += alphabet[random() % alphabet.size()];
      }
    }
    func_dep_set fs;
    std::istringstream in(text);
    in >> fs;
    const fdkeys::notation_scan scan = fdkeys::scan_notation(text, true);
    ASSERT_EQ(scan.complete, !in.fail()) << "text: " << text;
    if (!scan.complete) continue;
    oracle::dependency_list seen;
    for (const auto& d : scan.dependencies) seen.push_back({d.lhs, d.rhs});
    seen = oracle::canonical(seen);
    const oracle::dependency_list read = oracle::from_model(fs);
    ASSERT_EQ(seen.size(), read.size()) << "text: " << text;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      ASSERT_EQ(seen[i].left, read[i].left) << "text: " << text;
      ASSERT_EQ(seen[i].right, read[i].right) << "text: " << text;
    }
  }
  std::cerr.rdbuf(saved);
}

}  // namespace
