// report.h - Everything fdnormal says about one relation, as a plain value.
//
// Computed once from the schema by code that knows no streams, options or
// names beyond the schema's; the text and JSON writers (and the page) only
// write it. Members a request did not ask for stay empty.

#ifndef FDKEYS_FDNORMAL_REPORT_H_
#define FDKEYS_FDNORMAL_REPORT_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "attribute_set.h"
#include "closure.h"
#include "cover.h"
#include "decomposition.h"
#include "keys.h"
#include "normal_forms.h"
#include "schema.h"

namespace fdkeys {

struct report_request {
  std::vector<attribute_set> closures;  // --closure, in the order given
  std::optional<std::vector<attribute_set>> check;  // --check parts
  bool keys_only = false;
  bool explain = false;  // keep the steps of every section
  std::size_t max_keys = 0;  // 0: no limit
  std::function<bool(std::size_t keys_found)> progress;
  decomposition_limits limits;
};

struct closure_answer {
  attribute_set of;
  attribute_set closure;
  std::vector<closure_step> steps;  // with explain
};

/// The 3NF synthesis; absent when the keys are incomplete.
struct synthesis_section {
  std::vector<relation_part> parts;
  std::vector<decomposition_step> steps;  // with explain
};

struct decomposition_section {
  bcnf_result result;
  std::vector<decomposition_step> steps;  // with explain
};

struct check_section {
  std::vector<relation_part> parts;  // keys and form of each, as given
  bool lossless = true;
  dependency_list lost;  // of the minimal cover
};

struct report {
  schema relation;  // U and F as read, F in the library's order
  key_search_result keys;
  /// Absent when the keys are incomplete: they need every key.
  std::optional<prime_split> prime;
  std::vector<closure_answer> closures;
  dependency_list minimal_cover;
  std::vector<cover_step> cover_steps;  // with explain
  normal_form_result normal_form;
  std::optional<synthesis_section> synthesis;
  decomposition_section decomposition;
  std::optional<check_section> check;
  bool keys_only = false;  // only the keys were computed
  bool explain = false;    // the steps were kept
  std::size_t max_keys = 0;
  decomposition_limits limits;  // what bounded the searches inside parts
};

/// Computes every section the request asks for. The sets in the request
/// are sized for s.
report compute_report(schema s, const report_request& request);

}  // namespace fdkeys

#endif  // FDKEYS_FDNORMAL_REPORT_H_
