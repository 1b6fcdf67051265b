// fuzz_warnings.cpp - The notation warnings on arbitrary bytes.
//
// The warning scan retraces the library's reader; whatever the bytes, it
// must end, complete exactly when the reader does, and see exactly the
// dependencies the reader stores. analyse() must then agree with the reader
// on completeness, report the scan's warnings, and write nothing itself.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "analysis.h"
#include "fdsetio.h"
#include "fuzz_check.h"
#include "notation_warnings.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size > 4096) return 0;  // the property does not grow with the size
  const std::string text(reinterpret_cast<const char*>(data), size);
  caught_cerr().str("");

  func_dep_set fs;
  std::istringstream in(text);
  in >> fs;
  const fdkeys::notation_scan scan = fdkeys::scan_notation(text, true);
  FUZZ_CHECK(scan.complete == !in.fail());
  if (scan.complete) FUZZ_CHECK(same(scanned(scan), oracle::from_model(fs)));
  for (const fdkeys::notation_warning& w : scan.warnings) {
    FUZZ_CHECK(w.line >= 1 && w.column >= 1 && !w.message.empty());
  }

  caught_cerr().str("");
  fdkeys::analysis_request request;
  request.input = text;
  request.keys_only = true;
  request.max_keys = 16;  // the key search is not what is fuzzed here
  const fdkeys::analysis_outcome outcome = fdkeys::analyse(request, true, true);
  FUZZ_CHECK((outcome.status == fdkeys::analysis_status::incomplete_input) ==
             in.fail());
  FUZZ_CHECK(outcome.warnings.size() == scan.warnings.size());
  FUZZ_CHECK(caught_cerr().str().empty());
  return 0;
}
