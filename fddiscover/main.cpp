// main.cpp - fddiscover: the minimal dependencies and keys that hold in a
// CSV file, an SQLite table or a PostgreSQL table.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "cli/interrupt.h"
#include "cli/program_main.h"
#include "fddiscover/discover_options.h"
#include "fddiscover/discover_progress.h"
#include "fddiscover/discover_run.h"

namespace {

constexpr const char* kProgram = "fddiscover";

int run(int argc, char** argv) {
  fdkeys::catch_interrupts(kProgram);
  const fdkeys::discover_parse_result parsed =
      fdkeys::parse_discover_command_line(argc, argv);
  if (const std::optional<int> status =
          fdkeys::answer_before_running(kProgram, parsed)) {
    return *status;
  }
  fdkeys::discovery_progress_line progress(
      stderr, !parsed.options.quiet && ::isatty(STDERR_FILENO) != 0);
  // With --stream the output leaves during the search, a right side at a
  // time, flushed so that a reader sees each at once; on a terminal that
  // also shows the progress line, the line is erased first (and comes back
  // with the next report).
  const bool shared_terminal = ::isatty(STDOUT_FILENO) != 0;
  const auto streamed = [&progress, shared_terminal](const std::string& chunk) {
    if (shared_terminal) progress.finish();
    if (std::cout) {
      std::cout.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      std::cout.flush();
    }
  };
  const fdkeys::discover_outcome outcome =
      fdkeys::run_discover(parsed.options, progress, streamed);
  progress.finish();
  std::cerr << outcome.notes;
  if (outcome.status != 0) return outcome.status;
  const auto interrupted_now = [&outcome] {
    std::cerr << (outcome.streamed
                      ? "fddiscover: interrupted after the output; --types "
                        "was not written\n"
                      : "fddiscover: interrupted before the output; nothing "
                        "was written\n");
    return fdkeys::interrupted_status();
  };
  if (fdkeys::interrupted() &&
      (!outcome.streamed || !parsed.options.types_file.empty()))
    return interrupted_now();
  if (!parsed.options.types_file.empty()) {
    // Written beside it and renamed: a failed or interrupted run leaves no
    // half-written file.
    const std::string& file = parsed.options.types_file;
    const std::string part = file + ".part" + std::to_string(::getpid());
    std::ofstream types(part, std::ios::binary | std::ios::trunc);
    types << outcome.types;
    types.close();
    if (!types || fdkeys::interrupted() ||
        std::rename(part.c_str(), file.c_str()) != 0) {
      std::remove(part.c_str());
      if (fdkeys::interrupted()) return interrupted_now();
      std::cerr << "fddiscover: cannot write --types " << file << "\n";
      return 2;
    }
  }
  // Written as it is formatted; a failed write leaves std::cout failed,
  // which finish_output reports. Millions of dependencies take seconds to
  // write: the progress line says so, unless it would mix with them.
  const std::size_t rows = outcome.report != nullptr ? outcome.report->rows : 0;
  const bool writing_shown = outcome.report != nullptr && !shared_terminal;
  fdkeys::write_output(outcome, [&](const std::string& chunk) {
    if (std::cout)
      std::cout.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (writing_shown) progress.update("writing", rows, 0, 0, false);
  });
  progress.finish();
  return fdkeys::finish_output(kProgram, fdkeys::exit_ok);
}

}  // namespace

int main(int argc, char** argv) {
  return fdkeys::run_main(kProgram, run, argc, argv);
}
