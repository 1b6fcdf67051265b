// notation_chars.h - The notation's character classes as the library's
// reader sees them, and bytes quoted for messages.

#ifndef FDKEYS_ANALYSIS_NOTATION_CHARS_H_
#define FDKEYS_ANALYSIS_NOTATION_CHARS_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "library/attrio.h"  // is_name_char, kMaxNameLength: the reader's own

namespace fdkeys {

/// The white space that formatted extraction skips in the classic locale.
inline bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

/// A '{' that starts a set other than "{}" (blanks between count as
/// nothing): the text is in the braces notation.
inline bool has_braced_set(std::string_view text) {
  for (std::size_t i = text.find('{'); i != std::string_view::npos;
       i = text.find('{', i + 1)) {
    std::size_t next = i + 1;
    while (next < text.size() && is_blank(text[next])) ++next;
    if (next >= text.size() || text[next] != '}') return true;
  }
  return false;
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
