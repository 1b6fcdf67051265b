// filter.h - The run that both reference programs share around their own
// algorithm.
//
// Command-line manners, the prompt, reading and echoing the dependency set,
// the end-of-input error and failures of the machine are the same for both;
// only the computation and the listing of the keys differ. Exit statuses and
// failure lines are program.h's, as for every program.

#ifndef FDKEYS_LIBRARY_FILTER_H_
#define FDKEYS_LIBRARY_FILTER_H_

#include <ostream>

#include "fd.h"

namespace fdkeys {

struct filter_info {
  const char* name;         // program name, first word of every diagnostic
  const char* description;  // the paragraph --help prints after the usage
  // Computes the keys of the dependencies read and writes everything after
  // the echo to out.
  void (*solve)(const func_dep_set& fs, std::ostream& out);
};

/// The whole run of one filter program; returns its exit status.
int run_filter(int argc, char** argv, const filter_info& info);

}  // namespace fdkeys

#endif  // FDKEYS_LIBRARY_FILTER_H_
