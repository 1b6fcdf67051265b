// preservation.h - Dependency preservation under closures already set up,
// for the BCNF decomposition, which has them. Internal to the engine.

#ifndef FDKEYS_ENGINE_DECOMPOSITION_PRESERVATION_H_
#define FDKEYS_ENGINE_DECOMPOSITION_PRESERVATION_H_

#include <vector>

#include "engine/attribute_set.h"
#include "engine/closure.h"
#include "engine/schema.h"

namespace fdkeys::preservation {

/// The dependencies of `dependencies` that the parts do not preserve, under
/// `engine`'s closures (of F, or of a cover equivalent to it). `implied`:
/// every one of them is known to follow from F.
dependency_list lost_under(closure_engine& engine,
                           const std::vector<attribute_set>& parts,
                           const dependency_list& dependencies, bool implied);

}  // namespace fdkeys::preservation

#endif  // FDKEYS_ENGINE_DECOMPOSITION_PRESERVATION_H_
