// bindings.cpp - The WebAssembly entry point: one request in, one outcome
// out, both as JSON text, so the worker needs no knowledge of C++ types.
//
// Request:  {"input": "...", "relation": "{A}" | null, "closures": ["{A}"],
//            "check": "..." | null, "explain": false, "max_keys": 0,
//            "text": false, "notation": "auto" | "braces" | "letters" |
//            "names", "sql": {"dialect": "sqlite" | "postgresql",
//            "decomposition": "3nf" | "bcnf", "table": "source"} | null,
//            "implications": ["{A} -> {B}"],
//            "second": "<a second set, for equivalence>" | null,
//            "project": "{A,B}" | null}
// Outcome:  {"status": "ok" | "incomplete_input" | "bad_request" |
//            "notation_error" | "internal_error", "error": "...",
//            "warnings": [{"line", "column", "message"}],
//            "second_warnings": [the same, of the second set],
//            "keys_complete": true, "text": "...",
//            "json": "<the report's JSON, exactly as fdnormal --json writes it>",
//            "notation": "braces" | "letters" | "names",
//            "reading": "read as ..." | "", "renamed": [{"name", "original"}],
//            "error_line": 0, "error_column": 0,
//            "sql": "<the script of fdnormal --sql>", "sql_error": "..."}
//           (a "notation_error" also places its error by line and column)
//
// Exercise: {"seed": "7" (decimal text: a JavaScript number holds only 53
//            bits), "attributes": 5, "dependencies": 4, "form": "2NF" | null,
//            "keys": 2 | null}
// Outcome:  {"status": "ok" | "refused" | "bad_request" | "internal_error",
//            "error": "...", "text": "<exactly what fdexercise writes>"}

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <exception>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/analysis.h"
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

json outcome_to_json(const analysis_outcome& outcome) {
  json renamed = json::array();
  for (const renamed_attribute& r : outcome.renamed) {
    renamed.push_back({{"name", r.name}, {"original", r.original}});
  }
  return {{"status", status_name(outcome.status)},
          {"error", outcome.error},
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
          {"sql", outcome.sql},
          {"sql_error", outcome.sql_error}};
}

json failure(const char* status, const std::string& error) {
  return {
      {"status", status},       {"error", error},   {"warnings", json::array()},
      {"keys_complete", false}, {"text", ""},       {"json", ""},
      {"notation", "braces"},   {"reading", ""},    {"renamed", json::array()},
      {"error_line", 0},        {"error_column", 0}, {"sql", ""},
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
      return to_text(failure(
          "bad_request", std::string("malformed request: ") + e.what()));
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

}  // namespace
}  // namespace fdkeys

EMSCRIPTEN_BINDINGS(fdnormal) {
  emscripten::function("analyse", &fdkeys::analyse_json);
  emscripten::function("exercise", &fdkeys::exercise_json);
}
