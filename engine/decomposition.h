// decomposition.h - 3NF synthesis, BCNF decomposition, and the checks of a
// decomposition: lossless join (the chase) and dependency preservation.

#ifndef FDKEYS_ENGINE_DECOMPOSITION_H_
#define FDKEYS_ENGINE_DECOMPOSITION_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "attribute_set.h"
#include "normal_forms.h"
#include "schema.h"

namespace fdkeys {

/// One relation of a decomposition, with what is known of it under the
/// projection of F onto its attributes.
struct relation_part {
  attribute_set attributes;
  std::vector<attribute_set> keys;  // in set order
  bool keys_complete = true;
  dependency_list dependencies;     // 3NF synthesis: its cover dependencies
  std::optional<normal_form> form;  // check: its normal form, when decided
};

/// An explanation line's data: what one step of a synthesis or
/// decomposition did.
struct decomposition_step {
  enum class kind {
    part_from_dependency,  // synthesis: lhs + rhs of `dependency` is a part
    dropped_contained,     // synthesis: `part` lies inside `other`
    added_key_part,        // synthesis: no part held a key; `part` is one
    split,                 // BCNF: `part` split on `violating` into two
    in_bcnf                // BCNF: `part` is in BCNF
  };
  kind what;
  attribute_set part;
  attribute_set other;
  dependency violating;  // split: X -> X+ * part; part_from_dependency
  attribute_set first;   // split: X+ * part
  attribute_set second;  // split: part - (X+ - X)
};

/// One part per left side of the cover (lhs + rhs), parts inside another
/// dropped, a part holding the first key added when no part holds a key.
/// Lossless and dependency-preserving. Parts in the order made.
std::vector<relation_part> synthesize_3nf(
    const schema& s, const dependency_list& cover,
    const std::vector<attribute_set>& keys,
    std::vector<decomposition_step>* steps = nullptr);

struct decomposition_limits {
  /// A search inside a part (for a violation, for its keys) looks at no
  /// more than 2^exact_part_size subsets, smallest first; a part where at
  /// most this many attributes can take part is always searched to the end.
  /// When the budget runs out the answer says it is not exact.
  std::size_t exact_part_size = 20;
};

struct bcnf_result {
  std::vector<relation_part> parts;
  dependency_list lost;  // dependencies of the cover that are not preserved
  /// False when a part was too large to check exactly: it is then either
  /// kept undecided (its form is nullopt) or split on a violation found by
  /// a cheaper look, true but perhaps not the first.
  bool exact = true;
};

/// While some part is not in BCNF under the projection of F, split it on the
/// first violating X into (X+ * Ri) and (Ri - (X+ - X)). The first violating
/// X is the one of fewest attributes, ties broken by set order. Parts are
/// finished depth first, (X+ * Ri) before the rest; `cover` must be
/// equivalent to F (it serves every closure).
bcnf_result decompose_bcnf(const schema& s, const dependency_list& cover,
                           const decomposition_limits& limits = {},
                           std::vector<decomposition_step>* steps = nullptr);

/// The chase: true when the join of the projections gives back U.
bool is_lossless(const schema& s, const std::vector<attribute_set>& parts);

/// X -> Y follows from the union of F's projections onto the parts.
bool is_preserved(const schema& s, const std::vector<attribute_set>& parts,
                  const dependency& d);

/// The dependencies of `dependencies` that the parts do not preserve.
dependency_list lost_dependencies(const schema& s,
                                  const std::vector<attribute_set>& parts,
                                  const dependency_list& dependencies);

/// The candidate keys of a part under the projection of F (the minimal
/// X inside the part with the part inside X+).
std::vector<attribute_set> part_keys(const schema& s,
                                     const attribute_set& part,
                                     bool* complete = nullptr);
/// The same within the limits' budget.
std::vector<attribute_set> part_keys(const schema& s,
                                     const attribute_set& part,
                                     const decomposition_limits& limits,
                                     bool* complete = nullptr);

/// The normal form of a part under the projection of F; nullopt when the
/// part is too large to decide exactly within the limits.
std::optional<normal_form> part_normal_form(
    const schema& s, const attribute_set& part,
    const decomposition_limits& limits = {});

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_DECOMPOSITION_H_
