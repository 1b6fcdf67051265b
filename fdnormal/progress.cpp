// progress.cpp - fdnormal's wording of the progress line.

#include "fdnormal/progress.h"

namespace fdkeys {

std::string key_search_wording::text(double seconds, std::size_t keys_found) {
  return "fdnormal: " + std::to_string(keys_found) + " keys found, " +
         seconds_text(seconds) + " s";
}

}  // namespace fdkeys
