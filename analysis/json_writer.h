// json_writer.h - The report as one JSON object: the fdnormal contract.
//
// Members in the contract's order; a section that was not asked for is left
// out, one that needs every key is null when the key search stopped early.
// "explanation" (with explain) and "warnings" (when the caller passes them)
// are extras that appear only on request.

#ifndef FDKEYS_ANALYSIS_JSON_WRITER_H_
#define FDKEYS_ANALYSIS_JSON_WRITER_H_

#include <string>
#include <vector>

#include "analysis/notation_reader.h"
#include "analysis/notation_warnings.h"
#include "analysis/report.h"

namespace fdkeys {

/// How the input was read: "notation", and "names" for words renamed.
struct json_input {
  notation_kind notation = notation_kind::braces;
  const std::vector<renamed_attribute>* renamed = nullptr;
  const std::string* sql = nullptr;  // the script of --sql, as "sql"
};

/// The object on one line, with a final line break. warnings, when given,
/// become the "warnings" member; input gives "notation" ("braces" without
/// it), "names" and "sql".
std::string write_json(const report& r,
                       const std::vector<notation_warning>* warnings = nullptr,
                       const json_input* input = nullptr);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_JSON_WRITER_H_
