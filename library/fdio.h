// fdio.h - Reading and writing one dependency: two braced sets in a row.
//
// Whatever stands between the two sets (the arrow, words) is discarded.

#ifndef FDKEYS_LIBRARY_FDIO_H_
#define FDKEYS_LIBRARY_FDIO_H_

#include <istream>
#include <ostream>

#include "fd.h"

std::istream& operator>>(std::istream& is, func_dep& fd);  // into its sides
std::ostream& operator<<(std::ostream& os, const func_dep& fd);  // X -> Y

#endif  // FDKEYS_LIBRARY_FDIO_H_
