// atssetio_test.cpp - Sets of attribute sets, ended by "#": the reader, the
// early end of the input, the writer, and read-write-read round trips.

#include "atssetio.h"

#include <gtest/gtest.h>

#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "test_util.h"

namespace {

using namespace std::string_literals;

// Routes std::cerr into a buffer for the life of the fixture.
class SetSetReader : public ::testing::Test {
 protected:
  SetSetReader() : saved_(std::cerr.rdbuf(captured_.rdbuf())) {}
  ~SetSetReader() override { std::cerr.rdbuf(saved_); }
  // What std::cerr received since the last call.
  std::string take_notices() {
    std::string s = captured_.str();
    captured_.str("");
    return s;
  }

  // Reads the written form of s back with its "#": an equal set, the same
  // text, nothing left over, nothing on std::cerr.
  void expect_reads_back(const attribute_set_set& s) {
    const std::string text = written(s);
    SCOPED_TRACE("written form " + ::testing::PrintToString(text));
    std::istringstream in(text + "#");
    attribute_set_set again;
    in >> again;
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(again == s);
    EXPECT_EQ(written(again), text);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(take_notices(), "");
  }

 private:
  std::ostringstream captured_;
  std::streambuf* saved_;
};

std::string rest_of(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string long_name(std::size_t n) {
  static const std::string pool =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += pool[i % pool.size()];
  return s;
}

std::string notice(const std::string& name) {
  return "Token truncated to " + name + "\n";
}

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
    EXPECT_TRUE(in.good());
    EXPECT_EQ(written(s), c.written);
    EXPECT_EQ(take_notices(), c.err);
    EXPECT_EQ(rest_of(in), c.rest);
    expect_valid_chain(s, attribute_setcmp);
    expect_reads_back(s);
  }
}

TEST_F(SetSetReader, EndOfInputKeepsTheCompletedSets) {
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
    EXPECT_EQ(written(s), c.written);
    EXPECT_EQ(take_notices(), c.err);
  }
}

TEST_F(SetSetReader, AddsToTheTarget) {
  attribute_set_set s;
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
  out << s << s;
  EXPECT_EQ(out.str(), "{}\n{A,B}\n{C}{}\n{A,B}\n{C}");
}

// Random inputs built together with the set of sets they stand for. A name
// of 80 or more characters is followed by "," or "}" only, and no separator
// comes right before a "}", so the structure always survives.
using name_set = std::set<std::string>;
using set_set_model = std::set<name_set>;

class notation_gen {
 public:
  explicit notation_gen(unsigned seed) : rng_(seed) {}

  std::string set_set(set_set_model& model, std::string& err) {
    std::string text = blanks();
    const int n = pick(0, 6);
    for (int i = 0; i < n; ++i) {
      text += gap();
      name_set item;
      text += set(item, err);
      model.insert(item);
    }
    return text + blanks() + "#";
  }

 private:
  int pick(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
  }
  template <class T, std::size_t n>
  const T& one_of(const T (&choices)[n]) {
    return choices[pick(0, static_cast<int>(n) - 1)];
  }

  std::string blanks() {
    static const char* const ws[] = {"",   "",     "",   " ",  "\t",
                                     "\n", "\r\n", "\v", "\f", "  "};
    return one_of(ws);
  }

  std::string name() {
    static const std::string chars = "ABab12Zz09";
    std::string s;
    if (pick(0, 7) == 0) {
      s = long_name(static_cast<std::size_t>(pick(76, 80)));
      const int more = pick(0, 8);
      for (int i = 0; i < more; ++i) {
        s += chars[static_cast<std::size_t>(pick(0, 9))];
      }
    } else {
      const int len = pick(1, 3);
      for (int i = 0; i < len; ++i) {
        s += chars[static_cast<std::size_t>(pick(0, 9))];
      }
    }
    return s;
  }

  std::string separator(bool comma_first) {
    static const std::string others[] = {",",    ";",    "-",    ".",    "#",
                                         "{",    "_",    "/",    "\351", "\200",
                                         "\377", "\001", "\177", "\0"s,  ">"};
    std::string s = blanks() + (comma_first ? "," : one_of(others));
    const int more = pick(0, 2);
    for (int i = 0; i < more; ++i) s += blanks() + one_of(others);
    return s;
  }

  std::string set(name_set& model, std::string& err) {
    std::string text = "{" + blanks();
    const int n = pick(0, 4);
    for (int i = 0; i < n; ++i) {
      const std::string nm = name();
      text += nm;
      model.insert(nm.substr(0, 80));
      if (nm.size() > 80) err += notice(nm.substr(0, 80));
      if (i + 1 < n) text += separator(nm.size() >= 80);
    }
    return text + blanks() + "}";
  }

  // Before a set: anything without "{" that does not begin with "#".
  std::string gap() {
    static const char* const gaps[] = {"",  "",  " ",  ",",  ".",  " . ",
                                       "x", "}", "\n", "->", "x#", ".#"};
    return one_of(gaps);
  }

  std::mt19937 rng_;
};

std::string text_of(const set_set_model& s) {
  std::string t;
  for (const name_set& item : s) {
    if (!t.empty()) t += "\n";
    std::string one = "{";
    for (const std::string& n : item) one += (one.size() > 1 ? "," : "") + n;
    t += one + "}";
  }
  return t;
}

TEST_F(SetSetReader, RandomInputsReadAsTheirModelAndReadBack) {
  notation_gen gen(77031u);
  for (int i = 0; i < 400; ++i) {
    set_set_model model;
    std::string err;
    const std::string input = gen.set_set(model, err);
    SCOPED_TRACE("input " + ::testing::PrintToString(input));
    attribute_set_set s;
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
