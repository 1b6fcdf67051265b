// attrio.cpp - The name reader, with its 80-character cut.

#include "attrio.h"

#include <iostream>

using fdkeys::is_name_char;
using fdkeys::kMaxNameLength;

std::istream& operator>>(std::istream& is, attribute& a) {
  char ch = 0;
  do {
    if (!(is >> ch)) return is;  // no name before the end of the input
  } while (!is_name_char(ch));

  char buf[kMaxNameLength + 1];  // the kept characters and their NUL
  int n = 0;
  buf[n++] = ch;
  for (;;) {
    if (!(is >> ch)) {  // the input ends the name: keep it, as for a number
      buf[n] = '\0';
      a = buf;
      is.clear(is.rdstate() & ~std::ios::failbit);
      return is;
    }
    if (n < kMaxNameLength && is_name_char(ch)) {
      buf[n++] = ch;
    } else {
      break;  // ch is the terminator, read but not kept
    }
  }
  buf[n] = '\0';

  if (n == kMaxNameLength && ch != ',' && ch != '}') {
    std::cerr << "Token truncated to " << buf << "\n";
    do {
      if (!(is >> ch)) {  // input ended in the discarded stretch
        a = buf;
        return is;
      }
    } while (ch != ',' && ch != '}');
  }
  a = buf;
  is.putback(ch);
  return is;
}

std::ostream& operator<<(std::ostream& os, const attribute& a) {
  return os << a.get_contents();
}
