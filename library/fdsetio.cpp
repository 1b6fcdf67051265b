// fdsetio.cpp - Dependency sets in the notation.

#include "fdsetio.h"

#include "fdio.h"
#include "setio.h"

std::istream& operator>>(std::istream& is, func_dep_set& s) {
  return read_items(is, s, '.');
}

std::ostream& operator<<(std::ostream& os, const func_dep_set& s) {
  return write_items(os, s, "\n");
}
