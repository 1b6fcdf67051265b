// report.cpp - Each section from the engine, in the order the report shows.

#include "analysis/report.h"

#include <algorithm>
#include <string>
#include <utility>

namespace fdkeys {

namespace {

// The parts of a synthesis or decomposition carry their keys; computed here
// when the engine left them out.
void fill_part_keys(const schema& s, const decomposition_limits& limits,
                    std::vector<relation_part>& parts) {
  // A list that already has keys is left alone, together with its keys_complete flag. The test is
  // for an empty list, which differs from a list holding the empty set: a part whose one key is
  // the empty key counts as filled.
  for (relation_part& part : parts) {
    if (part.keys.empty()) {
      part.keys = part_keys(s, part.attributes, limits, &part.keys_complete);
    }
  }
}

// Listed like every list of sets: in set order of their attributes (the
// steps keep the order in which they were made).
void sort_parts(std::vector<relation_part>& parts) {
  // The comparison yields a negative number when x comes first. Parts with equal attributes keep
  // the order in which the steps made them, because the sort is stable.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const relation_part& x, const relation_part& y) {
                     return compare_in_set_order(x.attributes, y.attributes) <
                            0;
                   });
}

// --explain writes out closures: one for each attribute tried in each key's
// reduction (|U| closures a key), each of up to |U| steps. Written for
// relations a student works by hand, and for their first keys and
// violations; beyond, the sentences alone (the cover keeps the same limits,
// kTracedCoverAttributes).
constexpr std::size_t kWorkedKeys = 20;
constexpr std::size_t kWorkedAttributes = kTracedCoverAttributes;
constexpr std::size_t kWorkedViolations = 100;

// Tries each attribute of the superkey once and drops it when the closure of what remains is still
// the whole relation. One pass is enough: an attribute that a larger set could not spare cannot be
// spared by a smaller one. With A -> B, B -> C and superkey ABC: without A the closure is BC, so A
// stays; without B, AC still gives ABC; without C, A alone gives ABC. The key is A.
key_work work_key(closure_engine& engine, const attribute_set& superkey) {
  key_work work;
  work.superkey = superkey;
  attribute_set current = superkey;
  const std::size_t all = engine.universe_size();
  for (attribute_id a = superkey.first(); a != attribute_set::npos;
       a = superkey.next(a)) {
    // The loop walks the unchanged superkey while current shrinks, so a dropped attribute does not
    // disturb the iteration.
    attribute_set rest = current;
    rest.erase(a);
    // The closure is traced before rest is moved into current below; after that move rest must not
    // be read.
    key_trial trial{a, false, trace_closure(engine, rest)};
    trial.dropped = trial.closure.result.count() == all;
    if (trial.dropped) current = std::move(rest);
    work.trials.push_back(std::move(trial));
  }
  return work;
}

hand_work work_by_hand(const report& r) {
  hand_work work;
  const schema& relation = r.relation;
  const key_search_result& keys = r.keys;
  // A relation this wide gets no traces at all, so the lists of violations and splits stay empty
  // too. keys_cut is set when there are keys that go unworked.
  if (relation.attribute_count() > kWorkedAttributes) {
    work.keys_cut = !keys.keys.empty();
    return work;
  }
  closure_engine engine(relation);
  // Origins and keys are read by the same index, so the loop stops at the shorter list as well as
  // at the limit. With 25 keys and 25 origins, 20 are worked and keys_cut becomes true.
  for (std::size_t i = 0;
       i < keys.origins.size() && i < keys.keys.size() && i < kWorkedKeys;
       ++i) {
    const key_origin& origin = keys.origins[i];
    work.keys.push_back(work_key(
        engine, origin.from_universe ? relation.all() : origin.superkey));
  }
  work.keys_cut = work.keys.size() < keys.keys.size();
  // With keys_only, compute_report returns before the normal form and the decomposition are filled
  // in, so there is nothing further to trace.
  if (r.keys_only) return work;
  const std::vector<violation>& violations = r.normal_form.violations;
  for (std::size_t i = 0; i < violations.size() && i < kWorkedViolations; ++i) {
    work.violations.push_back(trace_closure(engine, violations[i].lhs));
  }
  // Steps that are not splits get an empty trace as a placeholder, which keeps splits[i] matched
  // to steps[i].
  for (const decomposition_step& step : r.decomposition.steps) {
    work.splits.push_back(step.what == decomposition_step::kind::split
                              ? trace_closure(engine, step.violating.lhs)
                              : closure_trace());
  }
  return work;
}

// The second set's names joined to the relation's; both lists moved over.
equivalence_section compare_with(const schema& relation, const schema& second,
                                 bool explain) {
  std::vector<std::string> names = relation.names();
  names.insert(names.end(), second.names().begin(), second.names().end());
  equivalence_section section;
  section.both = schema(std::move(names));
  // Ids mean something only within their own schema, so each attribute is carried over by name: B
  // may be 1 in one schema and 0 in the other, yet both become the id that section.both gives B.
  // The results of find are dereferenced untested because the names of both schemas went into the
  // joined list.
  auto moved = [&](const schema& from) {
    dependency_list out;
    for (const dependency& d : from.dependencies()) {
      dependency copy{section.both.empty_set(), section.both.empty_set()};
      for (attribute_id a : d.lhs.members()) {
        copy.lhs.insert(*section.both.find(from.name(a)));
      }
      for (attribute_id a : d.rhs.members()) {
        copy.rhs.insert(*section.both.find(from.name(a)));
      }
      out.push_back(std::move(copy));
    }
    return out;
  };
  section.first = moved(relation);
  section.second = moved(second);
  const std::size_t size = section.both.attribute_count();
  section.answer = compare_dependency_sets(size, section.first, section.second);
  if (explain && size <= kWorkedAttributes) {
    // The engines are crossed on purpose: a dependency of the first set is traced under the
    // second, where its right side is not fully reached, and the other way round below.
    closure_engine by_second(size, section.second);
    for (const dependency& d : section.answer.first_not_implied) {
      if (section.first_traces.size() == kWorkedViolations) break;
      section.first_traces.push_back(trace_closure(by_second, d.lhs));
    }
    closure_engine by_first(size, section.first);
    for (const dependency& d : section.answer.second_not_implied) {
      if (section.second_traces.size() == kWorkedViolations) break;
      section.second_traces.push_back(trace_closure(by_first, d.lhs));
    }
  }
  return section;
}

}  // namespace

// The order of the sections matters: the normal form and the synthesis read the keys and the
// cover, and the decomposition and the check read the cover. relation refers to r's own copy,
// since s has been moved from.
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
  if (request.keys_only) {
    if (request.explain) r.work = work_by_hand(r);
    return r;
  }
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
    // The bool that progress returns is discarded here, so a request to stop has no effect on
    // these sections.
    tick = [&request, &r] { request.progress(r.keys.keys.size()); };
    // Only the local copy of the limits gets the tick. It captures r by reference, so storing it
    // in r.limits would leave a dangling reference once the report is returned.
    limits.tick = tick;
  }
  r.minimal_cover =
      minimal_cover(relation, request.explain ? &r.cover_steps : nullptr, tick);
  r.normal_form = analyse_normal_form(relation, r.keys.keys, r.keys.complete,
                                      r.minimal_cover);

  // The synthesis is given the list of all keys, so it waits for a complete search. The BCNF
  // decomposition below takes the cover and no keys, and is computed either way.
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
  // This order is what numbers the parts: sql_writer.cpp derives R1, R2, ... from a part's place
  // in the vector.
  sort_parts(r.decomposition.result.parts);

  // Unlike the computed parts, these are not sorted: they stay in the order in which the request
  // gave them.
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

  for (const dependency& goal : request.implications) {
    r.implications.push_back(prove(closures, goal));
  }
  if (request.second) {
    r.equivalence = compare_with(relation, *request.second, request.explain);
  }
  if (request.projection) {
    projection_section projection;
    projection.result =
        project(relation, *request.projection, request.projection_budget);
    projection.keys = part_keys(relation, *request.projection, request.limits,
                                &projection.keys_complete);
    projection.form =
        part_normal_form(relation, *request.projection, request.limits);
    if (request.explain && relation.attribute_count() <= kWorkedAttributes) {
      for (const dependency& d : projection.result.dependencies) {
        if (projection.traces.size() == kWorkedViolations) break;
        projection.traces.push_back(trace_closure(closures, d.lhs));
      }
    }
    r.projection = std::move(projection);
  }
  // Comes last because it reads the keys, the violations and the decomposition's steps back out of
  // r.
  if (request.explain) r.work = work_by_hand(r);
  return r;
}

}  // namespace fdkeys
