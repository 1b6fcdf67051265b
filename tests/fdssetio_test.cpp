// fdssetio_test.cpp - Sets of dependency sets: each ended by its own full
// stop, the whole by "#"; the early end of the input, the writer, and round
// trips of the written form with its terminators added.

#include "library/fdssetio.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "notation_test_util.h"

namespace {

using namespace std::string_literals;

int members(const set& s) { return record_of(s)->element_count; }

// The written form with a full stop after each dependency set and "#" at the
// end. A dependency set never writes an empty line, and only the empty one
// writes nothing, so the form splits at "\n\n"; only "" needs the count, as
// no member and one empty member both write nothing.
std::string with_terminators(const std::string& text, int count) {
  if (count == 0) return "#";
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find("\n\n", from);
    out += text.substr(from, at - from) + ".";
    if (at == std::string::npos) break;
    from = at + 2;
    out += "\n\n";
  }
  return out + "#";
}

class DepSetSetReader : public NotationTest {
 protected:
  // Reads the written form of s back once its terminators are added, as
  // many members as before.
  void expect_reads_back(const func_dep_set_set& s) {
    const func_dep_set_set again =
        expect_round_trip(s, with_terminators(written(s), members(s)));
    EXPECT_EQ(members(again), members(s)) << written(s);
  }
};

struct read_case {
  std::string input;
  std::string written;
  int members;  // tells "no dependency set" from "one empty one"
  std::string err;
  std::string rest;
  const char* why;
};

TEST_F(DepSetSetReader, ReadsDependencySetsUpToTheHash) {
  const std::string n80 = long_name(80), cut = notice(n80);
  const read_case cases[] = {
      {"{A}->{B}. {C}->{D}, {A}->{B}.#", "{A} -> {B}\n\n{A} -> {B}\n{C} -> {D}",
       2, "", "", "a prefix first; each dependency set its own"},
      {"#", "", 0, "", "", "no dependency set"},
      {".#", "", 1, "", "", "one empty dependency set"},
      {". . #", "", 1, "", "", "the empty one twice"},
      {"{A}->{B}. .#", "\n\n{A} -> {B}", 2, "", "", "the empty one first"},
      {"{A}->{B}.#rest", "{A} -> {B}", 1, "", "rest", "stops after the #"},
      {"{A}->{B}. # {C}->{D}.#", "{A} -> {B}", 1, "", " {C}->{D}.#",
       "the first # after a full stop ends it"},
      {"{A}->{B}.\r\n{A}->{B}.\r\n#\r\n", "{A} -> {B}", 1, "", "\r\n",
       "CRLF; a repeat occurs once"},
      {"{B}->{C}.{A}->{B}.#", "{A} -> {B}\n\n{B} -> {C}", 2, "", "",
       "ordered by their dependencies"},
      {"{A#B}->{C}.#", "{A,B} -> {C}", 1, "", "", "# inside a set"},
      {"{A}#{B}.#", "{A} -> {B}", 1, "", "", "# between the two sets"},
      {"{A}->{B} # {C}->{D}.#", "{A} -> {B}\n{C} -> {D}", 1, "", "",
       "# after a dependency does not end anything"},
      {"{A}->{B}, {C}->{D}. {A}->{B}, {C}->{D}.#", "{A} -> {B}\n{C} -> {D}", 1,
       "", "", "equal dependency sets are one"},
      {"{" + long_name(85) + "}->{B}. {" + long_name(81) + "}->{B}.#",
       "{" + n80 + "} -> {B}", 1, cut + cut, "",
       "cut names make the two equal"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.why);
    func_dep_set_set s;
    std::istringstream in(c.input);
    EXPECT_EQ(&(in >> s), &in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(written(s), c.written);
    EXPECT_EQ(members(s), c.members);
    EXPECT_EQ(take_notices(), c.err);
    EXPECT_EQ(rest_of(in), c.rest);
    expect_valid_chain(s, func_dep_setcmp);
    expect_reads_back(s);
  }
}

TEST_F(DepSetSetReader, EndOfInputKeepsTheCompletedDependencySets) {
  const read_case cases[] = {
      {"", "", 0, "", "", "empty input"},
      {"{A}->{B}.", "{A} -> {B}", 1, "", "", "no #"},
      {"{A}->{B}. {C}->{D}", "{A} -> {B}", 1, "", "",
       "the last one has no full stop"},
      {"{A}->{B}..", "\n\n{A} -> {B}", 2, "", "",
       "a second full stop is an empty dependency set"},
      {"{A}->{B}. {C}->{D}#", "{A} -> {B}", 1, "", "", "# is no full stop"},
      {"{A}->{B}. {C}->{" + long_name(85) + "-", "{A} -> {B}", 1,
       notice(long_name(80)), "", "the end comes while discarding"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.why);
    func_dep_set_set s;
    std::istringstream in(c.input);
    in >> s;
    EXPECT_TRUE(in.eof());
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(written(s), c.written);
    EXPECT_EQ(members(s), c.members);
    EXPECT_EQ(take_notices(), c.err);
  }
}

TEST_F(DepSetSetReader, AddsToTheTarget) {
  func_dep_set_set s;
  func_dep_set x = fdset("{X}->{Y}.");
  s.add_to_set(&x);
  std::istringstream in("{A}->{B}. {X}->{Y}.#");
  in >> s;
  EXPECT_EQ(written(s), "{A} -> {B}\n\n{X} -> {Y}");
}

TEST(DepSetSetWriter, AnEmptyLineBetweenAndNothingAfter) {
  func_dep_set_set s;
  EXPECT_EQ(written(s), "");
  func_dep_set empty;
  s.add_to_set(&empty);
  EXPECT_EQ(written(s), "");
  func_dep_set one = fdset("{B}->{C}.");
  func_dep_set two = fdset("{A}->{B}, {A}->{}.");
  s.add_to_set(&one);
  s.add_to_set(&two);
  EXPECT_EQ(written(s), "\n\n{A} -> {}\n{A} -> {B}\n\n{B} -> {C}");
  func_dep_set_set t;
  t.add_to_set(&one);
  std::ostringstream out;
  out << t << t;
  EXPECT_EQ(out.str(), "{B} -> {C}{B} -> {C}");
}

// Random sets of dependency sets in the notation, with the set they stand
// for; fewer and shorter names than the other notation tests use.
using dep_set_set_model = std::set<dep_set_model>;

class dep_set_set_gen : public notation_gen {
 public:
  using notation_gen::notation_gen;

  std::string dep_set_set(dep_set_set_model& model, std::string& err) {
    std::string text = blanks();
    const int n = pick(0, 4);
    for (int i = 0; i < n; ++i) {
      dep_set_model item;
      text += dep_set(item, err) + blanks();
      model.insert(item);
    }
    return text + "#";
  }

 private:
  std::string dep_set(dep_set_model& model, std::string& err) {
    std::string text;
    const int n = pick(0, 3);
    for (int i = 0; i < n; ++i) {
      text += gap();
      dep_model d;
      text += set(d.first, err, 3);
      text += arrow();
      text += set(d.second, err, 3);
      model.insert(d);
    }
    return text + blanks() + ".";
  }

  std::string name() override {
    static const std::string chars = "ABab12";
    std::string s;
    if (pick(0, 9) == 0) {
      s = long_name(static_cast<std::size_t>(pick(78, 80)));
      const int more = pick(0, 4);
      for (int i = 0; i < more; ++i) {
        s += chars[static_cast<std::size_t>(pick(0, 5))];
      }
    } else {
      const int len = pick(1, 2);
      for (int i = 0; i < len; ++i) {
        s += chars[static_cast<std::size_t>(pick(0, 5))];
      }
    }
    return s;
  }

  std::string separator(bool comma_first) override {
    static const std::string others[] = {",", ";",    "-",    ".",    "#",  "{",
                                         "_", "\351", "\377", "\001", "\0"s};
    std::string s = blanks() + (comma_first ? "," : one_of(others));
    if (pick(0, 3) == 0) s += blanks() + one_of(others);
    return s;
  }

  // Between the two sets of a dependency: anything without "{".
  std::string arrow() {
    static const char* const arrows[] = {" -> ", "->", "",   " . ",
                                         "#",    "}",  ".#."};
    return one_of(arrows);
  }

  // Before a dependency: anything without "{" that begins with neither "."
  // nor "#", as either would end something here.
  std::string gap() {
    static const char* const gaps[] = {"",  "",  ",",  " , ", "\n",
                                       ";", "}", "x.", "x#"};
    return one_of(gaps);
  }
};

std::string text_of(const dep_set_set_model& s) {
  std::string t;
  bool first = true;
  for (const dep_set_model& item : s) {
    if (!first) t += "\n\n";
    first = false;
    t += ::text_of(item);
  }
  return t;
}

TEST_F(DepSetSetReader, RandomInputsReadAsTheirModelAndReadBack) {
  dep_set_set_gen gen(5150u);
  for (int i = 0; i < 300; ++i) {
    dep_set_set_model model;
    std::string err;
    const std::string input = gen.dep_set_set(model, err);
    SCOPED_TRACE("input " + ::testing::PrintToString(input));
    func_dep_set_set s;
    std::istringstream in(input + "{Q}->{Q}.#");
    in >> s;
    ASSERT_TRUE(in.good());
    EXPECT_EQ(written(s), text_of(model));
    EXPECT_EQ(members(s), static_cast<int>(model.size()));
    EXPECT_EQ(take_notices(), err);
    EXPECT_EQ(rest_of(in), "{Q}->{Q}.#");
    expect_reads_back(s);
  }
}

}  // namespace
