// input.h - The whole input of one run, from a file or standard input.
//
// A read error is told apart from the end of the input, so that a directory
// or an unreadable file is reported as such and never taken for a short
// dependency set.

#ifndef FDKEYS_FDNORMAL_INPUT_H_
#define FDKEYS_FDNORMAL_INPUT_H_

#include <string>

namespace fdkeys {

struct input_result {
  bool ok = false;
  std::string text;          // everything read, when ok
  std::string error;         // when not ok: "cannot read FILE: <reason>"
  bool interrupted = false;  // not ok: SIGINT or SIGTERM stopped the reading
};

/// Reads all of `file`, or standard input when it is "-".
input_result read_input(const std::string& file);

}  // namespace fdkeys

#endif  // FDKEYS_FDNORMAL_INPUT_H_
