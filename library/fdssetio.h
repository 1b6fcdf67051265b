// fdssetio.h - Reading and writing a set of dependency sets, ended by "#".
//
// Each dependency set is read up to its own full stop. Writing separates
// the dependency sets by an empty line and writes no terminators.

#ifndef FDKEYS_LIBRARY_FDSSETIO_H_
#define FDKEYS_LIBRARY_FDSSETIO_H_

#include <istream>
#include <ostream>

#include "fd.h"

/// Adds dependency sets to s up to "#"; at an early end of the input s keeps
/// the dependency sets completed so far and the stream fails.
std::istream& operator>>(std::istream& is, func_dep_set_set& s);
std::ostream& operator<<(std::ostream& os, const func_dep_set_set& s);

#endif  // FDKEYS_LIBRARY_FDSSETIO_H_
