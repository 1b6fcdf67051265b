// trace.cpp - Closure traces from the engine's firing order.

#include "trace.h"

#include <algorithm>
#include <utility>

namespace fdkeys {

// Runs the closure engine and turns each firing it reports into a step that carries the dependency
// itself, in firing order; the second method replays such a trace against a list to check it.
closure_trace trace_closure(closure_engine& engine, const attribute_set& x) {
  closure_trace trace;
  trace.start = x;
  std::vector<closure_step> steps;
  trace.result = engine.closure(x, &steps);
  trace.steps.reserve(steps.size());
  for (closure_step& step : steps) {
    trace.steps.push_back(
        {engine.dependencies()[step.dependency_index], std::move(step.added)});
  }
  return trace;
}

bool is_valid_trace(const closure_trace& trace, const dependency_list& list) {
  attribute_set reached = trace.start;
  for (const traced_step& step : trace.steps) {
    // The step must record exactly what was new: with {A} reached, firing A -> AB has to say {B},
    // neither {A, B} nor nothing.
    if (std::find(list.begin(), list.end(), step.fired) == list.end() ||
        step.added.empty() || !step.fired.lhs.is_subset_of(reached) ||
        step.added != step.fired.rhs - reached) {
      return false;
    }
    reached |= step.added;
  }
  if (reached != trace.result) return false;
  for (const dependency& d : list) {
    if (d.lhs.is_subset_of(reached) && !d.rhs.is_subset_of(reached)) {
      return false;
    }
  }
  return true;
}

}  // namespace fdkeys
