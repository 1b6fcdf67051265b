// trace.h - A closure written out as a student computes it by hand: the
// start set, then each dependency that fired and what it added.
//
// Explanations hold traces by value, with the dependencies themselves rather
// than indexes, so a trace stays readable after the list it ran over is gone
// (the cover's intermediate lists, a second dependency set).

#ifndef FDKEYS_ENGINE_TRACE_H_
#define FDKEYS_ENGINE_TRACE_H_

#include <vector>

#include "attribute_set.h"
#include "closure.h"
#include "schema.h"

namespace fdkeys {

struct traced_step {
  dependency fired;
  attribute_set added;  // never empty
};

/// start+ = result, reached by the steps in the order they fired.
struct closure_trace {
  attribute_set start;
  std::vector<traced_step> steps;
  attribute_set result;
};

/// The whole closure of x under the engine's list (its active dependencies),
/// traced.
closure_trace trace_closure(closure_engine& engine, const attribute_set& x);

/// True when replaying the steps from start, each a member of `list` whose
/// left side is already reached and which adds exactly what it says, ends in
/// result, and no dependency of `list` could add more. For tests.
bool is_valid_trace(const closure_trace& trace, const dependency_list& list);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_TRACE_H_
