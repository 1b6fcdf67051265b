// program_main.cpp - The end of a command-line program's output.

#include "cli/program_main.h"

#include "cli/interrupt.h"

namespace fdkeys {

int finish_output(const std::string& program, int status) {
  // A signal cuts a write that waits on a full pipe (the handlers restart
  // nothing): that is the interrupt's doing, not the output's.
  if (!std::cout.flush() && interrupted()) {
    std::cerr << program
              << ": interrupted while writing; the output is "
                 "incomplete\n";
    return interrupted_status();
  }
  return finish_standard_output(program, status);
}

}  // namespace fdkeys
