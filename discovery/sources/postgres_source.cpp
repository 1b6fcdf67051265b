// postgres_source.cpp - A table of a PostgreSQL server: read through a
// cursor and searched here, or searched on a sample and checked there.
//
// Why the sample answer is exact: the sample is a sub-multiset of the
// table's rows, so every dependency and key of the table holds on it. The
// minimal ones of the sample that all hold on the table are then exactly
// the table's minimal ones (a smaller left side that held on the table
// would hold on the sample too). A candidate that fails brings two rows of
// the table that refute it; with them the sample grows, so the loop ends.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "cli/interrupt.h"
#include "cli/memory_size.h"
#include "discovery/sources/connection_message.h"
#include "discovery/sources/libpq_loader.h"
#include "discovery/sources/sql_source.h"
#include "engine/notation_names.h"

namespace fdkeys {
namespace {

struct connection_closer {
  void operator()(PGconn* c) const { libpq().PQfinish(c); }
};
struct result_clearer {
  void operator()(PGresult* r) const { libpq().PQclear(r); }
};
using connection = std::unique_ptr<PGconn, connection_closer>;
using result = std::unique_ptr<PGresult, result_clearer>;

using raw_row = std::vector<std::optional<std::string>>;

constexpr std::size_t kFetchRows = 10000;
// A refuted candidate brings the rows of up to this many groups that break
// it, and at most this many rows in all.
constexpr std::size_t kRefutingGroups = 32;
constexpr std::size_t kRefutingRows = 256;
// Bytes a row of the sample is counted at: its codes, its entry in the row
// counts, its share of the value dictionaries, and its encoding.
constexpr std::size_t kSampleBytesPerCell = 4 * 48;

std::string first_line(const char* message) {
  std::string text = message == nullptr ? "" : message;
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  for (const char* prefix : {"ERROR:  ", "FATAL:  "}) {
    if (text.rfind(prefix, 0) == 0) text.erase(0, std::string(prefix).size());
  }
  for (char& c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return text;
}

// Each value as discovery compares it: its text, byte by byte.
std::string text_of(const std::string& column) {
  return "(CAST(" + quote_identifier(column) + " AS text) COLLATE \"C\")";
}

std::string joined(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

class server {
 public:
  bool connect(const std::string& conninfo, std::string& why) {
    if (!load_libpq(why)) return false;
    conn_.reset(libpq().PQconnectdb(conninfo.c_str()));
    if (!conn_ || libpq().PQstatus(conn_.get()) != CONNECTION_OK) {
      // libpq quotes what it could not read of the string: a password
      // among it is taken out.
      why = "cannot connect to PostgreSQL: " +
            scrubbed_connection_message(
                conn_ ? libpq().PQerrorMessage(conn_.get()) : "out of memory",
                conninfo);
      return false;
    }
    libpq().PQsetClientEncoding(conn_.get(), "UTF8");
    // An interrupt cancels the query the server is running.
    cancel_ = libpq().PQgetCancel(conn_.get());
    if (cancel_ != nullptr) set_interrupt_hook(cancel_query, cancel_);
    return true;
  }

  server() = default;
  server(const server&) = delete;
  server& operator=(const server&) = delete;
  ~server() {
    if (cancel_ != nullptr) {
      set_interrupt_hook(nullptr, nullptr);
      libpq().PQfreeCancel(cancel_);
    }
  }

  /// Runs sql with text parameters (nullopt: NULL); null on failure, with
  /// error set.
  result run(const std::string& sql,
             const std::vector<std::optional<std::string>>& parameters = {}) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::optional<std::string>& p : parameters) {
      values.push_back(p ? p->c_str() : nullptr);
      lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    if (interrupted()) {
      error = "interrupted";
      return nullptr;
    }
    ++queries;
    result r(libpq().PQexecParams(conn_.get(), sql.c_str(),
                          static_cast<int>(parameters.size()), nullptr,
                          values.data(), lengths.data(), nullptr, 0));
    const ExecStatusType status =
        r ? libpq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      error = "PostgreSQL: " + first_line(r ? libpq().PQresultErrorMessage(r.get())
                                            : libpq().PQerrorMessage(conn_.get()));
      return nullptr;
    }
    return r;
  }

  std::string error;
  std::size_t queries = 0;

 private:
  // From the signal handler: PQcancel with a buffer of its own is safe there.
  static void cancel_query(void* cancel) {
    char why[256];
    libpq().PQcancel(static_cast<PGcancel*>(cancel), why, sizeof why);
  }

  connection conn_;
  PGcancel* cancel_ = nullptr;
};

raw_row row_of(const PGresult* r, int row, int first_column,
               std::size_t width) {
  raw_row out(width);
  for (std::size_t c = 0; c < width; ++c) {
    const int column = first_column + static_cast<int>(c);
    if (!libpq().PQgetisnull(r, row, column)) {
      out[c] =
          std::string(libpq().PQgetvalue(r, row, column),
                      static_cast<std::size_t>(libpq().PQgetlength(r, row, column)));
    }
  }
  return out;
}

// Rows of the table, each as many times as it was taken from the table,
// kept as codes: NULL is 0, each distinct text of a column a number from 1.
class row_sample {
 public:
  explicit row_sample(std::size_t width) : width_(width), values_(width) {}

  void add(const raw_row& row) {
    std::vector<std::uint32_t> codes(width_, 0);
    for (std::size_t c = 0; c < width_; ++c) {
      if (!row[c]) continue;
      auto [at, added] = values_[c].emplace(
          *row[c], static_cast<std::uint32_t>(values_[c].size() + 1));
      if (added) value_bytes_ += row[c]->size() + 64;
      codes[c] = at->second;
    }
    add_codes(codes);
  }
  /// Makes the sample hold each row of `rows` (distinct rows of the table,
  /// so a text seen n times is n rows of it) at least as often; true when
  /// it changed.
  bool hold_rows(const std::vector<raw_row>& rows) {
    const std::size_t before = size();
    std::map<raw_row, std::size_t> times;
    for (const raw_row& r : rows) ++times[r];
    for (const auto& [r, n] : times) {
      for (std::size_t held = count(known(r), r); held < n; ++held) add(r);
    }
    return size() != before;
  }
  std::size_t size() const {
    return cells_.size() / std::max<std::size_t>(width_, 1);
  }
  std::size_t bytes() const {
    return cells_.capacity() * sizeof(std::uint32_t) + value_bytes_ +
           counts_.size() * (96 + width_ * sizeof(std::uint32_t));
  }
  /// The sample under the NULL rule: under `distinct` each NULL a new code.
  encoded_table encode(null_rule nulls) const {
    encoded_table table;
    table.rows = size();
    table.columns.assign(width_, std::vector<std::uint32_t>(table.rows));
    for (std::size_t c = 0; c < width_; ++c) {
      std::uint32_t next = static_cast<std::uint32_t>(values_[c].size() + 1);
      for (std::size_t r = 0; r < table.rows; ++r) {
        const std::uint32_t code = cells_[r * width_ + c];
        table.columns[c][r] =
            code == 0 && nulls == null_rule::distinct ? next++ : code;
      }
    }
    return table;
  }

 private:
  void add_codes(const std::vector<std::uint32_t>& codes) {
    cells_.insert(cells_.end(), codes.begin(), codes.end());
    ++counts_[codes];
  }
  // The codes of a row, or an empty vector when some value is new.
  std::vector<std::uint32_t> known(const raw_row& row) const {
    std::vector<std::uint32_t> codes(width_, 0);
    for (std::size_t c = 0; c < width_; ++c) {
      if (!row[c]) continue;
      const auto at = values_[c].find(*row[c]);
      if (at == values_[c].end()) return {};
      codes[c] = at->second;
    }
    return codes;
  }
  std::size_t count(const std::vector<std::uint32_t>& codes,
                    const raw_row&) const {
    if (codes.empty() && width_ > 0) return 0;
    const auto at = counts_.find(codes);
    return at == counts_.end() ? 0 : at->second;
  }

  std::size_t width_;
  std::vector<std::map<std::string, std::uint32_t>> values_;
  std::vector<std::uint32_t> cells_;  // row by row
  std::map<std::vector<std::uint32_t>, std::size_t> counts_;
  std::size_t value_bytes_ = 0;
};

// Whether two of `rows` (each with how many rows of the table share its
// text) break X -> A (rhs set) or the key X, as the NULL rule counts: they
// agree on X, and differ on A or are two rows (a key).
bool breaks(const std::map<raw_row, std::size_t>& rows,
            const std::vector<std::size_t>& lhs,
            std::optional<std::size_t> rhs, null_rule nulls) {
  const bool distinct = nulls == null_rule::distinct;
  const auto differ = [&](const std::optional<std::string>& x,
                          const std::optional<std::string>& y) {
    return distinct ? !x || !y || *x != *y : x != y;
  };
  std::map<raw_row, const raw_row*> groups;
  for (const auto& [r, n] : rows) {
    raw_row on;
    bool agrees = true;
    for (std::size_t c : lhs) {
      if (distinct && !r[c]) agrees = false;
      on.push_back(r[c]);
    }
    if (!agrees) continue;
    if (n > 1 && (!rhs || differ(r[*rhs], r[*rhs]))) return true;
    const auto [at, added] = groups.emplace(std::move(on), &r);
    if (!added && (!rhs || differ((*at->second)[*rhs], r[*rhs]))) return true;
  }
  return false;
}

class postgres_run {
 public:
  postgres_run(const postgres_request& request, postgres_outcome& out)
      : request_(request),
        out_(out),
        threads_(request.discovery.threads != 0
                     ? request.discovery.threads
                     : std::max(1u, std::thread::hardware_concurrency())) {}

  bool run() {
    if (!db_.connect(request_.conninfo, out_.error)) return false;
    // One snapshot for every query: a sample and its checks see one table.
    if (!db_.run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {
      return fail();
    }
    if (!describe()) return false;
    result count = db_.run("SELECT count(*) FROM " + from_);
    if (!count) return fail();
    out_.rows = std::stoull(libpq().PQgetvalue(count.get(), 0, 0));
    const std::size_t width = out_.names.size();
    const std::size_t limit = request_.memory_limit;
    const bool fits = out_.rows <= limit / width / 4;
    if (request_.hand_over) {
      table_builder builder(width, request_.nulls, limit);
      if ((!fits || request_.validate_in_server) &&
          (request_.approximate || !request_.checks.empty())) {
        out_.counted_in_server = true;
        if (!(request_.checks.empty() ? count_approximate() : count_checks()))
          return false;
        db_.run("COMMIT");
        out_.ok = true;
        return true;
      }
      if (!fits || !builder.reserve(out_.rows)) {
        out_.error = shown_ + " needs more memory than --memory allows (" +
                     memory_size_text(limit) +
                     "): " + std::to_string(out_.rows) + " rows of " +
                     std::to_string(width) + " columns";
        return false;
      }
      if (!load(builder)) return false;
      if (builder.rows() != out_.rows) {
        out_.error = shown_ + " needs more memory than --memory allows (" +
                     memory_size_text(limit) + ")";
        return false;
      }
      out_.table.names = out_.names;
      out_.table.types = builder.types();
      out_.table.cells = builder.finish(&out_.table.values);
      db_.run("COMMIT");
      out_.ok = true;
      return true;
    }
    if (!request_.validate_in_server && fits) {
      table_builder builder(width, request_.nulls, limit);
      builder.reserve(out_.rows);
      if (!load(builder)) return false;
      if (builder.rows() == out_.rows) {
        out_.types = builder.types();
        out_.result = discover(builder.finish(), request_.discovery);
        db_.run("COMMIT");
        out_.ok = true;
        return true;
      }
    }
    if (!sample_and_check()) return false;
    db_.run("COMMIT");
    out_.ok = true;
    return true;
  }

 private:
  bool fail() {
    out_.error = db_.error;
    return false;
  }

  bool describe() {
    const table_name& t = request_.table;
    shown_ = t.schema.empty() ? t.name : t.schema + "." + t.name;
    from_ = quoted_table(t);
    result oid =
        db_.run("SELECT pg_catalog.to_regclass($1)::oid", {quoted_table(t)});
    if (!oid) return fail();
    if (libpq().PQgetisnull(oid.get(), 0, 0)) {
      out_.error =
          "no table " + first_line(shown_.c_str()) + " in the database";
      return false;
    }
    result columns = db_.run(
        "SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = $1 "
        "AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
        {std::string(libpq().PQgetvalue(oid.get(), 0, 0))});
    if (!columns) return fail();
    for (int r = 0; r < libpq().PQntuples(columns.get()); ++r) {
      out_.names.emplace_back(libpq().PQgetvalue(columns.get(), r, 0));
    }
    if (out_.names.empty()) {
      out_.error = "table " + first_line(shown_.c_str()) + " has no columns";
      return false;
    }
    if (out_.names.size() > discovery_column_limit) {
      out_.error = first_line(shown_.c_str()) + " has " +
                   std::to_string(out_.names.size()) + " columns; at most " +
                   std::to_string(discovery_column_limit) + " can be searched";
      return false;
    }
    std::vector<std::string> texts;
    std::vector<std::string> row_texts;
    std::vector<std::string> row_names;
    for (std::size_t c = 0; c < out_.names.size(); ++c) {
      const std::string& n = out_.names[c];
      texts.push_back("CAST(" + quote_identifier(n) + " AS text)");
      column_texts_.push_back(text_of(n));
      const std::string in_row = "fddiscover_t." + quote_identifier(n);
      row_texts_.push_back("(CAST(" + in_row + " AS text) COLLATE \"C\")");
      row_names.push_back("fddiscover_v" + std::to_string(c + 1));
      row_texts.push_back("CAST(" + in_row + " AS text) AS " + row_names.back());
    }
    select_ = joined(texts, ", ");
    row_select_ = joined(row_texts, ", ");
    row_names_ = joined(row_names, ", ");
    return true;
  }

  // All rows through a cursor; false only on a failed query. A builder
  // that runs out of room stops the reading early (rows() tells).
  bool load(table_builder& builder) {
    if (!db_.run("DECLARE fddiscover_rows NO SCROLL CURSOR FOR SELECT " +
                 select_ + " FROM " + from_)) {
      return fail();
    }
    const std::size_t width = out_.names.size();
    std::size_t read = 0;
    for (;;) {
      result batch = db_.run("FETCH FORWARD " + std::to_string(kFetchRows) +
                             " FROM fddiscover_rows");
      if (!batch) return fail();
      const int n = libpq().PQntuples(batch.get());
      row_batch rows(width);
      for (int r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
          const int column = static_cast<int>(c);
          if (libpq().PQgetisnull(batch.get(), r, column)) {
            rows.add_null(c);
          } else {
            rows.add(c, std::string_view(libpq().PQgetvalue(batch.get(), r, column),
                                         static_cast<std::size_t>(libpq().PQgetlength(
                                             batch.get(), r, column))));
          }
        }
      }
      batch.reset();
      std::size_t failed_row = 0;
      if (!builder.add(rows, failed_row, threads_)) return close_cursor();
      read += static_cast<std::size_t>(n);
      if (request_.progress) request_.progress(read);
      if (static_cast<std::size_t>(n) < kFetchRows) break;
    }
    return close_cursor();
  }

  bool close_cursor() {
    if (!db_.run("CLOSE fddiscover_rows")) return fail();
    return true;
  }

  // A group of rows equal on the left side holds two values of column
  // `rhs`, as the NULL rule counts them (COUNT of a column skips NULL).
  std::string two_values(std::size_t rhs) const {
    const std::string& a = column_texts_[rhs];
    return request_.nulls == null_rule::distinct
               ? "COUNT(*) > 1 AND (MIN(" + a + ") <> MAX(" + a +
                     ") OR COUNT(" + a + ") < COUNT(*))"
               : "MIN(" + a + ") <> MAX(" + a + ") OR (COUNT(" + a +
                     ") > 0 AND COUNT(" + a + ") < COUNT(*))";
  }

  // Which of X -> A1 .. X -> An may fail, in one scan: false for each that
  // holds. A true is checked again by refute_dependency, which finds rows.
  std::vector<bool> may_fail(const std::vector<std::size_t>& lhs,
                             const std::vector<std::size_t>& rhs, bool& ok) {
    std::vector<std::string> group;
    std::vector<std::string> present;
    for (std::size_t c : lhs) {
      group.push_back(column_texts_[c]);
      present.push_back(column_texts_[c] + " IS NOT NULL");
    }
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
    if (request_.nulls == null_rule::distinct && !present.empty()) {
      sql += " WHERE " + joined(present, " AND ");
    }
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
                                     std::size_t most_rows, bool& ok) {
    const bool distinct = request_.nulls == null_rule::distinct;
    std::vector<std::string> group;
    std::vector<std::string> present;
    std::vector<std::string> keys;
    std::vector<std::string> joined_on;
    std::vector<std::string> row_group;
    for (std::size_t i = 0; i < lhs.size(); ++i) {
      const std::string key = "fddiscover_g.fddiscover_k" + std::to_string(i + 1);
      const std::string value = row_texts_[lhs[i]];
      group.push_back(column_texts_[lhs[i]]);
      present.push_back(column_texts_[lhs[i]] + " IS NOT NULL");
      keys.push_back(column_texts_[lhs[i]] + " AS fddiscover_k" +
                     std::to_string(i + 1));
      joined_on.push_back("COALESCE(" + value + ", '') = COALESCE(" + key +
                          ", '') AND (" + value + " IS NULL) = (" + key +
                          " IS NULL)");
      row_group.push_back(value);
    }
    std::string groups = "SELECT " + (keys.empty() ? "1" : joined(keys, ", ")) +
                         " FROM " + from_;
    if (distinct && !present.empty()) {
      groups += " WHERE " + joined(present, " AND ");
    }
    if (!group.empty()) groups += " GROUP BY " + joined(group, ", ");
    most_rows = std::clamp<std::size_t>(most_rows, 2, kRefutingRows);
    groups += " HAVING " + (rhs ? two_values(*rhs) : "COUNT(*) > 1") +
              " LIMIT " +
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

  bool sample_and_check() {
    out_.checked_in_server = true;
    const std::size_t width = out_.names.size();
    const std::size_t limit = request_.memory_limit;
    // Half of the limit at most, so that refuting rows find room later.
    const std::size_t first = std::min(
        out_.rows,
        std::max<std::size_t>(limit / 2 / (kSampleBytesPerCell * width), 2));
    if (request_.sample_seed &&
        !db_.run("SELECT setseed($1)",
                 {std::to_string(*request_.sample_seed)})) {
      return fail();
    }
    // Through a cursor, so that only a batch of the rows is held twice.
    if (!db_.run("DECLARE fddiscover_sample NO SCROLL CURSOR FOR SELECT " +
                 select_ + " FROM " + from_ + " ORDER BY random() LIMIT " +
                 std::to_string(first))) {
      return fail();
    }
    row_sample sample(width);
    for (;;) {
      result rows = db_.run("FETCH FORWARD " + std::to_string(kFetchRows) +
                            " FROM fddiscover_sample");
      if (!rows) return fail();
      const int n = libpq().PQntuples(rows.get());
      for (int r = 0; r < n; ++r) sample.add(row_of(rows.get(), r, 0, width));
      if (request_.progress) request_.progress(sample.size());
      if (static_cast<std::size_t>(n) < kFetchRows) break;
    }
    if (!db_.run("CLOSE fddiscover_sample")) return fail();

    std::set<std::pair<std::vector<std::size_t>, std::size_t>> held;
    std::set<std::vector<std::size_t>> unique;
    const std::string no_room =
        "the rows needed to check " + first_line(shown_.c_str()) +
        " in the server need more memory than --memory allows (" +
        memory_size_text(limit) + ")";
    for (;;) {
      // The sample and its encoding for the search, side by side.
      if (sample.bytes() + sample.size() * width * 4 > limit) {
        out_.error = no_room;
        return false;
      }
      encoded_table table = sample.encode(request_.nulls);
      ++out_.rounds;
      discovery_result found = discover(table, request_.discovery);
      table = encoded_table();
      const std::size_t proposed =
          found.dependencies.size() + found.keys.size();
      std::size_t checked = 0;
      bool ok = true;
      // The rows this round brought, each with how many rows of the table
      // share its text. A candidate they already break needs no query: it
      // is gone from the next round's search. (Were it judged broken
      // wrongly, it would only come back next round: the answer stays
      // exact, since a round ends the loop only with no rows brought.)
      std::map<raw_row, std::size_t> fresh;
      // The first refutation of a round must bring a row that the sample
      // lacks (the candidate held on it); later ones may bring the same.
      const auto grow = [&](const std::vector<raw_row>& refuting) {
        if (!sample.hold_rows(refuting) && fresh.empty()) {
          out_.error = "PostgreSQL: the table changed while it was checked";
          return false;
        }
        std::map<raw_row, std::size_t> times;
        for (const raw_row& r : refuting) ++times[r];
        for (const auto& [r, n] : times) {
          std::size_t& known = fresh[r];
          known = std::max(known, n);
        }
        return true;
      };
      // Right sides of one left side are screened by one scan together.
      for (std::size_t i = 0; i < found.dependencies.size();) {
        std::size_t j = i;
        std::vector<std::size_t> open;
        while (j < found.dependencies.size() &&
               found.dependencies[j].lhs == found.dependencies[i].lhs) {
          const discovered_dependency& d = found.dependencies[j++];
          if (held.count({d.lhs, d.rhs}) == 0) open.push_back(d.rhs);
        }
        if (open.size() > 1) {
          const std::vector<bool> fails =
              may_fail(found.dependencies[i].lhs, open, ok);
          if (!ok) return fail_with_error();
          for (std::size_t k = 0; k < open.size(); ++k) {
            if (!fails[k]) held.insert({found.dependencies[i].lhs, open[k]});
          }
        }
        i = j;
      }
      const auto check = [&](const std::vector<std::size_t>& lhs,
                             std::optional<std::size_t> rhs) {
        if (breaks(fresh, lhs, rhs, request_.nulls)) return true;
        // Each refutation may take a share of the room that is left.
        const std::size_t used = sample.bytes() + sample.size() * width * 4;
        const std::size_t room = used < limit ? limit - used : 0;
        const std::vector<raw_row> refuting = refuting_rows(
            lhs, rhs, room / (kSampleBytesPerCell * width), ok);
        if (!ok) return fail_with_error();
        if (refuting.empty()) {
          if (rhs) {
            held.insert({lhs, *rhs});
          } else {
            unique.insert(lhs);
          }
          return true;
        }
        return grow(refuting);
      };
      for (const discovered_dependency& d : found.dependencies) {
        if (request_.checking) request_.checking(checked++, proposed);
        if (held.count({d.lhs, d.rhs}) > 0) continue;
        if (!check(d.lhs, d.rhs)) return false;
      }
      for (const std::vector<std::size_t>& k : found.keys) {
        if (request_.checking) request_.checking(checked++, proposed);
        if (unique.count(k) > 0) continue;
        if (!check(k, std::nullopt)) return false;
      }
      if (fresh.empty()) {
        out_.result = std::move(found);
        out_.sample_rows = sample.size();
        out_.queries = db_.queries;
        return true;
      }
    }
  }

  // --- counts in the server ---------------------------------------------

  // The columns of X as GROUP BY lists them, and under `distinct` the
  // condition that leaves out rows with a NULL in X (each its own group).
  std::string group_of(const std::vector<std::size_t>& lhs,
                       std::string& where) const {
    std::vector<std::string> group, present;
    for (std::size_t c : lhs) {
      group.push_back(column_texts_[c]);
      present.push_back(column_texts_[c] + " IS NOT NULL");
    }
    where = request_.nulls == null_rule::distinct && !present.empty()
                ? " WHERE " + joined(present, " AND ")
                : "";
    return joined(group, ", ");
  }

  // Rows beyond the first of each group equal on X.
  std::string key_rows_query(const std::vector<std::size_t>& lhs) const {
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
  std::string removal_query(const std::vector<std::size_t>& lhs,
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
  std::string set_counts_query(const std::vector<std::size_t>& lhs,
                               const std::vector<std::size_t>& rhs) const {
    const bool distinct = request_.nulls == null_rule::distinct;
    std::string where;
    const std::string group = group_of(lhs, where);
    std::string values =
        distinct ? "(0, NULL::text, NULL::bigint)" : "(0, NULL::text)";
    for (std::size_t i = 0; i < rhs.size(); ++i) {
      const std::string& a = column_texts_[rhs[i]];
      values += ", (" + std::to_string(i + 1) + ", " + a +
                (distinct ? ", CASE WHEN " + a +
                                " IS NULL THEN fddiscover_t.fddiscover_r END"
                          : std::string()) +
                ")";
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

  bool count_approximate() {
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
  bool count_checks() {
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

  bool breaking_groups(const check_request& q, check_result& c) {
    const bool distinct = request_.nulls == null_rule::distinct;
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
    const std::string value =
        distinct ? "fddiscover_a, CASE WHEN fddiscover_a IS NULL THEN "
                   "fddiscover_r END"
                 : "fddiscover_a";
    std::vector<std::string> present;
    for (const std::string& x : xs) present.push_back(x + " IS NOT NULL");
    const std::string where = distinct && !present.empty()
                                  ? " WHERE " + joined(present, " AND ")
                                  : "";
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
        std::to_string(check_rows_shown) + "] AS fddiscover_rows FROM (" +
        rows + ") AS fddiscover_t" + where + " GROUP BY " +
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

  bool fail_with_error() {
    if (out_.error.empty()) out_.error = db_.error;
    return false;
  }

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

}  // namespace

postgres_outcome discover_postgres_table(const postgres_request& request) {
  postgres_outcome out;
  postgres_run run(request, out);
  run.run();
  return out;
}

}  // namespace fdkeys
