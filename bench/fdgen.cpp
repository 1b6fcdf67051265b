// fdgen.cpp - Writes a benchmark dependency set to standard output.
//
//   fdgen pairs N          {Ai} -> {Bi} and {Bi} -> {Ai}: 2^N keys
//   fdgen cycle N          {A1} -> {A2} ... {AN} -> {A1}: N keys
//   fdgen star N           {Ai} -> {B}: one key of N attributes
//   fdgen wide N           an order schema grown to N attributes (N >= 21):
//                          keys {LineNo,OrderNo} and {LineNo,OrderRef}
//   fdgen dense N M        {Ai} -> {Aj} for i < N, j < M: one key of N - M
//   fdgen random N M SEED  M distinct dependencies over N attributes

#include <cstdlib>
#include <iostream>
#include <string>

#include "families.h"

namespace {

int usage() {
  std::cerr << "usage: fdgen pairs N | cycle N | star N | wide N "
               "| dense N M | random N M SEED\n";
  return 2;
}

bool number(const char* s, long& v) {
  char* end = nullptr;
  v = std::strtol(s, &end, 10);
  return *s != '\0' && *end == '\0' && v >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string family = argv[1];
  long n = 0;
  if (!number(argv[2], n) || n < 1) return usage();
  std::string text;
  if (family == "pairs" && argc == 3) {
    text = fdbench::pairs(n);
  } else if (family == "cycle" && argc == 3) {
    text = fdbench::cycle(n);
  } else if (family == "star" && argc == 3) {
    text = fdbench::star(n);
  } else if (family == "wide" && argc == 3) {
    if (n < fdbench::kWideBase) {
      std::cerr << "fdgen: wide needs at least " << fdbench::kWideBase
                << " attributes\n";
      return 2;
    }
    text = fdbench::wide(n);
  } else if (family == "dense" && argc == 4) {
    long m = 0;
    if (!number(argv[3], m) || m < 1 || m > n) return usage();
    text = fdbench::dense(n, m);
  } else if (family == "random" && argc == 5) {
    long m = 0;
    long seed = 0;
    if (!number(argv[3], m) || m < 1 || !number(argv[4], seed)) {
      return usage();
    }
    text = fdbench::random_set(n, m, static_cast<std::uint64_t>(seed));
    if (text.empty()) {
      std::cerr << "fdgen: cannot find " << m << " distinct dependencies over "
                << n << " attributes\n";
      return 2;
    }
  } else {
    return usage();
  }
  std::cout << text;
  return std::cout.flush() ? 0 : 2;
}
