// discover_report.cpp - Indices to notation names, sorted in set order,
// written.

#include "discover_report.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "notation_names.h"

namespace fdkeys {
namespace {

using name_set = std::vector<std::string>;  // sorted by byte value

// Turns the column indices of a discovery_report into notation names and writes them as text or as
// JSON. Both writers go through notation_names() and named(), so they agree on names and order.
// named() sorts again because the search orders by column index, which need not be the byte order
// of the names. text_output() relies on that order to merge dependencies with equal left sides,
// while json_output() keeps one entry per right-hand column.
struct named_dependency {
  name_set lhs;
  std::string rhs;
};

struct named_result {
  std::vector<named_dependency> dependencies;  // sorted: lhs, then rhs
  std::vector<name_set> keys;                  // sorted
};

// Each index must be below names.size(), as nothing checks it here. With names b, a and columns 0,
// 1 the result is a, b.
name_set names_of(const std::vector<std::size_t>& columns,
                  const std::vector<std::string>& names) {
  name_set out;
  for (std::size_t c : columns) out.push_back(names[c]);
  std::sort(out.begin(), out.end());
  return out;
}

named_result named(const discovery_report& report,
                   const std::vector<std::string>& names) {
  named_result out;
  for (const discovered_dependency& d : report.result.dependencies) {
    out.dependencies.push_back({names_of(d.lhs, names), names[d.rhs]});
  }
  // Left sides compare name by name, so {a} comes before {a,b} and {a,b} before {b}. Equal left
  // sides end up adjacent, which the merge in text_output() needs.
  std::sort(out.dependencies.begin(), out.dependencies.end(),
            [](const named_dependency& x, const named_dependency& y) {
              return x.lhs != y.lhs ? x.lhs < y.lhs : x.rhs < y.rhs;
            });
  for (const std::vector<std::size_t>& k : report.result.keys) {
    out.keys.push_back(names_of(k, names));
  }
  std::sort(out.keys.begin(), out.keys.end());
  return out;
}

// Commas carry no space, and an empty set gives "{}", as for the left side of a constant column.
std::string set_text(const name_set& set) {
  std::string out = "{";
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (i > 0) out += ',';
    out += set[i];
  }
  return out + "}";
}

// The prose may hold any name, but no '{' (the notation's first set would
// start there) and no line break.
std::string prose_safe(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Where plain char is signed, bytes from 0x80 up are negative and would pass the test for
    // below 0x20. The cast keeps UTF-8 names from turning into question marks.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '{') {
      out += '(';
    } else if (c == '}') {
      out += ')';
    } else {
      out += u < 0x20 || u == 0x7f ? '?' : c;
    }
  }
  return out;
}

std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Meaningful only when the result is incomplete; the callers test that first. A max_lhs of 0 sets
// no bound, so only a stopped search can explain the gap.
std::string incomplete_reason(const discovery_report& report) {
  if (report.max_lhs == 0) return "the search was stopped";
  return "only left sides and keys of at most " +
         count_text(report.max_lhs, "column", "columns") +
         ", as --max-lhs asks";
}

std::string text_output(const discovery_report& report) {
  const std::vector<std::string> names = notation_names(report.originals);
  const named_result found = named(report, names);
  std::string out;
  if (report.keys_only) {
    for (const name_set& k : found.keys) out += set_text(k) + "\n";
    // All columns together form a key unless two rows are equal, so an empty list proves equal
    // rows, but only after a complete search. Under a bound, the keys may just be longer than it.
    if (found.keys.empty() && report.result.complete) {
      out += "# no key: two rows are equal\n";
    }
    if (!report.result.complete) {
      out += "# incomplete: " + incomplete_reason(report) + "\n";
    }
    return out;
  }
  out = "Minimal dependencies of " + prose_safe(report.source.prose) + " (" +
        count_text(report.rows, "row", "rows") + ", " +
        count_text(report.originals.size(), "column", "columns") + "; " +
        (report.nulls == null_rule::equal ? "NULL equals NULL"
                                          : "every NULL distinct");
  if (report.checked_in_server) out += "; each checked in the server";
  if (!report.result.complete) out += "; " + incomplete_reason(report);
  out += ")\n";
  // Equal left sides merged, in set order; then the columns of no line.
  std::vector<bool> used(names.size(), false);
  // The named result no longer holds column numbers, so this map leads back to them. It needs
  // distinct names: a repeated one would keep only its last column.
  std::map<std::string, std::size_t> index;
  for (std::size_t c = 0; c < names.size(); ++c) index[names[c]] = c;
  // The loop header has no increment. The inner loop takes at least entry i itself, so j always
  // moves on. {a} -> {b} and {a} -> {c} become {a} -> {b,c}, with the right side already sorted.
  for (std::size_t i = 0; i < found.dependencies.size();) {
    std::size_t j = i;
    name_set rhs;
    while (j < found.dependencies.size() &&
           found.dependencies[j].lhs == found.dependencies[i].lhs) {
      rhs.push_back(found.dependencies[j].rhs);
      ++j;
    }
    for (const std::string& n : found.dependencies[i].lhs)
      used[index[n]] = true;
    for (const std::string& n : rhs) used[index[n]] = true;
    out += set_text(found.dependencies[i].lhs) + " -> " + set_text(rhs) + "\n";
    i = j;
  }
  name_set rest;
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (!used[c]) rest.push_back(names[c]);
  }
  std::sort(rest.begin(), rest.end());
  // A set determines itself, so this line adds no constraint and still names the remaining
  // columns. With columns a, b, c and only {a} -> {b} found, it is {c} -> {c}.
  if (!rest.empty()) out += set_text(rest) + " -> " + set_text(rest) + "\n";
  return out + ".\n";
}

std::string json_output(const discovery_report& report) {
  using json = nlohmann::ordered_json;
  const std::vector<std::string> names = notation_names(report.originals);
  const named_result found = named(report, names);
  json columns = json::array();
  for (std::size_t c = 0; c < names.size(); ++c) {
    columns.push_back({{"name", names[c]}, {"original", report.originals[c]}});
  }
  json out = json::object();
  out["source"] = {{"kind", report.source.kind},
                   {"name", report.source.name},
                   {"rows", report.rows},
                   {"columns", columns}};
  out["nulls"] = null_rule_name(report.nulls);
  if (!report.keys_only) {
    json dependencies = json::array();
    for (const named_dependency& d : found.dependencies) {
      dependencies.push_back({{"lhs", d.lhs}, {"rhs", json::array({d.rhs})}});
    }
    out["dependencies"] = dependencies;
  }
  json keys = json::array();
  for (const name_set& k : found.keys) keys.push_back(k);
  out["keys"] = keys;
  out["complete"] = report.result.complete;
  // An indent of -1 keeps the object on one line. Invalid UTF-8 in a name is replaced, where the
  // library's default handler would throw.
  return out.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace fdkeys
