// sql_names_test.cpp - --table as both programs split it, and the names
// notation's quoting read back by its reader.

#include <gtest/gtest.h>

#include <string>

#include "analysis/notation_reader.h"
#include "engine/notation_names.h"
#include "sql/identifiers.h"

namespace fdkeys {
namespace {

// Runs tables of strings through the name splitter and through the names notation, without a
// database. The first test compares the schema and name that come out of split_table_name and then
// quotes such a pair again. The second writes each name as a small dependency, reads it back and
// expects the original name.
TEST(TableName, SplitsAtTheFirstDotOutsideQuotes) {
  struct split_case {
    const char* text;
    bool ok;
    const char* schema;
    const char* name;
  };
  // A part that opens with a quote must close it right before a dot or the end of the text, so
  // "a"b is refused, while a quote later in a plain part is an ordinary character. Inside a quoted
  // part, a doubled quote stands for one. Empty parts are refused, quoted or not.
  const split_case cases[] = {
      {"source", true, "", "source"},
      {"public.source", true, "public", "source"},
      {"public.a.b", true, "public", "a.b"},  // the first '.' only
      {"\"my.table\"", true, "", "my.table"},
      {"\"s.x\".\"t.y\"", true, "s.x", "t.y"},
      {"s.\"a\"\"b\"", true, "s", "a\"b"},
      {"a\"b", true, "", "a\"b"},  // a quote inside a plain part is kept
      {"", false, "", ""},
      {".t", false, "", ""},
      {"s.", false, "", ""},
      {"\"\"", false, "", ""},
      {"\"a.b", false, "", ""},
      {"\"a\"b", false, "", ""},
      {"s.\"t\".u", false, "", ""},
  };
  for (const split_case& c : cases) {
    table_name t;
    EXPECT_EQ(split_table_name(c.text, t), c.ok) << c.text;
    // A refused text has no result to compare; its schema and name entries are only fillers.
    if (!c.ok) continue;
    EXPECT_EQ(t.schema, c.schema) << c.text;
    EXPECT_EQ(t.name, c.name) << c.text;
  }
  EXPECT_EQ(quoted_table({"s.x", "a\"b"}), "\"s.x\".\"a\"\"b\"");
}

// What names_notation_text writes, the names notation reads back as the
// same one name.
TEST(NamesNotationText, ReadsBackAsTheSameName) {
  // The list covers what could be mistaken for notation: arrows, braces, a dot, a comment sign,
  // the empty-set sign and a lone quote, besides non-ASCII text and a name of 63 bytes.
  const std::string names[] = {"emp_no",
                               "Order Date",
                               "it's",
                               "a\"b",
                               "\"",
                               "order",
                               "1st",
                               "Gr\xC3\xB6\xC3\x9F"
                               "e",
                               "\xE6\x97\xA5\xE6\x9C\xAC",
                               "ID",
                               "A",
                               "a-",
                               "-",
                               "a->b",
                               "x \xE2\x86\x92 y",
                               "\xE2\x88\x85",
                               "#x",
                               "{c}",
                               "a.b",
                               std::string(63, 'n')};
  for (const std::string& name : names) {
    // The name stands on both sides of the arrow, so it is read in both positions, and the reader
    // must still report a single name, as the size check below demands.
    const std::string text =
        names_notation_text(name) + " -> " + names_notation_text(name) + "\n.";
    const notation_reading r = read_notation(text, "auto");
    ASSERT_TRUE(r.ok) << text << ": " << r.error;
    if (r.kind == notation_kind::letters) {  // one capital: the same name
      EXPECT_EQ(r.braces_text, "{" + name + "} -> {" + name + "}\n.\n");
      continue;
    }
    ASSERT_EQ(r.kind, notation_kind::names) << text;
    ASSERT_EQ(r.as_written.size(), 1u) << text;
    EXPECT_EQ(r.as_written[0].original, name) << text;
  }
  // The round trip would also pass if every name were quoted, so these lines fix the exact text:
  // emp_no stays bare.
  EXPECT_EQ(names_notation_text("emp_no"), "emp_no");
  EXPECT_EQ(names_notation_text("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(names_notation_text("ID"), "\"ID\"");
}

}  // namespace
}  // namespace fdkeys
