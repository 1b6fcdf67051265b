// asetio.cpp - Braced sets of names.

#include "asetio.h"

#include "attrio.h"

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
  attribute_set_iterator next(s);
  const char* sep = "";
  while (const attribute* a = next()) {
    os << sep << *a;
    sep = ",";
  }
  return os << '}';
}
