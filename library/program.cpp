// program.cpp - The failure lines and the version line of every program.

#include "program.h"

#include <iostream>

namespace fdkeys {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // One byte out per byte in, so the reserve suffices: a tab becomes '?', while bytes from 0x80
    // up pass unchanged.
    out += is_control_byte(static_cast<unsigned char>(c)) ? '?' : c;
  }
  return out;
}

std::string version_line(const std::string& program) {
  return program + " " + FDKEYS_VERSION + "\n";
}

int report_failure(const std::string& program, const std::string& why) {
  std::cerr << program << ": " << why << "\n";
  return exit_failure;
}

int finish_standard_output(const std::string& program, int status) {
  // The flush exposes errors still pending in the buffer; an earlier failed write also ends here,
  // and exit_failure then replaces even exit_incomplete_input.
  if (std::cout.flush()) return status;
  return report_failure(program, "cannot write standard output");
}

}  // namespace fdkeys
