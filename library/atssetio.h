// atssetio.h - Reading and writing a set of attribute sets, ended by "#".
//
// Writing puts one set per line, with no line break after the last.

#ifndef FDKEYS_LIBRARY_ATSSETIO_H_
#define FDKEYS_LIBRARY_ATSSETIO_H_

#include <istream>
#include <ostream>

#include "fdhead.h"

/// Adds braced sets to s up to "#"; at an early end of the input s keeps the
/// sets completed so far and the stream fails.
std::istream& operator>>(std::istream& is, attribute_set_set& s);
std::ostream& operator<<(std::ostream& os, const attribute_set_set& s);

#endif  // FDKEYS_LIBRARY_ATSSETIO_H_
