// normal_forms.h - The highest normal form of a relation (1NF to BCNF) and
// the dependencies that keep it from the next one.

#ifndef FDKEYS_ENGINE_NORMAL_FORMS_H_
#define FDKEYS_ENGINE_NORMAL_FORMS_H_

#include <optional>
#include <vector>

#include "attribute_set.h"
#include "schema.h"

namespace fdkeys {

enum class normal_form { first, second, third, boyce_codd };

const char* normal_form_name(normal_form form);  // "1NF" ... "BCNF"

/// X -> A (one attribute) that breaks `form`. What makes it a violation is
/// data, not text, so every writer words it alike:
/// - 2NF: X lies strictly inside the candidate key `key`, A is non-prime;
/// - 3NF: X is not a superkey and A is non-prime;
/// - BCNF: X is not a superkey (`closure` is X+, which misses part of U).
struct violation {
  normal_form form;
  attribute_set lhs;
  attribute_id rhs;
  attribute_set key;      // 2NF only: the key that lhs is a part of
  attribute_set closure;  // lhs+
};

struct normal_form_result {
  /// nullopt when the keys are incomplete and the relation is not in BCNF:
  /// the forms below BCNF need every key.
  std::optional<normal_form> form;
  /// For the first form that fails (BCNF when form is nullopt): true
  /// violations only, at least one whenever the form is below BCNF, in set
  /// order of (lhs, rhs).
  /// - BCNF, 3NF: every X -> A of F, right sides split, that breaks it;
  /// - 2NF: one X -> A for each non-prime A that hangs on part of a key:
  ///   from the first key K (in the order given) and the first b of K with
  ///   A in (K - {b})+, X is a minimal part of K - {b} that determines A.
  std::vector<violation> violations;
};

/// Decides the normal form of U = s.all() under s.dependencies(), given the
/// candidate keys (complete or not).
normal_form_result analyse_normal_form(const schema& s,
                                       const std::vector<attribute_set>& keys,
                                       bool keys_complete);
/// The same result, with the left sides' closures taken under `cover`, a
/// list equivalent to F (the minimal cover: far shorter than F when F
/// repeats itself, as large inputs do).
normal_form_result analyse_normal_form(const schema& s,
                                       const std::vector<attribute_set>& keys,
                                       bool keys_complete,
                                       const dependency_list& cover);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_NORMAL_FORMS_H_
