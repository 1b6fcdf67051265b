// report.cpp - Each section from the engine, in the order the report shows.

#include "report.h"

#include <algorithm>
#include <utility>

namespace fdkeys {

namespace {

// The parts of a synthesis or decomposition carry their keys; computed here
// when the engine left them out.
void fill_part_keys(const schema& s, const decomposition_limits& limits,
                    std::vector<relation_part>& parts) {
  for (relation_part& part : parts) {
    // Every relation has at least one key, if only the empty set, so an empty list can only mean
    // that the keys were not supplied.
    if (part.keys.empty()) {
      part.keys = part_keys(s, part.attributes, limits, &part.keys_complete);
    }
  }
}

// Listed like every list of sets: in set order of their attributes (the
// steps keep the order in which they were made).
void sort_parts(std::vector<relation_part>& parts) {
  // Stable, so parts with equal attributes keep the order in which they were made.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const relation_part& x, const relation_part& y) {
                     return compare_in_set_order(x.attributes, y.attributes) <
                            0;
                   });
}

}  // namespace

report compute_report(schema s, const report_request& request) {
  report r;
  r.relation = std::move(s);
  r.keys_only = request.keys_only;
  r.explain = request.explain;
  r.max_keys = request.max_keys;
  r.limits = request.limits;
  const schema& relation = r.relation;

  key_search_options key_options;
  key_options.max_keys = request.max_keys;
  key_options.progress = request.progress;
  key_options.record_origins = request.explain;
  r.keys = candidate_keys(relation, key_options);
  if (request.keys_only) return r;
  if (r.keys.complete) r.prime = split_prime(relation, r.keys.keys);

  closure_engine closures(relation);
  for (const attribute_set& x : request.closures) {
    closure_answer answer;
    answer.of = x;
    answer.closure =
        closures.closure(x, request.explain ? &answer.steps : nullptr);
    r.closures.push_back(std::move(answer));
  }

  // The progress line moves during the long sections too: each tick shows
  // the keys found (the sections themselves are never cut short).
  decomposition_limits limits = request.limits;
  std::function<void()> tick;
  if (request.progress) {
    tick = [&request, &r] { request.progress(r.keys.keys.size()); };
    limits.tick = tick;
  }
  r.minimal_cover = minimal_cover(
      relation, request.explain ? &r.cover_steps : nullptr, tick);
  r.normal_form =
      analyse_normal_form(relation, r.keys.keys, r.keys.complete);

  if (r.keys.complete) {
    synthesis_section synthesis;
    synthesis.parts =
        synthesize_3nf(relation, r.minimal_cover, r.keys.keys,
                       request.explain ? &synthesis.steps : nullptr, limits);
    fill_part_keys(relation, limits, synthesis.parts);
    sort_parts(synthesis.parts);
    r.synthesis = std::move(synthesis);
  }

  r.decomposition.result =
      decompose_bcnf(relation, r.minimal_cover, limits,
                     request.explain ? &r.decomposition.steps : nullptr);
  fill_part_keys(relation, limits, r.decomposition.result.parts);
  sort_parts(r.decomposition.result.parts);

  if (request.check) {
    check_section check;
    for (const attribute_set& attributes : *request.check) {
      relation_part part;
      part.attributes = attributes;
      part.keys = part_keys(relation, attributes, limits, &part.keys_complete);
      part.form = part_normal_form(relation, attributes, limits);
      check.parts.push_back(std::move(part));
    }
    check.lossless = is_lossless(relation, *request.check);
    check.lost = lost_dependencies(relation, *request.check, r.minimal_cover);
    r.check = std::move(check);
  }
  return r;
}

}  // namespace fdkeys
