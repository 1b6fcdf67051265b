// analysis.h - The whole analysis of one dependency set, from the notation's
// text to the written report: what both fdnormal's main and the web page's
// bindings call.
//
// Takes the input and every option as plain values and gives back the
// report as text and as JSON, the notation warnings and any error; it knows
// no streams, files or command line, so it builds for WebAssembly as is.

#ifndef FDKEYS_ANALYSIS_ANALYSIS_H_
#define FDKEYS_ANALYSIS_ANALYSIS_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/notation_reader.h"
#include "analysis/notation_warnings.h"
#include "analysis/sql_writer.h"

namespace fdkeys {

struct analysis_request {
  std::string input;                    // the notation, as read
  std::string source_name = "-";        // FILE of FILE:LINE:COLUMN
  std::optional<std::string> relation;  // --relation SET
  std::vector<std::string> closures;    // --closure SET, each
  std::optional<std::string> check;     // --check PARTS
  bool keys_only = false;               // --keys
  bool explain = false;                 // --explain
  std::size_t max_keys = 0;             // --max-keys N; 0: no limit
  /// Called during the key search with the keys found so far; returning
  /// false stops it (the keys are then incomplete).
  std::function<bool(std::size_t keys_found)> progress;
  /// The bytes the key search may take (its keys, and the list and text
  /// written of them); it stops with keys_out_of_memory set before it
  /// would pass them. 0: no bound.
  std::size_t memory_limit = 0;
  /// Puts the notation warnings into the JSON as "warnings" too (the page
  /// shows them; the command line writes them on standard error).
  bool warnings_in_json = false;
  /// --notation: "braces", "letters", "names" or "auto".
  std::string notation = "auto";

  // --sql: the SQL script of a decomposition, in analysis_outcome::sql and
  // in the JSON as "sql".
  bool sql = false;
  // The words are read by the caller, with decomposition_named() and
  // dialect_named(), which can then refuse a wrong one in its own terms.
  sql_decomposition decomposition = sql_decomposition::synthesis_3nf;
  sql_dialect dialect = sql_dialect::sqlite;
  std::string sql_table = "source";       // --table NAME
  std::optional<std::string> sql_types;   // the text of --types FILE
  std::string sql_types_source = "-";     // FILE of FILE:LINE:COLUMN
  std::vector<std::string> implications;  // --implies "X -> Y", each
  /// --equivalent FILE2: its text and the name its places are given with.
  std::optional<std::string> equivalent_input;
  std::string equivalent_name = "-";
  std::optional<std::string> projection;  // --project SET
};

enum class analysis_status {
  ok,                // report written
  incomplete_input,  // input ended before the terminating '.'
  bad_request,       // a malformed or inconsistent option value
  notation_error     // the text does not read in its notation (at line,
                     // column)
};

struct analysis_outcome {
  analysis_status status = analysis_status::ok;
  std::string error;  // one line, without the program name, when not ok
  std::vector<notation_warning> warnings;
  std::vector<notation_warning> equivalent_warnings;  // of FILE2's text
  /// What the library's reader itself reports on std::cerr (its notice
  /// for each name cut at 80 characters), caught here instead: keyfind's
  /// own lines, for a caller that speaks as keyfind does (fdnormal --keys).
  std::string reader_notices;
  bool keys_complete = true;
  /// The key search stopped at memory_limit (keys_complete is false).
  bool keys_out_of_memory = false;
  std::string text;  // the report (or the key list with keys_only)
  std::string json;  // the JSON contract, one object
  /// How the input was read: the notation, the line that says so (empty for
  /// braces), the words renamed; error_line and error_column place a
  /// notation_error.
  notation_kind notation = notation_kind::braces;
  std::string notation_summary;
  std::vector<renamed_attribute> renamed;
  std::size_t error_line = 0;
  std::size_t error_column = 0;
  /// The option a bad_request (or the second set's incomplete_input) is
  /// about, without "--": "relation", "closure", "check", "implies",
  /// "project", "equivalent"; "" for the others. A page shows the error
  /// beside that field.
  std::string error_option;
  /// `error` says why error_option's value is refused, without naming the
  /// option: a command line writes it as "--OPTION: ERROR".
  bool error_of_value = false;
  /// Where in the second set's text a notation error stands (from 1).
  std::size_t equivalent_error_line = 0;
  std::size_t equivalent_error_column = 0;
  std::string sql;  // the script, when the request asked for it
  /// Why no script could be written for this relation (the report is
  /// whole all the same; fdnormal --sql makes it its error line), and the
  /// option it is about ("table", "sql"; a command line writes "--OPTION: "
  /// first), or "" when the line says all.
  std::string sql_error;
  std::string sql_error_option;
};

/// An option value refused: the option, without "--", and why (one line,
/// naming neither the program nor the option).
struct value_refusal {
  std::string option;
  std::string reason;
};

/// The first malformed option value of the request, if any. Needs no input,
/// so a caller can refuse a bad command line before it reads anything;
/// analyse() runs the same check first (and says it with error_of_value).
std::optional<value_refusal> option_value_error(
    const analysis_request& request);

/// Reads request.input as the library's reader does, computes the report and
/// writes it in the forms asked for.
analysis_outcome analyse(const analysis_request& request, bool want_text,
                         bool want_json);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_ANALYSIS_H_
