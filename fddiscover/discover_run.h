// discover_run.h - One run of fddiscover from its parsed command line: read the
// source, search, write. The streams stay with main.

#ifndef FDKEYS_FDDISCOVER_DISCOVER_RUN_H_
#define FDKEYS_FDDISCOVER_DISCOVER_RUN_H_

#include <cstddef>
#include <memory>
#include <string>

#include "discovery/discover_report.h"
#include "fddiscover/discover_options.h"
#include "fddiscover/discover_progress.h"

namespace fdkeys {

struct discover_outcome {
  int status = 0;      // 0, 1 or 2, as fdnormal's
  std::string output;  // for standard output; empty unless status is 0
  /// Or, when status is 0, the answer, written as text or JSON by
  /// write_output without holding the whole text.
  std::shared_ptr<const discovery_report> report;
  bool json = false;
  std::string notes;  // for standard error: each line names the program
  std::string types;  // for --types FILE, when asked
  /// With --stream: the output went to the sink while the search ran.
  bool streamed = false;
};

/// With --stream, the output goes to STREAM_TO as the search finds it (after
/// reading, whatever the status: a stop ends it with a "# stopped:" line or
/// an unclosed JSON object; see discover_stream.h).
discover_outcome run_discover(const discover_command& command,
                              discovery_progress_line& progress,
                              const output_sink& stream_to = nullptr);

/// The outcome's standard output, to SINK piece by piece.
void write_output(const discover_outcome& outcome, const output_sink& sink);

}  // namespace fdkeys

#endif  // FDKEYS_FDDISCOVER_DISCOVER_RUN_H_
