// memory_size.h - --memory's sizes, read and written back, and the limit a
// run takes when --memory is not given.

#ifndef FDKEYS_CLI_MEMORY_SIZE_H_
#define FDKEYS_CLI_MEMORY_SIZE_H_

#include <cstddef>
#include <string>

namespace fdkeys {

/// Parses LIMIT as --memory takes it: digits with an optional K, M, G or T
/// (powers of 1024) and an optional B; false for anything else or 0.
bool parse_memory_size(const std::string& text, std::size_t& bytes);

/// A byte count as --memory writes it back: "512M", "1.5G", "800K".
std::string memory_size_text(std::size_t bytes);

/// Half the machine's memory: the rest is the system's, the page cache's
/// and the other programs' (a run that takes it all leaves the machine
/// swapping, or is killed).
std::size_t default_memory_limit();

}  // namespace fdkeys

#endif  // FDKEYS_CLI_MEMORY_SIZE_H_
