// interrupt.h - SIGINT and SIGTERM as a request to stop. The handler only
// records the signal and runs one hook (such as a server query's
// cancellation); the program notices at its next check, erases its progress
// line, says in one line what it cut, and exits with 128 + the signal. A
// second signal ends the program at once, for a run that stopped checking.
//
// The handler is installed without SA_RESTART, so a read that waits on a
// terminal or a pipe returns with EINTR; a signal that lands on another
// thread is passed on to the main thread for the same reason.

#ifndef FDKEYS_CLI_INTERRUPT_H_
#define FDKEYS_CLI_INTERRUPT_H_

#include <cstddef>
#include <string>

namespace fdkeys {

/// Installs the handlers; call it once, from the main thread, before any
/// other thread starts. `program` names the line a second signal writes.
void catch_interrupts(const char* program);

/// 0, or SIGINT or SIGTERM once one came.
int interrupt_signal();
inline bool interrupted() { return interrupt_signal() != 0; }
/// 130 after SIGINT, 143 after SIGTERM (the shell's 128 + signal).
int interrupted_status();

/// Run from the signal handler on the first signal: it must be
/// async-signal-safe (PQcancel with a buffer of its own is). Null clears.
using interrupt_hook = void (*)(void* data);
void set_interrupt_hook(interrupt_hook hook, void* data);

/// 1234567 as "1,234,567", as the lines that say what was cut count.
std::string count_text(std::size_t count);

}  // namespace fdkeys

#endif  // FDKEYS_CLI_INTERRUPT_H_
