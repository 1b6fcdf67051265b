// null_rule.cpp - The NULL rule's names and its SQL.

#include "discovery/null_rule.h"

namespace fdkeys {

const char* null_rule_name(null_rule nulls) {
  return nulls == null_rule::equal ? "equal" : "distinct";
}

std::string sql_grouped_rows(null_rule nulls,
                             const std::vector<std::string>& columns) {
  if (nulls == null_rule::equal) return "";
  std::string out;
  // Under `distinct` one NULL among the columns is enough to keep a row from grouping, so the
  // tests are joined by AND: a and b give "a IS NOT NULL AND b IS NOT NULL".
  for (const std::string& c : columns) {
    if (!out.empty()) out += " AND ";
    out += c + " IS NOT NULL";
  }
  return out;
}

std::string sql_two_values(null_rule nulls, const std::string& a) {
  // MIN and MAX skip NULLs, so the counts find them. Under `distinct` two NULLs pass as 0 < 2, and
  // COUNT(*) > 1 keeps out a lone NULL, where 0 < 1. Under `equal` COUNT > 0 keeps out a group of
  // NULLs only.
  return nulls == null_rule::distinct
             ? "COUNT(*) > 1 AND (MIN(" + a + ") <> MAX(" + a + ") OR COUNT(" +
                   a + ") < COUNT(*))"
             : "MIN(" + a + ") <> MAX(" + a + ") OR (COUNT(" + a +
                   ") > 0 AND COUNT(" + a + ") < COUNT(*))";
}

std::string sql_told_apart(null_rule nulls, const std::string& a,
                           const std::string& row) {
  if (nulls == null_rule::equal) return "";
  // Without an ELSE the CASE yields NULL for each non-NULL value, so equal values still group
  // together.
  return "CASE WHEN " + a + " IS NULL THEN " + row + " END";
}

std::string sql_same_cell(const std::string& x, const std::string& y) {
  // COALESCE alone would match a NULL with a value equal to its replacement; comparing the IS NULL
  // tests rules that out.
  return "COALESCE(" + x + ", '') = COALESCE(" + y + ", '') AND (" + x +
         " IS NULL) = (" + y + " IS NULL)";
}

}  // namespace fdkeys
