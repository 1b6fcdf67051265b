// implication.h - Whether a dependency set implies X -> Y, with a derivation
// by Armstrong's axioms; which dependencies of one set another one implies.
//
// The derivation is read off the closure of X, not searched for: only the
// steps of the closure that lead to Y are kept, so it is short, and it never
// names a dependency that is not in the list.

#ifndef FDKEYS_ENGINE_IMPLICATION_H_
#define FDKEYS_ENGINE_IMPLICATION_H_

#include <cstddef>
#include <vector>

#include "attribute_set.h"
#include "closure.h"
#include "schema.h"
#include "trace.h"

namespace fdkeys {

enum class proof_rule {
  given,         // a member of the list; uses nothing
  reflexivity,   // rhs inside lhs; uses nothing
  augmentation,  // from X -> Y: X+Z -> Y+Z, Z in `with`
  transitivity,  // from X -> Y and Y -> Z: X -> Z
  union_rule,    // from X -> Y and X -> Z: X -> Y+Z
  decomposition  // from X -> Y: X -> Z, Z inside Y
};

const char* proof_rule_name(proof_rule rule);  // "given" ... "decomposition"

/// One numbered line of a derivation. `uses` holds line numbers from 1.
struct proof_line {
  dependency line;
  proof_rule rule;
  std::vector<std::size_t> uses;
  attribute_set with;  // augmentation only
};

struct implication_answer {
  dependency goal;
  bool holds = false;
  closure_trace closure;          // of goal.lhs, whole
  std::vector<proof_line> proof;  // when it holds; ends in goal exactly
};

/// Decides goal under the engine's list and, when it holds, derives it.
implication_answer prove(closure_engine& engine, const dependency& goal);

/// Which members of one list the other does not imply; both over one
/// universe. Each list in its own order.
struct equivalence_answer {
  bool equivalent = true;
  dependency_list first_not_implied;   // members of first, not by second
  dependency_list second_not_implied;  // members of second, not by first
};

equivalence_answer compare_dependency_sets(std::size_t universe_size,
                                           const dependency_list& first,
                                           const dependency_list& second);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_IMPLICATION_H_
