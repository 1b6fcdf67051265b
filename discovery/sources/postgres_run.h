// postgres_run.h - One run of the PostgreSQL source: reading the table
// (postgres_read.cpp), sampling it and checking the sample's answer in
// the server (postgres_sample.cpp, postgres_check.cpp), or counting in
// the server (postgres_count.cpp); postgres_source.cpp drives it.

#ifndef FDKEYS_SOURCES_POSTGRES_RUN_H_
#define FDKEYS_SOURCES_POSTGRES_RUN_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "discovery/sources/postgres_sample.h"
#include "discovery/sources/postgres_server.h"
#include "discovery/sources/postgres_source.h"

namespace fdkeys::postgres {

constexpr std::size_t kFetchRows = 10000;
// A refuted candidate brings the rows of up to this many groups that break
// it, and at most this many rows in all.
constexpr std::size_t kRefutingGroups = 32;
constexpr std::size_t kRefutingRows = 256;
// Bytes a row of the sample is counted at: its codes, its entry in the row
// counts, its share of the value dictionaries, and its encoding.
constexpr std::size_t kSampleBytesPerCell = std::size_t{4} * 48;

class postgres_run {
 public:
  postgres_run(const postgres_request& request, postgres_outcome& out)
      : request_(request),
        out_(out),
        threads_(request.discovery.threads != 0
                     ? request.discovery.threads
                     : std::max(1u, std::thread::hardware_concurrency())) {}

  bool run();

 private:
  bool fail();

  bool describe();

  // All rows through a cursor; false only on a failed query. A builder
  // that runs out of room stops the reading early (rows() tells).
  bool load(table_builder& builder);

  bool close_cursor();

  // A group of rows equal on the left side holds two values of column
  // `rhs`, as the NULL rule counts them (COUNT of a column skips NULL).
  std::string two_values(std::size_t rhs) const;

  // Which of X -> A1 .. X -> An may fail, in one scan: false for each that
  // holds. A true is checked again by refute_dependency, which finds rows.
  std::vector<bool> may_fail(const std::vector<std::size_t>& lhs,
                             const std::vector<std::size_t>& rhs, bool& ok);

  // Whether no two rows of the table are equal on X (as the NULL rule
  // groups them), by a scan that counts rows only: on a key of a million
  // values it takes a fraction of may_fail's time, and X -> anything holds.
  bool is_unique(const std::vector<std::size_t>& lhs, bool& ok);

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
  std::vector<raw_row> refuting_rows(const std::vector<std::size_t>& lhs,
                                     std::optional<std::size_t> rhs,
                                     std::size_t most_rows, bool& ok);

  bool sample_and_check();

  // The columns of X as GROUP BY lists them, and under `distinct` the
  // condition that leaves out rows with a NULL in X (each its own group).
  std::string group_of(const std::vector<std::size_t>& lhs,
                       std::string& where) const;

  // Rows beyond the first of each group equal on X.
  std::string key_rows_query(const std::vector<std::size_t>& lhs) const;

  // The rows to remove for X -> A: in each group of X, the rows beyond its
  // most frequent value of A; under `distinct` each NULL of A a value of
  // its own.
  std::string removal_query(const std::vector<std::size_t>& lhs,
                            std::size_t rhs) const;

  // Every count of a set in one scan: each row joins one row per count
  // asked (k = 0 the key, k = i the right side rhs[i - 1], its value v),
  // the rows are grouped by k, X and v, and then by k and X; a group of X
  // loses its rows beyond its largest value group (beyond its first row
  // for the key). Under `distinct` a NULL of a right side is a value of its
  // own (w numbers it) and a row with a NULL in X a group of its own.
  std::string set_counts_query(const std::vector<std::size_t>& lhs,
                               const std::vector<std::size_t>& rhs) const;

  class server_counter : public removal_counter {
   public:
    explicit server_counter(postgres_run& run) : run_(run) {}
    bool count(const std::vector<std::size_t>& lhs,
               const std::vector<std::size_t>& rhs, std::size_t& key_rows,
               std::vector<std::size_t>& rows) override {
      result r = run_.db_.run(run_.set_counts_query(lhs, rhs));
      if (!r) return false;
      // A row per count asked (0: the key, i: rhs[i - 1]); none for a count
      // of an empty table.
      key_rows = 0;
      rows.assign(rhs.size(), 0);
      for (int i = 0; i < libpq().PQntuples(r.get()); ++i) {
        const std::size_t k = std::stoull(libpq().PQgetvalue(r.get(), i, 0));
        const std::size_t n = std::stoull(libpq().PQgetvalue(r.get(), i, 1));
        if (k == 0) {
          key_rows = n;
        } else if (k <= rhs.size()) {
          rows[k - 1] = n;
        }
      }
      if (run_.request_.checking) run_.request_.checking(++sets_, 0);
      return true;
    }

   private:
    postgres_run& run_;
    std::size_t sets_ = 0;
  };

  bool count_approximate();

  // Each check: its count, then the groups of X with more than one value
  // of A, each value with its count and first rows, numbered in the order
  // a scan of the table gives them (the order the rows are read in).
  bool count_checks();

  bool breaking_groups(const check_request& q, check_result& c);

  bool fail_with_error();

  const postgres_request& request_;
  postgres_outcome& out_;
  unsigned threads_;
  server db_;
  std::string shown_;
  std::string from_;
  std::string select_;
  std::vector<std::string> column_texts_;
  // The same, of the table named fddiscover_t, for the refuting rows.
  std::vector<std::string> row_texts_;
  std::string row_select_;
  std::string row_names_;
};

}  // namespace fdkeys::postgres

#endif  // FDKEYS_SOURCES_POSTGRES_RUN_H_
