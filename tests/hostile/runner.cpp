// runner.cpp - Runs one program with its standard streams on files, and
// reports how it ended and the most memory it held.
//
// Usage: hostile_runner REPORT IN OUT ERR TIMEOUT_S AS_LIMIT_MB COMMAND...
// OUT may be a device such as /dev/full; AS_LIMIT_MB 0 means no limit on
// the address space. An argument @FILE stands for the lines of FILE, one
// argument each (a connection string such as "[::1" is no CMake list item).
// REPORT gets "status N", "signal N" or "timeout", then "maxrss_kb N". The
// runner's own exit status is 0 when it could run the program at all.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool redirect(const char* path, int flags, int fd) {
  const int opened = open(path, flags, 0644);
  if (opened < 0) return false;
  const bool ok = dup2(opened, fd) == fd;
  close(opened);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(
        stderr,
        "usage: %s REPORT IN OUT ERR TIMEOUT_S AS_LIMIT_MB PROGRAM...\n",
        argv[0]);
    return 2;
  }
  const long timeout_s = std::strtol(argv[5], nullptr, 10);
  const unsigned long as_limit_mb = std::strtoul(argv[6], nullptr, 10);

  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    if (!redirect(argv[2], O_RDONLY, 0) ||
        !redirect(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 1) ||
        !redirect(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 2)) {
      _exit(127);
    }
    if (as_limit_mb > 0) {
      const rlim_t bytes = static_cast<rlim_t>(as_limit_mb) << 20;
      const rlimit limit = {bytes, bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    std::vector<std::string> words;
    for (int i = 7; i < argc; ++i) {
      if (argv[i][0] != '@') {
        words.emplace_back(argv[i]);
        continue;
      }
      std::ifstream lines(argv[i] + 1);
      if (!lines) _exit(127);
      for (std::string line; std::getline(lines, line);) words.push_back(line);
    }
    std::vector<char*> command;
    for (std::string& word : words) command.push_back(word.data());
    command.push_back(nullptr);
    execvp(command[0], command.data());
    _exit(127);
  }

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  int wstatus = 0;
  rusage usage{};
  bool timed_out = false;
  for (;;) {
    const pid_t done = wait4(child, &wstatus, WNOHANG, &usage);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return 2;
    if (!timed_out && std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      timed_out = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::ofstream report(argv[1]);
  if (timed_out) {
    report << "timeout\n";
  } else if (WIFEXITED(wstatus)) {
    report << "status " << WEXITSTATUS(wstatus) << "\n";
  } else {
    report << "signal " << WTERMSIG(wstatus) << "\n";
  }
  report << "maxrss_kb " << usage.ru_maxrss << "\n";
  return report ? 0 : 2;
}
