// program.h - The run that both programs share around their own algorithm.
//
// Command-line manners, the prompt, reading and echoing the dependency set,
// the end-of-input error and failures of the machine are the same for both;
// only the computation and the listing of the keys differ.

#ifndef FDKEYS_LIBRARY_PROGRAM_H_
#define FDKEYS_LIBRARY_PROGRAM_H_

#include <ostream>

#include "fd.h"

struct filter_info {
  const char* name;         // program name, first word of every diagnostic
  const char* description;  // the paragraph --help prints after the usage
  // Computes the keys of the dependencies read and writes everything after
  // the echo to out.
  void (*solve)(const func_dep_set& fs, std::ostream& out);
};

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitIncompleteInput = 1;
constexpr int kExitFailure = 2;  // bad usage, out of memory, output failed

/// The whole run of one filter program; returns its exit status.
int run_filter(int argc, char** argv, const filter_info& info);

#endif  // FDKEYS_LIBRARY_PROGRAM_H_
