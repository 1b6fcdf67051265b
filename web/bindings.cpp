// bindings.cpp - The WebAssembly entry point: one request in, one outcome
// out, both as JSON text, so the worker needs no knowledge of C++ types.
//
// Request:  {"input": "...", "relation": "{A}" | null, "closures": ["{A}"],
//            "check": "..." | null, "explain": false, "max_keys": 0,
//            "text": false, "notation": "auto" | "braces" | "letters" |
//            "names", "sql": {"dialect": "sqlite" | "postgresql",
//            "decomposition": "3nf" | "bcnf", "table": "source",
//            "types": "<a --types file>" | absent} | null,
//            "implications": ["{A} -> {B}"],
//            "second": "<a second set, for equivalence>" | null,
//            "project": "{A,B}" | null}
// Outcome:  {"status": "ok" | "incomplete_input" | "bad_request" |
//            "notation_error" | "internal_error", "error": "...",
//            "warnings": [{"line", "column", "message"}],
//            "second_warnings": [the same, of the second set],
//            "keys_complete": true, "text": "...",
//            "json": "<the report's JSON, exactly as fdnormal --json writes
//            it>", "notation": "braces" | "letters" | "names", "reading": "read
//            as ..." | "", "renamed": [{"name", "original"}], "error_line": 0,
//            "error_column": 0, "sql": "<the script of fdnormal --sql>",
//            "sql_error": "..."}
//           (a "notation_error" also places its error by line and column;
//           "error_option" names the option a "bad_request" is about:
//           "relation", "closure", "check", "implies", "project",
//           "equivalent" or ""; "second_error_line" and
//           "second_error_column" place an error in the second set)
//
// Exercise: {"seed": "7" (decimal text: a JavaScript number holds only 53
//            bits), "attributes": 5, "dependencies": 4, "form": "2NF" | null,
//            "keys": 2 | null}
// Outcome:  {"status": "ok" | "refused" | "bad_request" | "internal_error",
//            "error": "...", "text": "<exactly what fdexercise writes>"}
//
// Discover: {"csv": "<the table as CSV>", "name": "<stdin>", "delimiter":
//            ",", "header": true, "nulls": "equal" | "distinct",
//            "max_lhs": 0, "max_rows": 100000, "max_columns": 64}
// Outcome:  {"status": "ok" | "refused" | "bad_request" | "internal_error",
//            "error": "...", "json": "<exactly fddiscover --json's line>",
//            "text": "<fddiscover's notation>", "types": "<what fddiscover
//            --types writes>", "complete": true}

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "discovery/discover_report.h"
#include "discovery/discovery.h"
#include "discovery/table.h"
#include "exercise/exercise.h"

namespace fdkeys {
namespace {

using nlohmann::json;

// The worker posts one progress message per call; a key search can find
// tens of thousands of keys a second, so most calls are dropped.
constexpr double progress_interval_ms = 100.0;

// Names are ASCII, but an error may quote any byte of the input: never let
// invalid UTF-8 turn an answer into an exception.
std::string to_text(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<std::string> optional_string(const json& request,
                                           const char* member) {
  auto it = request.find(member);
  if (it == request.end() || it->is_null()) return std::nullopt;
  return it->get<std::string>();
}

/// A request value refused before the analysis runs; answered as the
/// analysis answers a malformed option value.
struct refused_request : std::runtime_error {
  using std::runtime_error::runtime_error;
};

analysis_request request_from_json(const json& request) {
  analysis_request result;
  result.input = request.at("input").get<std::string>();
  result.source_name = "input";
  result.relation = optional_string(request, "relation");
  result.check = optional_string(request, "check");
  if (auto it = request.find("closures"); it != request.end()) {
    result.closures = it->get<std::vector<std::string>>();
  }
  result.explain = request.value("explain", false);
  result.max_keys = request.value("max_keys", std::size_t{0});
  result.notation = request.value("notation", std::string("auto"));
  if (auto it = request.find("sql"); it != request.end() && it->is_object()) {
    result.sql = true;
    const std::string dialect = it->value("dialect", std::string("sqlite"));
    const std::string decomposition =
        it->value("decomposition", std::string("3nf"));
    const std::optional<sql_dialect> named_dialect = dialect_named(dialect);
    const std::optional<sql_decomposition> named_decomposition =
        decomposition_named(decomposition);
    // The page names its choices as fdnormal's options do.
    if (!named_decomposition) {
      throw refused_request("--decomposition: 3nf or bcnf, not '" +
                            decomposition + "'");
    }
    if (!named_dialect) {
      throw refused_request("--dialect: sqlite or postgresql, not '" + dialect +
                            "'");
    }
    result.decomposition = *named_decomposition;
    result.dialect = *named_dialect;
    result.sql_table = it->value("table", std::string("source"));
    // fddiscover --types' lines, for the columns' SQL types.
    if (auto types = it->find("types");
        types != it->end() && types->is_string()) {
      result.sql_types = types->get<std::string>();
      result.sql_types_source = "column types";
    }
  }
  if (auto it = request.find("implications"); it != request.end()) {
    result.implications = it->get<std::vector<std::string>>();
  }
  result.equivalent_input = optional_string(request, "second");
  result.equivalent_name = "second set";
  result.projection = optional_string(request, "project");
  return result;
}

const char* status_name(analysis_status status) {
  switch (status) {
    case analysis_status::ok:
      return "ok";
    case analysis_status::incomplete_input:
      return "incomplete_input";
    case analysis_status::bad_request:
      return "bad_request";
    case analysis_status::notation_error:
      return "notation_error";
  }
  return "internal_error";
}

json warning_list(const std::vector<notation_warning>& list) {
  json warnings = json::array();
  for (const notation_warning& w : list) {
    warnings.push_back(
        {{"line", w.line}, {"column", w.column}, {"message", w.message}});
  }
  return warnings;
}

// The page words a refused value as fdnormal does: "--OPTION: WHY".
std::string value_refused(const std::string& option, const std::string& why) {
  return "--" + option + ": " + why;
}

std::string error_text(const analysis_outcome& outcome) {
  if (!outcome.error_of_value) return outcome.error;
  return value_refused(outcome.error_option, outcome.error);
}

std::string sql_error_text(const analysis_outcome& outcome) {
  if (outcome.sql_error_option.empty()) return outcome.sql_error;
  return value_refused(outcome.sql_error_option, outcome.sql_error);
}

json outcome_to_json(const analysis_outcome& outcome) {
  json renamed = json::array();
  for (const renamed_attribute& r : outcome.renamed) {
    renamed.push_back({{"name", r.name}, {"original", r.original}});
  }
  return {{"status", status_name(outcome.status)},
          {"error", error_text(outcome)},
          {"warnings", warning_list(outcome.warnings)},
          {"second_warnings", warning_list(outcome.equivalent_warnings)},
          {"keys_complete", outcome.keys_complete},
          {"text", outcome.text},
          {"json", outcome.json},
          {"notation", notation_word(outcome.notation)},
          {"reading", outcome.notation_summary},
          {"renamed", std::move(renamed)},
          {"error_line", outcome.error_line},
          {"error_column", outcome.error_column},
          {"error_option", outcome.error_option},
          {"second_error_line", outcome.equivalent_error_line},
          {"second_error_column", outcome.equivalent_error_column},
          {"sql", outcome.sql},
          {"sql_error", sql_error_text(outcome)}};
}

json failure(const char* status, const std::string& error) {
  return {{"status", status},
          {"error", error},
          {"warnings", json::array()},
          {"keys_complete", false},
          {"text", ""},
          {"json", ""},
          {"notation", "braces"},
          {"reading", ""},
          {"renamed", json::array()},
          {"error_line", 0},
          {"error_column", 0},
          {"error_option", ""},
          {"sql", ""},
          {"sql_error", ""}};
}

/// on_progress(keys_found) is called at most every progress_interval_ms.
std::string analyse_json(const std::string& request_text,
                         emscripten::val on_progress) {
  try {
    json request_object;
    analysis_request request;
    bool want_text = false;
    try {
      request_object = json::parse(request_text);
      request = request_from_json(request_object);
      want_text = request_object.value("text", false);
    } catch (const json::exception& e) {
      return to_text(failure("bad_request",
                             std::string("malformed request: ") + e.what()));
    } catch (const refused_request& e) {
      analysis_outcome refused;
      refused.status = analysis_status::bad_request;
      refused.error = e.what();
      return to_text(outcome_to_json(refused));
    }
    if (on_progress.typeOf().as<std::string>() == "function") {
      double last_report = emscripten_get_now();
      request.progress = [on_progress, last_report](std::size_t keys) mutable {
        double now = emscripten_get_now();
        if (now - last_report >= progress_interval_ms) {
          last_report = now;
          on_progress(static_cast<double>(keys));
        }
        return true;
      };
    }
    return to_text(outcome_to_json(analyse(request, want_text, true)));
  } catch (const std::bad_alloc&) {
    return to_text(failure("internal_error", "out of memory"));
  } catch (const std::exception& e) {
    return to_text(failure("internal_error", e.what()));
  }
}

json exercise_failure(const char* status, const std::string& error) {
  return {{"status", status}, {"error", error}, {"text", ""}};
}

exercise_request exercise_request_from_json(const json& request) {
  exercise_request result;
  const std::optional<std::uint64_t> seed =
      seed_from_text(request.at("seed").get<std::string>());
  if (!seed) throw std::invalid_argument("seed: not a whole number below 2^64");
  result.seed = *seed;
  result.attributes = request.value("attributes", result.attributes);
  result.dependencies = request.value("dependencies", result.dependencies);
  if (const std::optional<std::string> form =
          optional_string(request, "form")) {
    result.form = normal_form_from_name(*form);
    if (!result.form) {
      throw std::invalid_argument("form: not 1NF, 2NF, 3NF or BCNF");
    }
  }
  if (auto it = request.find("keys"); it != request.end() && !it->is_null()) {
    result.keys = it->get<std::size_t>();
  }
  return result;
}

/// One exercise, written exactly as fdexercise writes it for the same seed.
std::string exercise_json(const std::string& request_text) {
  try {
    exercise_request request;
    try {
      request = exercise_request_from_json(json::parse(request_text));
    } catch (const std::exception& e) {
      return to_text(exercise_failure(
          "bad_request", std::string("malformed request: ") + e.what()));
    }
    if (const std::string why = request_out_of_range(request); !why.empty()) {
      return to_text(exercise_failure("bad_request", why));
    }
    if (const std::string why = impossible_request(request); !why.empty()) {
      return to_text(exercise_failure(
          "refused", "no schema has these properties: " + why));
    }
    const exercise_sheet sheet = make_exercises(request);
    if (!sheet.ok) return to_text(exercise_failure("refused", sheet.error));
    return to_text(
        {{"status", "ok"},
         {"error", ""},
         {"text", exercise_text(sheet.exercises.front(), request.seed)}});
  } catch (const std::bad_alloc&) {
    return to_text(exercise_failure("internal_error", "out of memory"));
  } catch (const std::exception& e) {
    return to_text(exercise_failure("internal_error", e.what()));
  }
}

// ---- A table in: CSV as fddiscover reads it ----------------------------

// A page holds the table twice (the text and the codes) in a 32-bit heap.
constexpr std::size_t page_memory_limit = std::size_t{1} << 30;

struct page_table_limits {
  std::size_t rows = 100000;
  std::size_t columns = 64;
};

std::string count_text(std::size_t n, const char* one, const char* many) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, ",");
  }
  return digits + " " + (n == 1 ? one : many);
}

std::string limit_text(const page_table_limits& limits) {
  return "the page takes at most " + count_text(limits.rows, "row", "rows") +
         " of " + count_text(limits.columns, "column", "columns") +
         " (fddiscover takes larger tables)";
}

// RFC 4180 as fddiscover's reader takes it: fields quoted or not, doubled
// quotes, records ending in LF, CRLF or CR, blank lines skipped, a UTF-8 byte
// order mark dropped, an empty field NULL, every record as long as the
// first. Faults say LINE:COLUMN (bytes from 1).
class page_csv_reader {
 public:
  page_csv_reader(std::string_view text, char delimiter, bool header,
                  null_rule nulls, page_table_limits limits)
      : text_(text),
        delimiter_(delimiter),
        header_(header),
        nulls_(nulls),
        limits_(limits) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") position_ = 3;
  }

  // The table, or false with error() saying why (refused() when too large).
  bool read(source_table& table) {
    std::vector<std::optional<std::string>> record;
    while (position_ < text_.size()) {
      if (at_line_end()) {  // a blank line
        skip_line_end();
        continue;
      }
      record_line_ = line_;
      if (!read_record(record)) return false;
      if (!take(record, table)) return false;
    }
    if (!builder_) {
      // After "NAME:", as fddiscover writes it.
      return fail(std::string(" empty file") +
                  (header_ ? ": no header row" : ": no rows"));
    }
    table.types = builder_->types();
    table.cells = builder_->finish();
    return true;
  }
  const std::string& error() const { return error_; }
  bool refused() const { return refused_; }

 private:
  bool at_line_end() const {
    return text_[position_] == '\n' || text_[position_] == '\r';
  }
  void skip_line_end() {
    if (text_[position_] == '\r' && position_ + 1 < text_.size() &&
        text_[position_ + 1] == '\n') {
      ++position_;
    }
    ++position_;
    ++line_;
    line_start_ = position_;
  }
  std::string place() const {
    return std::to_string(line_) + ":" +
           std::to_string(position_ - line_start_ + 1) + ": ";
  }
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool read_record(std::vector<std::optional<std::string>>& record) {
    record.clear();
    for (;;) {
      std::string field;
      if (position_ < text_.size() && text_[position_] == '"') {
        ++position_;
        for (;;) {
          if (position_ >= text_.size()) {
            return fail(place() + "the input ends inside a quoted field of " +
                        (record_count_ == 0 && header_
                             ? std::string("the header")
                             : "row " + std::to_string(row_number())) +
                        " (line " + std::to_string(record_line_) + ")");
          }
          const char c = text_[position_];
          if (c == '"') {
            if (position_ + 1 < text_.size() && text_[position_ + 1] == '"') {
              field += '"';
              position_ += 2;
              continue;
            }
            ++position_;
            break;
          }
          if (c == '\n') {
            ++line_;
            line_start_ = position_ + 1;
          }
          field += c;
          ++position_;
        }
        if (position_ < text_.size() && text_[position_] != delimiter_ &&
            !at_line_end()) {
          return fail(place() + "malformed CSV: '" +
                      std::string(1, text_[position_]) +
                      "' after the closing quote of a field");
        }
      } else {
        while (position_ < text_.size() && text_[position_] != delimiter_ &&
               !at_line_end()) {
          if (text_[position_] == '"') {
            return fail(place() +
                        "malformed CSV: '\"' inside an unquoted field (quote "
                        "the field, double the quote)");
          }
          field += text_[position_++];
        }
      }
      if (field.empty()) {  // quoted or not, an empty field is NULL
        record.emplace_back();
      } else {
        record.emplace_back(std::move(field));
      }
      if (position_ < text_.size() && text_[position_] == delimiter_) {
        ++position_;
        continue;
      }
      if (position_ < text_.size()) skip_line_end();
      return true;
    }
  }

  // The record being read, counted as fddiscover counts rows.
  std::size_t row_number() const {
    return header_ ? record_count_ : record_count_ + 1;
  }

  bool take(const std::vector<std::optional<std::string>>& record,
            source_table& table) {
    if (!builder_) {
      if (record.size() > limits_.columns) {
        refused_ = true;
        return fail("the table has " +
                    count_text(record.size(), "column", "columns") + "; " +
                    limit_text(limits_));
      }
      builder_ = std::make_unique<table_builder>(record.size(), nulls_,
                                                 page_memory_limit);
      for (std::size_t c = 0; c < record.size(); ++c) {
        table.names.push_back(header_ ? record[c].value_or("")
                                      : "C" + std::to_string(c + 1));
      }
      if (header_) {
        ++record_count_;
        return true;
      }
    } else {
      if (record.size() != builder_->columns()) {
        return fail(std::to_string(record_line_) + ": row " +
                    std::to_string(row_number()) + " has " +
                    std::to_string(record.size()) +
                    (record.size() == 1 ? " field; " : " fields; ") +
                    (header_ ? "the header has " : "row 1 has ") +
                    std::to_string(builder_->columns()));
      }
    }
    if (row_number() > limits_.rows) {
      refused_ = true;
      return fail("the table has more than " +
                  count_text(limits_.rows, "row", "rows") + "; " +
                  limit_text(limits_));
    }
    for (std::size_t c = 0; c < record.size(); ++c) {
      const bool added =
          record[c] ? builder_->add(c, *record[c]) : builder_->add_null(c);
      if (!added) return fail("the table needs more memory than the page has");
    }
    ++record_count_;
    return true;
  }

  std::string_view text_;
  char delimiter_;
  bool header_;
  null_rule nulls_;
  page_table_limits limits_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
  std::size_t record_line_ = 1;
  std::size_t record_count_ = 0;  // the header included
  std::unique_ptr<table_builder> builder_;
  std::string error_;
  bool refused_ = false;
};

json discover_failure(const char* status, const std::string& error) {
  return {{"status", status},
          {"error", error},
          {"json", ""},
          {"text", ""},
          {"complete", false}};
}

/// on_progress(phase, candidates_checked) now and then during the search.
std::string discover_json(const std::string& request_text,
                          emscripten::val on_progress) {
  try {
    json request;
    std::string csv, name, delimiter, nulls;
    bool header = true;
    std::size_t max_lhs = 0;
    page_table_limits limits;
    try {
      request = json::parse(request_text);
      csv = request.at("csv").get<std::string>();
      name = request.value("name", std::string("<stdin>"));
      delimiter = request.value("delimiter", std::string(","));
      header = request.value("header", true);
      nulls = request.value("nulls", std::string("equal"));
      max_lhs = request.value("max_lhs", std::size_t{0});
      limits.rows = request.value("max_rows", limits.rows);
      limits.columns = request.value("max_columns", limits.columns);
    } catch (const json::exception& e) {
      return to_text(discover_failure(
          "bad_request", std::string("malformed request: ") + e.what()));
    }
    if (delimiter.size() != 1 || delimiter == "\"" || delimiter == "\n" ||
        delimiter == "\r") {
      return to_text(
          discover_failure("bad_request",
                           "the delimiter is one character, not a quote or a "
                           "line break"));
    }
    if (nulls != "equal" && nulls != "distinct") {
      return to_text(
          discover_failure("bad_request", "nulls: equal or distinct"));
    }
    const null_rule rule =
        nulls == "equal" ? null_rule::equal : null_rule::distinct;
    page_csv_reader reader(csv, delimiter[0], header, rule, limits);
    source_table table;
    if (!reader.read(table)) {
      return to_text(discover_failure(
          reader.refused() ? "refused" : "bad_request",
          reader.refused() ? reader.error() : name + ":" + reader.error()));
    }
    if (header) {
      if (const std::string bad =
              column_names_error(table.names, true, name + ": the header");
          !bad.empty()) {
        return to_text(discover_failure("bad_request", bad));
      }
    }
    discovery_options options;
    options.threads = 1;  // no threads in the page's module
    options.max_lhs = max_lhs;
    if (on_progress.typeOf().as<std::string>() == "function") {
      double last_report = emscripten_get_now();
      options.progress = [on_progress,
                          last_report](const discovery_progress& p) mutable {
        const double now = emscripten_get_now();
        if (now - last_report >= progress_interval_ms) {
          last_report = now;
          on_progress(std::string(p.phase),
                      static_cast<double>(p.candidates_checked));
        }
        return true;
      };
    }
    discovery_report report;
    report.source = {"csv", name, name};
    report.rows = table.cells.rows;
    report.nulls = rule;
    report.max_lhs = max_lhs;
    report.originals = std::move(table.names);
    report.types = std::move(table.types);
    report.result = discover(std::move(table.cells), options);
    return to_text({{"status", "ok"},
                    {"error", ""},
                    {"json", json_output(report)},
                    {"text", text_output(report)},
                    {"types", types_output(report)},
                    {"complete", report.result.complete}});
  } catch (const std::bad_alloc&) {
    return to_text(discover_failure("internal_error", "out of memory"));
  } catch (const std::exception& e) {
    return to_text(discover_failure("internal_error", e.what()));
  }
}

}  // namespace
}  // namespace fdkeys

EMSCRIPTEN_BINDINGS(fdnormal) {
  emscripten::function("analyse", &fdkeys::analyse_json);
  emscripten::function("exercise", &fdkeys::exercise_json);
  emscripten::function("discover", &fdkeys::discover_json);
}
