// fuzz_check.h - The one failure report of the fuzz targets.
//
// A broken property aborts, which libFuzzer (or the replay driver) reports
// with the input that caused it.

#ifndef FDKEYS_FUZZ_FUZZ_CHECK_H_
#define FDKEYS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                              \
  do {                                                                \
    if (!(cond)) {                                                    \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, \
                   __LINE__, #cond);                                  \
      std::abort();                                                   \
    }                                                                 \
  } while (false)

#endif  // FDKEYS_FUZZ_FUZZ_CHECK_H_
