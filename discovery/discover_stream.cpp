// discover_stream.cpp - Right sides written as they are handed over.

#include "discovery/discover_stream.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <numeric>
#include <utility>

#include "discovery/column_bits.h"
#include "engine/notation_names.h"

namespace fdkeys {
namespace {

using rank_set = std::vector<std::uint32_t>;  // ascending

// Compact, with no indent and non-ASCII kept. The replace handler swaps invalid UTF-8 in a column
// name for U+FFFD, where the library's default handler would throw.
std::string dumped(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false,
                    nlohmann::ordered_json::error_handler_t::replace);
}

// Calls VISIT with each left side as a rank set, in set order; for at most
// 64 names sorted as words, with no list per set.
template <class Visit>
void in_set_order(const std::vector<std::vector<std::size_t>>& left_sides,
                  const std::vector<std::uint32_t>& rank, const Visit& visit) {
  // A rank must be below 64 to be a legal shift of a 64-bit word; a 65th name would have rank 64,
  // so wider tables take the list path below.
  if (rank.size() <= 64) {
    std::vector<std::uint64_t> masks;
    masks.reserve(left_sides.size());
    for (const std::vector<std::size_t>& lhs : left_sides) {
      std::uint64_t mask = 0;
      // Ranks 0 and 2 give mask 5, whatever order the left side lists its columns in.
      for (std::size_t c : lhs) mask |= std::uint64_t{1} << rank[c];
      masks.push_back(mask);
    }
    std::sort(masks.begin(), masks.end(), mask_less);
    // One buffer serves every call, so VISIT must not keep a reference to the set after it
    // returns.
    rank_set set;
    for (std::uint64_t mask : masks) {
      set.clear();
      // Clearing the lowest set bit each time yields the ranks in ascending order: mask 5 gives 0,
      // becomes 4, then gives 2. The test against zero also keeps __builtin_ctzll from a zero
      // argument, for which it is undefined.
      for (; mask != 0; mask &= mask - 1)
        set.push_back(static_cast<std::uint32_t>(__builtin_ctzll(mask)));
      visit(set);
    }
    return;
  }
  std::vector<rank_set> sets;
  sets.reserve(left_sides.size());
  for (const std::vector<std::size_t>& lhs : left_sides) {
    rank_set set;
    set.reserve(lhs.size());
    for (std::size_t c : lhs) set.push_back(rank[c]);
    std::sort(set.begin(), set.end());
    sets.push_back(std::move(set));
  }
  // Vectors compare element by element, so {0,2} comes before {1}, and a set comes before its own
  // extensions.
  std::sort(sets.begin(), sets.end());
  for (const rank_set& set : sets) visit(set);
}

// The size is tested only after a whole entry is appended, so a piece may run past this but never
// splits a key or a dependency.
constexpr std::size_t chunk_bytes = std::size_t{1} << 16;

}  // namespace

streamed_report::streamed_report(bool json, output_sink sink)
    : json_(json), sink_(std::move(sink)) {}

// Must run once, before add(): the rank tables are what add() and finish() write from, and the
// name lists are appended to without being cleared.
void streamed_report::begin(const discovery_report& report) {
  begun_ = true;
  braces_ = report.braces;
  keys_only_ = report.keys_only;
  columns_ = report.originals.size();
  const std::vector<std::string> names =
      braces_ ? notation_names(report.originals) : report.originals;
  std::vector<std::uint32_t> order(names.size());
  std::iota(order.begin(), order.end(), 0U);
  std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    return names[x] < names[y];
  });
  rank_.assign(names.size(), 0);
  // rank_ is the inverse of order. Columns c, a, b give order {1,2,0} and rank_ {2,0,1}: column 0
  // is written last.
  for (std::uint32_t r = 0; r < order.size(); ++r) {
    rank_[order[r]] = r;
    by_rank_.push_back(names[order[r]]);
    quoted_.push_back(dumped(nlohmann::ordered_json(names[order[r]])));
  }
  used_.assign(names.size(), false);
  // The heading, as the whole report writes it, with nothing known yet of
  // the search's end.
  discovery_report opening;
  // The result is left at its default instead of copied, so the heading sees a complete search
  // with no dependencies.
  opening.source = report.source;
  opening.rows = report.rows;
  opening.originals = report.originals;
  opening.types = report.types;
  opening.braces = report.braces;
  opening.nulls = report.nulls;
  opening.keys_only = report.keys_only;
  opening.max_lhs = report.max_lhs;
  opening.checked_in_server = report.checked_in_server;
  if (json_) {
    out_ = json_heading(opening);
    open_dependencies();
  } else if (!keys_only_) {
    out_ = text_heading(opening);
  }
  flush();
}

void streamed_report::open_dependencies() {
  // The flag stays false here, so the matching close writes no stray bracket.
  if (keys_only_) return;
  out_ += ",\"dependencies\":[";
  dependencies_open_ = true;
}

void streamed_report::close_dependencies() {
  // Reached from both add() and finish(); the flag lets only the first call write the bracket.
  if (!dependencies_open_) return;
  out_ += ']';
  dependencies_open_ = false;
}

// In braces ({A,B}), or in the names notation ("a b", c; the empty set {}).
void streamed_report::set_text(std::string& out, const rank_set& ranks) {
  if (json_) {
    out += '[';
    for (std::size_t i = 0; i < ranks.size(); ++i) {
      if (i > 0) out += ',';
      out += quoted_[ranks[i]];
    }
    out += ']';
    return;
  }
  if (!braces_) {
    if (ranks.empty()) out += "{}";
    for (std::size_t i = 0; i < ranks.size(); ++i) {
      if (i > 0) out += ", ";
      out += names_notation_text(by_rank_[ranks[i]]);
    }
    return;
  }
  out += '{';
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) out += ',';
    out += by_rank_[ranks[i]];
  }
  out += '}';
}

void streamed_report::add(
    std::size_t rhs, const std::vector<std::vector<std::size_t>>& left_sides) {
  const bool keys = rhs == columns_;
  // Keys are written in JSON or under keys_only; dependencies are written unless keys_only is set.
  // Plain text with dependencies therefore drops the keys.
  if (keys ? !json_ && !keys_only_ : keys_only_) return;  // not written
  if (keys) {
    // The dependency array ends here, which is why the keys must come after every right side.
    close_dependencies();
    if (json_) out_ += ",\"keys\":[";
    std::size_t written = 0;
    in_set_order(left_sides, rank_, [&](const rank_set& key) {
      if (json_ && written > 0) out_ += ',';
      set_text(out_, key);
      if (!json_) out_ += '\n';
      ++written;
      if (out_.size() >= chunk_bytes) flush();
    });
    if (json_) out_ += ']';
    // Set even for an empty list, so that finish() does not write a second "keys" member.
    keys_written_ = true;
    keys_ = written;
    flush();
    return;
  }
  const std::uint32_t right = rank_[rhs];
  const rank_set right_set{right};
  // Every dependency holds on every row: no row to remove.
  static const std::string exact_json =
      ",\"error\":" + dumped(nlohmann::ordered_json(0.0)) +
      ",\"rows_to_remove\":" + dumped(nlohmann::ordered_json(std::size_t{0})) +
      "}";
  in_set_order(left_sides, rank_, [&](const rank_set& lhs) {
    if (json_) {
      // The flag is a member, not a local, because the commas run across right sides within one
      // array.
      if (any_dependency_) out_ += ',';
      out_ += "{\"lhs\":";
      set_text(out_, lhs);
      out_ += ",\"rhs\":";
      set_text(out_, right_set);
      out_ += exact_json;
    } else {
      // finish() needs these marks to find the columns that no line names.
      for (std::uint32_t r : lhs) used_[r] = true;
      used_[right] = true;
      set_text(out_, lhs);
      out_ += " -> ";
      set_text(out_, right_set);
      out_ += '\n';
    }
    any_dependency_ = true;
    if (out_.size() >= chunk_bytes) flush();
  });
  flush();
}

void streamed_report::add_result(const discovery_result& result) {
  std::vector<std::vector<std::vector<std::size_t>>> by_rhs(columns_);
  for (const discovered_dependency& d : result.dependencies)
    if (d.rhs < columns_) by_rhs[d.rhs].push_back(d.lhs);
  for (std::size_t rhs = 0; rhs < columns_; ++rhs) {
    add(rhs, by_rhs[rhs]);
    // Swapping with a temporary releases the list's memory at once; clear() would keep its
    // capacity.
    std::vector<std::vector<std::size_t>>().swap(by_rhs[rhs]);
  }
  add(columns_, result.keys);
}

void streamed_report::finish(const discovery_report& report) {
  const bool complete = report.result.complete;
  const std::string incomplete =
      complete ? "" : "# incomplete: " + incomplete_reason(report) + "\n";
  if (json_) {
    close_dependencies();
    // A search that ended before handing over its keys still gets the member, as an empty list.
    if (!keys_written_) out_ += ",\"keys\":[]";
    out_ += ",\"complete\":";
    out_ += complete ? "true" : "false";
    out_ += "}\n";
  } else if (keys_only_) {
    // No keys prove equal rows only when the search was complete. A table of at most one row has
    // the empty set as its key, so it counts one and skips this line.
    if (keys_ == 0 && complete) out_ += "# no key: two rows are equal\n";
    out_ += incomplete;
  } else {
    // With columns a, b, c and the single line "a -> b", this adds "c -> c", so every column is
    // named in the text. Going up by rank keeps the set ascending.
    rank_set rest;
    for (std::uint32_t r = 0; r < used_.size(); ++r)
      if (!used_[r]) rest.push_back(r);
    if (!rest.empty()) {
      set_text(out_, rest);
      out_ += " -> ";
      set_text(out_, rest);
      out_ += '\n';
    }
    out_ += incomplete;
    out_ += ".\n";
  }
  flush();
}

void streamed_report::stop(const std::string& why) {
  // Before begin() nothing has reached the sink, so there is no output to mark as cut.
  if (!begun_) return;
  if (json_) {
    out_ += '\n';
  } else {
    out_ += "# stopped: " + why + "; the list above is not whole\n";
  }
  flush();
}

void streamed_report::flush() {
  if (out_.empty()) return;
  sink_(out_);
  out_.clear();
}

}  // namespace fdkeys
