// attrio_test.cpp - The name reader: what a name is, where it ends, the cut
// to 80 characters with its notice, and the end of the input.

#include "library/attrio.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "notation_test_util.h"

namespace {

// Reads single names from a string stream and checks the stored text, the stream state, the unread
// rest and the notices. The table of name_case rows covers terminators, white space and lengths
// around 80; the other tests cover input without a name, input that ends after a cut, and several
// reads from one stream. A terminator stays unread, and the next read skips it as a byte before
// its name.
class NameReader : public NotationTest {};

struct name_case {
  std::string input;
  std::string name;   // what the attribute holds afterwards
  std::string rest;   // what is still unread
  std::string err;    // what std::cerr received
  std::string state;  // good, or the bits set
  const char* why;
};

TEST_F(NameReader, ReadsOneNameAndPutsItsTerminatorBack) {
  const std::string n79 = long_name(79), n80 = long_name(80),
                    n85 = long_name(85);
  // At 80 characters the next byte that is not white space decides. "," or "}" ends the name
  // quietly; any other byte, a further letter included, brings the notice and a search for "," or
  // "}". So 80 characters and "-A,B" leave ",B" unread and lose "-A", whereas after a shorter name
  // the "-" itself is left unread.
  const name_case cases[] = {
      {"ABC,D", "ABC", ",D", "", "good", "a comma ends the name"},
      {"ABC}x", "ABC", "}x", "", "good", "a brace ends the name"},
      {"a1Z9-x", "a1Z9", "-x", "", "good", "letters and digits mix"},
      {"  ,;{}.#AB", "AB", "", "", "eof ", "non-name bytes before it go"},
      {"Emp No}", "EmpNo", "}", "", "good", "a blank joins the pieces"},
      {"Emp\t\n\r\v\fNo}", "EmpNo", "}", "", "good", "all white space joins"},
      {"Emp_No", "Emp", "_No", "", "good", "underscore is no name byte"},
      {"A\351B", "A", "\351B", "", "good", "bytes over 127 end a name"},
      {"Gr\303\266\303\237e", "Gr", "\303\266\303\237e", "", "good",
       "UTF-8 letters are no name bytes"},
      {std::string("A\0B", 3), "A", std::string("\0B", 2), "", "good",
       "NUL ends a name"},
      {"A\001B", "A", "\001B", "", "good", "control bytes end a name"},
      {"A\177B", "A", "\177B", "", "good", "DEL ends a name"},
      {"ABC", "ABC", "", "", "eof ", "the end of the input ends a name"},
      {"ABC  ", "ABC", "", "", "eof ", "blanks, then the end of the input"},
      {n79 + "-B", n79, "-B", "", "good", "79 characters: no cut"},
      {n80 + "}", n80, "}", "", "good", "80 before a brace: no notice"},
      {n80 + ",B", n80, ",B", "", "good", "80 before a comma: no notice"},
      {n80 + "  }", n80, "}", "", "good", "blanks before the brace skipped"},
      {n80 + " ,B", n80, ",B", "", "good", "blanks before the comma skipped"},
      {n80, n80, "", "", "eof ", "80 up to the end of the input: kept"},
      {n80 + "-A,B", n80, ",B", notice(n80), "good",
       "80 before another byte: notice, discard up to the comma"},
      {n80 + ".A}B", n80, "}B", notice(n80), "good",
       "a full stop is discarded with the rest"},
      {n80 + "-A}B", n80, "}B", notice(n80), "good", "discard up to the brace"},
      {long_name(81) + "}", n80, "}", notice(n80), "good",
       "81 characters: cut, notice"},
      {n85 + ",x", n80, ",x", notice(n80), "good", "85 before a comma"},
      {n85 + " }", n80, "}", notice(n80), "good", "85 before blanks"},
      {n85 + "-a.b#c{d}e", n80, "}e", notice(n80), "good",
       "names in the discarded stretch are lost"},
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.why);
    attribute a;
    // The old text makes it visible if a read adds to the former name instead of replacing it.
    a = "old";
    std::istringstream in(c.input);
    EXPECT_EQ(&(in >> a), &in);
    // The state is compared as a whole, so "eof " also says that failbit is clear: a name that
    // ends with the input is a success.
    EXPECT_EQ(state_of(in), c.state);
    EXPECT_EQ(a.get_contents(), c.name);
    EXPECT_EQ(take_notices(), c.err);
    // Must follow the state check, as it wipes the bits compared there. With eofbit still set, a
    // further extraction would fail.
    in.clear();
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

TEST_F(NameReader, WithoutANameFailsAndKeepsTheOldName) {
  for (const char* input : {"", "   \n", ",;{}.#-> \377"}) {
    SCOPED_TRACE(input);
    attribute a;
    a = "old";
    std::istringstream in(input);
    in >> a;
    // Here the end of the input comes before any letter or digit, so failbit joins eofbit and the
    // target keeps its text.
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.eof());
    EXPECT_STREQ(a.get_contents(), "old");
    EXPECT_EQ(take_notices(), "");
  }
}

TEST_F(NameReader, EndOfInputWhileDiscardingAfterACut) {
  // The notice is due as soon as an 81st character is seen; the search for
  // "," or "}" then runs into the end of the input.
  for (const std::string& input :
       {long_name(81), long_name(85) + "-A.B", long_name(80) + "-"}) {
    SCOPED_TRACE(input);
    attribute a;
    std::istringstream in(input);
    in >> a;
    // The read fails although 80 characters were found, because no "," or "}" follows the cut.
    // Exactly 80 characters and then the end, as in the table above, succeed without a notice.
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(take_notices(), notice(long_name(80)));
  }
}

TEST_F(NameReader, ReadsNamesOneAfterAnother) {
  std::istringstream in("{first, second} third");
  attribute a, b, c;
  in >> a >> b >> c;
  EXPECT_STREQ(a.get_contents(), "first");
  EXPECT_STREQ(b.get_contents(), "second");
  EXPECT_STREQ(c.get_contents(), "third");
  EXPECT_TRUE(in.eof());
  // "third" ends with the input, which sets eofbit alone; failbit would mean that one of the three
  // reads found no name.
  EXPECT_FALSE(in.fail());
}

TEST_F(NameReader, OneNoticePerCutName) {
  // Names of 90 and 81 characters are both cut to the same 80, so the two notices and the two
  // stored names must be equal.
  std::istringstream in(long_name(90) + "," + long_name(81) + "}");
  attribute a, b;
  in >> a;
  // Taken between the two reads, so that each notice is matched to its own name.
  EXPECT_EQ(take_notices(), notice(long_name(80)));
  in.ignore();  // the comma
  in >> b;
  EXPECT_EQ(take_notices(), notice(long_name(80)));
  EXPECT_STREQ(a.get_contents(), b.get_contents());
}

TEST(NameWriter, WritesTheNameTextOnly) {
  attribute a;
  a = "EmpNo";
  attribute none;
  std::ostringstream out;
  // The bars enclose the output of an attribute that was never given a name, which must be empty.
  out << a << '|' << none << '|';
  EXPECT_EQ(out.str(), "EmpNo||");
}

}  // namespace
