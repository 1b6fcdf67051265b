// progress.cpp - fdnormal's wording of the progress line.

#include "fdnormal/progress.h"

#include <optional>
#include <string>

namespace fdkeys {

bool progress_line::update(std::size_t keys_found) {
  if (const std::optional<double> seconds = line_.due()) {
    line_.show("fdnormal: " + std::to_string(keys_found) + " keys found, " +
               seconds_text(*seconds) + " s");
  }
  return true;
}

}  // namespace fdkeys
