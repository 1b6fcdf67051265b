// fdssetio.cpp - Sets of dependency sets in the notation.

#include "fdssetio.h"

#include "fdsetio.h"
#include "setio.h"

std::istream& operator>>(std::istream& is, func_dep_set_set& s) {
  return read_items(is, s, '#');
}

std::ostream& operator<<(std::ostream& os, const func_dep_set_set& s) {
  return write_items(os, s, "\n\n");
}
