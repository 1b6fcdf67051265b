// progress.h - The search: the progress the search reports.
// Member definitions of search<WORDS> (search.h); only discovery.cpp
// includes this, after search.h.

#ifndef FDKEYS_DISCOVERY_SEARCH_PROGRESS_H_
#define FDKEYS_DISCOVERY_SEARCH_PROGRESS_H_

#include "discovery/search/search.h"

namespace fdkeys::search_phases {

// From the calling thread only, and not too often.
template <std::size_t WORDS>
inline bool search<WORDS>::tick() {
  if (out_of_memory_.load(std::memory_order_relaxed)) return false;
  if (!options_.progress) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_tick_ <
      std::chrono::milliseconds(tuning_.progress_milliseconds))
    return true;
  last_tick_ = now;
  discovery_progress p;
  p.phase = phase_;
  p.candidates_checked = checked_.load(std::memory_order_relaxed);
  p.pairs_compared = compared_.load(std::memory_order_relaxed);
  return options_.progress(p);
}

}  // namespace fdkeys::search_phases

#endif  // FDKEYS_DISCOVERY_SEARCH_PROGRESS_H_
