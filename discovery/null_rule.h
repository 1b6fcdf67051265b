// null_rule.h - How NULL compares, in one place: every source takes its
// NULL codes from null_code and its comparisons from cells_equal and
// cell_groups; every query a server runs takes the rule's SQL from the sql_
// functions here (which rows group, when a group holds two values, what
// tells NULLs apart, NULL matching NULL), the query only its shape.
//
// `equal`, as GROUP BY groups it: NULL = NULL, and NULL differs from every
// value. `distinct`: every NULL differs from every value and from every
// other NULL, so a row with a NULL on X groups with no other row on X, and
// a NULL of A is a value of its own.

#ifndef FDKEYS_DISCOVERY_NULL_RULE_H_
#define FDKEYS_DISCOVERY_NULL_RULE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fdkeys {

enum class null_rule { equal, distinct };

const char* null_rule_name(null_rule nulls);  // "equal" or "distinct"

/// The codes of one column's NULLs: under `equal` one code for all of them,
/// under `distinct` a new code for each. `next` is the column's next free
/// code, which a new code takes.
class null_code {
 public:
  null_code() = default;
  /// Under `equal` the NULLs' code is `fixed` from the start.
  explicit null_code(std::uint32_t fixed) : code_(fixed), made_(true) {}

  std::uint32_t take(null_rule nulls, std::uint32_t& next) {
    if (nulls == null_rule::distinct) return next++;
    if (!made_) {
      code_ = next++;
      made_ = true;
    }
    return code_;
  }

 private:
  std::uint32_t code_ = 0;
  bool made_ = false;
};

/// Two cells (nullopt: NULL) as the rule compares them.
template <class Text>
bool cells_equal(null_rule nulls, const std::optional<Text>& x,
                 const std::optional<Text>& y) {
  return nulls == null_rule::distinct ? x && y && *x == *y : x == y;
}

/// Whether a cell on the left side lets its row group with others: not a
/// NULL under `distinct`.
template <class Text>
bool cell_groups(null_rule nulls, const std::optional<Text>& x) {
  return nulls == null_rule::equal || x.has_value();
}

/// SQL: the condition on the rows that group with others on `columns`
/// (each an expression), without WHERE; "" when every row does.
std::string sql_grouped_rows(null_rule nulls,
                             const std::vector<std::string>& columns);

/// SQL, in a group: the group holds two values of `a` as the rule counts
/// (COUNT of a column skips NULL).
std::string sql_two_values(null_rule nulls, const std::string& a);

/// SQL: what tells two NULLs of `a` apart where values of `a` are grouped:
/// under `distinct` `row` (an expression unique to each row) for a NULL,
/// else nothing; "" under `equal`, where all NULLs are one value.
std::string sql_told_apart(null_rule nulls, const std::string& a,
                           const std::string& row);

/// SQL: `x` and `y` equal, NULL to NULL too, as an equality join can use
/// (under `distinct` no NULL reaches a join: sql_grouped_rows left it out).
std::string sql_same_cell(const std::string& x, const std::string& y);

}  // namespace fdkeys

#endif  // FDKEYS_DISCOVERY_NULL_RULE_H_
