// fuzz_check.h - The one failure report of the fuzz targets, and the
// std::cerr they catch.
//
// A broken property aborts, which libFuzzer (or the replay driver) reports
// with the input that caused it.

#ifndef FDKEYS_FUZZ_FUZZ_CHECK_H_
#define FDKEYS_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#define FUZZ_CHECK(cond)                                                       \
  do {                                                                         \
    if (!(cond)) {                                                             \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, \
                   #cond);                                                     \
      std::abort();                                                            \
    }                                                                          \
  } while (false)

/// What std::cerr received, caught for inspection until the program ends,
/// when std::cerr gets its own buffer back for the final flush.
inline std::stringbuf& caught_cerr() {
  struct caught {
    std::stringbuf buf;
    std::streambuf* previous = std::cerr.rdbuf(&buf);
    caught() = default;
    caught(const caught&) = delete;
    caught& operator=(const caught&) = delete;
    ~caught() { std::cerr.rdbuf(previous); }
  };
  static caught text;
  return text.buf;
}

#endif  // FDKEYS_FUZZ_FUZZ_CHECK_H_
