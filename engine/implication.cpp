// implication.cpp - Derivations read off a closure trace.
//
// The derivation follows the closure of X, keeping only the steps that lead
// to Y. For each step L -> R it first derives X -> L from what it has (lines
// X -> S made before and their union, augmented with the part of L inside X,
// a decomposition when that holds more; reflexivity when L lies in X), then
// X -> R by transitivity.
// The goal is derived from those lines the same way. A chain A -> B, B -> D
// so reads as the three lines a student writes.

#include "implication.h"

#include <algorithm>
#include <utility>

namespace fdkeys {

const char* proof_rule_name(proof_rule rule) {
  switch (rule) {
    case proof_rule::given:
      return "given";
    case proof_rule::reflexivity:
      return "reflexivity";
    case proof_rule::augmentation:
      return "augmentation";
    case proof_rule::transitivity:
      return "transitivity";
    case proof_rule::union_rule:
      return "union";
    case proof_rule::decomposition:
      return "decomposition";
  }
  return "given";
}

namespace {

// Lines with one left side x, and the right sides already derived from it.
class derivation {
 public:
  derivation(std::vector<proof_line>& lines, const attribute_set& x)
      : lines_(lines), x_(x) {}

  std::size_t add(dependency line, proof_rule rule,
                  std::vector<std::size_t> uses = {},
                  attribute_set with = attribute_set()) {
    const bool from_x = line.lhs == x_;
    const attribute_set rhs = line.rhs;
    lines_.push_back({std::move(line), rule, std::move(uses), std::move(with)});
    if (from_x) from_x_.push_back({rhs, lines_.size()});
    return lines_.size();
  }

  /// The number of a line x -> t; t must lie in x and the right sides
  /// derived so far.
  std::size_t derive(const attribute_set& t) {
    for (const auto& [s, line] : from_x_) {
      if (s == t) return line;
    }
    if (t.is_subset_of(x_)) return add({x_, t}, proof_rule::reflexivity);
    for (const auto& [s, line] : from_x_) {  // one line and a decomposition
      if (t.is_subset_of(s)) {
        return add({x_, t}, proof_rule::decomposition, {line});
      }
    }
    std::vector<std::pair<attribute_set, std::size_t>> pieces;
    attribute_set rest = t - x_;
    for (const auto& [s, line] : from_x_) {
      if (!s.intersects(rest)) continue;
      pieces.push_back({s, line});
      rest -= s;
    }
    std::size_t line = pieces.front().second;
    attribute_set joined = pieces.front().first;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      joined |= pieces[i].first;
      line =
          add({x_, joined}, proof_rule::union_rule, {line, pieces[i].second});
    }
    // What t takes from x itself: x -> S augmented with it is x -> S+it.
    const attribute_set inside = (t & x_) - joined;
    if (!inside.empty()) {
      joined |= inside;
      line = add({x_, joined}, proof_rule::augmentation, {line}, inside);
    }
    if (joined != t) line = add({x_, t}, proof_rule::decomposition, {line});
    return line;
  }

 private:
  std::vector<proof_line>& lines_;
  attribute_set x_;
  std::vector<std::pair<attribute_set, std::size_t>> from_x_;
};

// The steps that lead to y, in firing order: walking back from the end,
// a step is needed when it adds something needed, and then so is what its
// left side takes beyond x. Each attribute is added by one step only, so
// the steps kept fire in the same order from x alone.
std::vector<const traced_step*> needed_steps(const closure_trace& trace,
                                             const attribute_set& y) {
  attribute_set need = y - trace.start;
  std::vector<const traced_step*> kept;
  for (auto it = trace.steps.rbegin(); it != trace.steps.rend(); ++it) {
    if (!it->added.intersects(need)) continue;
    kept.push_back(&*it);
    need -= it->added;
    need |= it->fired.lhs - trace.start;
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

}  // namespace

implication_answer prove(closure_engine& engine, const dependency& goal) {
  implication_answer answer;
  answer.goal = goal;
  answer.closure = trace_closure(engine, goal.lhs);
  answer.holds = goal.rhs.is_subset_of(answer.closure.result);
  if (!answer.holds) return answer;

  derivation proof(answer.proof, goal.lhs);
  if (goal.rhs.is_subset_of(goal.lhs)) {
    proof.add(goal, proof_rule::reflexivity);
    return answer;
  }
  const dependency_list& list = engine.dependencies();
  if (std::find(list.begin(), list.end(), goal) != list.end()) {
    proof.add(goal, proof_rule::given);
    return answer;
  }
  for (const traced_step* step : needed_steps(answer.closure, goal.rhs)) {
    const dependency& d = step->fired;
    if (d.lhs == goal.lhs) {
      proof.add(d, proof_rule::given);
      continue;
    }
    const std::size_t to_left = proof.derive(d.lhs);
    const std::size_t given = proof.add(d, proof_rule::given);
    proof.add({goal.lhs, d.rhs}, proof_rule::transitivity, {to_left, given});
  }
  proof.derive(goal.rhs);
  return answer;
}

equivalence_answer compare_dependency_sets(std::size_t universe_size,
                                           const dependency_list& first,
                                           const dependency_list& second) {
  equivalence_answer answer;
  closure_engine by_second(universe_size, second);
  for (const dependency& d : first) {
    if (!by_second.implies(d)) answer.first_not_implied.push_back(d);
  }
  closure_engine by_first(universe_size, first);
  for (const dependency& d : second) {
    if (!by_first.implies(d)) answer.second_not_implied.push_back(d);
  }
  answer.equivalent =
      answer.first_not_implied.empty() && answer.second_not_implied.empty();
  return answer;
}

}  // namespace fdkeys
