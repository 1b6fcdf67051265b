// fddiscover's command line: each value option takes exactly one value, in
// either spelling and on either side of FILE; conflicts and bad values are
// refused on one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/memory_size.h"
#include "fddiscover/discover_options.h"

namespace {

using fdkeys::discover_parse_result;

// The pointers in argv borrow the characters of args, which is taken by value and so lives until
// the parser has returned. The program's name fills index 0, as in a real main, so a case lists
// only what follows it. No null pointer closes argv: the parser has to stop by the count it is
// given.
discover_parse_result parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"fddiscover"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  return fdkeys::parse_discover_command_line(static_cast<int>(argv.size()),
                                             argv.data());
}

// The parts of a request that the cases look at, as one line.
std::string request(const discover_parse_result& r) {
  // Refusals and prints return before the options are read, so a case of either kind compares only
  // the message, its final line break included, or the bare word "print".
  if (r.what == discover_parse_result::action::refuse) return r.error;
  if (r.what == discover_parse_result::action::print) return "print";
  const fdkeys::discover_command& c = r.options;
  // Indexed by the numeric value of source_kind, so the names must stand in the order of its
  // enumerators. A new kind of source needs its name here too, or the lookup runs past the array.
  const char* kinds[] = {"csv", "sqlite", "postgres"};
  // A database and its table are joined by one space even when the database is empty, which is why
  // the case of `--postgres=` expects two spaces in "postgres  t".
  std::string out =
      std::string(kinds[static_cast<int>(c.source)]) + " " +
      (c.source == fdkeys::source_kind::csv ? c.file
                                            : c.database + " " + c.table);
  // The null rule and the delimiter are written for every parsed request; what follows is written
  // only when set. An expected line therefore also proves that no other option shown here was
  // switched on along the way.
  out += " nulls=" + std::string(fdkeys::null_rule_name(c.nulls));
  out += " delimiter=" + std::string(1, c.delimiter);
  if (!c.header) out += " no-header";
  if (c.json) out += " json";
  if (c.keys_only) out += " keys";
  // Zero stands for "not given" in the three numeric options. That is unambiguous because the
  // parser refuses a zero typed by the user, as the cases for --max-lhs and the size "0" show.
  if (c.max_lhs != 0) out += " max-lhs=" + std::to_string(c.max_lhs);
  if (c.threads != 0) out += " threads=" + std::to_string(c.threads);
  if (c.memory != 0) out += " memory=" + std::to_string(c.memory);
  if (c.validate_in_server) out += " in-server";
  if (c.quiet) out += " quiet";
  if (c.approximate) {
    // Both parts are shown as the parser stored them, without reducing: 2.5% gives 25/1000, not
    // 1/40. A bound kept as a rounded floating-point number could not be compared this exactly.
    out += " error=" + std::to_string(c.bound.numerator) + "/" +
           std::to_string(c.bound.denominator);
  }
  // Each check gets its own label, since its text may hold commas and spaces: "a, b -> c" is one
  // check, not two.
  for (const std::string& check : c.checks) out += " check=" + check;
  return out;
}

// `args` leaves out the program's name, which parse() adds, and `expected` is the whole line that
// request() builds, so a new field printed there changes the expectation of every case that sets
// it.
struct option_case {
  const char* why;
  std::vector<std::string> args;
  std::string expected;
};

const option_case option_cases[] = {
    {"nothing: CSV on standard input", {}, "csv - nulls=equal delimiter=,"},
    {"a value that looks like an option is still the value",
     {"--sqlite", "-x.db", "--table", "-t"},
     "sqlite -x.db -t nulls=equal delimiter=,"},
    {"a value option before FILE takes one value, not FILE",
     {"--nulls", "distinct", "t.csv"},
     "csv t.csv nulls=distinct delimiter=,"},
    {"--opt=V after FILE",
     {"t.csv", "--nulls=distinct", "--max-lhs=2"},
     "csv t.csv nulls=distinct delimiter=, max-lhs=2"},
    {"the last of a repeated option wins",
     {"--threads", "2", "t.csv", "--threads", "3"},
     "csv t.csv nulls=equal delimiter=, threads=3"},
    {"flags anywhere",
     {"--json", "t.csv", "--keys", "--quiet", "--no-header"},
     "csv t.csv nulls=equal delimiter=, no-header json keys quiet"},
    {"delimiter, and \\t for tab",
     {"--delimiter", ";", "-"},
     "csv - nulls=equal delimiter=;"},
    {"memory sizes",
     {"--memory", "512M", "t.csv"},
     "csv t.csv nulls=equal delimiter=, memory=536870912"},
    {"after --, a name that looks like an option is FILE",
     {"--", "--json"},
     "csv --json nulls=equal delimiter=,"},
    {"sqlite",
     {"--sqlite", "x.db", "--table", "main.t"},
     "sqlite x.db main.t nulls=equal delimiter=,"},
    {"postgres, an empty connection string for the environment",
     {"--postgres=", "--table=t", "--validate-in-server"},
     "postgres  t nulls=equal delimiter=, in-server"},
    {"help wins", {"t.csv", "--help"}, "print"},
    {"unknown option",
     {"--jason", "t.csv"},
     "fddiscover: unknown option '--jason' (see fddiscover --help)\n"},
    {"a value option at the end",
     {"t.csv", "--nulls"},
     "fddiscover: option '--nulls' needs a value (see fddiscover --help)\n"},
    {"a flag given a value",
     {"--keys=1", "t.csv"},
     "fddiscover: option '--keys' takes no value (see fddiscover --help)\n"},
    {"two files",
     {"a.csv", "b.csv"},
     "fddiscover: unexpected argument 'b.csv'; fddiscover reads one FILE "
     "(see fddiscover --help)\n"},
    {"bad --nulls",
     {"--nulls", "same"},
     "fddiscover: --nulls needs 'equal' or 'distinct', not 'same' (see "
     "fddiscover --help)\n"},
    {"bad --max-lhs",
     {"--max-lhs", "0"},
     "fddiscover: --max-lhs needs a whole number of at least 1, not '0' (see "
     "fddiscover --help)\n"},
    {"bad --threads",
     {"--threads", "two"},
     "fddiscover: --threads needs a whole number from 1 to 4096, not 'two' "
     "(see fddiscover --help)\n"},
    {"bad --memory",
     {"--memory", "4X"},
     "fddiscover: --memory needs a size such as 512M or 4G, not '4X' (see "
     "fddiscover --help)\n"},
    {"bad --delimiter",
     {"--delimiter", "\""},
     "fddiscover: --delimiter needs one ASCII character other than '\"' and "
     "a line break, not '\"' (see fddiscover --help)\n"},
    {"both databases",
     {"--sqlite", "x.db", "--postgres", "", "--table", "t"},
     "fddiscover: --sqlite and --postgres exclude each other (see fddiscover "
     "--help)\n"},
    {"a database without a table",
     {"--sqlite", "x.db"},
     "fddiscover: --sqlite needs --table NAME (see fddiscover --help)\n"},
    {"a table without a database",
     {"--table", "t", "t.csv"},
     "fddiscover: --table needs --sqlite or --postgres (see fddiscover "
     "--help)\n"},
    {"a database and a FILE",
     {"--sqlite", "x.db", "--table", "t", "t.csv"},
     "fddiscover: unexpected argument 't.csv'; with --sqlite or --postgres "
     "the table is --table NAME (see fddiscover --help)\n"},
    {"CSV options with a database",
     {"--sqlite", "x.db", "--table", "t", "--no-header"},
     "fddiscover: --delimiter and --no-header are for CSV input (see "
     "fddiscover --help)\n"},
    {"checking in the server needs a server",
     {"--validate-in-server", "t.csv"},
     "fddiscover: --validate-in-server needs --postgres (see fddiscover "
     "--help)\n"},
    {"--error: a fraction or a percentage, kept exactly",
     {"--error", "0.01", "t.csv", "--error=2.5%"},
     "csv t.csv nulls=equal delimiter=, error=25/1000"},
    {"--check repeats, each kept in order",
     {"--check", "b -> a", "t.csv", "--check=a, b -> c"},
     "csv t.csv nulls=equal delimiter=, check=b -> a check=a, b -> c"},
    {"--error at or above one",
     {"--error", "100%"},
     "fddiscover: --error needs a fraction from 0 to below 1 (such as 0.01) "
     "or a percentage below 100 (such as 1%), not '100%' (see fddiscover "
     "--help)\n"},
    {"--check answers alone",
     {"--check", "a -> b", "--keys"},
     "fddiscover: --check excludes --error, --keys and --max-lhs (see "
     "fddiscover --help)\n"},
    {"a line break in an argument stays on one line",
     {"--nulls", "a\nb"},
     "fddiscover: --nulls needs 'equal' or 'distinct', not 'a?b' (see "
     "fddiscover --help)\n"},
};

// The trace names the failing case by its `why`; the loop goes on after a mismatch, so one run
// reports every broken case.
TEST(DiscoverOptions, ParsesAndRefuses) {
  for (const option_case& c : option_cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(request(parse(c.args)), c.expected);
  }
}

// Tab has two spellings: the two characters backslash and t, which a shell passes on easily, and
// the tab byte itself. Both must end as the same single character, tried here once per way of
// attaching a value.
TEST(DiscoverOptions, TabDelimiter) {
  EXPECT_EQ(parse({"--delimiter", "\\t"}).options.delimiter, '\t');
  EXPECT_EQ(parse({"--delimiter=\t"}).options.delimiter, '\t');
}

TEST(MemorySize, ParsesUnitsAndRefusesTheRest) {
  struct size_case {
    const char* text;
    // Zero can double as the mark of a refusal because "0" is itself a refused size, so no
    // accepted text needs it.
    std::size_t bytes;  // 0: refused
  };
  // Units are powers of 1024: 64K is 64 * 1024 = 65536. The cast before shifting 4 by 30 matters,
  // as the result does not fit a 32-bit int. The last two cases overflow a 64-bit size in
  // different places: the first in its digits alone, the second only when 20000000 is multiplied
  // by 2^40, about 2.2e19 against a limit of about 1.8e19.
  const size_case cases[] = {
      {"1000", 1000},
      {"64K", 65536},
      {"512M", 512u << 20},
      {"4G", std::size_t{4} << 30},
      {"2gb", std::size_t{2} << 30},
      {"0", 0},
      {"", 0},
      {"M", 0},
      {"1.5G", 0},
      {"4GiB", 0},
      {"99999999999999999999", 0},
      {"20000000T", 0},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t bytes = 0;
    EXPECT_EQ(fdkeys::parse_memory_size(c.text, bytes), c.bytes != 0);
    // After a refusal only the returned false is checked; what the parser leaves in `bytes` is not
    // pinned down by this test.
    if (c.bytes != 0) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

}  // namespace
