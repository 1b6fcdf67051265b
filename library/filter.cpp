// filter.cpp - Prompt, read, echo, solve; and every way the run can fail.

#include "filter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "fdsetio.h"
#include "program.h"

namespace fdkeys {

namespace {

int usage(const filter_info& info) {
  std::cout << "Usage: " << info.name << " < FILE\n"
            << "       " << info.name << " --help | --version\n\n"
            << info.description << "\n\n"
            << "Example:\n"
            << "  echo '{A} -> {B}, {B} -> {C}.' | " << info.name << "\n\n"
            << "See " << info.name << "(1) for the notation and the output.\n";
  return finish_standard_output(info.name, exit_ok);
}

int run(const filter_info& info) {
  std::cout << "Enter functional dependency set \n\n";
  std::cout.flush();  // the prompt shows before the program waits
  if (!std::cout) return exit_failure;

  func_dep_set fs;
  errno = 0;
  std::cin >> fs;
  // std::cin reads through stdio, which keeps a read error apart from the
  // end of input; the stream itself reports both as end of input.
  if (std::cin.fail() && std::ferror(stdin)) {
    const int cause = errno;
    return report_failure(info.name,
                          std::string("cannot read standard input: ") +
                              std::strerror(cause != 0 ? cause : EIO));
  }
  if (std::cin.fail()) {
    std::cerr << info.name
              << ": input ended before the terminating '.' (a dependency set"
                 " ends with a full stop)\n";
    return exit_incomplete_input;
  }
  std::cout << "\n" << fs << "\n\n";
  info.solve(fs, std::cout);
  return exit_ok;
}

}  // namespace

int run_filter(int argc, char** argv, const filter_info& info) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(info);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << version_line(info.name);
    return finish_standard_output(info.name, exit_ok);
  }
  if (argc > 1) {  // refused before anything is read
    return report_failure(info.name,
                          "unexpected argument '" + printable(argv[1]) +
                              "'; it takes none and reads standard input (for "
                              "example " +
                              info.name + " < schema.fd)");
  }
  return run_main(
      info.name,
      [&info](int, char**) {
        return finish_standard_output(info.name, run(info));
      },
      argc, argv);
}

}  // namespace fdkeys
