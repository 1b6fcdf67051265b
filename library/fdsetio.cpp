// fdsetio.cpp - Dependency sets in the notation.

#include "fdsetio.h"

#include "fdio.h"

std::istream& operator>>(std::istream& is, func_dep_set& s) {
  for (;;) {
    char ch = 0;
    if (!(is >> ch)) return is;
    if (ch == '.') return is;
    is.putback(ch);
    func_dep fd;  // fresh: stored copies share its sides
    if (!(is >> fd)) return is;  // half a dependency is not added
    s.add_to_set(&fd);
  }
}

std::ostream& operator<<(std::ostream& os, const func_dep_set& s) {
  func_dep_set_iterator next(s);
  const char* sep = "";
  while (const func_dep* fd = next()) {
    os << sep << *fd;
    sep = "\n";
  }
  return os;
}
