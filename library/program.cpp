// program.cpp - Prompt, read, echo, solve; and every way the run can fail.

#include "program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "fdsetio.h"

namespace {

// Every run ends here: output that could not be written fails the run.
int finish_output(const filter_info& info) {
  if (std::cout.flush()) return kExitOk;
  std::cerr << info.name << ": cannot write standard output\n";
  return kExitFailure;
}

int usage(const filter_info& info) {
  std::cout << "Usage: " << info.name << " < FILE\n"
            << "       " << info.name << " --help | --version\n\n"
            << info.description << "\n\n"
            << "Example:\n"
            << "  echo '{A} -> {B}, {B} -> {C}.' | " << info.name << "\n\n"
            << "See " << info.name << "(1) for the notation and the output.\n";
  return finish_output(info);
}

// The argument as typed, but kept on one line whatever it holds.
void print_argument(const char* arg) {
  for (const char* p = arg; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    std::cerr << (c < 0x20 || c == 0x7f ? '?' : *p);
  }
}

int run(const filter_info& info) {
  std::cout << "Enter functional dependency set \n\n";
  std::cout.flush();  // the prompt shows before the program waits
  if (!std::cout) return kExitFailure;

  func_dep_set fs;
  errno = 0;
  std::cin >> fs;
  // std::cin reads through stdio, which keeps a read error apart from the
  // end of input; the stream itself reports both as end of input.
  if (std::cin.fail() && std::ferror(stdin)) {
    const int cause = errno;
    std::cerr << info.name << ": cannot read standard input: "
              << std::strerror(cause != 0 ? cause : EIO) << "\n";
    return kExitFailure;
  }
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
    return finish_output(info);
  }
  if (argc > 1) {  // refused before anything is read
    std::cerr << info.name << ": unexpected argument '";
    print_argument(argv[1]);
    std::cerr << "'; it takes none and reads standard input (for example "
              << info.name << " < schema.fd)\n";
    return kExitFailure;
  }

  int status = kExitOk;
  try {
    status = run(info);
  } catch (const std::bad_alloc&) {
    std::cerr << info.name << ": out of memory\n";
    return kExitFailure;
  }
  if (finish_output(info) != kExitOk) return kExitFailure;
  return status;
}
