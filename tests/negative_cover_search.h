// negative_cover_search.h - The earlier search, by narrowing the
// candidates of every right side with each agree set: the same answer by
// another road, for the tests to hold the search against. Test code only:
// neither the library nor the page nor the Python module carry it.

#ifndef FDKEYS_TESTS_NEGATIVE_COVER_SEARCH_H_
#define FDKEYS_TESTS_NEGATIVE_COVER_SEARCH_H_

#include "discovery/discovery.h"
#include "discovery/discovery_tuning.h"

namespace fdkeys {

discovery_result discover_by_negative_cover(const encoded_table& table,
                                            const discovery_options& options,
                                            const discovery_tuning& tuning);

}  // namespace fdkeys

#endif  // FDKEYS_TESTS_NEGATIVE_COVER_SEARCH_H_
