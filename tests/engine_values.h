// engine_values.h - Engine values as the library and keyfind see them: the
// written form of sets and the library's attribute_set of the same names.
//
// No test framework: the fuzz targets use it too.

#ifndef FDKEYS_TESTS_ENGINE_VALUES_H_
#define FDKEYS_TESTS_ENGINE_VALUES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "engine/attribute_set.h"
#include "engine/schema.h"
#include "library/fd.h"

namespace engine_test {

/// "{A,B}", names in id order: the notation's written form.
inline std::string braced(const fdkeys::schema& s,
                          const fdkeys::attribute_set& x) {
  std::string out = "{";
  const char* sep = "";
  for (fdkeys::attribute_id a : x.members()) {
    out += sep + s.name(a);
    sep = ",";
  }
  return out + "}";
}

/// Sets one per line, as keyfind lists its keys.
inline std::string listed(const fdkeys::schema& s,
                          const std::vector<fdkeys::attribute_set>& sets) {
  std::string out;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (i > 0) out += "\n";
    out += braced(s, sets[i]);
  }
  return out;
}

inline std::string listed(const fdkeys::schema& s,
                          const fdkeys::dependency_list& deps) {
  std::string out;
  for (const fdkeys::dependency& d : deps) {
    out += braced(s, d.lhs) + " -> " + braced(s, d.rhs) + "\n";
  }
  return out;
}

/// The same set as the library's attribute_set.
inline ::attribute_set to_library(const fdkeys::schema& s,
                                  const fdkeys::attribute_set& x) {
  ::attribute_set out;
  for (fdkeys::attribute_id a : x.members()) {
    attribute name(s.name(a).c_str());
    out.add_to_set(&name);
  }
  return out;
}

}  // namespace engine_test

#endif  // FDKEYS_TESTS_ENGINE_VALUES_H_
