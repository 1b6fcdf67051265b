// notation_chars.h - The notation's character classes as the library's
// reader sees them, and bytes quoted for messages.

#ifndef FDKEYS_ANALYSIS_NOTATION_CHARS_H_
#define FDKEYS_ANALYSIS_NOTATION_CHARS_H_

#include <cstdio>
#include <string>

#include "library/attrio.h"  // is_name_char, kMaxNameLength: the reader's own

namespace fdkeys {

/// The white space that formatted extraction skips in the classic locale.
inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

/// A byte for a message that must stay printable ASCII on one line: 'x'
/// for a visible character, "byte 0xE9" for any other.
inline std::string quoted_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte > 0x20 && byte < 0x7f) return std::string{'\'', c, '\''};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "byte 0x%02X", byte);
  return buffer;
}

}  // namespace fdkeys

#endif  // FDKEYS_ANALYSIS_NOTATION_CHARS_H_
