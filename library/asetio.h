// asetio.h - Reading and writing one braced attribute set.
//
// Reading discards everything up to "{", then adds names until a "}" that
// comes where a name could begin. Writing gives the canonical form {A,B}.

#ifndef FDKEYS_LIBRARY_ASETIO_H_
#define FDKEYS_LIBRARY_ASETIO_H_

#include <istream>
#include <ostream>

#include "fdhead.h"

/// Adds the names of one braced set to s (s is not emptied first). If the
/// input ends before the "}", s keeps the names read and the stream fails.
std::istream& operator>>(std::istream& is, attribute_set& s);
std::ostream& operator<<(std::ostream& os, const attribute_set& s);

#endif  // FDKEYS_LIBRARY_ASETIO_H_
