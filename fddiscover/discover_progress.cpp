// discover_progress.cpp - fddiscover's wording of the progress line.

#include "fddiscover/discover_progress.h"

namespace fdkeys {

std::string discovery_wording::text(double seconds, const std::string& phase,
                                    std::size_t rows, std::size_t candidates,
                                    std::size_t pairs, bool with_candidates) {
  std::string text =
      "fddiscover: " + phase + ", " + std::to_string(rows) + " rows, ";
  // Sampling checks no candidate yet: the pairs it compares show it moving.
  if (with_candidates && candidates == 0 && pairs > 0) {
    text += std::to_string(pairs) + " pairs compared, ";
  } else if (with_candidates) {
    text += std::to_string(candidates) + " candidates checked, ";
  }
  return text + seconds_text(seconds) + " s";
}

}  // namespace fdkeys
