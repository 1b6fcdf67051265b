// discover_progress.cpp - fddiscover's wording of the progress line.

#include "fddiscover/discover_progress.h"

namespace fdkeys {

std::string discovery_wording::text(double seconds, const std::string& phase,
                                    std::size_t rows, std::size_t candidates,
                                    bool with_candidates) {
  std::string text =
      "fddiscover: " + phase + ", " + std::to_string(rows) + " rows, ";
  if (with_candidates) {
    text += std::to_string(candidates) + " candidates checked, ";
  }
  return text + seconds_text(seconds) + " s";
}

}  // namespace fdkeys
