// fdsetio_test.cpp - Dependency sets in the notation: the reader against a
// table of inputs, written forms and notices, the early end of the input, the
// writer, and read-write-read round trips on fixed and seeded random inputs.

#include "library/fdsetio.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "notation_test_util.h"

namespace {

using namespace std::string_literals;

// Reads dependency sets from text and checks four things at once: the set as the writer shows it,
// the notices sent to std::cerr, the unread rest of the stream and the stream's state. One table
// holds inputs that reach their full stop, another holds inputs that end too early and so must
// fail while keeping the finished dependencies. Sets read successfully are written and read again
// to show that both directions agree. The random test does the same with generated text, whose
// generator builds the expected set and notices alongside the input.
class DepSetReader : public NotationTest {
 protected:
  // Reads the written form of s back with its full stop.
  void expect_reads_back(const func_dep_set& s) {
    // The writer puts no full stop after a set, and without one the second read would run into the
    // end of the input and fail.
    expect_round_trip(s, written(s) + ".");
  }
};

// The fields are std::string rather than char pointers because some inputs contain NUL bytes,
// which would end a C string early, and others are joined from long names at run time.
struct read_case {
  std::string input;
  std::string written;  // the set read, as the writer gives it
  std::string err;      // what std::cerr received
  std::string rest;     // what is still unread
  const char* why;
};

// Each input here reaches a full stop that ends the set. Inputs that run out first belong in the
// early-end table, because the loop over this one demands a good stream.
std::vector<read_case> complete_cases() {
  // The lengths surround the limit of 80 characters: 79 and 80 must survive whole, while 81, 83
  // and 85 must be cut.
  const std::string n79 = long_name(79), n80 = long_name(80),
                    n81 = long_name(81), n83 = long_name(83),
                    n85 = long_name(85);
  // One notice text serves every cut, because the long names agree in their first 80 characters
  // and so are all cut to n80.
  const std::string cut = notice(n80);
  return {
      {"{A, B} -> {C}\n.", "{A,B} -> {C}", "", "",
       "white space vanishes; canonical separators"},
      {"{B,A}->{C} {A}->{B} .", "{A} -> {B}\n{A,B} -> {C}", "", "",
       "sorted; {A} before {A,B}"},
      {"{B}->{C}, {A,C}->{D}, {A}->{B}.",
       "{A} -> {B}\n{A,C} -> {D}\n{B} -> {C}", "", "",
       "ordered by left set, a prefix first; each dependency its own"},
      {"{Emp No} -> {Name}.", "{EmpNo} -> {Name}", "", "",
       "a blank inside a name joins its pieces"},
      {"{b, B, 2x, a1} -> {Z}.", "{2x,B,a1,b} -> {Z}", "", "",
       "digits, capitals, small letters"},
      {"{A-B.C} -> {D}.", "{A,B,C} -> {D}", "", "",
       "any non-name byte separates"},
      {"{A} determines {B}, {B} determines {C}.", "{A} -> {B}\n{B} -> {C}", "",
       "", "text between the two sets"},
      {"{} -> {A}.", "{} -> {A}", "", "", "empty sets"},
      {"{A}->{B}, {A}->{B}.", "{A} -> {B}", "", "", "a repeat occurs once"},
      {".", "", "", "", "empty dependency set"},
      {"{A,} -> {B} -> {C}.", "{A,B} -> {C}", "", "",
       "the brace after a comma is discarded"},
      {"{A}->{B}.{C}->{D}.", "{A} -> {B}", "", "{C}->{D}.",
       "reading stops at the first full stop"},
      {"{A}.{B}, {C}->{D}.", "{A} -> {B}\n{C} -> {D}", "", "",
       "a full stop between the two sets is discarded"},
      {". {A}->{B}.", "", "", " {A}->{B}.",
       "a full stop first: empty, even if dependencies follow"},
      {"{" + n85 + "} -> {B}.", "{" + n80 + "} -> {B}", cut, "",
       "85 letters: cut, notice"},
      {"{" + n80 + "} -> {B}.", "{" + n80 + "} -> {B}", "", "",
       "80 letters before the brace: no notice"},
      {"{" + n80 + ",A} -> {B}.", "{A," + n80 + "} -> {B}", "", "",
       "80 letters before a comma: no notice"},
      {"{" + n83 + ",A} -> {B}.", "{A," + n80 + "} -> {B}", cut, "",
       "83 letters: rest of the name discarded up to the comma"},
      {"{" + n80 + "-A} -> {B}.", "{" + n80 + "} -> {B}", cut, "",
       "80 letters, then -A: notice, A discarded"},
      // Line ends and white space.
      {"{A,\r\nB}\r\n->\r\n{C}\r\n.\r\n", "{A,B} -> {C}", "", "\r\n",
       "CRLF is white space"},
      {"{A}->{B}\r\n{B}->{C}\r\n.\r\n", "{A} -> {B}\n{B} -> {C}", "", "\r\n",
       "one dependency per CRLF line"},
      {"\t{A,\tB}\t->\t{C}\t.\tX", "{A,B} -> {C}", "", "\tX", "tabs"},
      {"{Emp\nNo}->{X}.", "{EmpNo} -> {X}", "", "", "a line break joins"},
      {"{Emp\tNo\vId\fZ\rQ}->{X}.", "{EmpNoIdZQ} -> {X}", "", "",
       "every white space byte joins"},
      {"\n\n{A}->{B}\n\n.\n", "{A} -> {B}", "", "\n", "blank lines"},
      {"   .", "", "", "", "blanks, then the full stop"},
      // Bytes that are not name characters.
      {"{Emp_No} -> {X}.", "{Emp,No} -> {X}", "", "", "underscore"},
      {"{A\351B} -> {C}.", "{A,B} -> {C}", "", "", "a Latin-1 letter"},
      {"{Gr\303\266\303\237e} -> {C}.", "{Gr,e} -> {C}", "", "",
       "UTF-8 letters"},
      {"{A\200B\377C} -> {D}.", "{A,B,C} -> {D}", "", "", "bytes 128 and 255"},
      {"{A\001B\037C\177D} -> {E}.", "{A,B,C,D} -> {E}", "", "",
       "control bytes and DEL"},
      {"{A\0B}\0->\0{C}."s, "{A,B} -> {C}", "", "", "NUL bytes"},
      // Structural characters out of place.
      {"{A#B} -> {C#D}.", "{A,B} -> {C,D}", "", "", "# inside a set"},
      {"{.A.B} -> {C}.", "{A,B} -> {C}", "", "", "full stops inside a set"},
      {"{A{B} -> {C}.", "{A,B} -> {C}", "", "", "{ inside a set"},
      {"{A}#{B}.", "{A} -> {B}", "", "", "# between the sets"},
      {"{A}->{B} # {C}->{D}.", "{A} -> {B}\n{C} -> {D}", "", "",
       "# does not end a dependency set"},
      {"{A,B,} -> {C} -> {D}.", "{A,B,C} -> {D}", "", "",
       "trailing comma: the set goes on"},
      {"{A , } {B}->{C}.", "{A,B} -> {C}", "", "", "trailing comma and blanks"},
      {"{A}->{B;}{C}, {D}->{E}.", "{A} -> {B,C}\n{D} -> {E}", "", "",
       "trailing separator in a right set"},
      {"X{A} determines {B}.", "{A} -> {B}", "", "",
       "names before a brace are discarded"},
      {"{A}->{B} then {C}->{D}.", "{A} -> {B}\n{C} -> {D}", "", "",
       "text between dependencies"},
      {"{}->{}.", "{} -> {}", "", "", "both sides empty"},
      {"{ } -> { } .", "{} -> {}", "", "", "blanks in empty sets"},
      // Orders.
      {"{B}->{A}, {A}->{}, {}->{A}.", "{} -> {A}\n{A} -> {}\n{B} -> {A}", "",
       "", "the empty left set first"},
      {"{A}->{C}, {A}->{B,C}, {A}->{B}.",
       "{A} -> {B}\n{A} -> {B,C}\n{A} -> {C}", "", "",
       "right sides are never merged"},
      {"{9, 10, a, Z, B2, B10} -> {X}.", "{10,9,B10,B2,Z,a} -> {X}", "", "",
       "byte order, not numeric value"},
      {"{B}->{X}, {A,C}->{X}, {A}->{X}, {A,B}->{X}.",
       "{A} -> {X}\n{A,B} -> {X}\n{A,C} -> {X}\n{B} -> {X}", "", "",
       "sets lexicographically, size plays no part"},
      // Long names before each kind of terminator.
      {"{" + n79 + "} -> {B}.", "{" + n79 + "} -> {B}", "", "", "79 before }"},
      {"{" + n79 + ",B} -> {C}.", "{" + n79 + ",B} -> {C}", "", "",
       "79 before ,"},
      {"{" + n79 + "-B} -> {C}.", "{" + n79 + ",B} -> {C}", "", "",
       "79 before -: no notice, B kept"},
      {"{" + n79 + ".B} -> {C}.", "{" + n79 + ",B} -> {C}", "", "",
       "79 before .: no notice, B kept"},
      {"{" + n79 + " } -> {B}.", "{" + n79 + "} -> {B}", "", "",
       "79 before a blank"},
      {"{" + n80 + ".B} -> {C}.", "{" + n80 + "} -> {C}", cut, "",
       "80 before .: notice, B lost"},
      {"{" + n80 + " } -> {B}.", "{" + n80 + "} -> {B}", "", "",
       "80 before a blank and }: no notice"},
      {"{" + n80 + " ,B} -> {C}.", "{" + n80 + ",B} -> {C}", "", "",
       "80 before a blank and ,: no notice"},
      {"{" + n80 + " -B} -> {C}.", "{" + n80 + "} -> {C}", cut, "",
       "80 before a blank and -: notice"},
      {"{A}->{" + n80 + "-}.", "{A} -> {" + n80 + "}", cut, "",
       "80 before a trailing separator"},
      {"{" + n81 + "} -> {B}.", "{" + n81.substr(0, 80) + "} -> {B}", cut, "",
       "81 before }"},
      {"{" + n81 + ",A} -> {B}.", "{A," + n80 + "} -> {B}", cut, "",
       "81 before ,"},
      {"{" + n85 + "-A,B} -> {C}.", "{" + n80 + ",B} -> {C}", cut, "",
       "85 before -: A lost, B after the comma kept"},
      {"{" + n85 + ".} -> {B}.", "{" + n80 + "} -> {B}", cut, "",
       "85 before ."},
      {"{" + n85 + "  } -> {B}.", "{" + n80 + "} -> {B}", cut, "",
       "85 before blanks"},
      {"{A}->{" + n85 + " . ,B}.", "{A} -> {" + n80 + ",B}", cut, "",
       "a full stop in the discarded stretch does not end the set"},
      {"{" + n80 + "X," + n80 + "YZ} -> {B}.", "{" + n80 + "} -> {B}",
       cut + cut, "", "equal in their first 80: one attribute"},
      {"{" + n81 + "}->{B}, {" + n85 + "}->{B}.", "{" + n80 + "} -> {B}",
       cut + cut, "", "two dependencies become one"},
  };
}

TEST_F(DepSetReader, ReadsTheNotation) {
  for (const read_case& c : complete_cases()) {
    SCOPED_TRACE(c.why);
    func_dep_set s;
    std::istringstream in(c.input);
    EXPECT_EQ(&(in >> s), &in);
    // good() also rules out the end-of-file flag. In "{A}->{B}." style inputs the full stop is the
    // last byte, so a reader that tried to look one byte further would fail here.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(written(s), c.written);
    // Notices are taken before the round trip, so that only those of the first read are compared.
    // A name cut twice in one input must be reported twice, even if both cuts give the same
    // attribute.
    EXPECT_EQ(take_notices(), c.err);
    EXPECT_EQ(rest_of(in), c.rest);
    expect_valid_chain(s, func_depcmp);
    expect_reads_back(s);
  }
}

// There is no field for an unread rest, since each of these inputs is used up by the failing read.
struct early_end_case {
  std::string input;
  std::string written;  // what the target keeps
  std::string err;
  const char* why;
};

// A dependency enters the target only once its right set is closed: "{A}->{B}, {C}->{D" keeps the
// first and drops the second. This differs from reading a single func_dep, where the unfinished
// sides stay. In "{,} -> {B}." the comma swallows the first closing brace, so B joins the left set
// and no further opening brace is found.
TEST_F(DepSetReader, EndOfInputKeepsTheCompletedDependencies) {
  const std::string n80 = long_name(80), cut = notice(n80);
  const early_end_case cases[] = {
      {"", "", "", "empty input"},
      {"   \n", "", "", "white space only"},
      {"{A}->{B}", "{A} -> {B}", "", "no full stop"},
      {"{A}->{B}, {C}->{D}", "{A} -> {B}\n{C} -> {D}", "", "no full stop"},
      {"{A}->{B}, {C}->{D", "{A} -> {B}", "", "no } in the last one"},
      {"{A}->{B}, {C}", "{A} -> {B}", "", "no right set"},
      {"{ABC", "", "", "a name at the end: no notice"},
      {"{,} -> {B}.", "", "", "B goes left; the right set is never found"},
      {"{.A.} -> {B}.", "", "", "a trailing . eats the }"},
      {"{A}->{B} end.", "{A} -> {B}", "",
       "a word before the full stop starts a dependency"},
      {"{A}->{B,}. {C}->{D}.", "{A} -> {B,C}", "",
       "the full stop is lost in a trailing separator"},
      {"{A}->{B}#", "{A} -> {B}", "", "# does not end it"},
      {"{A}->{" + n80, "", "", "80 letters up to the end: no notice"},
      {"{A}->{" + long_name(81), "", cut, "81 letters up to the end"},
      {"{A}->{B}, {" + long_name(85) + "-C", "{A} -> {B}", cut,
       "the end comes while discarding after a cut"},
  };
  for (const early_end_case& c : cases) {
    SCOPED_TRACE(c.why);
    func_dep_set s;
    std::istringstream in(c.input);
    in >> s;
    EXPECT_TRUE(in.eof());
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(written(s), c.written);
    // Notices outlive the dependency they came from: a name of 81 letters is reported even though
    // the end of the input then discards its dependency.
    EXPECT_EQ(take_notices(), c.err);
    expect_valid_chain(s, func_depcmp);
  }
}

TEST_F(DepSetReader, AddsToTheTargetAndReadsOnlyUpToItsFullStop) {
  // The target starts with one of the two dependencies about to be read, so the result shows both
  // that old members stay and that a repeat is not stored twice.
  func_dep_set s = fdset("{X}->{Y}.");
  std::istringstream in("{A}->{B}, {X}->{Y}. {C}->{D}.");
  in >> s;
  EXPECT_EQ(written(s), "{A} -> {B}\n{X} -> {Y}");
  // Reading on from the same stream gives the second dependency set, which works only if the first
  // read consumed its full stop and nothing behind it.
  func_dep_set next;
  in >> next;
  EXPECT_EQ(written(next), "{C} -> {D}");
  EXPECT_TRUE(in.good());
  in >> next;  // the end of the input leaves it as it was
  // Only the terminating line break or blank could be left by now, and here nothing is, so this
  // read meets the end at once and fails without clearing its target.
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(written(next), "{C} -> {D}");
}

TEST(DepSetWriter, OneDependencyPerLineAndNoLineBreakAfterTheLast) {
  func_dep_set s;
  EXPECT_EQ(written(s), "");
  // The members are added in the order B, empty, A and must come out as empty, A, B, so the order
  // comes from the set and not from the calls.
  func_dep one = fd({"B"}, {"C"});
  s.add_to_set(&one);
  EXPECT_EQ(written(s), "{B} -> {C}");
  func_dep empty;
  s.add_to_set(&empty);
  func_dep two = fd({"A"}, {"B", "A"});
  s.add_to_set(&two);
  EXPECT_EQ(written(s), "{} -> {}\n{A} -> {A,B}\n{B} -> {C}");
  std::ostringstream out;
  // Writing the same set twice shows that nothing is put after the last dependency: "{C}" is
  // followed directly by "{}". Callers that need a separator or full stop must write it
  // themselves.
  out << s << s;
  EXPECT_EQ(out.str(),
            "{} -> {}\n{A} -> {A,B}\n{B} -> {C}{} -> {}\n"
            "{A} -> {A,B}\n{B} -> {C}");
}

// Random dependency sets in the notation, with the set they stand for.
class dep_set_gen : public notation_gen {
 public:
  using notation_gen::notation_gen;

  // A dependency set with its full stop; err collects the notices due.
  std::string dep_set(dep_set_model& model, std::string& err) {
    // Text and model grow together, so the expected result does not depend on the reader. With n
    // at 0 the text is only blanks and a full stop, which stands for the empty set.
    std::string text = blanks();
    const int n = pick(0, 5);
    for (int i = 0; i < n; ++i) {
      text += gap();
      dep_model d;
      // The left set has to be generated before the right one, because err collects the notices in
      // the order in which the reader will meet the names.
      text += set(d.first, err, 4);
      text += arrow();
      text += set(d.second, err, 4);
      // The model is a set, so a dependency generated twice counts once, as in the reader's
      // result.
      model.insert(d);
    }
    return text + blanks() + ".";
  }

 private:
  // Between the two sets of a dependency: anything without "{".
  std::string arrow() {
    // An opening brace here would begin the right set too early. Full stops, hashes and closing
    // braces are allowed, as the reader discards them while it looks for that brace.
    static const char* const arrows[] = {
        " -> ", "->",           "",       " determines ", " . ", "#", "}",
        " x9 ", "\342\206\222", "\n->\n", ".#."};
    return one_of(arrows);
  }

  // Before a dependency: anything without "{" that does not begin with ".".
  std::string gap() {
    // A full stop at the front would end the whole set. Behind another character, as in "x." or
    // ",.", it is discarded with the text before the next brace.
    static const char* const gaps[] = {"",  "",  ",",    " , ", "\n", " and ",
                                       ";", "}", "\r\n", " # ", "x.", ",."};
    return one_of(gaps);
  }
};

TEST_F(DepSetReader, RandomInputsReadAsTheirModelAndReadBack) {
  // The fixed seed makes every run try the same 400 inputs, so a failure can be repeated.
  dep_set_gen gen(20240611u);
  for (int i = 0; i < 400; ++i) {
    dep_set_model model;
    std::string err;
    const std::string input = gen.dep_set(model, err);
    SCOPED_TRACE("input " + ::testing::PrintToString(input));
    func_dep_set s;
    // The extra dependency set acts as a marker: reading too far would put Q into the result or
    // shorten the rest, and bytes after the full stop keep the end of the input out of play.
    std::istringstream in(input + "{Q}->{Q}.");
    in >> s;
    // A failed read makes the later comparisons pointless, so the test ends at the first such
    // input, with its text in the trace.
    ASSERT_TRUE(in.good());
    EXPECT_EQ(written(s), text_of(model));
    EXPECT_EQ(take_notices(), err);
    EXPECT_EQ(rest_of(in), "{Q}->{Q}.");
    expect_reads_back(s);
  }
}

}  // namespace
