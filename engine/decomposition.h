// decomposition.h - 3NF synthesis, BCNF decomposition, and the checks of a
// decomposition: lossless join (the chase) and dependency preservation.
// Each algorithm has its own file in decomposition/ (synthesis.cpp,
// bcnf.cpp, chase.cpp, preservation.cpp); the searches inside one part that
// they share, and part_keys and part_normal_form, are in part_search.cpp.

#ifndef FDKEYS_ENGINE_DECOMPOSITION_H_
#define FDKEYS_ENGINE_DECOMPOSITION_H_

#include <cstddef>
#include <functional>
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
    in_bcnf,               // BCNF: `part` is in BCNF
    /// BCNF, a part too large to search: `violating` (X -> XA) holds and
    /// `first` (XA) passes the pairwise test, so `part` splits without loss
    /// into `first` and `second` (part - A), though X may be a superkey.
    split_off,
    /// BCNF, a part too large to search: no two attributes A, B of `part`
    /// have A determined by the rest of it without B, so it is in BCNF.
    in_bcnf_by_pairs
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
struct decomposition_limits;
std::vector<relation_part> synthesize_3nf(
    const schema& s, const dependency_list& cover,
    const std::vector<attribute_set>& keys,
    std::vector<decomposition_step>* steps = nullptr);
/// The same, the keys of each part searched within `limits` (and its tick).
std::vector<relation_part> synthesize_3nf(
    const schema& s, const dependency_list& cover,
    const std::vector<attribute_set>& keys,
    std::vector<decomposition_step>* steps, const decomposition_limits& limits);

struct decomposition_limits {
  /// A search inside a part (for a violation, for its keys) looks at no
  /// more than 2^exact_part_size subsets, smallest first; a part where at
  /// most this many attributes can take part is always searched to the end.
  /// When the budget runs out a key list says it is incomplete and a normal
  /// form is left undecided; the BCNF decomposition takes its polynomial
  /// way instead (see decompose_bcnf).
  std::size_t exact_part_size = 20;
  /// Called now and then (every few hundred closures) inside long searches
  /// and reductions, so a progress line can move; may be empty.
  std::function<void()> tick;
};

struct bcnf_result {
  std::vector<relation_part> parts;
  dependency_list lost;  // dependencies of the cover that are not preserved
  /// Every part is in BCNF and their join is lossless: always true. (Kept
  /// for readers of earlier results, which could be cut short.)
  bool exact = true;
  /// True when every split was on the first violation of its part, as the
  /// textbook procedure makes it; false when a part too large to search
  /// took the polynomial way.
  bool textbook = true;
};

/// While some part is not in BCNF under the projection of F, split it on the
/// first violating X into (X+ * Ri) and (Ri - (X+ - X)). The first violating
/// X is the one of fewest attributes, ties broken by set order. Parts are
/// finished depth first, (X+ * Ri) before the rest; `cover` must be
/// equivalent to F (it serves every closure).
///
/// A part with more than limits.exact_part_size left-side attributes is not
/// searched: it is split on a true violation, not always the first one,
/// read off the cover (X -> Y with X inside, Y meeting the part, X no
/// superkey of it) or found by shrinking part - {a} to a minimal
/// determinant of a; once none is found either way, a part that
/// passes the pairwise test (no A, B in it with A in (part - {A,B})+) is in
/// BCNF, and one that fails it is decomposed after Tsou and Fischer (1982):
/// shrink it one attribute B at a time while some A is determined by the
/// rest without B; what is left, XA, passes the test, X -> A splits the
/// part into XA and part - A without loss, and the same goes on in
/// part - A. Polynomial, every part provably in BCNF, the join lossless; but
/// such a part may be split further than the textbook procedure would split
/// it (X may be a key of it), and more dependencies may be lost.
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
std::vector<attribute_set> part_keys(const schema& s, const attribute_set& part,
                                     bool* complete = nullptr);
/// The same within the limits' budget.
std::vector<attribute_set> part_keys(const schema& s, const attribute_set& part,
                                     const decomposition_limits& limits,
                                     bool* complete = nullptr);

/// The normal form of a part under the projection of F; nullopt when the
/// part is too large to decide exactly within the limits.
std::optional<normal_form> part_normal_form(
    const schema& s, const attribute_set& part,
    const decomposition_limits& limits = {});

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_DECOMPOSITION_H_
