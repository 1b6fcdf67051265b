// engine_test_util.h - What the engine tests share: schemas from the
// notation or from a seeded generator, and (engine_values.h) the way back to
// the library's sets and the written forms that keyfind uses.

#ifndef FDKEYS_TESTS_ENGINE_TEST_UTIL_H_
#define FDKEYS_TESTS_ENGINE_TEST_UTIL_H_

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "engine/attribute_set.h"
#include "engine/from_library.h"
#include "engine/schema.h"
#include "engine_values.h"
#include "test_util.h"

namespace engine_test {

/// The schema of a dependency set in the notation, as fdnormal builds it.
inline fdkeys::schema schema_of(const std::string& text) {
  return fdkeys::schema_from_library(fdset(text));
}

/// A random dependency set built through the library (so that the adapter is
/// on the path), over `attributes` names that sort differently by bytes
/// than by number ("N10" before "N2"). Left sides of 1 to max_left
/// attributes, right sides of 1 to max_right (the oracle's generator covers
/// empty sides).
inline func_dep_set random_dependencies(std::mt19937& rng,
                                        std::size_t attributes,
                                        std::size_t dependencies,
                                        std::size_t max_left = 3,
                                        std::size_t max_right = 3) {
  auto pick = [&rng](std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
  };
  auto side = [&](std::size_t most) {
    ::attribute_set out;
    const std::size_t size = pick(1, most);
    for (std::size_t i = 0; i < size; ++i) {
      attribute name(("N" + std::to_string(pick(0, attributes - 1))).c_str());
      out.add_to_set(&name);
    }
    return out;
  };
  func_dep_set fs;
  for (std::size_t i = 0; i < dependencies; ++i) {
    func_dep d(side(max_left), side(max_right));
    fs.add_to_set(&d);
  }
  return fs;
}

}  // namespace engine_test

#endif  // FDKEYS_TESTS_ENGINE_TEST_UTIL_H_
