// setio.h - The one rule by which every set of items is read and written:
// items up to a terminator character, and items joined by a separator.
//
// Only the readers and writers of the typed sets include this; the item's own
// operators do the work for one item.

#ifndef FDKEYS_LIBRARY_SETIO_H_
#define FDKEYS_LIBRARY_SETIO_H_

#include <istream>
#include <ostream>

#include "fdhead.h"

/// Reads items into s until `terminator` comes where an item could begin.
/// Each item goes into a fresh E: stored copies share its storage. At an
/// early end of the input s keeps the items completed so far (a half-read
/// one is not added) and the stream fails.
template <class E>
std::istream& read_items(std::istream& is, typed_set<E>& s, char terminator) {
  for (;;) {
    char ch = 0;
    if (!(is >> ch)) return is;
    if (ch == terminator) return is;
    is.putback(ch);
    E item;
    if (!(is >> item)) return is;
    s.add_to_set(&item);
  }
}

/// Writes the items of s in order with `separator` between them, nothing
/// before the first or after the last.
template <class E>
std::ostream& write_items(std::ostream& os, const typed_set<E>& s,
                          const char* separator) {
  typed_set_iterator<E> next(s);
  const char* sep = "";
  while (const E* item = next()) {
    os << sep << *item;
    sep = separator;
  }
  return os;
}

#endif  // FDKEYS_LIBRARY_SETIO_H_
