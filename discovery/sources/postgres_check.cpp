// postgres_check.cpp - The checks of candidates in the server: which
// may fail, and the rows that refute one.

#include "discovery/sources/postgres_run.h"

namespace fdkeys::postgres {

// A group of rows equal on the left side holds two values of column
// `rhs`, as the NULL rule counts them (COUNT of a column skips NULL).
std::string postgres_run::two_values(std::size_t rhs) const {
  return sql_two_values(request_.nulls, column_texts_[rhs]);
}

// Which of X -> A1 .. X -> An may fail, in one scan: false for each that
// holds. A true is checked again by refute_dependency, which finds rows.
std::vector<bool> postgres_run::may_fail(const std::vector<std::size_t>& lhs,
                                         const std::vector<std::size_t>& rhs,
                                         bool& ok) {
  std::vector<std::string> group;
  for (std::size_t c : lhs) group.push_back(column_texts_[c]);
  const std::string grouped = sql_grouped_rows(request_.nulls, group);
  std::vector<std::string> flags;
  std::vector<std::string> maxima;
  for (std::size_t i = 0; i < rhs.size(); ++i) {
    const std::string name = "f" + std::to_string(i + 1);
    flags.push_back("CASE WHEN " + two_values(rhs[i]) +
                    " THEN 1 ELSE 0 END AS " + name);
    maxima.push_back("MAX(" + name + ")");
  }
  std::string sql = "SELECT " + joined(maxima, ", ") + " FROM (SELECT " +
                    joined(flags, ", ") + " FROM " + from_;
  if (!grouped.empty()) sql += " WHERE " + grouped;
  if (!group.empty()) sql += " GROUP BY " + joined(group, ", ");
  sql += ") AS fddiscover_groups";
  result r = db_.run(sql);
  ok = r != nullptr;
  std::vector<bool> out(rhs.size(), true);
  if (!ok) return out;
  for (std::size_t i = 0; i < rhs.size(); ++i) {
    const int column = static_cast<int>(i);
    out[i] = !libpq().PQgetisnull(r.get(), 0, column) &&
             libpq().PQgetvalue(r.get(), 0, column)[0] == '1';
  }
  return out;
}

bool postgres_run::is_unique(const std::vector<std::size_t>& lhs, bool& ok) {
  std::vector<std::string> group;
  for (std::size_t c : lhs) group.push_back(column_texts_[c]);
  std::string sql = "SELECT 1 FROM " + from_;
  const std::string grouped = sql_grouped_rows(request_.nulls, group);
  if (!grouped.empty()) sql += " WHERE " + grouped;
  if (!group.empty()) sql += " GROUP BY " + joined(group, ", ");
  sql += " HAVING COUNT(*) > 1 LIMIT 1";
  result r = db_.run(sql);
  ok = r != nullptr;
  return ok && libpq().PQntuples(r.get()) == 0;
}

// Rows of the table that refute X -> A (rhs set) or the key X (rhs
// empty): the rows of up to kRefutingGroups groups equal on X that break
// it, one row per value of A in each (under `distinct` two of NULL; for a
// key two per group), at most most_rows (2 to kRefutingRows) in all, group by
// group and A in NULL-first order. So the first two rows always refute it,
// and the others give the sample more pairs at once. Empty: it holds.
//
// One scan finds the groups; only when there are any does the join with
// the table scan it again. The join matches NULL to NULL through
// COALESCE plus an IS NULL test, so it stays an equality join.
std::vector<raw_row> postgres_run::refuting_rows(
    const std::vector<std::size_t>& lhs, std::optional<std::size_t> rhs,
    std::size_t most_rows, bool& ok) {
  const bool distinct = request_.nulls == null_rule::distinct;
  std::vector<std::string> group;
  std::vector<std::string> keys;
  std::vector<std::string> joined_on;
  std::vector<std::string> row_group;
  for (std::size_t i = 0; i < lhs.size(); ++i) {
    const std::string key = "fddiscover_g.fddiscover_k" + std::to_string(i + 1);
    const std::string value = row_texts_[lhs[i]];
    group.push_back(column_texts_[lhs[i]]);
    keys.push_back(column_texts_[lhs[i]] + " AS fddiscover_k" +
                   std::to_string(i + 1));
    joined_on.push_back(sql_same_cell(value, key));
    row_group.push_back(value);
  }
  std::string groups =
      "SELECT " + (keys.empty() ? "1" : joined(keys, ", ")) + " FROM " + from_;
  const std::string grouped = sql_grouped_rows(request_.nulls, group);
  if (!grouped.empty()) groups += " WHERE " + grouped;
  if (!group.empty()) groups += " GROUP BY " + joined(group, ", ");
  most_rows = std::clamp<std::size_t>(most_rows, 2, kRefutingRows);
  groups += " HAVING " + (rhs ? two_values(*rhs) : "COUNT(*) > 1") + " LIMIT " +
            std::to_string(std::min(kRefutingGroups, most_rows / 2));

  std::vector<std::string> partition = row_group;
  std::vector<std::string> order = row_group;
  std::string keep = "fddiscover_n <= 2";
  if (rhs) {
    partition.push_back(row_texts_[*rhs]);
    order.push_back("fddiscover_a ASC NULLS FIRST");
    keep = distinct ? "fddiscover_n = 1 OR (fddiscover_a IS NULL AND "
                      "fddiscover_n = 2)"
                    : "fddiscover_n = 1";
  }
  std::vector<std::string> outer_order;
  for (std::size_t i = 0; i < row_group.size(); ++i) {
    outer_order.push_back("fddiscover_x" + std::to_string(i + 1));
  }
  if (rhs) outer_order.push_back("fddiscover_a ASC NULLS FIRST");
  std::string inner = "SELECT " + row_select_;
  for (std::size_t i = 0; i < row_group.size(); ++i) {
    inner += ", " + row_group[i] + " AS fddiscover_x" + std::to_string(i + 1);
  }
  if (rhs) inner += ", " + row_texts_[*rhs] + " AS fddiscover_a";
  inner += ", ROW_NUMBER() OVER (" +
           (partition.empty() ? std::string()
                              : "PARTITION BY " + joined(partition, ", ")) +
           ") AS fddiscover_n FROM " + from_ + " AS fddiscover_t JOIN (" +
           groups + ") AS fddiscover_g ON " +
           (joined_on.empty() ? "TRUE" : joined(joined_on, " AND "));
  std::string sql = "SELECT " + row_names_ + " FROM (" + inner +
                    ") AS fddiscover_rows WHERE " + keep;
  if (!outer_order.empty()) sql += " ORDER BY " + joined(outer_order, ", ");
  sql += " LIMIT " + std::to_string(most_rows);
  result r = db_.run(sql);
  ok = r != nullptr;
  std::vector<raw_row> out;
  if (!ok) return out;
  for (int i = 0; i < libpq().PQntuples(r.get()); ++i) {
    out.push_back(row_of(r.get(), i, 0, out_.names.size()));
  }
  if (out.size() == 1) {
    out_.error = "PostgreSQL: the table changed while it was checked";
    ok = false;
  }
  return out;
}

}  // namespace fdkeys::postgres
