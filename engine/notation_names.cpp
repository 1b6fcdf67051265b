// notation_names.cpp - The one rule from outside names to notation names.

#include "notation_names.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace fdkeys {
namespace {

constexpr std::size_t kMaxNameLength = 80;  // the reader keeps no more

// Takes unsigned char because a plain char may be negative for bytes beyond ASCII. The ranges are
// spelt out, so the answer doesn't depend on the locale.
bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// The ASCII spelling of a Latin letter beyond ASCII; empty when there is
// none (the character then separates words).
const char* ascii_spelling(std::uint32_t code) {
  // Cases are Unicode code points, not bytes. The letters given two-letter spellings lie outside
  // the ranges tested after the switch, so 0xE4 gives "ae" while 0xE0 to 0xE3 give "a". The signs
  // 0xD7 and 0xF7 match nothing and separate words.
  switch (code) {
    case 0xC4:
      return "Ae";
    case 0xD6:
      return "Oe";
    case 0xDC:
      return "Ue";
    case 0xE4:
      return "ae";
    case 0xF6:
      return "oe";
    case 0xFC:
      return "ue";
    case 0xDF:
      return "ss";
    case 0xC6:
      return "Ae";
    case 0xE6:
      return "ae";
    case 0x152:
      return "Oe";
    case 0x153:
      return "oe";
    case 0xD8:
      return "O";
    case 0xF8:
      return "o";
    case 0xC5:
      return "A";
    case 0xE5:
      return "a";
    case 0xD0:
      return "D";
    case 0xF0:
      return "d";
    case 0xDE:
      return "Th";
    case 0xFE:
      return "th";
    case 0xC7:
      return "C";
    case 0xE7:
      return "c";
    case 0xD1:
      return "N";
    case 0xF1:
      return "n";
    default:
      break;
  }
  // Accented vowels and Y of Latin-1: the letter without its accent.
  if (code >= 0xC0 && code <= 0xC3) return "A";
  if (code >= 0xE0 && code <= 0xE3) return "a";
  if (code >= 0xC8 && code <= 0xCB) return "E";
  if (code >= 0xE8 && code <= 0xEB) return "e";
  if (code >= 0xCC && code <= 0xCF) return "I";
  if (code >= 0xEC && code <= 0xEF) return "i";
  if ((code >= 0xD2 && code <= 0xD5)) return "O";
  if ((code >= 0xF2 && code <= 0xF5)) return "o";
  if (code >= 0xD9 && code <= 0xDB) return "U";
  if (code >= 0xF9 && code <= 0xFB) return "u";
  if (code == 0xDD) return "Y";
  if (code == 0xFD || code == 0xFF) return "y";
  return "";
}

// Four UTF-8 bytes carry at most 21 bits, so no decoded character can equal this value.
constexpr std::uint32_t kMalformed = 0xFFFFFFFFu;  // has no spelling

// Decodes one UTF-8 character at text[i]; a malformed byte consumes one
// byte and gives kMalformed.
std::uint32_t next_code(const std::string& text, std::size_t& i) {
  // Needs i < text.size(). Every path moves i forward, which is what ends the caller's loop.
  // Example: the bytes C3 B6 give 0x03 from the lead, then (0x03 << 6) | 0x36 = 0xF6, spelt "oe".
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
  } else {
    ++i;
    return kMalformed;
  }
  // Tested before the loop below, which reads text[i + k] unchecked.
  if (i + length > text.size()) {
    ++i;
    return kMalformed;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    // Only the lead byte is dropped, so the byte that broke the sequence is read afresh and a
    // plain letter there is kept.
    if ((byte & 0xC0) != 0x80) {
      ++i;
      return kMalformed;
    }
    code = (code << 6) | (byte & 0x3Fu);
  }
  i += length;
  return code;
}

// Rule 2 of the header: words capitalised and joined.
std::string joined_words(const std::string& original) {
  std::string out;
  bool word_start = true;
  for (std::size_t i = 0; i < original.size();) {
    const std::uint32_t code = next_code(original, i);
    std::string spelling;
    if (code < 0x80) {
      if (is_ascii_alnum(static_cast<unsigned char>(code))) {
        spelling = std::string(1, static_cast<char>(code));
      }
    } else {
      spelling = ascii_spelling(code);
    }
    if (spelling.empty()) {
      word_start = true;
      continue;
    }
    // Only the first letter of a spelling is raised, so a leading 0xF6 becomes "Oe". A digit also
    // uses up the word start: "x-2nd" gives "X2nd".
    if (word_start && spelling[0] >= 'a' && spelling[0] <= 'z') {
      spelling[0] = static_cast<char>(spelling[0] - 'a' + 'A');
    }
    word_start = false;
    out += spelling;
  }
  // By now the text is pure ASCII, so bytes equal characters and the cut can't split a UTF-8
  // sequence.
  if (out.size() > kMaxNameLength) out.resize(kMaxNameLength);
  return out;
}

// What the names notation reads as part of a word (its reader's rule):
// ASCII letters, digits, '_', '-' but for "->", and every byte beyond ASCII
// but for the arrow U+2192 and the empty set U+2205.
bool is_word_byte(const std::string& text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c >= 0x80) {
    // compare clamps to the bytes that are left, so a shorter tail is simply unequal to the
    // three-byte sign.
    return text.compare(at, 3, "\xE2\x86\x92") != 0 &&
           text.compare(at, 3, "\xE2\x88\x85") != 0;
  }
  if (c == '-') return text.compare(at, 2, "->") != 0;
  return c == '_' || is_ascii_alnum(c);
}

}  // namespace

std::string names_notation_text(const std::string& name) {
  // An empty name counts as no word and comes out as a pair of quotes.
  bool word = !name.empty();
  bool capitals = name.size() >= 2;
  for (std::size_t i = 0; i < name.size() && word; ++i) {
    word = is_word_byte(name, i);
    // One byte outside A to Z clears the flag: "AB" is quoted, "A1" and "A" stay bare.
    if (name[i] < 'A' || name[i] > 'Z') capitals = false;
  }
  if (word && !capitals) return name;
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

bool is_notation_name(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (char c : name) {
    if (!is_ascii_alnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> notation_names(
    const std::vector<std::string>& originals) {
  std::vector<std::string> names;
  names.reserve(originals.size());
  // Holds the names given out, not the originals: "emp_no" then "EmpNo" yields EmpNo and EmpNo2.
  std::unordered_set<std::string> taken;
  for (std::size_t position = 0; position < originals.size(); ++position) {
    const std::string& original = originals[position];
    std::string name =
        is_notation_name(original) ? original : joined_words(original);
    // The fallback goes through the same check for duplicates: after "C2", a second name "?"
    // becomes "C2", which is taken, and ends as "C22".
    if (name.empty()) name = "C" + std::to_string(position + 1);
    if (taken.count(name) != 0) {
      for (std::size_t number = 2;; ++number) {
        const std::string suffix = std::to_string(number);
        // Room for the suffix comes out of the name, so the limit holds: of 80 characters, 79 stay
        // before "2" and 78 before "10". The loop ends because taken is finite.
        std::string candidate =
            name.substr(0, kMaxNameLength - suffix.size()) + suffix;
        if (taken.count(candidate) == 0) {
          name = std::move(candidate);
          break;
        }
      }
    }
    // Must come before the move below, which leaves name unspecified.
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace fdkeys
