// postgres_sample.cpp - A sample searched and its answer checked in
// the server, rows that refute a candidate added, until all hold.

#include "discovery/sources/postgres_run.h"

namespace fdkeys::postgres {

bool postgres_run::sample_and_check() {
  out_.checked_in_server = true;
  const std::size_t width = out_.names.size();
  const std::size_t limit = request_.memory_limit;
  // Half of the limit at most, so that refuting rows find room later.
  const std::size_t first = std::min(
      out_.rows,
      std::max<std::size_t>(limit / 2 / (kSampleBytesPerCell * width), 2));
  if (request_.sample_seed &&
      !db_.run("SELECT setseed($1)", {std::to_string(*request_.sample_seed)})) {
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
    const std::size_t proposed = found.dependencies.size() + found.keys.size();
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
    // Right sides of one left side are screened by one scan together; a
    // left side that is a key of the sample first by a cheaper scan that
    // asks only whether it is one of the table.
    const std::set<std::vector<std::size_t>> sample_keys(found.keys.begin(),
                                                         found.keys.end());
    for (std::size_t i = 0; i < found.dependencies.size();) {
      std::size_t j = i;
      std::vector<std::size_t> open;
      while (j < found.dependencies.size() &&
             found.dependencies[j].lhs == found.dependencies[i].lhs) {
        const discovered_dependency& d = found.dependencies[j++];
        if (held.count({d.lhs, d.rhs}) == 0) open.push_back(d.rhs);
      }
      const std::vector<std::size_t>& lhs = found.dependencies[i].lhs;
      if (open.size() > 1 && unique.count(lhs) == 0 &&
          sample_keys.count(lhs) > 0) {
        const bool key = is_unique(lhs, ok);
        if (!ok) return fail_with_error();
        if (key) unique.insert(lhs);
      }
      if (open.size() > 1 && unique.count(lhs) > 0) {
        for (std::size_t rhs : open) held.insert({lhs, rhs});
      } else if (open.size() > 1) {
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
      const std::vector<raw_row> refuting =
          refuting_rows(lhs, rhs, room / (kSampleBytesPerCell * width), ok);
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

}  // namespace fdkeys::postgres
