// atssetio.cpp - Sets of attribute sets in the notation.

#include "atssetio.h"

#include "asetio.h"
#include "setio.h"

std::istream& operator>>(std::istream& is, attribute_set_set& s) {
  return read_items(is, s, '#');
}

std::ostream& operator<<(std::ostream& os, const attribute_set_set& s) {
  return write_items(os, s, "\n");
}
