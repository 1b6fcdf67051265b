// attrio.h - Reading and writing one attribute name.
//
// A name is a maximal run of ASCII letters and digits, read with formatted
// extraction (white space skipped, so blanks join pieces). At most
// kMaxNameLength characters are kept; the rest is discarded with a notice on
// std::cerr. Nothing else is ever reported.

#ifndef FDKEYS_LIBRARY_ATTRIO_H_
#define FDKEYS_LIBRARY_ATTRIO_H_

#include <istream>
#include <ostream>

#include "attribut.h"

namespace fdkeys {

constexpr int kMaxNameLength = 80;

/// True for the bytes a name is made of: 0-9, A-Z, a-z, whatever the locale.
constexpr bool is_name_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

}  // namespace fdkeys

/// Skips to the next name character and reads one name into a; the byte
/// after the name is put back. At the end of the input: a name already
/// begun is kept and only eofbit is set; with no name, failbit as well.
std::istream& operator>>(std::istream& is, attribute& a);
std::ostream& operator<<(std::ostream& os, const attribute& a);

#endif  // FDKEYS_LIBRARY_ATTRIO_H_
