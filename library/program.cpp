// program.cpp - Prompt, read, echo, solve; and every way the run can fail.

#include "program.h"

#include <cstring>
#include <iostream>
#include <new>

#include "fdsetio.h"

namespace {

int usage(const filter_info& info) {
  std::cout << "Usage: " << info.name << " < FILE\n\n"
            << info.description << "\n\n"
            << "Example:\n"
            << "  echo '{A} -> {B}, {B} -> {C}.' | " << info.name << "\n\n"
            << "Options:\n"
            << "  --help     show this text and exit\n"
            << "  --version  show the version and exit\n";
  return kExitOk;
}

int run(const filter_info& info) {
  std::cout << "Enter functional dependency set \n\n";
  std::cout.flush();  // the prompt shows before the program waits
  if (!std::cout) return kExitFailure;

  func_dep_set fs;
  std::cin >> fs;
  if (std::cin.fail()) {
    std::cerr << info.name
              << ": input ended before the terminating '.' (a dependency set"
                 " ends with a full stop)\n";
    return kExitIncompleteInput;
  }
  std::cout << "\n" << fs << "\n\n";
  info.solve(fs, std::cout);
  return kExitOk;
}

}  // namespace

int run_filter(int argc, char** argv, const filter_info& info) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(info);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << info.name << " " << FDKEYS_VERSION << "\n";
    return std::cout.flush() ? kExitOk : kExitFailure;
  }
  if (argc > 1) {
    std::cerr << info.name << ": takes no arguments; it reads standard input"
              << " (for example " << info.name << " < schema.fd)\n";
    return kExitFailure;
  }

  int status = kExitOk;
  try {
    status = run(info);
  } catch (const std::bad_alloc&) {
    std::cerr << info.name << ": out of memory\n";
    return kExitFailure;
  }
  if (!std::cout.flush()) {
    std::cerr << info.name << ": cannot write standard output\n";
    return kExitFailure;
  }
  return status;
}
