// main.cpp - fdnormal: analyses a dependency set read from FILE or standard
// input; this slice lists its candidate keys.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "input.h"
#include "key_list.h"
#include "options.h"
#include "progress.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitIncompleteInput = 1;
constexpr int kExitFailure = 2;

int fail(const std::string& why) {
  std::cerr << "fdnormal: " << why << "\n";
  return kExitFailure;
}

int finish_output(int status) {
  if (std::cout.flush()) return status;
  return fail("cannot write standard output");
}

int run(int argc, char** argv) {
  const fdkeys::parse_result parsed = fdkeys::parse_command_line(argc, argv);
  switch (parsed.what) {
    case fdkeys::parse_result::action::print:
      std::cout << parsed.output;
      return finish_output(kExitOk);
    case fdkeys::parse_result::action::refuse:
      std::cerr << parsed.error;
      return kExitFailure;
    case fdkeys::parse_result::action::run:
      break;
  }
  const fdkeys::command_line& options = parsed.options;

  const fdkeys::input_result input = fdkeys::read_input(options.file);
  if (!input.ok) return fail(input.error);

  // Without --keys this slice lists the keys too; the report comes later.
  fdkeys::progress_line progress(stderr,
                                 !options.quiet && ::isatty(STDERR_FILENO) != 0);
  const fdkeys::key_list keys = fdkeys::list_keys(
      input.text, options.max_keys,
      [&progress](std::size_t found) { return progress.update(found); });
  progress.finish();
  if (!keys.input_complete) {
    std::cerr << "fdnormal: input ended before the terminating '.' (a "
                 "dependency set ends with a full stop)\n";
    return kExitIncompleteInput;
  }
  std::cout << keys.text;
  if (!keys.keys_complete) {
    // Marked on standard output too, where a saved list keeps the mark; no
    // key line starts with '#'.
    const char* unit = keys.count == 1 ? " key" : " keys";
    std::cout << "# incomplete: the search stopped after " << keys.count
              << unit << "\n";
    std::cerr << "fdnormal: the key search stopped after " << keys.count
              << unit << " (--max-keys); the list is incomplete\n";
  }
  return finish_output(kExitOk);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "fdnormal: out of memory\n";
    return kExitFailure;
  }
}
