// discover_report.cpp - Indices to notation names, sorted in set order,
// written.

#include "discovery/discover_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <tuple>

#include "discovery/column_bits.h"
#include "discovery/parallel_sort.h"
#include "discovery/workers.h"
#include "engine/notation_names.h"
#include "library/program.h"  // is_control_byte

namespace fdkeys {
namespace {

using name_set = std::vector<std::string>;  // sorted by byte value

// Names are distinct, so sets of names compare as the sets of their ranks
// in byte order: the sorting compares integers, and a name is copied only
// into the output.
using rank_set = std::vector<std::uint32_t>;  // ascending

// A left side is a run of one shared array: thousands of dependencies
// cost no allocation each.
struct ranked_dependency {
  // Offsets into members, not pointers, so a run stays reachable when that vector grows and moves
  // its storage.
  std::uint32_t lhs_begin, lhs_size;  // in named_result::members
  std::uint32_t rhs;
  // Zero means that the dependency holds on all rows; the writers test for that to leave out the
  // note or to use a ready-made ending.
  std::size_t rows_to_remove;
};

// Borrows a run of ranks without owning it: the vector behind it must outlive the view and must
// not reallocate meanwhile. Runs are ascending, so equal length and equal elements mean equal
// sets.
struct rank_view {
  const std::uint32_t* first;
  std::size_t size;
  const std::uint32_t* begin() const { return first; }
  const std::uint32_t* end() const { return first + size; }
  friend bool operator==(const rank_view& x, const rank_view& y) {
    return x.size == y.size && std::equal(x.begin(), x.end(), y.begin());
  }
};

// What both writers work from. A rank indexes by_rank and notation alike, and members, keys and
// approximate_keys hold ranks, not column indices; only the rank field is indexed by column.
struct named_result {
  std::vector<std::string> by_rank;             // the names, sorted
  std::vector<std::string> notation;            // as the names notation
                                                // writes them, by rank
  std::vector<std::uint32_t> members;           // the left sides, one run each
  std::vector<ranked_dependency> dependencies;  // sorted: lhs, then rhs
  std::vector<rank_set> keys;                   // sorted
  std::vector<std::pair<rank_set, std::size_t>> approximate_keys;  // sorted
  std::vector<std::uint32_t> rank;  // by column index
  [[nodiscard]] rank_view lhs(const ranked_dependency& d) const {
    return {members.data() + d.lhs_begin, d.lhs_size};
  }
  // Appends one dependency, its left side going to the end of members. The calls must come in
  // sorted order, since nothing sorts dependencies afterwards.
  void add(const rank_set& lhs, std::uint32_t rhs, std::size_t removed) {
    // The run's start is the size of members before the insertion below, so this line has to come
    // first: with 5 members held, a left side of 2 becomes the run {5, 2} and members grows to 7.
    dependencies.push_back({static_cast<std::uint32_t>(members.size()),
                            static_cast<std::uint32_t>(lhs.size()), rhs,
                            removed});
    members.insert(members.end(), lhs.begin(), lhs.end());
  }
  [[nodiscard]] name_set names_of(rank_view set) const {
    name_set out;
    out.reserve(set.size);
    for (std::uint32_t r : set) out.push_back(by_rank[r]);
    return out;
  }
};

// Turns column indices into an ascending rank set. The sort is needed because column order and
// name order differ: with rank = {2, 0, 1}, columns {0, 1} give 2, 0 and come back as {0, 2}.
rank_set ranks_of(const std::vector<std::size_t>& columns,
                  const std::vector<std::uint32_t>& rank) {
  rank_set out;
  out.reserve(columns.size());
  for (std::size_t c : columns) out.push_back(rank[c]);
  std::sort(out.begin(), out.end());
  return out;
}

// Runs body(i) for each i in [0, COUNT), on POOL's threads when there are
// some and the work (COST simple steps) is worth them.
template <class Body>
void run_on(workers* pool, std::size_t count, std::size_t cost,
            const Body& body) {
  // Without a pool the items run here in ascending order. With one, body may run on several
  // threads at once, so each body passed in writes only to places that belong to its own index.
  if (pool == nullptr) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  pool->run(
      count, cost, [&body](std::size_t i, unsigned) { body(i); },
      [] { return true; });
}

// Sorts with LESS, on the pool when there is one. LESS has to be a strict weak ordering, and
// callers should not count on the order of items that compare equal.
template <class T, class Less>
void sort_on(workers* pool, std::vector<T>& items, const Less& less) {
  if (pool == nullptr) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  parallel_sort(*pool, items, less);
}

// Dependencies are handled in slices of this many on the threads.
constexpr std::size_t slice = std::size_t{1} << 14;

// The dependencies, sorted by left side, then right side, into OUT.
void sort_by_masks(const std::vector<discovered_dependency>& found,
                   const std::vector<std::uint32_t>& rank, workers* pool,
                   named_result& out) {
  // One dependency with its left side as a bit mask, bit r standing for the name of rank r. That
  // needs ranks below 64, which the caller checks by the number of names.
  struct masked {
    std::uint64_t lhs;
    std::uint32_t rhs;
    std::size_t rows_to_remove;
  };
  std::vector<masked> all(found.size());
  // Rounds up, so a partly filled last slice counts: 20000 dependencies give (20000 + 16383) /
  // 16384 = 2 slices, the second with 3616 items. Nothing found gives 0 slices, and the loops
  // below do nothing.
  const std::size_t slices = (found.size() + slice - 1) / slice;
  run_on(pool, slices, found.size() * 8, [&](std::size_t k) {
    const std::size_t end = std::min(found.size(), (k + 1) * slice);
    for (std::size_t i = k * slice; i < end; ++i) {
      const discovered_dependency& d = found[i];
      std::uint64_t lhs = 0;
      // Ranks 0 and 2 give binary 101. The one is widened to 64 bits before the shift, as a plain
      // int could not be shifted to the high ranks.
      for (std::size_t c : d.lhs) lhs |= std::uint64_t{1} << rank[c];
      all[i] = {lhs, rank[d.rhs], d.rows_to_remove};
    }
  });
  // Two masks are equal exactly when the left sides are the same set, so comparing them first puts
  // the dependencies of one left side next to each other, ordered by right side. The merging of
  // lines in the text output relies on this.
  sort_on(pool, all, [](const masked& x, const masked& y) {
    return x.lhs != y.lhs ? mask_less(x.lhs, y.lhs) : x.rhs < y.rhs;
  });
  // Each slice's members start after those of the slices before it.
  std::vector<std::uint32_t> members_before(slices + 1, 0);
  // Counts each slice's members by the bits set in its masks. Slice k writes entry k + 1 only, so
  // threads do not share an entry and entry 0 stays 0.
  run_on(pool, slices, all.size(), [&](std::size_t k) {
    std::uint32_t members = 0;
    const std::size_t end = std::min(all.size(), (k + 1) * slice);
    for (std::size_t i = k * slice; i < end; ++i)
      members += static_cast<std::uint32_t>(__builtin_popcountll(all[i].lhs));
    members_before[k + 1] = members;
  });
  // Turns the counts into starting positions: 0, 5, 3, 4 becomes 0, 5, 8, 12. Each step uses the
  // sum before it, so this runs on one thread.
  for (std::size_t k = 0; k < slices; ++k)
    members_before[k + 1] += members_before[k];
  // The last running sum is the total number of members. Both vectors get their full size before
  // the threads start, because they then write by position and a reallocation would pull the
  // storage from under them.
  out.members.resize(members_before[slices]);
  out.dependencies.resize(all.size());
  run_on(pool, slices, all.size() * 8, [&](std::size_t k) {
    std::uint32_t at = members_before[k];
    const std::size_t end = std::min(all.size(), (k + 1) * slice);
    for (std::size_t i = k * slice; i < end; ++i) {
      const masked& d = all[i];
      const std::uint32_t begin = at;
      // Takes the lowest set bit, then clears it with bits & (bits - 1): binary 1010 yields rank
      // 1, then rank 3. The run so comes out ascending, as rank_view's equality needs, and the
      // loop ends before a zero reaches the bit count, which is undefined for it.
      for (std::uint64_t bits = d.lhs; bits != 0; bits &= bits - 1)
        out.members[at++] = static_cast<std::uint32_t>(__builtin_ctzll(bits));
      out.dependencies[i] = {begin, at - begin, d.rhs, d.rows_to_remove};
    }
  });
}

// Ranks the names, then restates all dependencies and keys in ranks, sorted. NAMES must have an
// entry for each column index used in the report, as those indices go straight into rank.
named_result named(const discovery_report& report,
                   const std::vector<std::string>& names) {
  named_result out;
  workers* pool = report.pool.get();
  std::vector<std::uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0U);
  // Sorts column indices by their names. Names c, a, b give order = {1, 2, 0}; the loop below
  // inverts that into rank = {2, 0, 1}, so column 0, named c, has rank 2.
  std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    return names[x] < names[y];
  });
  std::vector<std::uint32_t> rank(names.size());
  for (std::uint32_t r = 0; r < order.size(); ++r) {
    rank[order[r]] = r;
    out.by_rank.push_back(names[order[r]]);
    out.notation.push_back(names_notation_text(names[order[r]]));
  }
  // With at most 64 names the highest rank is 63 and a left side fits one 64-bit mask. From 65
  // names on the shift would be undefined, so the sets are sorted as vectors instead.
  if (names.size() <= 64) {
    sort_by_masks(report.result.dependencies, rank, pool, out);
  } else {
    std::vector<std::tuple<rank_set, std::uint32_t, std::size_t>> all;
    all.reserve(report.result.dependencies.size());
    for (const discovered_dependency& d : report.result.dependencies) {
      all.emplace_back(ranks_of(d.lhs, rank), rank[d.rhs], d.rows_to_remove);
    }
    // Tuples compare by left side, element by element with a prefix first, then by right side,
    // then by rows to remove.
    sort_on(pool, all, std::less<>());
    for (const auto& [lhs, rhs, removed] : all) out.add(lhs, rhs, removed);
  }
  // The full size is set first, so that each thread fills its own elements and the vector does not
  // grow while they work.
  out.keys.resize(report.result.keys.size());
  run_on(pool, (out.keys.size() + slice - 1) / slice, out.keys.size() * 8,
         [&](std::size_t k) {
           const std::size_t end = std::min(out.keys.size(), (k + 1) * slice);
           for (std::size_t i = k * slice; i < end; ++i)
             out.keys[i] = ranks_of(report.result.keys[i], rank);
         });
  sort_on(pool, out.keys, std::less<>());
  for (const approximate_key& k : report.approximate_keys) {
    out.approximate_keys.emplace_back(ranks_of(k.columns, rank),
                                      k.rows_to_remove);
  }
  // Pairs compare by key first, and by rows to remove only between equal keys.
  std::sort(out.approximate_keys.begin(), out.approximate_keys.end());
  // Moved out last: ranks_of and the lambdas above read the local vector, which is left without
  // its contents here.
  out.rank = std::move(rank);
  return out;
}

// In braces ({A,B}), or in the names notation ("a b", c; the empty set
// {}).
void append_set(std::string& out, rank_view set, const named_result& found,
                bool braces) {
  // The names notation takes its ready-made spelling from notation, while the braces form writes
  // by_rank as it is, because written_names has already put those names into a form for braces.
  if (!braces) {
    // The loop below writes nothing for an empty set, which would leave one side of an arrow
    // blank, so it is spelled out.
    if (set.size == 0) out += "{}";
    for (std::size_t i = 0; i < set.size; ++i) {
      if (i > 0) out += ", ";
      out += found.notation[set.first[i]];
    }
    return;
  }
  out += '{';
  for (std::size_t i = 0; i < set.size; ++i) {
    if (i > 0) out += ',';
    out += found.by_rank[set.first[i]];
  }
  out += '}';
}

// For braces the names are converted here, once for the whole list. For the names notation the
// originals pass through unchanged and are quoted later, by names_notation_text. The result must
// not be mixed with the other mode's writing.
std::vector<std::string> written_names(const discovery_report& report) {
  return report.braces ? notation_names(report.originals) : report.originals;
}

const char* sql_type(column_type type) {
  switch (type) {
    case column_type::integer:
      return "BIGINT";
    case column_type::real:
      return "DOUBLE PRECISION";
    case column_type::date:
      return "DATE";
    case column_type::none:
    // A column without a type is declared like a text column, through the return after the switch.
    case column_type::text:
      break;
  }
  return "TEXT";
}

// The prose may hold any name, but no '{' (the notation's first set would
// start there) and no line break.
std::string prose_safe(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The cast keeps bytes above 127 from turning negative where char is signed. Each input byte
    // gives one output byte, so {x} becomes (x) and the length stays the same.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '{') {
      out += '(';
    } else if (c == '}') {
      out += ')';
    } else {
      out += is_control_byte(u) ? '?' : c;
    }
  }
  return out;
}

// Only exactly 1 takes the singular, so 0 gives "0 rows". The words may carry a verb too, as in "1
// group breaks" and "2 groups break".
std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

double fraction(std::size_t part, std::size_t whole) {
  // Zero rows give 0.0 and not a division by zero, whose NaN would reach the percentage and the
  // JSON. Both counts are converted first, since an integer division would give 0 for any part
  // smaller than the whole.
  return whole == 0 ? 0.0
                    : static_cast<double>(part) / static_cast<double>(whole);
}

// The right sides that hold but for some rows, after the dependency: in the
// names notation a comment, in braces prose with no '{', '}' or '.' (the
// reader skips to the next '{'); fdnormal reads the dependency as if it held.
std::string removal_note(const named_result& found, std::size_t first,
                         std::size_t last, bool braces) {
  std::string note;
  for (std::size_t i = first; i < last; ++i) {
    const ranked_dependency& d = found.dependencies[i];
    // Exact right sides are skipped, so a line whose right sides all hold gets an empty note and
    // stays as it was.
    if (d.rows_to_remove == 0) continue;
    // An empty note marks the first entry, which gets the lead-in; later ones get a comma. In
    // braces, B with 1 row and C with 3 give "  but for 1 row in B, 3 rows in C".
    note += note.empty() ? (braces ? "  but for " : "  # but for ") : ", ";
    const std::string& name = found.by_rank[d.rhs];
    note += count_text(d.rows_to_remove, "row", "rows") + " in " +
            (braces ? name : prose_safe(names_notation_text(name)));
  }
  return note;
}

std::string percent_text(std::size_t part, std::size_t whole) {
  char text[32];
  // Three significant digits: 1 row of 3 gives 33.3%. Very small shares come out with an exponent,
  // so they do not round to zero.
  std::snprintf(text, sizeof text, "%.3g%%", 100.0 * fraction(part, whole));
  return text;
}

std::string shown_value(const cell_text& value) {
  // NULL is written without quotes, which tells it apart from a cell holding the text NULL, shown
  // as "NULL" in quotes.
  if (!value) return "NULL";
  std::string out = "\"";
  for (char c : *value) {
    const unsigned char u = static_cast<unsigned char>(c);
    // A quote inside the value is doubled, so the closing quote stays recognizable: a"b is shown
    // as "a""b".
    if (c == '"') {
      out += "\"\"";
    } else {
      out += is_control_byte(u) ? '?' : c;
    }
  }
  return out + '"';
}

std::string shown_names(const std::vector<std::size_t>& columns,
                        const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t c : columns) {
    if (!out.empty()) out += ", ";
    out += prose_safe(names[c]);
  }
  return out;
}

std::string check_text(const discovery_report& report) {
  // Checks name columns as the source does, whatever notation was asked for, and pass them through
  // prose_safe.
  const std::vector<std::string>& names = report.originals;
  std::string out;
  for (const check_result& c : report.checks) {
    const check_request& q = c.request;
    out += "Check of " +
           (q.lhs.empty() ? std::string("{}") : shown_names(q.lhs, names)) +
           " -> " + prose_safe(names[q.rhs]) + " on " +
           prose_safe(report.source.prose) + " (" +
           count_text(c.rows, "row", "rows") + "; " +
           (report.nulls == null_rule::equal ? "NULL equals NULL"
                                             : "every NULL distinct") +
           "): ";
    if (c.holds()) {
      out += "holds\n";
      continue;
    }
    out += "does not hold; " + count_text(c.rows_to_remove, "row", "rows") +
           " to remove (" + percent_text(c.rows_to_remove, c.rows) + "), " +
           count_text(c.groups.size(), "group breaks", "groups break") +
           " it\n";
    // One line per group, such as: A = "1": B = "x" in 2 rows (1, 4); B = "y" in 1 row (7). The
    // left values are matched to q.lhs by position, so each group needs a value for each left
    // column.
    for (const breaking_group& g : c.groups) {
      out += " ";
      for (std::size_t i = 0; i < q.lhs.size(); ++i) {
        out += (i == 0 ? " " : ", ") + prose_safe(names[q.lhs[i]]) + " = " +
               shown_value(g.lhs_values[i]);
      }
      // With an empty left side there are no values to name the group by, so the line says that it
      // covers all rows.
      out += q.lhs.empty() ? " every row:" : ":";
      for (std::size_t i = 0; i < g.rhs_values.size(); ++i) {
        const value_rows& v = g.rhs_values[i];
        out += (i == 0 ? " " : "; ") + prose_safe(names[q.rhs]) + " = " +
               shown_value(v.value) + " in " +
               count_text(v.count, "row", "rows") + " (";
        for (std::size_t k = 0; k < v.rows.size(); ++k)
          out += (k == 0 ? "" : ", ") + std::to_string(v.rows[k]);
        // The listed row numbers may be fewer than the rows counted; the dots then show that the
        // list is cut short.
        out += v.rows.size() < v.count ? ", ...)" : ")";
      }
      out += '\n';
    }
  }
  return out;
}

// A threshold, not a cap: text is handed on after the line that reaches it, so a chunk can be
// larger by most of a line.
constexpr std::size_t chunk_bytes = std::size_t{1} << 16;

// Hands OUT to SINK once it holds a chunk's worth, so that a large answer
// is never held whole as text.
void spill(std::string& out, const output_sink& sink) {
  // Shorter text stays in OUT, so whoever calls this must still hand over the remainder at the
  // end.
  if (out.size() < chunk_bytes) return;
  sink(out);
  out.clear();
}

// The members every object opens with: the source and the NULL rule.
nlohmann::ordered_json json_opening(const discovery_report& report,
                                    const std::vector<std::string>& names) {
  using json = nlohmann::ordered_json;
  json columns = json::array();
  for (std::size_t c = 0; c < names.size(); ++c) {
    // "name" is the spelling used in the rest of the output and "original" the one from the
    // source. Both are taken at the same index, so NAMES has to be as long as report.originals.
    json column = {{"name", names[c]}, {"original", report.originals[c]}};
    // The types may cover fewer columns than there are names; a column beyond them gets no "type"
    // member.
    if (c < report.types.size()) {
      column["type"] = column_type_name(report.types[c]);
    }
    columns.push_back(std::move(column));
  }
  json out = json::object();
  // ordered_json keeps members in the order they are added, so "source" comes before "nulls" in
  // the text.
  out["source"] = {{"kind", report.source.kind},
                   {"name", report.source.name},
                   {"rows", report.rows},
                   {"columns", columns}};
  out["nulls"] = null_rule_name(report.nulls);
  return out;
}

// Formats items [0, COUNT) in slices and hands their text to SINK in order,
// after what OUT holds, in pieces of about chunk_bytes. With POOL the slices
// of a batch are formatted side by side, each into pieces of its own; a
// batch's text is all that is held. A slice starts only at an item where
// STARTS(item) allows it (a line's items stay together).
// FORMAT(first, last, slot, text, flush) appends items [first, last) to
// TEXT, calling flush(text) after each line; SLOT (below 4 * threads) is
// the slice's place in its batch, for state of its own.
template <class Starts, class Format>
void write_in_slices(workers* pool, std::size_t count, const Starts& starts,
                     const Format& format, std::string& out,
                     const output_sink& sink) {
  constexpr std::size_t items = 4096;  // a slice's, about
  std::vector<std::size_t> bounds{0};
  // Item 0 is not put to STARTS, so a test that looks at the item before is fine. With 10000 items
  // and every start allowed, the bounds are 0, 4096, 8192, 10000; if a line covers items 4090 to
  // 4099, the first cut moves to 4100.
  for (std::size_t at = items; at < count; at += items) {
    while (at < count && !starts(at)) ++at;
    if (at < count && at > bounds.back()) bounds.push_back(at);
  }
  // With no items the bounds are 0 and 0: one empty slice, so FORMAT has to cope with first equal
  // to last.
  bounds.push_back(count);
  const std::size_t slices = bounds.size() - 1;
  // One thread gains nothing from pieces, so the text goes through OUT straight to SINK. All
  // slices use slot 0, and what is left in OUT is for the caller to write.
  if (pool == nullptr || pool->count() == 1) {
    const auto flush = [&sink](std::string& text) { spill(text, sink); };
    for (std::size_t k = 0; k < slices; ++k)
      format(bounds[k], bounds[k + 1], std::size_t{0}, out, flush);
    return;
  }
  const std::size_t batch = 4 * std::size_t{pool->count()};
  std::vector<std::vector<std::string>> pieces(batch);
  for (std::size_t first = 0; first < slices; first += batch) {
    const std::size_t n = std::min(batch, slices - first);
    run_on(pool, n, (bounds[first + n] - bounds[first]) * 64,
           [&](std::size_t j) {
             std::vector<std::string>& mine = pieces[j];
             // Worker threads do not call SINK; they store full pieces in their slot's own list.
             // The clear after the move is needed because a moved-from string may hold anything.
             const auto flush = [&mine](std::string& text) {
               if (text.size() < chunk_bytes) return;
               mine.push_back(std::move(text));
               text.clear();
             };
             std::string text;
             format(bounds[first + j], bounds[first + j + 1], j, text, flush);
             if (!text.empty()) mine.push_back(std::move(text));
           });
    // OUT still holds what came before the items, such as a heading. It has to leave before the
    // first batch's pieces; in later batches it is empty.
    if (!out.empty()) {
      sink(out);
      out.clear();
    }
    // The slices may finish in any order, but their pieces are handed over by slot, which restores
    // the item order. Each list is emptied for the next batch.
    for (std::size_t j = 0; j < n; ++j) {
      for (const std::string& piece : pieces[j]) sink(piece);
      pieces[j].clear();
    }
  }
}

// A missing value becomes JSON null, distinct from the empty string.
nlohmann::ordered_json value_json(const cell_text& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

std::string incomplete_reason(const discovery_report& report) {
  // Here a max_lhs of 0 means that no limit was set, so the only reason left to give is a stopped
  // search. Callers ask only when the result is not complete.
  if (report.max_lhs == 0) return "the search was stopped";
  return "only left sides and keys of at most " +
         count_text(report.max_lhs, "column", "columns") +
         ", as --max-lhs asks";
}

std::string types_output(const discovery_report& report) {
  // Named as the text names them, so that fdnormal finds each column.
  const std::vector<std::string> names = written_names(report);
  std::string out;
  for (std::size_t c = 0; c < names.size(); ++c) {
    // A column beyond the known types is declared TEXT. In braces mode the names were converted by
    // written_names already, so they are not quoted again.
    out += (report.braces ? names[c] : names_notation_text(names[c])) + " " +
           sql_type(c < report.types.size() ? report.types[c]
                                            : column_type::text) +
           "\n";
  }
  return out;
}

std::string text_heading(const discovery_report& report) {
  const std::vector<std::string> names = written_names(report);
  const bool braces = report.braces;
  // In the names notation the prose is a comment, and a "# columns:" line
  // gives fdnormal the table's order.
  std::string out = braces ? "" : "# ";
  out += "Minimal dependencies of " + prose_safe(report.source.prose) + " (" +
         count_text(report.rows, "row", "rows") + ", " +
         count_text(report.originals.size(), "column", "columns") + "; " +
         (report.nulls == null_rule::equal ? "NULL equals NULL"
                                           : "every NULL distinct");
  if (report.approximate && report.bound.numerator > 0) {  // not --error 0
    out += "; each holding but for at most " +
           count_text(report.rows_allowed, "row", "rows");
  }
  if (report.checked_in_server) out += "; each checked in the server";
  if (!report.result.complete) out += "; " + incomplete_reason(report);
  out += ")\n";
  if (!braces && !names.empty()) {
    out += "# columns: ";
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (c > 0) out += ", ";
      out += names_notation_text(names[c]);
    }
    out += "\n";
  }
  return out;
}

void write_text_output(const discovery_report& report,
                       const output_sink& sink) {
  // A report with checks prints only those; the keys and dependencies are not looked at.
  if (!report.checks.empty()) {
    sink(check_text(report));
    return;
  }
  const std::vector<std::string> names = written_names(report);
  const bool braces = report.braces;
  const named_result found = named(report, names);
  std::string out;
  if (report.keys_only && report.approximate) {
    for (const auto& [k, removed] : found.approximate_keys) {
      append_set(out, {k.data(), k.size()}, found, braces);
      if (removed > 0) {
        out += (braces ? "  but for " : "  # but for ") +
               count_text(removed, "row", "rows");
      }
      out += '\n';
      spill(out, sink);
    }
    // An empty list proves that there is no key only when the search was complete. Otherwise just
    // the line about the incomplete search is written.
    if (found.approximate_keys.empty() && report.result.complete) {
      out += "# no key: more rows are equal than may be removed\n";
    }
    if (!report.result.complete) {
      out += "# incomplete: " + incomplete_reason(report) + "\n";
    }
    // Hands over what spill kept back. This can be an empty string, so the sink has to accept one.
    sink(out);
    return;
  }
  if (report.keys_only) {
    for (const rank_set& k : found.keys) {
      append_set(out, {k.data(), k.size()}, found, braces);
      out += '\n';
      spill(out, sink);
    }
    if (found.keys.empty() && report.result.complete) {
      out += "# no key: two rows are equal\n";
    }
    if (!report.result.complete) {
      out += "# incomplete: " + incomplete_reason(report) + "\n";
    }
    sink(out);
    return;
  }
  out = text_heading(report);
  // Equal left sides merged, in set order; then the columns of no line.
  // Each slot of the slices marks the columns its lines name.
  std::vector<std::vector<char>> used;
  // Compares the runs by content, since each dependency has a run of its own even when the left
  // sides are equal.
  const auto same_lhs = [&found](std::size_t i, std::size_t j) {
    return found.lhs(found.dependencies[i]) == found.lhs(found.dependencies[j]);
  };
  // Must match the batch size in write_in_slices, whose slot number indexes used; a larger batch
  // there would run past the end here.
  const std::size_t slots =
      report.pool != nullptr ? 4 * std::size_t{report.pool->count()} : 1;
  // One mark per rank for each slot. Slices that run at the same time have different slots, so
  // they mark without locking, and a slot used again in a later batch only adds marks.
  used.assign(slots, std::vector<char>(names.size(), 0));
  write_in_slices(
      report.pool.get(), found.dependencies.size(),
      [&](std::size_t i) { return !same_lhs(i - 1, i); },
      [&](std::size_t first, std::size_t last, std::size_t slot,
          std::string& text, const auto& flush) {
        std::vector<char>& marks = used[slot];
        rank_set rhs;
        for (std::size_t i = first; i < last;) {
          std::size_t j = i;
          rhs.clear();
          // Collects the neighbours with the same left side, so A -> B and A -> C become {A} ->
          // {B,C}. Slices are cut only where the left side changes, so stopping at last does not
          // split a line.
          while (j < last && same_lhs(i, j)) {
            rhs.push_back(found.dependencies[j].rhs);
            ++j;
          }
          const rank_view lhs = found.lhs(found.dependencies[i]);
          for (std::uint32_t r : lhs) marks[r] = 1;
          for (std::uint32_t r : rhs) marks[r] = 1;
          append_set(text, lhs, found, braces);
          text += " -> ";
          append_set(text, {rhs.data(), rhs.size()}, found, braces);
          text += removal_note(found, i, j, braces);
          text += '\n';
          flush(text);
          i = j;
        }
      },
      out, sink);
  // Reads the marks of all slots, so it has to wait until write_in_slices has returned. With
  // columns A, B, C and only A -> B found, C is in no line and gets {C} -> {C}, which holds
  // trivially and still names the column.
  rank_set rest;
  for (std::uint32_t r = 0; r < names.size(); ++r) {
    bool named_here = false;
    for (const std::vector<char>& marks : used)
      named_here = named_here || marks[r] != 0;
    if (!named_here) rest.push_back(r);
  }
  if (!rest.empty()) {
    append_set(out, {rest.data(), rest.size()}, found, braces);
    out += " -> ";
    append_set(out, {rest.data(), rest.size()}, found, braces);
    out += '\n';
  }
  out += ".\n";
  sink(out);
}

std::string text_output(const discovery_report& report) {
  std::string all;
  write_text_output(report, [&](const std::string& chunk) { all += chunk; });
  return all;
}

void write_json_output(const discovery_report& report,
                       const output_sink& sink) {
  using json = nlohmann::ordered_json;
  const std::vector<std::string> names = written_names(report);
  const named_result found = named(report, names);
  json out = json_opening(report, names);
  if (!report.checks.empty()) {
    json checks = json::array();
    for (const check_result& c : report.checks) {
      const check_request& q = c.request;
      json lhs = json::array();
      // Going through rank and back through by_rank gives the column's written name, in the order
      // of the request and not sorted.
      for (std::size_t column : q.lhs)
        lhs.push_back(found.by_rank[found.rank[column]]);
      json groups = json::array();
      for (const breaking_group& g : c.groups) {
        json lhs_values = json::array();
        for (const cell_text& v : g.lhs_values)
          lhs_values.push_back(value_json(v));
        json rhs_values = json::array();
        for (const value_rows& v : g.rhs_values) {
          rhs_values.push_back({{"value", value_json(v.value)},
                                {"count", v.count},
                                {"rows", v.rows}});
        }
        groups.push_back(
            {{"lhs_values", lhs_values}, {"rhs_values", rhs_values}});
      }
      checks.push_back(
          {{"lhs", lhs},
           {"rhs", json::array({found.by_rank[found.rank[q.rhs]]})},
           {"holds", c.holds()},
           {"error", fraction(c.rows_to_remove, c.rows)},
           {"rows_to_remove", c.rows_to_remove},
           {"groups", groups}});
    }
    out["checks"] = checks;
    // The replace handler puts a replacement character for bytes that are not valid UTF-8, where
    // the default would throw. The first argument, -1, keeps it all on one line.
    sink(out.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    return;
  }
  if (report.approximate) out["error_bound"] = report.bound.value();
  // The lists are written straight into the text, as dump() would write
  // them: a tree of a million dependencies would take a gigabyte.
  const auto dumped = [](const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
  };
  // Escapes each name once, with its quotes, so that the loops below only copy text however often
  // a name occurs.
  std::vector<std::string> quoted(found.by_rank.size());
  for (std::size_t r = 0; r < quoted.size(); ++r)
    quoted[r] = dumped(json(found.by_rank[r]));
  const auto append_names = [&](std::string& text, rank_view set) {
    text += '[';
    bool first = true;
    for (std::uint32_t r : set) {
      if (!first) text += ',';
      first = false;
      text += quoted[r];
    }
    text += ']';
  };
  std::string text = dumped(out);
  // Leaves the object open for the members added by hand below. It already holds "source" and
  // "nulls", so each addition can begin with a comma.
  text.pop_back();  // the closing brace
  if (!report.keys_only) {
    text += ",\"dependencies\":[";
    // What every dependency that holds on every row ends with, made once.
    const std::string exact_tail =
        "],\"error\":" + dumped(json(fraction(0, report.rows))) +
        ",\"rows_to_remove\":" + dumped(json(std::size_t{0})) + "}";
    write_in_slices(
        report.pool.get(), found.dependencies.size(),
        [](std::size_t) { return true; },
        [&](std::size_t first, std::size_t last, std::size_t, std::string& into,
            const auto& flush) {
          for (std::size_t i = first; i < last; ++i) {
            const ranked_dependency& d = found.dependencies[i];
            // The comma depends on the index in the whole list, not in the slice, so slices
            // formatted apart still join into one valid array.
            if (i != 0) into += ',';
            into += "{\"lhs\":";
            append_names(into, found.lhs(d));
            into += ",\"rhs\":[";
            into += quoted[d.rhs];
            if (d.rows_to_remove == 0) {
              into += exact_tail;
            } else {
              into += "],\"error\":" +
                      dumped(json(fraction(d.rows_to_remove, report.rows))) +
                      ",\"rows_to_remove\":" + dumped(json(d.rows_to_remove)) +
                      "}";
            }
            flush(into);
          }
        },
        text, sink);
    text += ']';
  }
  text += ",\"keys\":[";
  for (std::size_t i = 0; i < found.keys.size(); ++i) {
    if (i != 0) text += ',';
    append_names(text, {found.keys[i].data(), found.keys[i].size()});
    spill(text, sink);
  }
  text += ']';
  // These are built as a JSON tree and dumped in one piece, unlike the two lists above.
  if (report.approximate) {
    json approximate = json::array();
    for (const auto& [k, removed] : found.approximate_keys) {
      approximate.push_back(
          {{"attributes", found.names_of({k.data(), k.size()})},
           {"error", fraction(removed, report.rows)},
           {"rows_to_remove", removed}});
    }
    text += ",\"approximate_keys\":" + dumped(approximate);
  }
  text += ",\"complete\":";
  text += report.result.complete ? "true" : "false";
  text += "}\n";
  sink(text);
}

// Returns an object that is still open: the caller has to add further members, each after a comma,
// and the closing brace. Unlike write_json_output it adds no "error_bound".
std::string json_heading(const discovery_report& report) {
  std::string text =
      json_opening(report, written_names(report))
          .dump(-1, ' ', false,
                nlohmann::ordered_json::error_handler_t::replace);
  text.pop_back();  // the closing brace
  return text;
}

std::string json_output(const discovery_report& report) {
  std::string all;
  write_json_output(report, [&](const std::string& chunk) { all += chunk; });
  return all;
}

// Returns the first problem found, going column by column, or an empty string when there is none.
// Within a column a control character is reported before a missing name, and that before a
// duplicate. Positions in the messages count from 1.
std::string column_names_error(const std::vector<std::string>& names,
                               bool names_notation, const std::string& where) {
  std::map<std::string, std::size_t> seen;
  for (std::size_t c = 0; c < names.size(); ++c) {
    const std::string& name = names[c];
    for (char ch : name) {
      const auto u = static_cast<unsigned char>(ch);
      if (is_control_byte(u)) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", u);
        return where + ": column " + std::to_string(c + 1) + " ('" +
               shown_column_name(name) + "') holds the control character " +
               byte + " in its name";
      }
    }
    // An empty name is refused only in the names notation. With braces one such column passes, but
    // a second is caught below as a duplicate.
    if (name.empty() && names_notation) {
      return where + ": column " + std::to_string(c + 1) +
             " has no name (give it one, or use --notation braces)";
    }
    // emplace leaves an existing entry alone, so at->second is the column that had the name first:
    // a, b, a reports columns 1 and 3.
    const auto [at, fresh] = seen.emplace(name, c);
    if (!fresh) {
      return where + ": columns " + std::to_string(at->second + 1) + " and " +
             std::to_string(c + 1) + " have the same name '" +
             shown_column_name(name) + "'";
    }
  }
  return "";
}

}  // namespace fdkeys
