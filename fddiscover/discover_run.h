// discover_run.h - One run of fddiscover from its parsed command line: read the
// source, search, write. The streams stay with main.

#ifndef FDKEYS_FDDISCOVER_DISCOVER_RUN_H_
#define FDKEYS_FDDISCOVER_DISCOVER_RUN_H_

#include <cstddef>
#include <string>

#include "fddiscover/discover_options.h"
#include "fddiscover/discover_progress.h"

namespace fdkeys {

struct discover_outcome {
  int status = 0;      // 0, 1 or 2, as fdnormal's
  std::string output;  // for standard output; empty unless status is 0
  std::string notes;   // for standard error: each line names the program
  std::string types;   // for --types FILE, when asked
};

discover_outcome run_discover(const discover_command& command,
                              discovery_progress_line& progress);

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_DISCOVER_RUN_H_
