// wording.cpp - The report's sentences.

#include "analysis/wording.h"

#include <utility>

#include "engine/notation_names.h"

namespace fdkeys {

// Puts sets, dependencies, closures and recorded work into words. The notation_writer methods form
// the bottom layer and append to a string the caller owns; violation_reason, trace_text and
// proof_line_text make single sentences from them. Above these, one function per section turns the
// steps recorded in the report into a list of lines, and explain_report gathers the lists into one
// explanation. Many of the records are parallel lists matched by index, some shorter than the list
// they explain, so the loops test both lengths.
void notation_writer::append_set(std::string& out,
                                 const attribute_set& x) const {
  out += '{';
  const char* separator = "";
  for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
    out += separator;
    append_name(out, a);
    separator = ",";
  }
  out += '}';
}

// A name the braces notation cannot hold as it stands is written the way the names notation writes
// it.
void notation_writer::append_name(std::string& out, attribute_id a) const {
  const std::string& name = schema_.name(a);
  out += is_notation_name(name) ? name : names_notation_text(name);
}

// No braces here, so an empty set would leave no text at all; it is written as "{}" instead. Each
// name goes through names_notation_text, without the test that append_name makes.
void notation_writer::append_names_set(std::string& out,
                                       const attribute_set& x) const {
  if (x.empty()) {
    out += "{}";
    return;
  }
  const char* separator = "";
  for (attribute_id a = x.first(); a != attribute_set::npos; a = x.next(a)) {
    out += separator;
    out += names_notation_text(schema_.name(a));
    separator = ", ";
  }
}

void notation_writer::append_dependency(std::string& out,
                                        const dependency& d) const {
  append_set(out, d.lhs);
  out += " -> ";
  append_set(out, d.rhs);
}

std::string notation_writer::set(const attribute_set& x) const {
  std::string out;
  append_set(out, x);
  return out;
}

std::string notation_writer::dependency_text(const dependency& d) const {
  std::string out;
  append_dependency(out, d);
  return out;
}

// The wording depends on the form that is broken: for 2NF the evidence is the key that strictly
// contains the left side, for 3NF and BCNF it is the closure that falls short of all attributes.
// For a BCNF violation with left side {B} and closure {B,C} the result is "{B} is not a superkey:
// {B}+ = {B,C}".
std::string violation_reason(const notation_writer& w, const violation& v) {
  switch (v.form) {
    case normal_form::second:
      return w.set(v.lhs) + " is a proper subset of the key " + w.set(v.key) +
             ", and " + w.written(v.rhs) + " is non-prime";
    case normal_form::third:
      return w.set(v.lhs) + " is not a superkey (" + w.set(v.lhs) +
             "+ = " + w.set(v.closure) + "), and " + w.written(v.rhs) +
             " is non-prime";
    // No violation wording exists for 1NF, so it shares the BCNF sentence after the switch. Both
    // are listed so that the switch names every form it handles.
    case normal_form::first:
    case normal_form::boyce_codd:
      break;
  }
  return w.set(v.lhs) + " is not a superkey: " + w.set(v.lhs) +
         "+ = " + w.set(v.closure);
}

// The result comes first and the steps after it, in the order they fired: "{A}+ = {A,B,C}: {A} ->
// {B} adds {B}, {B} -> {C} adds {C}". A closure with no steps says so instead of ending in a bare
// colon.
std::string trace_text(const notation_writer& w, const closure_trace& t) {
  std::string out = w.set(t.start) + "+ = " + w.set(t.result) + ": ";
  if (t.steps.empty()) return out + "no dependency adds anything";
  const char* separator = "";
  for (const traced_step& step : t.steps) {
    out += separator;
    out += w.dependency_text(step.fired) + " adds " + w.set(step.added);
    separator = ", ";
  }
  return out;
}

// Writes the number, the dependency, and in parentheses the rule with the lines it rests on, as in
// "3. {A} -> {C} (RULE of 1 and 2)". The numbers in uses are printed unchanged, so they have to be
// counted the same way as the number passed in.
std::string proof_line_text(const notation_writer& w, const proof_line& line,
                            std::size_t number) {
  std::string out = std::to_string(number) + ". " +
                    w.dependency_text(line.line) + " (" +
                    proof_rule_name(line.rule);
  const std::vector<std::size_t>& uses = line.uses;
  for (std::size_t i = 0; i < uses.size(); ++i) {
    out += i == 0 ? " of " : " and ";
    out += std::to_string(uses[i]);
  }
  // Augmentation is the one rule here that needs a set besides the lines it uses, so `with` is
  // read for no other rule.
  if (line.rule == proof_rule::augmentation) out += " with " + w.set(line.with);
  return out + ")";
}

namespace {

// One line for the start, one per step, and one for the result. A step stores only an index into
// the relation's dependencies, so that list must still be in the order it had when the closure was
// computed.
std::vector<std::string> closure_lines(const report& r,
                                       const closure_answer& answer) {
  const notation_writer w(r.relation);
  std::vector<std::string> lines;
  lines.push_back("start with " + w.set(answer.of));
  for (const closure_step& step : answer.steps) {
    lines.push_back(
        w.dependency_text(r.relation.dependencies()[step.dependency_index]) +
        " adds " + w.set(step.added));
  }
  lines.push_back("no dependency adds more: " + w.set(answer.of) +
                  "+ = " + w.set(answer.closure));
  return lines;
}

// Tells for each key where it came from, then how it was reduced. origins[i] belongs to keys[i],
// and the loop ends at the shorter of the two lists.
std::vector<std::string> key_lines(const report& r) {
  const notation_writer w(r.relation);
  std::vector<std::string> lines;
  const key_search_result& keys = r.keys;
  for (std::size_t i = 0; i < keys.keys.size() && i < keys.origins.size();
       ++i) {
    const key_origin& origin = keys.origins[i];
    const std::string key = w.set(keys.keys[i]);
    if (origin.from_universe) {
      lines.push_back(key + ": U = " + w.set(r.relation.all()) +
                      " reduced, dropping each attribute in turn while the "
                      "rest still determines U");
    } else {
      // A new key is sought by replacing the right side of a dependency with its left side inside
      // a known key. From the key {A,B} and {C} -> {B} comes {C} + ({A,B} - {B}) = {A,C}: C gives
      // back B, and with A that is the known key, so the set determines everything before it is
      // reduced.
      const dependency& d = r.relation.dependencies()[origin.dependency];
      lines.push_back(key + ": from the key " + w.set(origin.known_key) +
                      " and " + w.dependency_text(d) + ": " + w.set(d.lhs) +
                      " + (" + w.set(origin.known_key) + " - " + w.set(d.rhs) +
                      ") = " + w.set(origin.superkey) +
                      " determines U, reduced to " + key);
    }
    // The reductions may be recorded for fewer keys than were found. A key without them keeps its
    // origin line, and the loop goes on to the next.
    if (i >= r.work.keys.size()) continue;
    // A trial takes one attribute out and closes the rest. If the rest still determines U the
    // attribute is dropped, otherwise it is kept, and the closure printed is the evidence for
    // either answer.
    for (const key_trial& trial : r.work.keys[i].trials) {
      lines.push_back(std::string(trial.dropped ? "  drop " : "  keep ") +
                      w.written(trial.attribute) +
                      (trial.dropped ? ": the rest determines U; "
                                     : ": the rest does not determine U; ") +
                      trace_text(w, trial.closure));
    }
  }
  // Only the keys_cut flag is tested here. The limits 20 and 100 are plain words in the sentence,
  // so they must be changed along with the limits that set the flag.
  if (r.explain && r.work.keys_cut && keys.keys.size() > 0) {
    lines.push_back(
        "the reductions are written out for the first 20 keys of a relation "
        "of at most 100 attributes; the other keys are found the same way");
  }
  if (!keys.complete) {
    lines.push_back("the search stopped after " +
                    std::to_string(keys.keys.size()) + " keys; there are more");
  }
  return lines;
}

// ": under F, {A}+ = ..." (or "under the others"), when the step has one.
std::string proof_of(const notation_writer& w, const cover_step& step) {
  // An empty universe marks a step that carries no closure; the caller's sentence then simply ends
  // without evidence.
  if (step.proof.result.universe_size() == 0) return "";
  // A redundant dependency has to be tested without itself, because with it in the set it would
  // follow trivially. Other steps are tested under the full set.
  const char* under = step.what == cover_step::kind::dropped_redundant
                          ? "; under the others, "
                          : "; under F, ";
  return under + trace_text(w, step.proof);
}

// Turns the recorded steps into lines in the order they were made, joining neighbours that belong
// to one split or one merge. The inner loops advance the outer index i, so a step joined to a line
// is not written again.
std::vector<std::string> cover_lines(const report& r) {
  const notation_writer w(r.relation);
  std::vector<std::string> lines;
  const std::vector<cover_step>& steps = r.cover_steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const cover_step& step = steps[i];
    const std::string before = w.dependency_text(step.before);
    switch (step.what) {
      case cover_step::kind::split: {
        std::string line =
            "split " + before + " into " + w.dependency_text(step.after);
        // Joins only steps that stand directly after one another with the same source: {A} ->
        // {B,C} gives "split {A} -> {B,C} into {A} -> {B}, {A} -> {C}". The bound is tested first,
        // as i + 1 may be past the end.
        while (i + 1 < steps.size() &&
               steps[i + 1].what == cover_step::kind::split &&
               steps[i + 1].before == step.before) {
          line += ", " + w.dependency_text(steps[++i].after);
        }
        lines.push_back(std::move(line));
        break;
      }
      case cover_step::kind::dropped_trivial:
        lines.push_back("drop " + before +
                        ": trivial, its right side lies in its left side");
        break;
      // For {A,B} -> {C} with B extraneous, `after` is {A} -> {C}: since that already follows, B
      // can leave the left side without changing what the set implies.
      case cover_step::kind::reduced_left:
        lines.push_back(before + ": " + w.written(step.attribute) +
                        " is extraneous, since " +
                        w.dependency_text(step.after) + " already follows" +
                        proof_of(w, step));
        break;
      case cover_step::kind::dropped_redundant:
        lines.push_back("drop " + before + ": it follows from the others" +
                        proof_of(w, step));
        break;
      // The mirror image of a split: here the steps share their result, and it is the sources that
      // are listed, as in "merge {A} -> {B}, {A} -> {C} into {A} -> {B,C}".
      case cover_step::kind::merged: {
        std::string line = "merge " + before;
        while (i + 1 < steps.size() &&
               steps[i + 1].what == cover_step::kind::merged &&
               steps[i + 1].after == step.after) {
          line += ", " + w.dependency_text(steps[++i].before);
        }
        lines.push_back(line + " into " + w.dependency_text(step.after));
        break;
      }
    }
  }
  if (steps.empty()) lines.push_back("no dependency to reduce");
  return lines;
}

// The closure behind each violation, as worked by hand.
void violation_closures(const report& r, std::vector<std::string>& lines) {
  const notation_writer w(r.relation);
  const std::vector<violation>& violations = r.normal_form.violations;
  for (std::size_t i = 0; i < violations.size(); ++i) {
    const violation& v = violations[i];
    // The right side is a single attribute and not a set, so its braces are written by hand.
    std::string line = w.set(v.lhs) + " -> {" + w.written(v.rhs) + "} breaks " +
                       normal_form_name(v.form) + ": ";
    // Closures may be recorded for only the first violations. With 5 violations and 3 closures the
    // loop stops at i = 3 and writes "(2 more)"; the line begun for that violation is thrown away.
    if (i >= r.work.violations.size()) {
      lines.push_back(
          "the closures of the other violations are not written "
          "out (" +
          std::to_string(violations.size() - i) + " more)");
      return;
    }
    switch (v.form) {
      case normal_form::second:
        line += w.set(v.lhs) + " lies inside the key " + w.set(v.key) +
                " and " + w.written(v.rhs) + " is non-prime";
        break;
      case normal_form::third:
        line += w.set(v.lhs) + " is not a superkey and " + w.written(v.rhs) +
                " is non-prime";
        break;
      case normal_form::first:
      case normal_form::boyce_codd:
        line += w.set(v.lhs) + " is not a superkey";
        break;
    }
    line += "; " + trace_text(w, r.work.violations[i]);
    lines.push_back(std::move(line));
  }
}

// Says first why the form holds and, below BCNF, what keeps the relation from the next one; the
// closures behind the violations follow.
std::vector<std::string> normal_form_lines(const report& r) {
  std::vector<std::string> lines;
  // Without a form there is nothing to switch on, so this case must return before the form is read
  // below. The violations are still explained, since they are known even when the key search
  // stopped early.
  if (!r.normal_form.form) {
    lines.push_back(
        "some left side is not a superkey, so the relation is not in BCNF; "
        "2NF and 3NF need every key, and the key search stopped after " +
        std::to_string(r.keys.keys.size()) + " keys");
    violation_closures(r, lines);
    return lines;
  }
  switch (*r.normal_form.form) {
    case normal_form::boyce_codd:
      lines.push_back(
          "the left side of every dependency whose right side is not inside "
          "it is a superkey: BCNF");
      break;
    case normal_form::third:
      lines.push_back(
          "every X -> A (A not in X) whose X is not a superkey has a prime "
          "A: 3NF");
      lines.push_back("a left side that is not a superkey keeps it from BCNF");
      break;
    case normal_form::second:
      lines.push_back(
          "no non-prime attribute depends on a proper subset of a key: 2NF");
      lines.push_back(
          "a non-prime attribute depends on a set that is not a superkey, so "
          "not in 3NF");
      break;
    case normal_form::first:
      lines.push_back(
          "a non-prime attribute depends on a proper subset of a key, so not "
          "in 2NF");
      break;
  }
  violation_closures(r, lines);
  return lines;
}

// Serves both the 3NF synthesis, which passes no splits, and the BCNF decomposition, which passes
// the closures behind its splits.
std::vector<std::string> decomposition_lines(
    const notation_writer& w, const std::vector<decomposition_step>& steps,
    const std::vector<closure_trace>* splits = nullptr) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const decomposition_step& step = steps[i];
    switch (step.what) {
      case decomposition_step::kind::part_from_dependency:
        lines.push_back(w.dependency_text(step.violating) +
                        " gives the relation " + w.set(step.part));
        break;
      case decomposition_step::kind::dropped_contained:
        lines.push_back("drop " + w.set(step.part) + ": it lies inside " +
                        w.set(step.other));
        break;
      case decomposition_step::kind::added_key_part:
        lines.push_back("no relation holds a key: add " + w.set(step.part));
        break;
      case decomposition_step::kind::split:
        lines.push_back(w.set(step.part) + " is not in BCNF: in it " +
                        w.set(step.violating.lhs) + " determines " +
                        w.set(step.violating.rhs) +
                        " but is not a superkey; split into " +
                        w.set(step.first) + " and " + w.set(step.second));
        // splits is indexed by the step number, not by a count of the splits so far, so steps of
        // other kinds take up a place in it too.
        if (splits != nullptr && i < splits->size()) {
          // `*` is the intersection. Splitting {A,B,C} on {A} with {A}+ = {A,B,D} gives the first
          // part {A,B}: D is in the closure but not in the part.
          lines.push_back("  " + trace_text(w, (*splits)[i]) + "; * " +
                          w.set(step.part) + " = " + w.set(step.first));
        }
        break;
      case decomposition_step::kind::in_bcnf:
        lines.push_back(w.set(step.part) + " is in BCNF");
        break;
      // A part too large for a search of its subsets is split on a dependency found by the
      // pairwise test. The wording claims only that the split loses nothing, not that the left
      // side fails to be a superkey.
      case decomposition_step::kind::split_off:
        lines.push_back(w.set(step.part) + " is too large to search: in it " +
                        w.set(step.violating.lhs) + " determines " +
                        w.set(step.violating.rhs) +
                        ", which passes the "
                        "pairwise test; split without loss into " +
                        w.set(step.first) + " and " + w.set(step.second));
        break;
      case decomposition_step::kind::in_bcnf_by_pairs:
        lines.push_back(w.set(step.part) +
                        " is in BCNF: no attribute of it is determined by "
                        "the rest without one more");
        break;
    }
  }
  return lines;
}

// Reads r.check without testing it, so it may be called only when the check section is present.
std::vector<std::string> check_lines(const report& r) {
  const notation_writer w(r.relation);
  std::vector<std::string> lines;
  const check_section& check = *r.check;
  // The chase starts with one row per part. The join is lossless exactly when some row ends up
  // with distinguished symbols in every column.
  lines.push_back(check.lossless
                      ? "the chase ends with a row of distinguished symbols "
                        "only: lossless"
                      : "the chase ends with no row of distinguished symbols "
                        "only: not lossless");
  for (const dependency& d : check.lost) {
    lines.push_back(w.dependency_text(d) +
                    " does not follow from the projections onto the parts: "
                    "lost");
  }
  if (check.lost.empty()) {
    lines.push_back(
        "every dependency of the minimal cover follows from the projections "
        "onto the parts: all preserved");
  }
  return lines;
}

// The closure of X step by step, then what it says of X -> Y.
std::vector<std::string> implication_lines(const notation_writer& w,
                                           const implication_answer& answer) {
  std::vector<std::string> lines;
  const closure_trace& t = answer.closure;
  lines.push_back("start with " + w.set(t.start));
  for (const traced_step& step : t.steps) {
    lines.push_back(w.dependency_text(step.fired) + " adds " +
                    w.set(step.added));
  }
  lines.push_back("no dependency adds more: " + w.set(t.start) +
                  "+ = " + w.set(t.result));
  // Empty when the goal holds, and used only in the other sentence. For the goal {A} -> {B,C} with
  // {A}+ = {A,B} it is {C}.
  const attribute_set missing = answer.goal.rhs - t.result;
  lines.push_back(
      answer.holds ? w.set(answer.goal.rhs) + " lies in " + w.set(t.start) +
                         "+, so " + w.dependency_text(answer.goal) + " follows"
                   : w.set(t.start) + "+ lacks " + w.set(missing) + ", so " +
                         w.dependency_text(answer.goal) + " does not follow");
  return lines;
}

std::vector<std::string> equivalence_lines(const equivalence_section& e) {
  // The dependencies of both sets are numbered by the joint schema e.both, so names must come from
  // there and not from the report's relation.
  const notation_writer w(e.both);
  std::vector<std::string> lines;
  // Handles one direction: the dependencies of `which` that `other` does not imply, each with its
  // closure under `other`. A dependency without a recorded closure gets no line, and the sentence
  // that all follow depends on the list being empty, not on the traces.
  auto each = [&](const dependency_list& list,
                  const std::vector<closure_trace>& traces, const char* other,
                  const char* which) {
    for (std::size_t i = 0; i < list.size() && i < traces.size(); ++i) {
      lines.push_back(w.dependency_text(list[i]) + " is not implied by " +
                      other + ": under it, " + trace_text(w, traces[i]));
    }
    if (list.empty()) {
      lines.push_back(std::string("every dependency of ") + which +
                      " follows from " + other);
    }
  };
  each(e.answer.first_not_implied, e.first_traces, "the second set",
       "the input");
  // The two names change places with the direction. Swapping only one of them would name the wrong
  // set as the one that fails.
  each(e.answer.second_not_implied, e.second_traces, "the input",
       "the second set");
  return lines;
}

std::vector<std::string> projection_lines(const report& r,
                                          const projection_section& p) {
  const notation_writer w(r.relation);
  const attribute_set& part = p.result.attributes;
  std::vector<std::string> lines;
  lines.push_back(
      "each X -> A below has X and A inside " + w.set(part) +
      ", A in X+ and no smaller X; X+ taken under F and cut to the set");
  for (std::size_t i = 0;
       i < p.result.dependencies.size() && i < p.traces.size(); ++i) {
    const closure_trace& t = p.traces[i];
    // The closure is taken over the whole relation, then cut to the projected set. With {A}+ =
    // {A,B,D} and the set {A,D} the line ends in "* {A,D} = {A,D}", and B is left out because it
    // lies outside.
    lines.push_back(w.dependency_text(p.result.dependencies[i]) + ": " +
                    trace_text(w, t) + "; * " + w.set(part) + " = " +
                    w.set(t.result & part));
  }
  // A key of the projection need only determine the projected set, not the whole relation, so its
  // closure is compared after the same cut.
  for (const attribute_set& key : p.keys) {
    lines.push_back("key " + w.set(key) + ": " + w.set(key) + "+ * " +
                    w.set(part) + " = " + w.set(part) +
                    ", and no smaller set inside it does as much");
  }
  if (!p.result.complete) {
    lines.push_back(
        "the search for left sides stopped at its budget of "
        "closures: the dependencies listed hold, but there may "
        "be more");
  }
  return lines;
}

}  // namespace

// Collects the step lists by section. A section that is absent from the report leaves its list
// empty, which a writer can take as no steps to show.
explanation explain_report(const report& r) {
  explanation e;
  // Without explain nothing is worked out, and all the lists stay empty.
  if (!r.explain) return e;
  const notation_writer w(r.relation);
  // One entry is added per closure, even a short one, so that entry i explains closure i; the
  // implications below keep to the same rule.
  for (const closure_answer& answer : r.closures) {
    e.closures.push_back(closure_lines(r, answer));
  }
  e.keys = key_lines(r);
  // With keys_only the work ends here, before the other sections of the report are read.
  if (r.keys_only) return e;
  e.minimal_cover = cover_lines(r);
  e.normal_form = normal_form_lines(r);
  if (r.synthesis) {
    e.synthesis_3nf = decomposition_lines(w, r.synthesis->steps);
  }
  // The closures are passed by address because the parameter is optional; they are only read
  // during the call.
  e.decomposition_bcnf =
      decomposition_lines(w, r.decomposition.steps, &r.work.splits);
  if (r.check) e.check = check_lines(r);
  for (const implication_answer& answer : r.implications) {
    e.implications.push_back(implication_lines(w, answer));
  }
  if (r.equivalence) e.equivalence = equivalence_lines(*r.equivalence);
  if (r.projection) e.projection = projection_lines(r, *r.projection);
  return e;
}

}  // namespace fdkeys
