// main.cpp - Reads a dependency set and lists it with all its attributes.

#include <fdkeys/asetio.h>
#include <fdkeys/fdsetio.h>

#include <iostream>

int main() {
  func_dep_set fs;
  if (!(std::cin >> fs)) return 1;
  attribute_set all;
  int count = 0;
  func_dep_set_iterator next(fs);
  while (const func_dep* fd = next()) {
    all = all + fd->lhs() + fd->rhs();
    ++count;
  }
  std::cout << fs << "\n" << count << " dependencies over " << all << "\n";
  return 0;
}
