// asetio_test.cpp - Braced sets of names: what separates names, what closes
// a set, the end of the input, and the canonical written form.

#include "library/asetio.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "notation_test_util.h"

namespace {

class SetReader : public NotationTest {};

// Spelled out so that the expectation does not depend on the locale. The byte comes as an int from
// 0 to 255, so values above 127 do not turn negative as they can in a char.
bool is_blank(int b) {
  return b == ' ' || b == '\t' || b == '\n' || b == '\v' || b == '\f' ||
         b == '\r';
}

bool is_ascii_alnum(int b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
         (b >= 'a' && b <= 'z');
}

// Puts each byte between A and B in "{A?B}". The default expectation is that it separates the
// names, which covers the comma, the zero byte and everything above 127. Only the three kinds of
// byte tested below differ.
TEST_F(SetReader, EveryByteValueBetweenTwoNames) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    std::string input = "{A";
    input += static_cast<char>(b);
    input += "B}";
    std::string want = "{A,B}", rest;
    if (is_ascii_alnum(b)) {
      want = "{A" + std::string(1, static_cast<char>(b)) + "B}";
    } else if (is_blank(b)) {
      // A blank does not end a name, it is dropped from it: "{A B}" holds the one attribute AB.
      want = "{AB}";
    } else if (b == '}') {
      want = "{A}";
      rest = "B}";
    }
    attribute_set s;
    std::istringstream in(input);
    in >> s;
    // Still good even though the closing brace is the last byte: the reader stops at the brace and
    // does not look past it, which would set eof.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(written(s), want);
    EXPECT_EQ(rest_of(in), rest);
  }
  // Checked once after all 256 inputs, so no byte value may cause a notice.
  EXPECT_EQ(take_notices(), "");
}

struct set_case {
  std::string input;
  std::string written;  // the set afterwards
  std::string rest;     // what is still unread
  std::string err;      // what std::cerr received
  // Spelled as state_of writes it, so the blank after "eof fail " belongs to the value.
  std::string state;
  const char* why;
};

TEST_F(SetReader, ReadsOneSetUpToItsBrace) {
  // Names are kept to 80 characters, so n85 is stored as n80 with a notice. The rest of an
  // overlong name is discarded up to a comma or closing brace. A "-" does not stop that, which is
  // why the A in the "-A,B" case never becomes an attribute.
  const std::string n80 = long_name(80), n85 = long_name(85);
  const set_case cases[] = {
      {"{A,B}rest", "{A,B}", "rest", "", "good", "nothing after the brace"},
      {"{A}", "{A}", "", "", "good", "a set at the very end"},
      {"X Y, Z {A}", "{A}", "", "", "good", "names before the brace go"},
      {"}.#,{A}", "{A}", "", "", "good", "structure bytes before it go"},
      {"{}", "{}", "", "", "good", "empty set"},
      {"{ \r\n\t}x", "{}", "x", "", "good", "blanks only: empty"},
      {"{B, A, B}", "{A,B}", "", "", "good", "sorted, repeat dropped"},
      {"{b,B,2x,a1}", "{2x,B,a1,b}", "", "", "good", "byte order"},
      {"{A.B#C{D}", "{A,B,C,D}", "", "", "good", ". # { separate names"},
      {"{A,}-{B}y", "{A,B}", "y", "", "good",
       "a brace after a separator is discarded; the set goes on"},
      {"{A , }  {B}", "{A,B}", "", "", "good", "blanks do not change that"},
      {"{,}{B}", "{B}", "", "", "good", "a lone comma opens a name search"},
      {"{" + n80 + "}", "{" + n80 + "}", "", "", "good", "80 kept"},
      {"{" + n85 + ",B}", "{" + n80 + ",B}", "", notice(n80), "good",
       "cut name, then the next name"},
      {"{" + n80 + "-A,B}", "{" + n80 + ",B}", "", notice(n80), "good",
       "A lost in the discarded stretch"},
      {"{" + n80 + "X," + n80 + "YZ}", "{" + n80 + "}", "",
       notice(n80) + notice(n80), "good",
       "equal in their first 80: one attribute"},
      // End of the input before the "}".
      {"", "{}", "", "", "eof fail ", "empty input"},
      {"A B C", "{}", "", "", "eof fail ", "no brace at all"},
      {"{", "{}", "", "", "eof fail ", "nothing after the brace"},
      {"{ABC", "{ABC}", "", "", "eof fail ",
       "a name ended by the end is kept; no notice"},
      {"{A,B", "{A,B}", "", "", "eof fail ", "names read so far kept"},
      {"{A,", "{A}", "", "", "eof fail ", "end while seeking a name"},
      {"{A,}", "{A}", "", "", "eof fail ", "the brace after , closes nothing"},
      {"{" + n80, "{" + n80 + "}", "", "", "eof fail ",
       "80 characters up to the end: no notice"},
      {"{A," + n85 + "-C.", "{A}", "", notice(n80), "eof fail ",
       "end in the discarded stretch: notice, the cut name is not added"},
  };
  for (const set_case& c : cases) {
    SCOPED_TRACE(c.why);
    attribute_set s;
    std::istringstream in(c.input);
    // The operator must return the very stream it was given, or chained reads would break.
    EXPECT_EQ(&(in >> s), &in);
    EXPECT_EQ(state_of(in), c.state);
    EXPECT_EQ(written(s), c.written);
    EXPECT_EQ(take_notices(), c.err);
    expect_valid_chain(s, attributecmp);
    // The state is checked before this, because clearing wipes it. After a read that hit the end,
    // the fail bit would block any further reading, so it has to go before the unread rest can be
    // fetched.
    in.clear();
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

// Reading merges into the target and does not empty it first: {M,Z} with "{A,M}" gives {A,M,Z},
// the repeated M staying single. The second read skips the blank and adds B. A caller who wants
// only what was read must start from an empty set.
TEST_F(SetReader, AddsToWhatTheTargetHolds) {
  attribute_set s = aset({"M", "Z"});
  std::istringstream in("{A,M} {B}");
  in >> s;
  EXPECT_EQ(written(s), "{A,M,Z}");
  in >> s;
  EXPECT_EQ(written(s), "{A,B,M,Z}");
  in >> s;  // the end of the input leaves it as it was
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(written(s), "{A,B,M,Z}");
}

// Elements come out in byte order, not by number or alphabet: "10" precedes "9" because '1' is
// less than '9', and digits precede capitals, which precede small letters. Nothing is written
// around the braces, so two sets in a row touch.
TEST(SetWriter, CanonicalForm) {
  EXPECT_EQ(written(attribute_set()), "{}");
  EXPECT_EQ(written(aset({"A"})), "{A}");
  EXPECT_EQ(written(aset({"b", "A", "10", "9"})), "{10,9,A,b}");
  std::ostringstream out;
  out << aset({"A"}) << aset({}) << '.';
  EXPECT_EQ(out.str(), "{A}{}.");
}

}  // namespace
