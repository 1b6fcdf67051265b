// asetio.cpp - Braced sets of names.

#include "asetio.h"

#include "attrio.h"
#include "setio.h"

std::istream& operator>>(std::istream& is, attribute_set& s) {
  char ch = 0;
  do {
    if (!(is >> ch)) return is;
  } while (ch != '{');
  for (;;) {
    if (!(is >> ch)) return is;
    if (ch == '}') return is;
    is.putback(ch);
    attribute a;  // fresh: the set stores its own copy
    if (!(is >> a)) return is;
    s.add_to_set(&a);
  }
}

std::ostream& operator<<(std::ostream& os, const attribute_set& s) {
  os << '{';
  write_items(os, s, ",");
  return os << '}';
}
