// notation_test_util.h - What the notation reader tests share: std::cerr
// caught per test, the notice text, long names, the read-back check and the
// random text generator.
//
// Each test file keeps its own tables, seeds and terminators; only logic that
// is the same for every one of them lives here.

#ifndef FDKEYS_TESTS_NOTATION_TEST_UTIL_H_
#define FDKEYS_TESTS_NOTATION_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <ios>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "test_util.h"

inline std::string rest_of(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "good", or the bits set: "eof ", "fail ", "eof fail ".
inline std::string state_of(const std::ios& s) {
  std::string r;
  if (s.eof()) r += "eof ";
  if (s.fail()) r += "fail ";
  return r.empty() ? "good" : r;
}

// The first n characters of a fixed run of all name characters, so that a
// cut at the wrong end shows. Any prefix of it orders after "A", before "B".
inline std::string long_name(std::size_t n) {
  static const std::string pool =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += pool[i % pool.size()];
  return s;
}

inline std::string notice(const std::string& name) {
  return "Token truncated to " + name + "\n";
}

/// Routes std::cerr into a buffer for the life of the test.
class NotationTest : public ::testing::Test {
 protected:
  NotationTest() : saved_(std::cerr.rdbuf(captured_.rdbuf())) {}
  ~NotationTest() override { std::cerr.rdbuf(saved_); }

  // What std::cerr received since the last call.
  std::string take_notices() {
    std::string s = captured_.str();
    captured_.str("");
    return s;
  }

  // Reads input, the written form of s with its terminators, back: an equal
  // set, the same text, nothing left over, nothing on std::cerr. Returns what
  // was read, for the caller's own checks.
  template <class S>
  S expect_round_trip(const S& s, const std::string& input) {
    const std::string text = written(s);
    SCOPED_TRACE("written form " + ::testing::PrintToString(text));
    std::istringstream in(input);
    S again;
    in >> again;
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(again == s);
    EXPECT_EQ(written(again), text);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(take_notices(), "");
    return again;
  }

 private:
  std::ostringstream captured_;
  std::streambuf* saved_;
};

// Models of what a text in the notation stands for.
using name_set = std::set<std::string>;
using dep_model = std::pair<name_set, name_set>;
using dep_set_model = std::set<dep_model>;

// The written forms of the models.
inline std::string text_of(const name_set& s) {
  std::string t = "{";
  for (const std::string& n : s) t += (t.size() > 1 ? "," : "") + n;
  return t + "}";
}

inline std::string text_of(const dep_set_model& s) {
  std::string t;
  for (const dep_model& d : s) {
    if (!t.empty()) t += "\n";
    t += text_of(d.first) + " -> " + text_of(d.second);
  }
  return t;
}

/// Random braced sets of names, built together with the model they stand
/// for; the seed fixes the text. Only rules that keep the structure are
/// used: a name of 80 or more characters is followed by "," or "}" only, and
/// no separator comes right before a "}". A test derives what surrounds the
/// sets, and may change the names and separators.
class notation_gen {
 public:
  explicit notation_gen(unsigned seed) : rng_(seed) {}
  virtual ~notation_gen() = default;

 protected:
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

  virtual std::string name() {
    static const std::string chars = "ABab12Zz09";
    std::string s;
    if (pick(0, 7) == 0) {
      // Long names share a prefix, so that cuts make equal names.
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

  // Between two names of a set; comma_first after a name of 80 or more.
  virtual std::string separator(bool comma_first) {
    static const std::string others[] = {
        ",", ";",    "-",    ".",    "#",    "{",    "_",
        "/", "\351", "\200", "\377", "\001", "\177", std::string(1, '\0'),
        ">"};
    std::string s = blanks() + (comma_first ? "," : one_of(others));
    const int more = pick(0, 2);
    for (int i = 0; i < more; ++i) s += blanks() + one_of(others);
    return s;
  }

  // A set of up to most names; err collects the notices due.
  std::string set(name_set& model, std::string& err, int most) {
    std::string text = "{" + blanks();
    const int n = pick(0, most);
    for (int i = 0; i < n; ++i) {
      const std::string nm = name();
      text += nm;
      model.insert(nm.substr(0, 80));
      if (nm.size() > 80) err += notice(nm.substr(0, 80));
      if (i + 1 < n) text += separator(nm.size() >= 80);
    }
    return text + blanks() + "}";
  }

 private:
  std::mt19937 rng_;
};

#endif  // FDKEYS_TESTS_NOTATION_TEST_UTIL_H_
