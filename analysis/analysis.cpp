// analysis.cpp - From the notation's text and the option values to the
// written report.
//
// Order of the checks: option values that are malformed are refused before
// the input is looked at; then the input is read (an early end is reported
// as such); then the values are held against the relation read.

#include "analysis/analysis.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "analysis/json_writer.h"
#include "analysis/notation_warnings.h"
#include "analysis/option_values.h"
#include "analysis/report.h"
#include "analysis/sql_writer.h"
#include "analysis/text_writer.h"
#include "engine/from_text.h"
#include "engine/notation_names.h"
#include "engine/projection.h"

namespace fdkeys {

namespace {

struct parsed_options {
  std::optional<name_list> relation;
  std::vector<name_list> closures;
  std::optional<std::vector<name_list>> check;
  sql_options sql;
  std::vector<std::pair<name_list, name_list>> implications;
  std::optional<name_list> projection;
  std::string error;         // why error_option's value is refused
  std::string error_option;  // the option the error is about, without "--"
};

// Values are read in `kind`, the input's notation (before the input is
// read: the one asked for, names for auto, the most lenient).
parsed_options parse_options(const analysis_request& request,
                             notation_kind kind) {
  parsed_options out;
  const auto refused = [&out](const char* option, const std::string& error) {
    out.error = error;
    out.error_option = option;
    return out;
  };
  if (request.relation) {
    auto value = parse_set(*request.relation, kind);
    if (!value.error.empty()) return refused("relation", value.error);
    out.relation = std::move(value.value);
  }
  for (const std::string& text : request.closures) {
    auto value = parse_set(text, kind);
    if (!value.error.empty()) return refused("closure", value.error);
    out.closures.push_back(std::move(value.value));
  }
  if (request.check) {
    auto value = parse_parts(*request.check, kind);
    if (!value.error.empty()) return refused("check", value.error);
    out.check = std::move(value.value);
  }
  if (request.sql) {
    // A keys-only report has no decomposition to write; a command line
    // refuses the pair in its own words before it asks.
    if (request.keys_only) {
      return refused("sql", "a keys-only report has no tables to write");
    }
    out.sql.decomposition = request.decomposition;
    out.sql.dialect = request.dialect;
    out.sql.table = request.sql_table;
  }
  for (const std::string& text : request.implications) {
    auto value = parse_dependency(text, kind);
    if (!value.error.empty()) return refused("implies", value.error);
    out.implications.push_back(std::move(value.value));
  }
  if (request.projection) {
    auto value = parse_set(*request.projection, kind);
    if (!value.error.empty()) return refused("project", value.error);
    out.projection = std::move(value.value);
  }
  return out;
}

// Where a text ends, as FILE:LINE:COLUMN gives it (the column of the place
// after the last byte).
std::string end_place(const std::string& text) {
  std::size_t line = 1, column = 1;
  for (char c : text) {
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// The first attribute of s (the dependencies' names, in order) that the
// relation leaves out, or "".
std::string outside_relation(const schema& s, const name_list& relation) {
  const std::set<std::string> allowed(relation.begin(), relation.end());
  for (const std::string& name : s.names()) {
    if (allowed.count(name) == 0) return name;
  }
  return std::string();
}

// Notation names of the names notation's words, to the names as written.
using name_aliases = std::map<std::string, std::string>;

// The relation over the names as written. Ids follow their byte order, as
// for every schema, so sets are listed (and the dependencies, the cover and
// the parts computed) in the order of the names the reader sees: a report
// read back gives the same report.
schema with_names_as_written(const schema& s, const name_aliases& aliases) {
  std::vector<std::string> names;
  names.reserve(s.attribute_count());
  for (const std::string& name : s.names()) {
    const auto written = aliases.find(name);
    names.push_back(written == aliases.end() ? name : written->second);
  }
  schema out(names);
  std::vector<attribute_id> id(names.size());
  for (attribute_id a = 0; a < names.size(); ++a) id[a] = *out.find(names[a]);
  dependency_list moved;
  moved.reserve(s.dependencies().size());
  for (const dependency& d : s.dependencies()) {
    dependency copy{out.empty_set(), out.empty_set()};
    for (attribute_id a : d.lhs.members()) copy.lhs.insert(id[a]);
    for (attribute_id a : d.rhs.members()) copy.rhs.insert(id[a]);
    moved.push_back(std::move(copy));
  }
  std::sort(moved.begin(), moved.end(), dependency_order());
  out.reserve_dependencies(moved.size());
  for (dependency& d : moved) out.add_dependency(d.lhs, d.rhs);
  return out;
}

// The names as a set of s, or the first name that is not an attribute. A
// notation name stands for its name as written.
std::optional<attribute_set> to_set(const schema& s, const name_list& names,
                                    std::string& unknown,
                                    const name_aliases& aliases = {}) {
  attribute_set x = s.empty_set();
  for (const std::string& name : names) {
    auto id = s.find(name);
    if (!id) {
      const auto written = aliases.find(name);
      if (written != aliases.end()) id = s.find(written->second);
    }
    if (!id) {
      unknown = name;
      return std::nullopt;
    }
    x.insert(*id);
  }
  return x;
}

// The searches inside parts share one bound in all: a decomposition has at
// most about |U| parts, so each part's search gets 2^20 subsets on small
// relations and less as U grows (2^(20 - log2 |U|), never below 2^10).
// Past that, the BCNF section says it is not exact rather than run on. A
// budget below |U| would not even cover the single attributes of a large
// part and sends the search to its slow way out: never less than that.
decomposition_limits limits_for(const schema& s) {
  std::size_t log2_size = 0;
  while ((std::size_t{1} << log2_size) < s.attribute_count()) ++log2_size;
  decomposition_limits limits;
  limits.exact_part_size = std::max(
      log2_size,
      std::clamp<std::size_t>(log2_size < 20 ? 20 - log2_size : 0, 10, 20));
  return limits;
}

analysis_outcome refuse(analysis_outcome outcome, std::string error,
                        std::string option = "") {
  outcome.status = analysis_status::bad_request;
  outcome.error = std::move(error);
  outcome.error_option = std::move(option);
  return outcome;
}

// Refused for the value of `option`: the reason alone, the caller names the
// option in its own terms.
analysis_outcome refuse_value(analysis_outcome outcome, std::string reason,
                              std::string option) {
  outcome = refuse(std::move(outcome), std::move(reason), std::move(option));
  outcome.error_of_value = true;
  return outcome;
}

// Before the input is read its notation is known only when asked for; auto
// checks the values as names, the notation that takes the most.
notation_kind kind_before_reading(const std::string& notation) {
  if (notation == "braces") return notation_kind::braces;
  if (notation == "letters") return notation_kind::letters;
  return notation_kind::names;
}

// The words typed beside an input in the names notation, named as the
// input's own words were; a word the input does not hold gets its name by
// the same rule.
class word_namer {
 public:
  explicit word_namer(const std::vector<renamed_attribute>& renamed) {
    for (const renamed_attribute& r : renamed) names_[r.original] = r.name;
  }
  std::string operator()(std::string_view word) const {
    std::string typed(word);
    if (auto it = names_.find(typed); it != names_.end()) return it->second;
    if (is_notation_name(typed)) return typed;
    return notation_names({typed}).front();
  }
  void rename(name_list& names) const {
    for (std::string& name : names) name = (*this)(name);
  }

 private:
  std::map<std::string, std::string> names_;
};

void rename_words(parsed_options& options, const word_namer& namer) {
  if (options.relation) namer.rename(*options.relation);
  for (name_list& names : options.closures) namer.rename(names);
  if (options.check) {
    for (name_list& names : *options.check) namer.rename(names);
  }
  for (auto& [lhs, rhs] : options.implications) {
    namer.rename(lhs);
    namer.rename(rhs);
  }
  if (options.projection) namer.rename(*options.projection);
}

}  // namespace

std::optional<value_refusal> option_value_error(
    const analysis_request& request) {
  parsed_options options =
      parse_options(request, kind_before_reading(request.notation));
  if (options.error.empty()) return std::nullopt;
  return value_refusal{std::move(options.error_option),
                       std::move(options.error)};
}

analysis_outcome analyse(const analysis_request& request, bool want_text,
                         bool want_json) {
  analysis_outcome outcome;
  parsed_options options =
      parse_options(request, kind_before_reading(request.notation));
  if (!options.error.empty()) {
    return refuse_value(std::move(outcome), std::move(options.error),
                        std::move(options.error_option));
  }

  notation_reading reading = read_notation(request.input, request.notation);
  outcome.notation = reading.kind;
  if (!reading.ok) {
    outcome.status = analysis_status::notation_error;
    outcome.error = std::move(reading.error);
    outcome.error_line = reading.line;
    outcome.error_column = reading.column;
    return outcome;
  }
  outcome.notation_summary = std::move(reading.summary);
  outcome.renamed = std::move(reading.renamed);
  // The braces notation's traps are the input's own; text made from the
  // other notations has none.
  const bool braces = reading.kind == notation_kind::braces;
  if (braces) outcome.warnings = scan_notation(request.input).warnings;
  text_reading read;
  if (reading.has_lists) {
    read.complete = true;
    read.relation = schema_from_lists(std::move(reading.lists));
  } else {
    read = schema_from_text(braces ? std::string_view(request.input)
                                   : std::string_view(reading.braces_text));
  }
  std::string().swap(reading.braces_text);  // read: no need to hold it on
  outcome.reader_notices = std::move(read.notices);
  if (!read.complete) {
    if (!reading.hint.empty()) {
      outcome.warnings.push_back(
          {reading.line, reading.column, std::move(reading.hint)});
    }
    outcome.status = analysis_status::incomplete_input;
    outcome.error =
        "input ended before the terminating '.' (a dependency set ends "
        "with a full stop)";
    return outcome;
  }
  schema relation = std::move(read.relation);

  // The values again, now in the notation the input was read in.
  options = parse_options(request, reading.kind);
  if (!options.error.empty()) {
    return refuse_value(std::move(outcome), std::move(options.error),
                        std::move(options.error_option));
  }
  const word_namer namer(outcome.renamed);
  if (reading.kind == notation_kind::names) rename_words(options, namer);

  if (options.relation) {
    const std::string missing = outside_relation(relation, *options.relation);
    if (!missing.empty()) {
      return refuse(
          std::move(outcome),
          "the dependencies name " + missing + ", which is not in --relation",
          "relation");
    }
    relation = with_attributes(relation, *options.relation);
  }
  name_aliases aliases;
  const bool names_notation = reading.kind == notation_kind::names;
  if (names_notation) {
    for (const renamed_attribute& a : reading.as_written) {
      aliases.emplace(a.name, a.original);
      options.sql.column_order.push_back(a.original);
    }
    relation = with_names_as_written(relation, aliases);
  }

  report_request wanted;
  wanted.limits = limits_for(relation);
  wanted.keys_only = request.keys_only;
  wanted.explain = request.explain;
  wanted.max_keys = request.max_keys;
  wanted.progress = request.progress;
  // The keys are held about three times (the search's table, the sorted
  // list, the report's text): bounded by their count, before they are
  // found. Every key found passes through the progress call.
  bool keys_out_of_memory = false;
  if (request.memory_limit != 0) {
    const std::size_t per_key = 256 + 8 * relation.attribute_count();
    const std::size_t most_keys =
        std::max<std::size_t>(1, request.memory_limit / per_key);
    wanted.progress = [&request, most_keys,
                       &keys_out_of_memory](std::size_t found) {
      if (found > most_keys) {
        keys_out_of_memory = true;
        return false;
      }
      return !request.progress || request.progress(found);
    };
  }
  std::string unknown;
  for (const name_list& names : options.closures) {
    auto x = to_set(relation, names, unknown, aliases);
    if (!x) {
      return refuse_value(std::move(outcome),
                          unknown + " is not an attribute of the relation",
                          "closure");
    }
    wanted.closures.push_back(std::move(*x));
  }
  if (options.check) {
    std::vector<attribute_set> parts;
    attribute_set covered = relation.empty_set();
    for (const name_list& names : *options.check) {
      auto x = to_set(relation, names, unknown, aliases);
      if (!x) {
        return refuse_value(std::move(outcome),
                            unknown + " is not an attribute of the relation",
                            "check");
      }
      covered |= *x;
      parts.push_back(std::move(*x));
    }
    if (covered != relation.all()) {
      const attribute_set left_out = relation.all() - covered;
      std::string names;
      for (attribute_id a = left_out.first(); a != attribute_set::npos;
           a = left_out.next(a)) {
        names += names.empty() ? "" : ",";
        names += relation.name(a);
      }
      return refuse_value(
          std::move(outcome),
          "the parts do not cover the relation: {" + names + "} is in no part",
          "check");
    }
    wanted.check = std::move(parts);
  }

  // Column types name attributes: read against the relation, before the
  // report is computed.
  if (request.sql && request.sql_types) {
    column_types types = parse_column_types(
        *request.sql_types, request.sql_types_source, relation, &aliases);
    if (!types.error.empty()) {
      return refuse(std::move(outcome), std::move(types.error));
    }
    options.sql.types = std::move(types.types);
  }
  for (const auto& [lhs, rhs] : options.implications) {
    auto x = to_set(relation, lhs, unknown, aliases);
    auto y = x ? to_set(relation, rhs, unknown, aliases) : std::nullopt;
    if (!y) {
      return refuse_value(std::move(outcome),
                          unknown + " is not an attribute of the relation",
                          "implies");
    }
    wanted.implications.push_back({std::move(*x), std::move(*y)});
  }
  if (options.projection) {
    auto x = to_set(relation, *options.projection, unknown, aliases);
    if (!x) {
      return refuse_value(std::move(outcome),
                          unknown + " is not an attribute of the relation",
                          "project");
    }
    wanted.projection = std::move(*x);
    wanted.projection_budget = projection_limits_for(relation);
  }
  if (request.equivalent_input) {
    const std::string& text = *request.equivalent_input;
    // In the input's notation, its words named as the input's were; braces
    // are read in every notation.
    notation_reading second_reading;
    // Its own words beside the input's, so that they too are reported as
    // written.
    name_aliases second_aliases = aliases;
    if (!braces) {
      second_reading =
          read_notation_named(text, reading.kind, [&](std::string_view word) {
            std::string name = namer(word);
            if (names_notation) second_aliases.emplace(name, word);
            return name;
          });
      if (!second_reading.ok) {
        outcome.equivalent_error_line = second_reading.line;
        outcome.equivalent_error_column = second_reading.column;
        return refuse(std::move(outcome),
                      request.equivalent_name + ":" +
                          std::to_string(second_reading.line) + ":" +
                          std::to_string(second_reading.column) + ": " +
                          second_reading.error,
                      "equivalent");
      }
    }
    const bool second_braces = second_reading.kind == notation_kind::braces;
    if (second_braces)
      outcome.equivalent_warnings = scan_notation(text).warnings;
    text_reading second = schema_from_text(
        second_braces ? std::string_view(text)
                      : std::string_view(second_reading.braces_text));
    if (!second.complete) {
      outcome.status = analysis_status::incomplete_input;
      outcome.error_option = "equivalent";
      outcome.error = request.equivalent_name + ":" + end_place(text) +
                      ": input ended before the terminating '.' (a "
                      "dependency set ends with a full stop)";
      return outcome;
    }
    // FILE2 is braces: its notation names stand for the names as written.
    wanted.second = with_names_as_written(second.relation, second_aliases);
  }

  report r = compute_report(std::move(relation), wanted);
  r.names_notation = names_notation;
  outcome.keys_complete = r.keys.complete;
  outcome.keys_out_of_memory = keys_out_of_memory;
  if (request.sql) {
    sql_script script = write_sql(r, options.sql);
    outcome.sql = std::move(script.text);
    outcome.sql_error = std::move(script.error);
    outcome.sql_error_option = std::move(script.error_option);
  }
  if (want_text) outcome.text = write_text(r);
  if (want_json) {
    const json_input input{
        outcome.notation, &outcome.renamed,
        request.sql && outcome.sql_error.empty() ? &outcome.sql : nullptr};
    outcome.json = write_json(
        r, request.warnings_in_json ? &outcome.warnings : nullptr, &input);
  }
  return outcome;
}

}  // namespace fdkeys
