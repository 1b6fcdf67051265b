// option_values_test.cpp - The sets of --relation, --closure and --check:
// what they accept, and the message for what they refuse.

#include "analysis/option_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string joined(const fdkeys::name_list& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

TEST(OptionValues, SetsAccepted) {
  const struct {
    const char* text;
    const char* names;
  } cases[] = {
      {"{A,B,C}", "A B C"},
      {"  { A , B2 }  ", "A B2"},
      {"{}", ""},
      {"{ }", ""},
      {"{B,A,B}", "B A B"},  // as written: the relation makes it a set
  };
  for (const auto& c : cases) {
    const auto parsed = fdkeys::parse_set(c.text);
    EXPECT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(joined(parsed.value), c.names) << c.text;
  }
  const auto longest = fdkeys::parse_set("{" + std::string(80, 'N') + "}");
  EXPECT_EQ(longest.error, "");
}

TEST(OptionValues, SetsRefusedWithTheReason) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"A,B", "expected '{' at 'A' (write a set as {A,B,C})"},
      {"", "expected '{' at the end (write a set as {A,B,C})"},
      {"{A,B", "expected ',' or '}' at the end (write a set as {A,B,C})"},
      {"{A,}", "expected a name at '}' (write a set as {A,B,C})"},
      {"{A B}", "expected ',' or '}' at 'B' (write a set as {A,B,C})"},
      {"{A;B}", "expected ',' or '}' at ';' (write a set as {A,B,C})"},
      {"{A} {B}",
       "expected nothing after the set at '{' (write a set as {A,B,C})"},
      {"{A\xe9}", "expected ',' or '}' at byte 0xE9 (write a set as {A,B,C})"},
      {"{" + std::string(81, 'N') + "}",
       "a name is longer than 80 characters"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fdkeys::parse_set(c.text).error, c.error) << c.text;
  }
}

TEST(OptionValues, Parts) {
  const auto parts = fdkeys::parse_parts(" {A,B,C} {C,D},{E}\t{} ");
  ASSERT_EQ(parts.error, "");
  ASSERT_EQ(parts.value.size(), 4u);
  EXPECT_EQ(joined(parts.value[0]), "A B C");
  EXPECT_EQ(joined(parts.value[1]), "C D");
  EXPECT_EQ(joined(parts.value[2]), "E");
  EXPECT_EQ(joined(parts.value[3]), "");

  EXPECT_EQ(fdkeys::parse_parts("").error,
            "expected '{' at the end (write a set as {A,B,C})");
  EXPECT_EQ(fdkeys::parse_parts("{A,B} C").error,
            "expected '{' at 'C' (write a set as {A,B,C})");
  EXPECT_EQ(fdkeys::parse_parts("{A,B} {C").error,
            "expected ',' or '}' at the end (write a set as {A,B,C})");
}

}  // namespace
