// bindings.cpp - The Python extension fdkeys._fdkeys: the report library and
// the engine called with Python values, nothing computed here.
//
// Takes what the Python layer (fdkeys/__init__.py) has already checked:
// strings, lists of strings, lists of (left, right) name lists. Gives back
// the report's JSON text exactly as fdnormal --json writes it, so the
// parsed result equals fdnormal's by construction. Every search runs with
// the GIL released; it stops when Python has a signal to deliver (Ctrl-C),
// and the signal's exception (KeyboardInterrupt) is raised on return.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "discovery/approximate.h"
#include "discovery/dependency_check.h"
#include "discovery/discovery.h"
#include "engine/closure.h"
#include "engine/keys.h"
#include "engine/notation_names.h"
#include "engine/schema.h"

namespace py = pybind11;

namespace fdkeys {
namespace {

using name_list = std::vector<std::string>;
using dependency_names = std::pair<name_list, name_list>;

/// Watches for a pending signal while a search runs without the GIL.
///
/// The search calls check() now and then; at most every `interval` it takes
/// the GIL for a moment and lets Python run its signal handlers. When a
/// handler raises (SIGINT's raises KeyboardInterrupt), check() answers false
/// from then on, which stops the search; the exception stays set for
/// raise_if_stopped() once the GIL is back.
class signal_watch {
 public:
  using clock = std::chrono::steady_clock;

  bool check() {
    if (stopped_) return false;
    const clock::time_point now = clock::now();
    if (now - last_check_ < interval) return true;
    last_check_ = now;
    py::gil_scoped_acquire hold;
    if (PyErr_CheckSignals() != 0) stopped_ = true;
    return !stopped_;
  }
  void raise_if_stopped() const {  // with the GIL held
    if (stopped_) throw py::error_already_set();
  }

 private:
  static constexpr clock::duration interval = std::chrono::milliseconds(20);
  clock::time_point last_check_ = clock::now();
  bool stopped_ = false;
};

// The library refuses a malformed value itself (a bad_request, raised as
// ValueError).
void set_implications(analysis_request& request,
                      const name_list& implications) {
  request.implications = implications;
}

void set_notation(analysis_request& request, const std::string& notation) {
  request.notation = notation;
}

// The Python layer raises IncompleteInputError for an early end and
// ValueError for every other refusal, whatever its kind.
const char* status_name(analysis_status status) {
  switch (status) {
    case analysis_status::ok:
      return "ok";
    case analysis_status::incomplete_input:
      return "incomplete_input";
    default:
      return "refused";
  }
}

// Bytes, not str: an error may quote any byte of the input, and the Python
// layer decodes leniently rather than fail on a cut multi-byte character.
py::bytes as_bytes(const std::string& text) { return py::bytes(text); }

/// The outcome as a dict: status, error, warnings (line, column, message),
/// keys_complete, json (the report, one JSON object).
py::dict analyse_text(const std::string& text,
                      const std::optional<std::string>& relation,
                      const name_list& closures,
                      const std::optional<std::string>& check,
                      const name_list& implications, bool explain,
                      std::size_t max_keys, const std::string& notation) {
  analysis_request request;
  request.input = text;
  request.source_name = "<string>";
  request.relation = relation;
  request.closures = closures;
  request.check = check;
  request.explain = explain;
  request.max_keys = max_keys;
  set_implications(request, implications);
  set_notation(request, notation);

  signal_watch watch;
  request.progress = [&watch](std::size_t) { return watch.check(); };
  analysis_outcome outcome;
  {
    py::gil_scoped_release free;
    outcome = analyse(request, false, true);
  }
  watch.raise_if_stopped();

  py::list warnings;
  for (const notation_warning& w : outcome.warnings) {
    warnings.append(py::make_tuple(w.line, w.column, as_bytes(w.message)));
  }
  py::dict result;
  result["status"] = status_name(outcome.status);
  // A refused value as fdnormal words it: "--OPTION: WHY".
  result["error"] =
      as_bytes(outcome.error_of_value
                   ? "--" + outcome.error_option + ": " + outcome.error
                   : outcome.error);
  result["warnings"] = warnings;
  result["keys_complete"] = outcome.keys_complete;
  result["json"] = as_bytes(outcome.json);
  return result;
}

// Every name of the dependencies and of `extra`: the relation U.
schema schema_of(const std::vector<dependency_names>& dependencies,
                 const name_list& extra) {
  name_list names = extra;
  for (const dependency_names& d : dependencies) {
    names.insert(names.end(), d.first.begin(), d.first.end());
    names.insert(names.end(), d.second.begin(), d.second.end());
  }
  schema s(std::move(names));
  for (const dependency_names& d : dependencies) {
    s.add_dependency(*s.make_set(d.first), *s.make_set(d.second));
  }
  return s;
}

name_list names_of(const schema& s, const attribute_set& x) {
  name_list names;
  for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
    names.push_back(s.name(a));
  }
  return names;
}

/// The candidate keys of U (every name of `dependencies` and `relation`),
/// each a list of names, in set order.
std::vector<name_list> candidate_keys_of(
    const std::vector<dependency_names>& dependencies,
    const name_list& relation) {
  const schema s = schema_of(dependencies, relation);
  signal_watch watch;
  key_search_options options;
  options.progress = [&watch](std::size_t) { return watch.check(); };
  key_search_result found;
  {
    py::gil_scoped_release free;
    found = candidate_keys(s, options);
  }
  watch.raise_if_stopped();
  std::vector<name_list> keys;
  keys.reserve(found.keys.size());
  for (const attribute_set& k : found.keys) keys.push_back(names_of(s, k));
  return keys;
}

/// attributes+ under the dependencies, as names in set order.
name_list closure_of(const name_list& attributes,
                     const std::vector<dependency_names>& dependencies) {
  const schema s = schema_of(dependencies, attributes);
  return names_of(s, closure(s, *s.make_set(attributes)));
}

/// What holds in a table already encoded by the Python layer (codes[c][row],
/// equal codes for cells counted equal). Columns keep their names (distinct,
/// checked by the Python layer); dependencies and keys come in the set
/// order of those names (by byte value), as fddiscover --json writes them.
py::dict discover_table(const name_list& originals,
                        std::vector<std::vector<std::uint32_t>> codes,
                        std::size_t rows, std::size_t max_lhs, unsigned threads,
                        const std::string& error) {
  error_bound bound;
  const bool approximate = !error.empty();
  if (approximate && !parse_error_bound(error, bound)) {
    throw py::value_error("error: " + error +
                          " is not a fraction from 0 to below 1 or a "
                          "percentage below 100");
  }
  encoded_table table;
  table.rows = rows;
  table.columns = std::move(codes);
  const name_list& names = originals;
  const schema s(names);
  std::vector<attribute_id> id_of(names.size());
  for (std::size_t c = 0; c < names.size(); ++c) id_of[c] = *s.find(names[c]);
  const auto set_of = [&](const std::vector<std::size_t>& columns) {
    attribute_set x = s.empty_set();
    for (std::size_t c : columns) x.insert(id_of[c]);
    return x;
  };

  signal_watch watch;
  discovery_options options;
  options.max_lhs = max_lhs;
  options.threads = threads;
  options.progress = [&watch](const discovery_progress&) {
    return watch.check();
  };
  discovery_result found;
  approximate_result within;
  const std::size_t allowed = approximate ? bound.rows_allowed(rows) : 0;
  {
    py::gil_scoped_release free;
    found = discover(table, options);
    if (approximate) {
      // The exact keys from the exact search, the rest within the bound.
      approximate_options a;
      a.rows_allowed = allowed;
      a.max_lhs = max_lhs;
      a.threads = threads;
      a.progress = options.progress;
      within = discover_approximate(table, a);
      found.dependencies = std::move(within.dependencies);
      found.complete = found.complete && within.complete;
    }
  }
  watch.raise_if_stopped();

  // Set order of the names, each dependency with its rows to remove.
  std::vector<std::pair<dependency, std::size_t>> dependencies;
  for (const discovered_dependency& d : found.dependencies) {
    dependencies.push_back(
        {{set_of(d.lhs), set_of({d.rhs})}, d.rows_to_remove});
  }
  std::sort(dependencies.begin(), dependencies.end(),
            [](const auto& x, const auto& y) {
              return dependency_order{}(x.first, y.first);
            });
  const auto fraction = [rows](std::size_t removed) {
    return rows == 0 ? 0.0
                     : static_cast<double>(removed) / static_cast<double>(rows);
  };
  std::vector<attribute_set> keys;
  for (const std::vector<std::size_t>& k : found.keys)
    keys.push_back(set_of(k));
  std::sort(keys.begin(), keys.end(),
            [](const attribute_set& x, const attribute_set& y) {
              return compare_in_set_order(x, y) < 0;
            });

  py::list columns;
  for (std::size_t c = 0; c < names.size(); ++c) {
    py::dict column;
    column["name"] = names[c];
    column["original"] = originals[c];
    columns.append(column);
  }
  py::list dependency_values;
  for (const auto& [d, removed] : dependencies) {
    py::dict value;
    value["lhs"] = names_of(s, d.lhs);
    value["rhs"] = names_of(s, d.rhs);
    value["error"] = fraction(removed);
    value["rows_to_remove"] = removed;
    dependency_values.append(value);
  }
  py::list key_values;
  for (const attribute_set& k : keys) key_values.append(names_of(s, k));
  py::dict result;
  result["rows"] = rows;
  result["columns"] = columns;
  result["dependencies"] = dependency_values;
  result["keys"] = key_values;
  if (approximate) {
    result["error_bound"] = bound.value();
    std::vector<std::pair<attribute_set, std::size_t>> within_keys;
    for (const approximate_key& k : within.keys)
      within_keys.push_back({set_of(k.columns), k.rows_to_remove});
    std::sort(within_keys.begin(), within_keys.end(),
              [](const auto& x, const auto& y) {
                return compare_in_set_order(x.first, y.first) < 0;
              });
    py::list approximate_keys;
    for (const auto& [k, removed] : within_keys) {
      py::dict value;
      value["attributes"] = names_of(s, k);
      value["error"] = fraction(removed);
      value["rows_to_remove"] = removed;
      approximate_keys.append(value);
    }
    result["approximate_keys"] = approximate_keys;
  }
  result["complete"] = found.complete;
  return result;
}

/// Checks of "X -> A" on a table encoded by the Python layer: counts and row
/// numbers (1-based); the Python layer adds the values from its rows.
py::list check_table(const name_list& originals,
                     std::vector<std::vector<std::uint32_t>> codes,
                     std::size_t rows, const std::string& text) {
  encoded_table table;
  table.rows = rows;
  table.columns = std::move(codes);
  const name_list notation = notation_names(originals);
  std::vector<check_request> requests;
  std::string why;
  if (!parse_check(text, originals, notation, requests, why))
    throw py::value_error(text + ": " + why);
  py::list out;
  for (const check_request& q : requests) {
    const check_result c = check_dependency(table, {}, q);
    py::list lhs;
    for (std::size_t column : q.lhs) lhs.append(originals[column]);
    py::list groups;
    for (const breaking_group& g : c.groups) {
      py::list values;
      for (const value_rows& v : g.rhs_values) {
        py::dict value;
        value["count"] = v.count;
        value["rows"] = v.rows;
        values.append(value);
      }
      py::dict group;
      group["rhs_values"] = values;
      groups.append(group);
    }
    py::dict check;
    check["lhs"] = lhs;
    py::list rhs;
    rhs.append(originals[q.rhs]);
    check["rhs"] = rhs;
    check["lhs_columns"] = q.lhs;
    check["rhs_column"] = q.rhs;
    check["holds"] = c.holds();
    check["error"] = rows == 0 ? 0.0
                               : static_cast<double>(c.rows_to_remove) /
                                     static_cast<double>(rows);
    check["rows_to_remove"] = c.rows_to_remove;
    check["groups"] = groups;
    out.append(check);
  }
  return out;
}

}  // namespace
}  // namespace fdkeys

PYBIND11_MODULE(_fdkeys, m) {
  m.doc() = "The fdkeys report library and engine (use the fdkeys package)";
  m.def("analyse", &fdkeys::analyse_text, py::arg("text"), py::arg("relation"),
        py::arg("closures"), py::arg("check"), py::arg("implies"),
        py::arg("explain"), py::arg("max_keys"), py::arg("notation"));
  m.def("keys", &fdkeys::candidate_keys_of, py::arg("dependencies"),
        py::arg("relation"));
  m.def("closure", &fdkeys::closure_of, py::arg("attributes"),
        py::arg("dependencies"));
  m.def("discover", &fdkeys::discover_table, py::arg("columns"),
        py::arg("codes"), py::arg("rows"), py::arg("max_lhs"),
        py::arg("threads"), py::arg("error"));
  m.def("check", &fdkeys::check_table, py::arg("columns"), py::arg("codes"),
        py::arg("rows"), py::arg("text"));
  m.attr("version") = FDKEYS_VERSION;
}
