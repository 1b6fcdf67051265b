// fdio.cpp - One dependency in the notation.

#include "fdio.h"

#include "asetio.h"

std::istream& operator>>(std::istream& is, func_dep& fd) {
  if (!(is >> fd.lhs())) return is;
  return is >> fd.rhs();
}

std::ostream& operator<<(std::ostream& os, const func_dep& fd) {
  return os << fd.lhs() << " -> " << fd.rhs();
}
