// postgres_count.cpp - Counts in the server (GROUP BY) for a table
// too large to hold: rows to remove, checks and their groups.

#include "discovery/sources/postgres_run.h"

namespace fdkeys::postgres {

// The columns of X as GROUP BY lists them, and under `distinct` the
// condition that leaves out rows with a NULL in X (each its own group).
std::string postgres_run::group_of(const std::vector<std::size_t>& lhs,
                                   std::string& where) const {
  std::vector<std::string> group;
  for (std::size_t c : lhs) group.push_back(column_texts_[c]);
  const std::string grouped = sql_grouped_rows(request_.nulls, group);
  where = grouped.empty() ? "" : " WHERE " + grouped;
  return joined(group, ", ");
}

// Rows beyond the first of each group equal on X.
std::string postgres_run::key_rows_query(
    const std::vector<std::size_t>& lhs) const {
  std::string where;
  const std::string group = group_of(lhs, where);
  return "SELECT COALESCE(SUM(fddiscover_n - 1), 0) FROM (SELECT COUNT(*) "
         "AS fddiscover_n FROM " +
         from_ + where + (group.empty() ? "" : " GROUP BY " + group) +
         ") AS fddiscover_g WHERE fddiscover_n > 0";
}

// The rows to remove for X -> A: in each group of X, the rows beyond its
// most frequent value of A; under `distinct` each NULL of A a value of
// its own.
std::string postgres_run::removal_query(const std::vector<std::size_t>& lhs,
                                        std::size_t rhs) const {
  std::string where;
  const std::string group = group_of(lhs, where);
  const std::string a = column_texts_[rhs];
  const std::string both = group.empty() ? a : group + ", " + a;
  std::string pairs =
      "SELECT " + both + ", COUNT(*) AS fddiscover_n FROM " + from_ + where;
  if (request_.nulls == null_rule::distinct) {
    pairs += (where.empty() ? " WHERE " : " AND ") + a +
             " IS NOT NULL GROUP BY " + both + " UNION ALL SELECT " +
             (group.empty() ? "" : group + ", ") + "NULL, 1 FROM " + from_ +
             where + (where.empty() ? " WHERE " : " AND ") + a + " IS NULL";
  } else {
    pairs += " GROUP BY " + both;
  }
  std::vector<std::string> outer;
  for (std::size_t i = 0; i < lhs.size(); ++i)
    outer.push_back("fddiscover_p.fddiscover_x" + std::to_string(i + 1));
  std::vector<std::string> named;
  for (std::size_t i = 0; i < lhs.size(); ++i)
    named.push_back("fddiscover_x" + std::to_string(i + 1));
  named.push_back("fddiscover_a");
  named.push_back("fddiscover_n");
  return "SELECT COALESCE(SUM(fddiscover_all - fddiscover_most), 0) FROM "
         "(SELECT SUM(fddiscover_n) AS fddiscover_all, MAX(fddiscover_n) AS "
         "fddiscover_most FROM (" +
         pairs + ") AS fddiscover_p(" + joined(named, ", ") + ")" +
         (outer.empty() ? "" : " GROUP BY " + joined(outer, ", ")) +
         ") AS fddiscover_g";
}

// Every count of a set in one scan: each row joins one row per count
// asked (k = 0 the key, k = i the right side rhs[i - 1], its value v),
// the rows are grouped by k, X and v, and then by k and X; a group of X
// loses its rows beyond its largest value group (beyond its first row
// for the key). Under `distinct` a NULL of a right side is a value of its
// own (w numbers it) and a row with a NULL in X a group of its own.
std::string postgres_run::set_counts_query(
    const std::vector<std::size_t>& lhs,
    const std::vector<std::size_t>& rhs) const {
  const bool distinct = request_.nulls == null_rule::distinct;
  std::string where;
  const std::string group = group_of(lhs, where);
  std::string values =
      distinct ? "(0, NULL::text, NULL::bigint)" : "(0, NULL::text)";
  for (std::size_t i = 0; i < rhs.size(); ++i) {
    const std::string& a = column_texts_[rhs[i]];
    const std::string apart =
        sql_told_apart(request_.nulls, a, "fddiscover_t.fddiscover_r");
    values += ", (" + std::to_string(i + 1) + ", " + a +
              (apart.empty() ? std::string() : ", " + apart) + ")";
  }
  const std::string from =
      distinct ? "(SELECT *, ROW_NUMBER() OVER () AS fddiscover_r FROM " +
                     from_ + ") AS fddiscover_t"
               : from_ + " AS fddiscover_t";
  std::string named, names;
  for (std::size_t i = 0; i < lhs.size(); ++i) {
    const std::string x = "fddiscover_x" + std::to_string(i + 1);
    named += ", " + column_texts_[lhs[i]] + " AS " + x;
    names += ", " + x;
  }
  return "SELECT fddiscover_k, COALESCE(SUM(fddiscover_all - CASE WHEN "
         "fddiscover_k = 0 THEN 1 ELSE fddiscover_most END), 0) FROM "
         "(SELECT fddiscover_k, SUM(fddiscover_n) AS fddiscover_all, "
         "MAX(fddiscover_n) AS fddiscover_most FROM (SELECT fddiscover_k" +
         named + ", COUNT(*) AS fddiscover_n FROM " + from +
         " CROSS JOIN LATERAL (VALUES " + values + ") AS fddiscover_u(" +
         (distinct ? "fddiscover_k, fddiscover_v, fddiscover_w"
                   : "fddiscover_k, fddiscover_v") +
         ")" + where + " GROUP BY fddiscover_k" +
         (group.empty() ? "" : ", " + group) + ", fddiscover_v" +
         (distinct ? ", fddiscover_w" : "") +
         ") AS fddiscover_p GROUP BY fddiscover_k" + names +
         ") AS fddiscover_g GROUP BY fddiscover_k";
}

bool postgres_run::count_approximate() {
  std::vector<std::size_t> all(out_.names.size());
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = c;
  result duplicates = db_.run(key_rows_query(all));
  if (!duplicates) return fail();
  server_counter counter(*this);
  bool failed = false;
  approximate_options options = *request_.approximate;
  options.rows_allowed = request_.bound.rows_allowed(out_.rows);
  out_.approximate =
      search_counting(out_.names.size(),
                      std::stoull(libpq().PQgetvalue(duplicates.get(), 0, 0)),
                      counter, options, failed);
  if (failed) return fail();
  out_.queries = db_.queries;
  return true;
}

// Each check: its count, then the groups of X with more than one value
// of A, each value with its count and first rows, numbered in the order
// a scan of the table gives them (the order the rows are read in).
bool postgres_run::count_checks() {
  const std::vector<std::string> notation = notation_names(out_.names);
  std::vector<check_request> requests;
  for (const std::string& text : request_.checks) {
    std::string why;
    if (!parse_check(text, out_.names, notation, requests, why)) {
      out_.error = "--check '" + first_line(text.c_str()) + "': " + why;
      return false;
    }
  }
  for (const check_request& q : requests) {
    check_result c;
    c.request = q;
    c.rows = out_.rows;
    result count = db_.run(removal_query(q.lhs, q.rhs));
    if (!count) return fail();
    c.rows_to_remove = std::stoull(libpq().PQgetvalue(count.get(), 0, 0));
    if (c.rows_to_remove > 0 && !breaking_groups(q, c)) return false;
    out_.checks.push_back(std::move(c));
  }
  out_.queries = db_.queries;
  return true;
}

bool postgres_run::breaking_groups(const check_request& q, check_result& c) {
  std::vector<std::string> xs, numbered;
  for (std::size_t i = 0; i < q.lhs.size(); ++i) {
    xs.push_back("fddiscover_x" + std::to_string(i + 1));
    numbered.push_back(column_texts_[q.lhs[i]] + " AS " + xs.back());
  }
  numbered.push_back(column_texts_[q.rhs] + " AS fddiscover_a");
  numbered.push_back("ROW_NUMBER() OVER () AS fddiscover_r");
  const std::string rows =
      "SELECT " + joined(numbered, ", ") + " FROM " + from_;
  // Under `distinct` a NULL of A is a value of its own, and a NULL in X
  // a group of its own (which breaks nothing).
  const std::string apart =
      sql_told_apart(request_.nulls, "fddiscover_a", "fddiscover_r");
  const std::string value =
      apart.empty() ? "fddiscover_a" : "fddiscover_a, " + apart;
  const std::string grouped = sql_grouped_rows(request_.nulls, xs);
  const std::string where = grouped.empty() ? "" : " WHERE " + grouped;
  const std::string group = joined(xs, ", ");
  const std::string by_group = xs.empty() ? "" : "PARTITION BY " + group;
  const std::string sql =
      "SELECT " + (xs.empty() ? std::string() : group + ", ") +
      "fddiscover_a, fddiscover_n, fddiscover_rows FROM (SELECT *, "
      "COUNT(*) OVER (" +
      by_group + ") AS fddiscover_values, MIN(fddiscover_first) OVER (" +
      by_group + ") AS fddiscover_group_first FROM (SELECT " +
      (xs.empty() ? std::string() : group + ", ") +
      "fddiscover_a, COUNT(*) AS fddiscover_n, MIN(fddiscover_r) AS "
      "fddiscover_first, (array_agg(fddiscover_r ORDER BY fddiscover_r))[1:" +
      std::to_string(check_rows_shown) + "] AS fddiscover_rows FROM (" + rows +
      ") AS fddiscover_t" + where + " GROUP BY " +
      (xs.empty() ? std::string() : group + ", ") + value +
      ") AS fddiscover_v) AS fddiscover_w WHERE fddiscover_values > 1 "
      "ORDER BY fddiscover_group_first, fddiscover_n DESC, fddiscover_first";
  result r = db_.run(sql);
  if (!r) return fail();
  const int width = static_cast<int>(xs.size());
  std::string last_first;
  const auto cell = [&](int row, int column) -> cell_text {
    if (libpq().PQgetisnull(r.get(), row, column)) return std::nullopt;
    return std::string(
        libpq().PQgetvalue(r.get(), row, column),
        static_cast<std::size_t>(libpq().PQgetlength(r.get(), row, column)));
  };
  std::vector<cell_text> previous;
  for (int i = 0; i < libpq().PQntuples(r.get()); ++i) {
    std::vector<cell_text> lhs;
    for (int k = 0; k < width; ++k) lhs.push_back(cell(i, k));
    if (c.groups.empty() || lhs != previous) {
      c.groups.push_back({lhs, {}});
      previous = lhs;
    }
    value_rows v;
    v.value = cell(i, width);
    v.count = std::stoull(libpq().PQgetvalue(r.get(), i, width + 1));
    // {1,2,3}: the first rows.
    const std::string list = libpq().PQgetvalue(r.get(), i, width + 2);
    std::size_t n = 0;
    bool digits = false;
    for (char ch : list) {
      if (ch >= '0' && ch <= '9') {
        n = n * 10 + static_cast<std::size_t>(ch - '0');
        digits = true;
      } else if (digits) {
        v.rows.push_back(n);
        n = 0;
        digits = false;
      }
    }
    c.groups.back().rhs_values.push_back(std::move(v));
  }
  return true;
}

bool postgres_run::fail_with_error() {
  if (out_.error.empty()) out_.error = db_.error;
  return false;
}

}  // namespace fdkeys::postgres
