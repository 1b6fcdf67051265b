// from_library.h - The one adapter from the notation reader's func_dep_set
// to the engine's schema.
//
// Lives in its own target (fdengine_adapter) so that fdengine itself needs
// nothing beyond the standard library.

#ifndef FDKEYS_ENGINE_FROM_LIBRARY_H_
#define FDKEYS_ENGINE_FROM_LIBRARY_H_

#include <string>
#include <vector>

#include "fd.h"
#include "schema.h"

namespace fdkeys {

/// The schema over every attribute of fs plus extra_attributes, with fs's
/// dependencies in fs's own (set) order.
schema schema_from_library(
    const ::func_dep_set& fs,
    const std::vector<std::string>& extra_attributes = {});

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_FROM_LIBRARY_H_
