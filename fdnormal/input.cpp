// input.cpp - POSIX reads, so that errno tells an error from the end.

#include "fdnormal/input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/interrupt.h"

namespace fdkeys {

// Gathers a whole file or all of standard input in one string, block by block, and reports
// success, an error or an interrupt. Partial text is dropped in the last two cases, and standard
// input is left open.
input_result read_input(const std::string& file) {
  input_result result;
  const bool from_stdin = file == "-";
  const std::string source = from_stdin ? "standard input" : file;
  auto failed = [&](int error) {
    result.ok = false;
    result.text.clear();
    result.error = "cannot read " + source + ": " + std::strerror(error);
    return result;
  };

  int fd = STDIN_FILENO;
  if (!from_stdin) {
    do {
      fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failed(errno);
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      result.text.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      // Zero bytes mean the end, so an empty input succeeds with empty text.
      break;
    } else if (errno == EINTR && interrupted()) {
      if (!from_stdin) ::close(fd);
      result.text.clear();
      result.interrupted = true;
      return result;
    } else if (errno != EINTR) {
      // Saved first, since close may change errno.
      const int error = errno;
      if (!from_stdin) ::close(fd);
      return failed(error);
    }
  }
  if (!from_stdin) ::close(fd);
  result.ok = true;
  return result;
}

}  // namespace fdkeys
