// option_values_test.cpp - The sets of --relation, --closure and --check:
// what they accept, and the message for what they refuse.

#include "analysis/option_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts one blank between names, so an empty list gives "". A blank inside a quoted name looks the
// same here as the blank between two names.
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
      {"{A,B,C}", "A B C"}, {"  { A , B2 }  ", "A B2"}, {"{}", ""},
      {"{ }", ""},          {"{B,A,B}", "B A B"},  // as written: the relation
                                                   // makes it a set
  };
  for (const auto& c : cases) {
    const auto parsed = fdkeys::parse_set(c.text);
    // An empty error means the text was accepted. It is compared as well as the names because "{}"
    // and "{ }" expect no names, and an empty list alone would not tell an accepted empty set from
    // a refusal.
    EXPECT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(joined(parsed.value), c.names) << c.text;
  }
  // The longest name that passes, 80 characters; the table of refused sets holds its neighbour
  // with 81.
  const auto longest = fdkeys::parse_set("{" + std::string(80, 'N') + "}");
  EXPECT_EQ(longest.error, "");
}

TEST(OptionValues, SetsRefusedWithTheReason) {
  const struct {
    // A std::string, not a pointer as in the accepted cases: the row with 81 letters is built at
    // run time, and a pointer into that temporary would dangle once the table is initialized.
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
      {"{" + std::string(81, 'N') + "}", "a name is longer than 80 characters"},
  };
  for (const auto& c : cases) {
    // The whole message is compared, including the place. Blanks are passed over before the place
    // is named, so "{A B}" is refused at 'B', not at the blank. The byte 0xE9 is shown by value.
    EXPECT_EQ(fdkeys::parse_set(c.text).error, c.error) << c.text;
  }
}

TEST(OptionValues, Parts) {
  // One text with several separators: a blank, a comma and a tab between sets, blanks at both
  // ends. The closing "{}" counts as a part of its own, which makes four.
  const auto parts = fdkeys::parse_parts(" {A,B,C} {C,D},{E}\t{} ");
  ASSERT_EQ(parts.error, "");
  // ASSERT rather than EXPECT, since the lines below index the parts and would read past the end
  // of a shorter list.
  ASSERT_EQ(parts.value.size(), 4u);
  EXPECT_EQ(joined(parts.value[0]), "A B C");
  EXPECT_EQ(joined(parts.value[1]), "C D");
  EXPECT_EQ(joined(parts.value[2]), "E");
  EXPECT_EQ(joined(parts.value[3]), "");

  // No text at all is refused; it does not mean an empty list of parts.
  EXPECT_EQ(fdkeys::parse_parts("").error,
            "expected '{' at the end (write a set as {A,B,C})");
  EXPECT_EQ(fdkeys::parse_parts("{A,B} C").error,
            "expected '{' at 'C' (write a set as {A,B,C})");
  EXPECT_EQ(fdkeys::parse_parts("{A,B} {C").error,
            "expected ',' or '}' at the end (write a set as {A,B,C})");
}

}  // namespace

// In the input's notation: letters and names as typed, braces everywhere.
TEST(OptionValues, SetsInTheInputsNotation) {
  using fdkeys::notation_kind;
  const struct {
    const char* text;
    notation_kind kind;
    const char* names;  // or the error
    // Chooses what the third field is compared with: the error if true, the joined names if false.
    bool refused;
  } cases[] = {
      {"ACD", notation_kind::letters, "A C D", false},
      {" A, B C ", notation_kind::letters, "A B C", false},
      {"{A,B}", notation_kind::letters, "A B", false},
      {"{}", notation_kind::letters, "", false},
      {"\xE2\x88\x85", notation_kind::names, "", false},
      {"emp_no, order-id Gr\xC3\xB6\xC3\x9F"
       "e",
       notation_kind::names,
       "emp_no order-id Gr\xC3\xB6\xC3\x9F"
       "e",
       false},
      {"\"order no\", line \"say \"\"hi\"\"\"", notation_kind::names,
       "order no line say \"hi\"", false},
      {"\"order no", notation_kind::names,
       "a quoted name without its closing '\"' (write a set as A, B, C or "
       "{A,B,C})",
       true},
      {"\"\"", notation_kind::names,
       "an empty name in quotes (write a set as A, B, C or {A,B,C})", true},
      {"Ab", notation_kind::letters,
       "'b' is not a capital letter: in the letters notation each attribute "
       "is one capital letter (write a set as ABC or {A,B,C})",
       true},
      {"", notation_kind::names,
       "expected a set (write a set as A, B, C or {A,B,C})", true},
      {"A,,B", notation_kind::names,
       "',' where a name was expected (write a set as A, B, C or {A,B,C})",
       true},
      {"A,", notation_kind::letters,
       "',' where a name was expected (write a set as ABC or {A,B,C})", true},
      {"A -> B", notation_kind::names,
       "expected a name at '-' (one set here, not a dependency) (write a set "
       "as A, B, C or {A,B,C})",
       true},
      {"{} A", notation_kind::names,
       "the empty set stands alone (write a set as A, B, C or {A,B,C})", true},
      {"A.B", notation_kind::names,
       "expected a name at '.' (write a set as A, B, C or {A,B,C})", true},
      // Braces input: braces only, as before.
      {"AB", notation_kind::braces,
       "expected '{' at 'A' (write a set as {A,B,C})", true},
  };
  for (const auto& c : cases) {
    const auto parsed = fdkeys::parse_set(c.text, c.kind);
    EXPECT_EQ(c.refused ? parsed.error : joined(parsed.value), c.names)
        << c.text;
    // Without this, a row that expects "" for the empty set would also pass if the text were
    // refused and left no names. Refused rows have their error compared above.
    if (!c.refused) {
      EXPECT_EQ(parsed.error, "") << c.text;
    }
  }
}

TEST(OptionValues, PartsAndDependenciesInTheInputsNotation) {
  using fdkeys::notation_kind;
  const auto parts = [](const char* text, notation_kind kind) {
    const auto parsed = fdkeys::parse_parts(text, kind);
    // Error and parts go into one string, so each expectation checks both: brackets alone mean no
    // error, and a message alone means that no part was returned with it.
    std::string out = parsed.error;
    for (const auto& part : parsed.value) out += "[" + joined(part) + "]";
    return out;
  };
  // With letters, a blank, a comma and a semicolon each end a part, because the letters of one set
  // need nothing between them.
  EXPECT_EQ(parts("AB BC, CD;DE", notation_kind::letters),
            "[A B][B C][C D][D E]");
  // With names, blanks and commas separate the names within a part, so only ';' starts the next
  // one.
  EXPECT_EQ(parts("emp_no, name; dept_no dept_name", notation_kind::names),
            "[emp_no name][dept_no dept_name]");
  // Braces mark the parts themselves, so a blank between them is enough even with names.
  EXPECT_EQ(parts("{A,B} {B,C}", notation_kind::names), "[A B][B C]");
  EXPECT_EQ(parts(" ; ", notation_kind::names),
            "expected a part (write parts as A, B; B, C or {A,B} {B,C})");
  // The first part, AB, is good, but the bad letter in the second refuses the whole text.
  EXPECT_EQ(parts("AB bc", notation_kind::letters),
            "'b' is not a capital letter: in the letters notation each "
            "attribute is one capital letter (write a set as ABC or {A,B,C})");

  const auto dependency = [](const char* text, notation_kind kind) {
    const auto parsed = fdkeys::parse_dependency(text, kind);
    return parsed.error.empty() ? joined(parsed.value.first) + " > " +
                                      joined(parsed.value.second)
                                : parsed.error;
  };
  EXPECT_EQ(dependency("AB -> D", notation_kind::letters), "A B > D");
  EXPECT_EQ(dependency("AB=>CD", notation_kind::letters), "A B > C D");
  // The arrow here is the UTF-8 form of U+2192. The '-' in dept-name stays part of the name.
  EXPECT_EQ(dependency("emp_no \xE2\x86\x92 dept-name", notation_kind::names),
            "emp_no > dept-name");
  // An empty side is accepted when written as "{}"; joined() gives "" for it, hence the leading
  // blank in " > A".
  EXPECT_EQ(dependency("{} -> A", notation_kind::letters), " > A");
  EXPECT_EQ(dependency("{A} -> {B}", notation_kind::letters), "A > B");
  EXPECT_EQ(dependency("AB", notation_kind::letters),
            "needs a dependency with an arrow, such as \"AB -> C\"");
  // A side left blank after the arrow is not read as the empty set: it gets the same message as an
  // empty text given to parse_set.
  EXPECT_EQ(dependency("A -> ", notation_kind::names),
            "expected a set (write a set as A, B, C or {A,B,C})");
}
