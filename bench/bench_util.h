// bench_util.h - Dependency sets and attribute sets for the benchmarks.

#ifndef FDKEYS_BENCH_BENCH_UTIL_H_
#define FDKEYS_BENCH_BENCH_UTIL_H_

#include <sstream>
#include <string>

#include "fd.h"
#include "fdsetio.h"

namespace fdbench {

inline func_dep_set parse(const std::string& text) {
  std::istringstream in(text);
  func_dep_set fs;
  in >> fs;
  return fs;
}

// Names A<first>, A<first + step>, ... : count of them, in set order.
inline attribute_set names(long count, long first, long step) {
  attribute_set s;
  for (long i = 0; i < count; ++i) {
    const attribute a(("A" + std::to_string(first + i * step)).c_str());
    s.add_to_set(&a);
  }
  return s;
}

}  // namespace fdbench

#endif  // FDKEYS_BENCH_BENCH_UTIL_H_
