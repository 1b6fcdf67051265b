// cli_command_line_test.cpp - The command-line reader the programs share:
// one value per use, flags that refuse a value, "--", and the two manners in
// which the programs differ; the programs' own tests check their wording.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

// Runs the shared command-line reader over a table of argument lists, then checks the answers to
// help and version and the parsing of counts. For each row the test registers a flag, a
// single-valued option and a list option on a new reader, reads the arguments in the row's manner,
// and compares either the refusal or the operands and values. The two bool fields select the
// manner.
struct reader_case {
  const char* name;
  std::vector<std::string> args;
  // When true, options are recognised on both sides of an operand. When false, the first leftover
  // ends the options: "a --nope" gives two operands, while "--nope a" is refused.
  bool takes_files;
  // Decides what "--value= F" means: when false, the option takes "F" and no operand is left; when
  // true, the value is empty and "F" is an operand.
  bool empty_value_after_equals;
  // Empty when the arguments are accepted. The control byte of "--nope\x01" appears as "?" in the
  // message.
  std::string refusal;
  std::vector<std::string> operands;
  std::string value;               // --value, "" when not given
  std::vector<std::string> items;  // --item, each use
};

TEST(CommandLineReader, ReadsInEachManner) {
  const reader_case cases[] = {
      {"value before and after FILE",
       {"--value", "v", "F", "--quiet"},
       true,
       false,
       "",
       {"F"},
       "v",
       {}},
      {"a list option takes one value per use",
       {"--item", "a", "F", "--item=b"},
       true,
       false,
       "",
       {"F"},
       "",
       {"a", "b"}},
      {"a flag refuses a value",
       {"F", "--quiet=1"},
       true,
       false,
       "option '--quiet' takes no value",
       {},
       "",
       {}},
      {"-- ends the options",
       {"F", "--", "--quiet", "-x"},
       true,
       false,
       "",
       {"F", "--quiet", "-x"},
       "",
       {}},
      {"an unknown option anywhere",
       {"F", "G", "--nope\x01"},
       true,
       false,
       "unknown option '--nope?'",
       {},
       "",
       {}},
      {"a value missing at the end",
       {"F", "--value"},
       true,
       false,
       "option '--value' needs a value",
       {},
       "",
       {}},
      {"--opt= takes the next argument",
       {"--value=", "F"},
       true,
       false,
       "",
       {},
       "F",
       {}},
      {"--opt= as the empty value",
       {"--value=", "F"},
       true,
       true,
       "",
       {"F"},
       "",
       {}},
      {"no operands: the first leftover decides",
       {"a", "--nope"},
       false,
       false,
       "",
       {"a", "--nope"},
       "",
       {}},
      {"no operands: an unknown option first",
       {"--nope", "a"},
       false,
       false,
       "unknown option '--nope'",
       {},
       "",
       {}},
      {"no operands: -- is an unknown option",
       {"--", "x"},
       false,
       false,
       "unknown option '--'",
       {},
       "",
       {}},
      {"no operands: a flag's value after --",
       {"--", "--quiet=1"},
       false,
       false,
       "option '--quiet' takes no value",
       {},
       "",
       {}},
  };
  for (const reader_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reader and variables are new for each row, so no value carries over. The options are bound
    // to these variables, which therefore have to outlive the read.
    fdkeys::command_line_reader reader("prog");
    bool quiet = false;
    std::string value;
    std::vector<std::string> items;
    reader.application().add_flag("--quiet", quiet);
    reader.application().add_option("--value", value);
    reader.application()
        .add_option("--item", items)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    std::vector<const char*> argv = {"prog"};
    // The pointers refer to the strings in the row, which live as long as the table. "prog" takes
    // the place of argv[0] and is counted in the size passed on.
    for (const std::string& arg : c.args) argv.push_back(arg.c_str());
    fdkeys::argument_manners manners;
    manners.takes_files = c.takes_files;
    manners.empty_value_after_equals = c.empty_value_after_equals;
    const fdkeys::read_arguments_result read =
        reader.read(static_cast<int>(argv.size()), argv.data(), manners);
    EXPECT_EQ(read.refusal, c.refusal);
    // After a refusal the remaining fields of the row are placeholders and are not compared.
    if (!c.refusal.empty()) continue;
    EXPECT_EQ(read.operands, c.operands);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(items, c.items);
  }
}

TEST(CommandLineReader, HelpAndVersionAnsweredHelpFirst) {
  // A type local to this test can be passed only because the function is a template; it has to
  // offer the member names the function uses.
  struct result {
    enum class action { run, print, refuse };
    action what = action::run;
    std::string output;
  };
  fdkeys::read_arguments_result read;
  result r;
  EXPECT_FALSE(fdkeys::answer_help_or_version(read, "prog", "usage\n", r));
  EXPECT_EQ(r.what, result::action::run);
  read.version = true;
  ASSERT_TRUE(fdkeys::answer_help_or_version(read, "prog", "usage\n", r));
  // rfind with position 0 is a prefix test, so the version text after "prog " may change freely.
  EXPECT_EQ(r.output.rfind("prog ", 0), 0u) << r.output;
  // version is still set, so this call shows that help wins. The usage text must also replace the
  // version line left in r.output, not follow it.
  read.help = true;
  ASSERT_TRUE(fdkeys::answer_help_or_version(read, "prog", "usage\n", r));
  EXPECT_EQ(r.what, result::action::print);
  EXPECT_EQ(r.output, "usage\n");
}

TEST(ParseCount, PlainDigitsFromOneToTheBound) {
  // The limit of 18 digits applies to the length, leading zeros included: "007" is 7, but 1
  // written with 19 digits is refused. Eighteen digits stay below 10^18, which fits in 64 bits, so
  // the number cannot overflow there before it is compared with the bound.
  const struct {
    const char* text;
    std::size_t most;
    bool ok;
    std::size_t value;
  } cases[] = {
      {"1", 10, true, 1},
      {"10", 10, true, 10},
      {"11", 10, false, 0},
      {"0", 10, false, 0},
      {"", 10, false, 0},
      {"+1", 10, false, 0},
      {" 1", 10, false, 0},
      {"1e3", 10000, false, 0},
      {"007", 10, true, 7},
      {"999999999999999999", SIZE_MAX, true, 999999999999999999u},
      {"0000000000000000001", SIZE_MAX, false, 0},  // more than 18 digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t value = 0;
    EXPECT_EQ(fdkeys::parse_count(c.text, c.most, value), c.ok);
    // Checked for refused texts too: value must then still be 0, the number it started with.
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
