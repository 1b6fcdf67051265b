// fdsetio.h - Reading and writing a dependency set, ended by a full stop.
//
// The full stop counts only as the first character after a complete
// dependency; nothing after it is read. Writing puts one dependency per
// line, with no line break after the last.

#ifndef FDKEYS_LIBRARY_FDSETIO_H_
#define FDKEYS_LIBRARY_FDSETIO_H_

#include <istream>
#include <ostream>

#include "fd.h"

/// Adds dependencies to s up to the full stop. If the input ends first, s
/// keeps the dependencies completed so far and the stream fails (eof+fail).
std::istream& operator>>(std::istream& is, func_dep_set& s);
std::ostream& operator<<(std::ostream& os, const func_dep_set& s);

#endif  // FDKEYS_LIBRARY_FDSETIO_H_
