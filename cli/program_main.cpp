// program_main.cpp - The one-line failures of the mains.

#include "cli/program_main.h"

#include "cli/interrupt.h"

namespace fdkeys {

int report_failure(const std::string& program, const std::string& why) {
  std::cerr << program << ": " << why << "\n";
  return exit_failure;
}

int finish_standard_output(const std::string& program, int status) {
  if (std::cout.flush()) return status;
  // A signal cuts a write that waits on a full pipe (the handlers restart
  // nothing): that is the interrupt's doing, not the output's.
  if (interrupted()) {
    std::cerr << program << ": interrupted while writing; the output is "
                            "incomplete\n";
    return interrupted_status();
  }
  return report_failure(program, "cannot write standard output");
}

}  // namespace fdkeys
