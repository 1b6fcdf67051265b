// main.cpp - fddiscover: the minimal dependencies and keys that hold in a
// CSV file, an SQLite table or a PostgreSQL table.

#include <unistd.h>

#include <iostream>
#include <new>

#include "discover_options.h"
#include "discover_progress.h"
#include "discover_run.h"

namespace {

constexpr int kExitFailure = 2;

int run(int argc, char** argv) {
  const fdkeys::discover_parse_result parsed =
      fdkeys::parse_discover_command_line(argc, argv);
  switch (parsed.what) {
    case fdkeys::discover_parse_result::action::print:
      std::cout << parsed.output;
      if (std::cout.flush()) return 0;
      std::cerr << "fddiscover: cannot write standard output\n";
      return kExitFailure;
    case fdkeys::discover_parse_result::action::refuse:
      std::cerr << parsed.error;
      return kExitFailure;
    case fdkeys::discover_parse_result::action::run:
      break;
  }
  fdkeys::discovery_progress_line progress(
      stderr, !parsed.options.quiet && ::isatty(STDERR_FILENO) != 0);
  const fdkeys::discover_outcome outcome =
      fdkeys::run_discover(parsed.options, progress);
  progress.finish();
  std::cerr << outcome.notes;
  if (outcome.status != 0) return outcome.status;
  std::cout << outcome.output;
  if (std::cout.flush()) return 0;
  std::cerr << "fddiscover: cannot write standard output\n";
  return kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "fddiscover: out of memory\n";
    return kExitFailure;
  }
}
