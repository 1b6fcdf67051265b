// memory.h - The search: what the search charges to the memory budget.
// Member definitions of search<WORDS> (search.h); only discovery.cpp
// includes this, after search.h.

#ifndef FDKEYS_DISCOVERY_SEARCH_MEMORY_H_
#define FDKEYS_DISCOVERY_SEARCH_MEMORY_H_

#include "discovery/search/search.h"

namespace fdkeys::search_phases {

// Charges BYTES to the budget before they are allocated; false (and the
// search stops) when the budget has no room for them.
template <std::size_t WORDS>
inline bool search<WORDS>::charge(std::size_t bytes) const {
  if (options_.budget == nullptr) return true;
  if (!options_.budget->charge(bytes)) {
    out_of_memory_.store(true);
    return false;
  }
  charged_.fetch_add(bytes);
  return true;
}

template <std::size_t WORDS>
inline void search<WORDS>::release(std::size_t bytes) const {
  if (options_.budget == nullptr) return;
  options_.budget->release(bytes);
  charged_.fetch_sub(bytes);
}

}  // namespace fdkeys::search_phases

#endif  // FDKEYS_DISCOVERY_SEARCH_MEMORY_H_
