// interrupt.cpp - The handler touches lock-free atomics and calls write,
// pthread_kill and _exit only.

#include "cli/interrupt.h"

#include <pthread.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): POSIX sigaction
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "library/program.h"  // exit_signal_base

namespace fdkeys {
namespace {

std::atomic<int> caught{0};
// A signal passed on to the main thread, not yet seen there.
std::atomic<bool> passed_on{false};
std::atomic<interrupt_hook> hook{nullptr};
std::atomic<void*> hook_data{nullptr};
pthread_t main_thread;
const char* program_name = "";
bool terminal = false;

void write_all(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t wrote = ::write(STDERR_FILENO, text, left);
    if (wrote <= 0) return;
    text += wrote;
    left -= static_cast<std::size_t>(wrote);
  }
}

void on_signal(int signal) {
  const int saved_errno = errno;
  int none = 0;
  const bool first = caught.compare_exchange_strong(none, signal);
  const bool on_main = pthread_equal(pthread_self(), main_thread) != 0;
  if (first) {
    if (const interrupt_hook h = hook.load()) h(hook_data.load());
    if (!on_main) {
      passed_on.store(true);
      pthread_kill(main_thread, signal);
    }
    errno = saved_errno;
    return;
  }
  if (on_main && passed_on.exchange(false)) {
    errno = saved_errno;
    return;
  }
  // A second signal: the run did not stop in time.
  if (terminal) write_all("\r\033[K");
  write_all(program_name);
  write_all(": interrupted\n");
  ::_exit(exit_signal_base + signal);
}

}  // namespace

void catch_interrupts(const char* program) {
  program_name = program;
  main_thread = pthread_self();
  terminal = ::isatty(STDERR_FILENO) != 0;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read returns
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() { return caught.load(std::memory_order_relaxed); }

int interrupted_status() { return exit_signal_base + interrupt_signal(); }

void set_interrupt_hook(interrupt_hook h, void* data) {
  hook.store(nullptr);
  hook_data.store(data);
  hook.store(h);
}

std::string count_text(std::size_t count) {
  std::string digits = std::to_string(count);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace fdkeys
