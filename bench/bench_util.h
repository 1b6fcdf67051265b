// bench_util.h - Dependency sets and attribute sets for the benchmarks.

#ifndef FDKEYS_BENCH_BENCH_UTIL_H_
#define FDKEYS_BENCH_BENCH_UTIL_H_

#include <cstdio>
#include <sstream>
#include <string>

#include "library/fd.h"
#include "library/fdsetio.h"

namespace fdbench {

inline func_dep_set parse(const std::string& text) {
  std::istringstream in(text);
  func_dep_set fs;
  in >> fs;
  return fs;
}

// The name of number i: zero-padded, so number order is the set order.
inline attribute name(long i) {
  char text[24];
  std::snprintf(text, sizeof text, "A%07ld", i);
  return attribute(text);
}

// Names number first, first + step, ...: count of them, added in that order.
inline attribute_set names(long count, long first, long step) {
  attribute_set s;
  for (long i = 0; i < count; ++i) {
    const attribute a = name(first + i * step);
    s.add_to_set(&a);
  }
  return s;
}

}  // namespace fdbench

#endif  // FDKEYS_BENCH_BENCH_UTIL_H_
