// fdrun.cpp - Runs one program on one input under a time limit and reports
// its wall time and peak resident memory, for the scaling report.
//
//   fdrun LIMIT_SECONDS INPUT OUTPUT PROGRAM [ARGUMENT]...
//
// Writes "STATUS SECONDS PEAK_KB" to standard output, where STATUS is the
// program's exit status, "timeout" or "signal:N". POSIX only; no shell.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: fdrun LIMIT_SECONDS INPUT OUTPUT PROGRAM\n");
    return 2;
  }
  const double limit = std::atof(argv[1]);
  const int in = open(argv[2], O_RDONLY);
  const int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) {
    std::perror("fdrun");
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fdrun: fork");
    return 2;
  }
  if (child == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execv(argv[4], argv + 4);  // argv ends in a null pointer
    std::perror("fdrun: exec");
    _exit(127);
  }
  close(in);
  close(out);

  int status = 0;
  rusage usage{};
  bool timed_out = false;
  for (;;) {
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    const std::chrono::duration<double> spent =
        std::chrono::steady_clock::now() - start;
    if (!timed_out && spent.count() > limit) {
      kill(child, SIGKILL);
      timed_out = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::chrono::duration<double> spent =
      std::chrono::steady_clock::now() - start;

  if (timed_out) {
    std::printf("timeout");
  } else if (WIFSIGNALED(status)) {
    std::printf("signal:%d", WTERMSIG(status));
  } else {
    std::printf("%d", WEXITSTATUS(status));
  }
  // ru_maxrss is in kilobytes on Linux.
  std::printf(" %.3f %ld\n", spent.count(), usage.ru_maxrss);
  return 0;
}
