// atssetio.cpp - Sets of attribute sets in the notation.

#include "atssetio.h"

#include "asetio.h"

std::istream& operator>>(std::istream& is, attribute_set_set& s) {
  for (;;) {
    char ch = 0;
    if (!(is >> ch)) return is;
    if (ch == '#') return is;
    is.putback(ch);
    attribute_set item;  // fresh for each set read
    if (!(is >> item)) return is;
    s.add_to_set(&item);
  }
}

std::ostream& operator<<(std::ostream& os, const attribute_set_set& s) {
  attribute_set_set_iterator next(s);
  const char* sep = "";
  while (const attribute_set* item = next()) {
    os << sep << *item;
    sep = "\n";
  }
  return os;
}
