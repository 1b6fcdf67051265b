// projection.h - The dependencies that hold on a subset of the relation: a
// minimal cover of the projection of F+ onto it.
//
// The projection can need exponentially many dependencies, so no method is
// cheap on every input. This one looks only at sets that could be minimal
// left sides (attributes of F's left sides, no member following from the
// others, no superkey of the part below them), smallest first, and stops
// after a budget of closures, saying so.

#ifndef FDKEYS_ENGINE_PROJECTION_H_
#define FDKEYS_ENGINE_PROJECTION_H_

#include <cstddef>

#include "attribute_set.h"
#include "schema.h"

namespace fdkeys {

struct projection_limits {
  std::size_t max_closures = std::size_t{1} << 20;
};

struct projection_result {
  attribute_set attributes;
  /// A minimal cover, in set order, of every X -> A with X and A inside the
  /// part that F implies. When not complete: dependencies that hold, but
  /// perhaps not all of them.
  dependency_list dependencies;
  bool complete = true;
};

/// The projection of s's dependencies onto `part`.
projection_result project(const schema& s, const attribute_set& part,
                          const projection_limits& limits = {});

/// A budget of closures for s: 2^20 on small schemas, less where each
/// closure can cost a long list (never below 2^12).
projection_limits projection_limits_for(const schema& s);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_PROJECTION_H_
