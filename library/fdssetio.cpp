// fdssetio.cpp - Sets of dependency sets in the notation.

#include "fdssetio.h"

#include "fdsetio.h"

std::istream& operator>>(std::istream& is, func_dep_set_set& s) {
  for (;;) {
    char ch = 0;
    if (!(is >> ch)) return is;
    if (ch == '#') return is;
    is.putback(ch);
    func_dep_set item;  // fresh for each dependency set read
    if (!(is >> item)) return is;
    s.add_to_set(&item);
  }
}

std::ostream& operator<<(std::ostream& os, const func_dep_set_set& s) {
  func_dep_set_set_iterator next(s);
  const char* sep = "";
  while (const func_dep_set* item = next()) {
    os << sep << *item;
    sep = "\n\n";
  }
  return os;
}
