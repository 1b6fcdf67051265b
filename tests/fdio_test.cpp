// fdio_test.cpp - One dependency: two braced sets with anything between them,
// and its written form.

#include "library/fdio.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "notation_test_util.h"

namespace {

// Feeds literal text to the reader and compares the result through written(), which lists each
// side sorted, so the order of the input plays no part. A successful read must leave the stream
// just behind the second closing brace. A read that runs out of input must fail but keep what it
// stored.
struct dep_case {
  const char* input;
  const char* written;
  const char* rest;
  const char* why;
};

TEST(DependencyReader, TwoSetsWithAnythingBetween) {
  const dep_case cases[] = {
      {"{A,B}->{C}, {D}->{E}", "{A,B} -> {C}", ", {D}->{E}",
       "stops after the second brace"},
      {"{A} determines {B}.", "{A} -> {B}", ".", "words between the sets"},
      {"X{A}Y{B}", "{A} -> {B}", "", "words before and between"},
      {"{A}.#}{B}", "{A} -> {B}", "", "structure bytes between the sets"},
      {"{}{}", "{} -> {}", "", "both sides empty"},
      {"{A,}->{B}->{C}", "{A,B} -> {C}", "", "B joins the left side"},
  };
  for (const dep_case& c : cases) {
    SCOPED_TRACE(c.why);
    func_dep d;
    std::istringstream in(c.input);
    // Comparing addresses proves that the reader returns the very stream it was given, as chained
    // reads need.
    EXPECT_EQ(&(in >> d), &in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(written(d), c.written);
    EXPECT_EQ(rest_of(in), c.rest);
  }
}

TEST(DependencyReader, EndOfInputKeepsTheSidesRead) {
  struct {
    const char* input;
    const char* written;
  } cases[] = {
      {"", "{} -> {}"},
      {"{A,B", "{A,B} -> {}"},
      {"{A} ->", "{A} -> {}"},
      {"{A} -> {B", "{A} -> {B}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    func_dep d;
    std::istringstream in(c.input);
    in >> d;
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.eof());
    // Even an unclosed side stays in the target: "{A} -> {B" fails, yet B is kept.
    EXPECT_EQ(written(d), c.written);
  }
}

TEST(DependencyReader, AddsToBothSides) {
  func_dep d = fd({"X"}, {"Y"});
  // The target already holds X and Y, and the read inserts beside them, so reading a fresh value
  // needs a new func_dep.
  std::istringstream in("{A}->{Z}");
  in >> d;
  EXPECT_EQ(written(d), "{A,X} -> {Y,Z}");
}

TEST(DependencyWriter, LeftArrowRight) {
  EXPECT_EQ(written(func_dep()), "{} -> {}");
  EXPECT_EQ(written(fd({}, {"A"})), "{} -> {A}");
  EXPECT_EQ(written(fd({"B", "A"}, {})), "{A,B} -> {}");
  std::ostringstream out;
  out << fd({"A"}, {"B"}) << '|' << fd({"C"}, {"D"});
  EXPECT_EQ(out.str(), "{A} -> {B}|{C} -> {D}");
}

}  // namespace
