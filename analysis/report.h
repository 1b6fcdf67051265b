// report.h - Everything fdnormal says about one relation, as a plain value.
//
// Computed once from the schema by code that knows no streams, options or
// names beyond the schema's; the text and JSON writers (and the page) only
// write it. Members a request did not ask for stay empty.

#ifndef FDKEYS_ANALYSIS_REPORT_H_
#define FDKEYS_ANALYSIS_REPORT_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "engine/attribute_set.h"
#include "engine/closure.h"
#include "engine/cover.h"
#include "engine/decomposition.h"
#include "engine/implication.h"
#include "engine/keys.h"
#include "engine/normal_forms.h"
#include "engine/projection.h"
#include "engine/schema.h"
#include "engine/trace.h"

namespace fdkeys {

struct report_request {
  std::vector<attribute_set> closures;  // --closure, in the order given
  std::optional<std::vector<attribute_set>> check;  // --check parts
  bool keys_only = false;
  bool explain = false;      // keep the steps of every section
  std::size_t max_keys = 0;  // 0: no limit
  std::function<bool(std::size_t keys_found)> progress;
  decomposition_limits limits;
  std::vector<dependency> implications;  // --implies, in the order given
  /// --equivalent: the second set, over its own names (which need not be
  /// the relation's).
  std::optional<schema> second;
  std::optional<attribute_set> projection;  // --project
  projection_limits projection_budget;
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

/// --equivalent: both sets over the union of their attributes.
struct equivalence_section {
  schema both;             // names only
  dependency_list first;   // F, over both's ids
  dependency_list second;  // FILE2's set, over both's ids
  equivalence_answer answer;
  // With explain: for each dependency not implied, the closure of its left
  // side under the other set (parallel to the answer's lists).
  std::vector<closure_trace> first_traces;
  std::vector<closure_trace> second_traces;
};

/// --project: the projection's cover, its keys and its normal form.
struct projection_section {
  projection_result result;
  std::vector<attribute_set> keys;
  bool keys_complete = true;
  std::optional<normal_form> form;  // nullopt: too large to decide
  // With explain: the closure under F of each dependency's left side.
  std::vector<closure_trace> traces;
};

/// One attribute tried while a superkey shrinks to a key.
struct key_trial {
  attribute_id attribute;
  bool dropped;           // (rest)+ is still U
  closure_trace closure;  // of the superkey without the attribute
};

/// How a key was reached from its superkey, attribute by attribute.
struct key_work {
  attribute_set superkey;
  std::vector<key_trial> trials;
};

/// The closures behind --explain's sentences, for a student to check.
struct hand_work {
  std::vector<key_work> keys;  // the first keys only (see report.cpp)
  bool keys_cut = false;       // fewer than all keys are worked
  std::vector<closure_trace> violations;  // parallel to the first ones
  /// Parallel to the decomposition's steps: X+ under F for each split.
  std::vector<closure_trace> splits;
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
  std::vector<implication_answer> implications;
  std::optional<equivalence_section> equivalence;
  std::optional<projection_section> projection;
  hand_work work;  // with explain
  /// Read in the names notation: the lines of sets and dependencies are
  /// written in it, with the names as written.
  bool names_notation = false;
};

/// Computes every section the request asks for. The sets in the request
/// are sized for s.
report compute_report(schema s, const report_request& request);

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_REPORT_H_
