// cover.h - The minimal cover, deterministic, over the schema's fixed U.

#ifndef FDKEYS_ENGINE_COVER_H_
#define FDKEYS_ENGINE_COVER_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "attribute_set.h"
#include "schema.h"
#include "trace.h"

namespace fdkeys {

/// One step of the cover computation, for explanations.
struct cover_step {
  enum class kind {
    split,              // `before` split into single right sides (`after`s)
    dropped_trivial,    // `before` has its right side inside its left side
    reduced_left,       // `attribute` left `before`'s left side: `after`
    dropped_redundant,  // `before` follows from the others
    merged              // left sides equal: right sides merged into `after`
  };
  kind what;
  dependency before;
  dependency after;
  attribute_id attribute = attribute_set::npos;
  /// The closure that proves the step (reduced_left: of `after`'s left side
  /// under F; dropped_redundant: of its left side under the rest of the
  /// list as it stands); empty for the other kinds and past the limits
  /// below.
  closure_trace proof;
};

/// Steps carry their proof only while they are few and short enough to be
/// read: for relations of at most this many attributes, and for the first
/// steps of those kinds.
constexpr std::size_t kTracedCoverAttributes = 100;
constexpr std::size_t kTracedCoverSteps = 1000;

/// G equivalent to F with no trivial dependency, no extraneous left-side
/// attribute, no redundant dependency and no two sharing a left side. Steps:
/// split right sides; drop trivial ones; reduce each left side trying its
/// attributes in ascending order; drop redundant dependencies in set order;
/// merge by left side. Result in set order. Every closure is taken over the
/// fixed U of s, never over the attributes that remain.
dependency_list minimal_cover(const schema& s,
                              std::vector<cover_step>* steps = nullptr);
/// The same, calling `tick` (when not empty) every few hundred closures so
/// a progress line can move during a long reduction.
dependency_list minimal_cover(const schema& s, std::vector<cover_step>* steps,
                              const std::function<void()>& tick);

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_COVER_H_
