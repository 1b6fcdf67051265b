// fuzz_warnings.cpp - The notation warnings on arbitrary bytes.
//
// The warning scan and the reader into the engine's schema retrace the
// library's reader; whatever the bytes, they must end, complete exactly
// when the reader does, and see exactly the dependencies the reader stores
// (the schema the same as the adapter makes of them, the same notices); a name
// it says a word is split into is an attribute the reader stores. analyse()
// must then agree with the reader on completeness, report the scan's warnings,
// and write nothing itself, in the braces notation and in auto, which reads the
// same.

#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/notation_warnings.h"
#include "engine/from_library.h"
#include "engine/from_text.h"
#include "fuzz_check.h"
#include "library/fdsetio.h"
#include "oracle.h"

namespace {

oracle::dependency_list scanned(const fdkeys::notation_scan& scan) {
  oracle::dependency_list out;
  for (const fdkeys::scanned_dependency& d : scan.dependencies) {
    out.push_back({d.lhs, d.rhs});
  }
  return oracle::canonical(out);
}

bool same(const oracle::dependency_list& x, const oracle::dependency_list& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].left != y[i].left || x[i].right != y[i].right) return false;
  }
  return true;
}

// The names a split warning lists: "'w' is read as two attributes, A and
// B: ..." or "'w' is read as the one attribute A: ...".
std::vector<std::string> split_parts(const std::string& message) {
  std::vector<std::string> parts;
  // The quoted word may hold anything but the list's own names, which are
  // letters and digits: read the list from the end of the message.
  const std::size_t reason = message.rfind(": ");
  if (reason == std::string::npos ||
      message.find("' is read as ") == std::string::npos) {
    return parts;
  }
  for (const char* lead : {" attributes, ", " the one attribute "}) {
    const std::size_t at = message.rfind(lead, reason);
    if (at == std::string::npos) continue;
    const std::size_t begin = at + std::string(lead).size();
    if (begin > reason) continue;
    std::string list = message.substr(begin, reason - begin);
    if (list.find_first_of("'\\") != std::string::npos) continue;
    // "A, B and C": only the last " and " joins (a name may be "and").
    if (const std::size_t cut = list.rfind(" and "); cut != std::string::npos) {
      list.replace(cut, 5, ", ");
    }
    for (std::size_t start = 0;;) {
      const std::size_t comma = list.find(", ", start);
      parts.push_back(list.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 2;
    }
  }
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size > 4096) return 0;  // the property does not grow with the size
  const std::string text(reinterpret_cast<const char*>(data), size);
  caught_cerr().str("");

  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  const fdkeys::text_reading read = fdkeys::schema_from_text(text);
  FUZZ_CHECK(read.complete == !in.fail());
  FUZZ_CHECK(read.notices == caught_cerr().str());
  if (read.complete) {
    const fdkeys::schema adapted = fdkeys::schema_from_library(fs);
    FUZZ_CHECK(read.relation.names() == adapted.names());
    FUZZ_CHECK(read.relation.dependencies() == adapted.dependencies());
  }
  const fdkeys::notation_scan scan = fdkeys::scan_notation(text, true);
  FUZZ_CHECK(scan.complete == !in.fail());
  if (scan.complete) FUZZ_CHECK(same(scanned(scan), oracle::from_model(fs)));
  std::set<std::string> attributes;
  for (const oracle::dependency& d : oracle::from_model(fs)) {
    attributes.insert(d.left.begin(), d.left.end());
    attributes.insert(d.right.begin(), d.right.end());
  }
  for (const fdkeys::notation_warning& w : scan.warnings) {
    FUZZ_CHECK(w.line >= 1 && w.column >= 1 && !w.message.empty());
    FUZZ_CHECK(w.message.find('\n') == std::string::npos);
    if (!scan.complete) continue;
    for (const std::string& part : split_parts(w.message)) {
      FUZZ_CHECK(attributes.count(part) == 1);
    }
  }

  caught_cerr().str("");
  fdkeys::analysis_request request;
  request.input = text;
  request.keys_only = true;
  request.max_keys = 16;  // the key search is not what is fuzzed here
  for (const char* notation : {"braces", "auto"}) {
    request.notation = notation;
    const fdkeys::analysis_outcome outcome =
        fdkeys::analyse(request, true, true);
    FUZZ_CHECK(caught_cerr().str().empty());
    if (request.notation == "auto" && in.fail() &&
        outcome.notation != fdkeys::notation_kind::braces) {
      continue;  // read in another notation
    }
    FUZZ_CHECK((outcome.status == fdkeys::analysis_status::incomplete_input) ==
               in.fail());
    // auto may add its one mixed-notation hint beside an early end.
    FUZZ_CHECK(outcome.warnings.size() == scan.warnings.size() ||
               (request.notation == "auto" && in.fail() &&
                outcome.warnings.size() == scan.warnings.size() + 1));
  }
  return 0;
}
