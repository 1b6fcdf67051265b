// progress.h - fdnormal's wording of the progress line (cli/'s): the keys
// found so far by a long key search.

#ifndef FDKEYS_FDNORMAL_PROGRESS_H_
#define FDKEYS_FDNORMAL_PROGRESS_H_

#include <cstddef>
#include <string>

#include "cli/terminal_progress.h"

namespace fdkeys {

struct key_search_wording {
  /// "fdnormal: 1200 keys found, 3.4 s"
  static std::string text(double seconds, std::size_t keys_found);
};

/// main enables it only when standard error is a terminal and --quiet is
/// off.
using progress_line = worded_progress<key_search_wording>;

}  // namespace fdkeys

#endif  // FDKEYS_FDNORMAL_PROGRESS_H_
