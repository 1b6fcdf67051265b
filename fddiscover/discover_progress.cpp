// discover_progress.cpp - fddiscover's wording of the progress line.

#include "fddiscover/discover_progress.h"

#include <optional>

namespace fdkeys {

void discovery_progress_line::update(const std::string& phase, std::size_t rows,
                                     std::size_t candidates,
                                     bool with_candidates) {
  const std::optional<double> seconds = line_.due();
  if (!seconds) return;
  std::string text =
      "fddiscover: " + phase + ", " + std::to_string(rows) + " rows, ";
  if (with_candidates) {
    text += std::to_string(candidates) + " candidates checked, ";
  }
  line_.show(text + seconds_text(*seconds) + " s");
}

}  // namespace fdkeys
