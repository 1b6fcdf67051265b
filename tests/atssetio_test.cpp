// atssetio_test.cpp - Sets of attribute sets, ended by "#": the reader, the
// early end of the input, the writer, and read-write-read round trips.

#include "library/atssetio.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "notation_test_util.h"

namespace {

using namespace std::string_literals;

// Reads text in the set-of-sets notation into an attribute_set_set and compares the sets stored,
// the notices, the stream state and the unread rest. Fixed tables cover inputs that reach their
// "#" and inputs that end too early; random texts from set_set_gen are then checked against a
// model built alongside the text. The written form has no "#", so expect_reads_back appends one
// before it reads the text again.
class SetSetReader : public NotationTest {
 protected:
  // Reads the written form of s back with its "#".
  void expect_reads_back(const attribute_set_set& s) {
    expect_round_trip(s, written(s) + "#");
  }
};

struct read_case {
  std::string input;
  std::string written;
  std::string err;
  std::string rest;
  const char* why;
};

TEST_F(SetSetReader, ReadsSetsUpToTheHash) {
  const std::string n80 = long_name(80), cut = notice(n80);
  const read_case cases[] = {
      {"{A,B} {C} {A,B} {}#", "{}\n{A,B}\n{C}", "", "",
       "a repeat occurs once, the empty set first"},
      {"#", "", "", "", "empty"},
      {"#{A}#", "", "", "{A}#", "a # first: empty, the rest unread"},
      {"{A}#rest", "{A}", "", "rest", "stops right after the #"},
      {"{B}\r\n{A}\r\n#\r\n", "{A}\n{B}", "", "\r\n", "CRLF"},
      {"x {A} y {B} #", "{A}\n{B}", "", "", "text around the sets"},
      {"{A.B} . {C}#", "{A,B}\n{C}", "", "", "a full stop is no terminator"},
      {"{A#B}#", "{A,B}", "", "", "# inside a set separates"},
      {"{A}{A,B}{B}{A}#", "{A}\n{A,B}\n{B}", "", "", "a fresh set each time"},
      {"{B}{A,Z}{A,C}{A}{}{A,B}#", "{}\n{A}\n{A,B}\n{A,C}\n{A,Z}\n{B}", "", "",
       "lexicographic, a prefix first"},
      {"{A,}{B}#", "{A,B}", "", "", "a trailing comma joins the next set"},
      {"{}{ \t}#", "{}", "", "", "two empty sets are one"},
      {"{A\351B\0C}#"s, "{A,B,C}", "", "", "high and NUL bytes separate"},
      {"{" + long_name(85) + "}{" + long_name(81) + ",A}#",
       "{A," + n80 + "}\n{" + n80 + "}", cut + cut, "",
       "cut names, one notice each"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.why);
    attribute_set_set s;
    std::istringstream in(c.input);
    EXPECT_EQ(&(in >> s), &in);
    // good() also rules out eofbit. Where "#" is the last byte, the reader must take it without
    // looking for another one behind it.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(written(s), c.written);
    EXPECT_EQ(take_notices(), c.err);
    EXPECT_EQ(rest_of(in), c.rest);
    expect_valid_chain(s, attribute_setcmp);
    expect_reads_back(s);
  }
}

TEST_F(SetSetReader, EndOfInputKeepsTheCompletedSets) {
  // A "#" ends the reading at the start or after a set, with at most white space before it. In
  // "{A}}#" the second "}" comes between, so the "#" is skipped in the search for the next "{" and
  // the input runs out.
  const read_case cases[] = {
      {"", "", "", "", "empty input"},
      {"{A}{B}", "{A}\n{B}", "", "", "no #"},
      {"{A}{B", "{A}", "", "", "the last set has no }"},
      {"{A}{ABC", "{A}", "", "", "a name at the end: no notice"},
      {"{A}}#", "{A}", "", "", "a # after another byte is discarded"},
      {"{A}.#", "{A}", "", "", "so is a # after a full stop"},
      {"{A}{" + long_name(85) + "-", "{A}", notice(long_name(80)), "",
       "the end comes while discarding after a cut"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.why);
    attribute_set_set s;
    std::istringstream in(c.input);
    in >> s;
    EXPECT_TRUE(in.eof());
    EXPECT_TRUE(in.fail());
    // A set counts once its "}" is read: "{A}{B" gives {A}, and the unfinished set of B is
    // dropped.
    EXPECT_EQ(written(s), c.written);
    EXPECT_EQ(take_notices(), c.err);
  }
}

TEST_F(SetSetReader, AddsToTheTarget) {
  attribute_set_set s;
  // The target already holds {B}, which shows two things at once: reading does not clear it, and
  // the {B} in the input is not stored a second time.
  attribute_set b = aset({"B"});
  s.add_to_set(&b);
  std::istringstream in("{A}{B}#");
  in >> s;
  EXPECT_EQ(written(s), "{A}\n{B}");
}

TEST(SetSetWriter, OneSetPerLineAndNoLineBreakAfterTheLast) {
  attribute_set_set s;
  EXPECT_EQ(written(s), "");
  attribute_set empty, ab = aset({"B", "A"}), c = aset({"C"});
  s.add_to_set(&empty);
  EXPECT_EQ(written(s), "{}");
  s.add_to_set(&c);
  s.add_to_set(&ab);
  EXPECT_EQ(written(s), "{}\n{A,B}\n{C}");
  std::ostringstream out;
  // Writing twice in a row makes the missing final line break visible: "{C}" is followed directly
  // by the "{}" of the second copy.
  out << s << s;
  EXPECT_EQ(out.str(), "{}\n{A,B}\n{C}{}\n{A,B}\n{C}");
}

// Random sets of sets in the notation, with the set they stand for.
using set_set_model = std::set<name_set>;

class set_set_gen : public notation_gen {
 public:
  using notation_gen::notation_gen;

  // Text and model grow together, so the expected result never comes from the reader under test.
  std::string set_set(set_set_model& model, std::string& err) {
    std::string text = blanks();
    const int n = pick(0, 6);
    for (int i = 0; i < n; ++i) {
      text += gap();
      name_set item;
      text += set(item, err, 4);
      // A repeated item collapses here as it must in the reader. The model's order has to match
      // the writer's too, since the two texts are compared as they stand.
      model.insert(item);
    }
    // Blanks rather than a gap before the "#": a gap such as "x" would turn it into a discarded
    // byte.
    return text + blanks() + "#";
  }

 private:
  // Before a set: anything without "{" that does not begin with "#".
  std::string gap() {
    // "x#" and ".#" hold a "#" that must be skipped. A gap starting with "#" would end the reading
    // early, while the model went on to collect later sets.
    static const char* const gaps[] = {"",  "",  " ",  ",",  ".",  " . ",
                                       "x", "}", "\n", "->", "x#", ".#"};
    return one_of(gaps);
  }
};

std::string text_of(const set_set_model& s) {
  std::string t;
  for (const name_set& item : s) {
    if (!t.empty()) t += "\n";
    // The leading "::" reaches the global function for one set; the plain name would find this
    // function first.
    t += ::text_of(item);
  }
  return t;
}

TEST_F(SetSetReader, RandomInputsReadAsTheirModelAndReadBack) {
  set_set_gen gen(77031u);
  for (int i = 0; i < 400; ++i) {
    set_set_model model;
    std::string err;
    const std::string input = gen.set_set(model, err);
    SCOPED_TRACE("input " + ::testing::PrintToString(input));
    attribute_set_set s;
    // The added "{Q}#" exposes a reader that runs past the first ending "#": {Q} would turn up in
    // the set and be gone from the rest.
    std::istringstream in(input + "{Q}#");
    in >> s;
    ASSERT_TRUE(in.good());
    EXPECT_EQ(written(s), text_of(model));
    EXPECT_EQ(take_notices(), err);
    EXPECT_EQ(rest_of(in), "{Q}#");
    expect_reads_back(s);
  }
}

}  // namespace
