// option_values.cpp - A small strict parser for sets in option values:
// braces by a parser of their own, letters and names by one scanner of
// words (the names notation's word bytes), commas and separators.

#include "analysis/option_values.h"

#include "analysis/notation_chars.h"

namespace fdkeys {

namespace {

constexpr auto max_name_length = static_cast<std::size_t>(kMaxNameLength);

// What stands at a place, for a message that stays on one printable line.
std::string describe(std::string_view text, std::size_t at) {
  return at >= text.size() ? "the end" : quoted_byte(text[at]);
}

class set_parser {
 public:
  explicit set_parser(std::string_view text) : text_(text) {}

  bool at_end() {
    skip_blanks();
    return position_ >= text_.size();
  }
  bool at(char c) {
    skip_blanks();
    return position_ < text_.size() && text_[position_] == c;
  }
  void advance() { ++position_; }

  bool read_set(name_list& names) {
    if (!at('{')) return fail("'{'");
    advance();
    if (at('}')) {
      advance();
      return true;
    }
    for (;;) {
      skip_blanks();
      const std::size_t start = position_;
      while (position_ < text_.size() && is_name_char(text_[position_])) {
        ++position_;
      }
      if (position_ == start) return fail("a name");
      if (position_ - start > max_name_length) {
        error_ = "a name is longer than 80 characters";
        return false;
      }
      names.emplace_back(text_.substr(start, position_ - start));
      if (at('}')) {
        advance();
        return true;
      }
      if (!at(',')) return fail("',' or '}'");
      advance();
    }
  }

  bool fail(const std::string& expected) {
    skip_blanks();
    error_ = "expected " + expected + " at " + describe(text_, position_) +
             " (write a set as {A,B,C})";
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  void skip_blanks() {
    while (position_ < text_.size() && is_blank(text_[position_])) {
      ++position_;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::string error_;
};

}  // namespace

parsed_value<name_list> parse_set(std::string_view text) {
  parsed_value<name_list> result;
  set_parser parser(text);
  if (parser.read_set(result.value) && !parser.at_end()) {
    parser.fail("nothing after the set");
  }
  result.error = parser.error();
  return result;
}

parsed_value<std::vector<name_list>> parse_parts(std::string_view text) {
  parsed_value<std::vector<name_list>> result;
  set_parser parser(text);
  do {
    name_list part;
    if (!parser.read_set(part)) break;
    result.value.push_back(std::move(part));
    if (parser.at(',')) parser.advance();
  } while (!parser.at_end());
  result.error = parser.error();
  return result;
}

namespace {

constexpr std::string_view kRightArrow = "\xE2\x86\x92";  // U+2192
constexpr std::string_view kEmptySet = "\xE2\x88\x85";    // U+2205

bool starts_with(std::string_view text, std::size_t at, std::string_view s) {
  return text.substr(at, s.size()) == s;
}

std::size_t arrow_at(std::string_view text, std::size_t at) {
  if (starts_with(text, at, "->") || starts_with(text, at, "=>")) return 2;
  return starts_with(text, at, kRightArrow) ? kRightArrow.size() : 0;
}

// As the names notation reads a word: letters (non-ASCII too), digits, '_'
// and '-' but not the '-' of an arrow.
bool is_word_byte(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c >= 0x80) {
    return !starts_with(text, at, kRightArrow) &&
           !starts_with(text, at, kEmptySet);
  }
  if (c == '-') return !starts_with(text, at, "->");
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

const char* set_example(notation_kind kind) {
  return kind == notation_kind::letters ? "(write a set as ABC or {A,B,C})"
                                        : "(write a set as A, B, C or {A,B,C})";
}

// The words of one set without braces, or the empty set alone.
parsed_value<name_list> read_plain_set(std::string_view text,
                                       notation_kind kind) {
  parsed_value<name_list> out;
  std::vector<std::string_view> words;  // an empty one: the next quoted
  std::vector<std::string> quoted;
  bool empty_set = false;
  bool want_word = true;  // after a comma, and at the start
  std::size_t i = 0;
  const auto refuse = [&](const std::string& what) {
    out.error = what + " " + set_example(kind);
    return out;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (is_blank(c)) {
      ++i;
    } else if (c == ',') {
      if (want_word) return refuse("',' where a name was expected");
      want_word = true;
      ++i;
    } else if (starts_with(text, i, kEmptySet) || c == '{') {
      std::size_t close = i + (c == '{' ? 1 : kEmptySet.size());
      if (c == '{') {
        while (close < text.size() && is_blank(text[close])) ++close;
        if (close >= text.size() || text[close] != '}') {
          return refuse("expected '}' at " + describe(text, close));
        }
        ++close;
      }
      if (empty_set || !words.empty()) {
        return refuse("the empty set stands alone");
      }
      empty_set = true;
      want_word = false;
      i = close;
    } else if (c == '"' && kind == notation_kind::names) {
      // A name in double quotes, as the names notation writes any name: a
      // doubled '"' stands for one.
      if (empty_set) return refuse("the empty set stands alone");
      std::string name;
      std::size_t at = i + 1;
      for (;; ++at) {
        if (at >= text.size())
          return refuse("a quoted name without its closing '\"'");
        if (text[at] != '"') {
          name += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
          name += '"';
          ++at;
        } else {
          break;
        }
      }
      if (name.empty()) return refuse("an empty name in quotes");
      quoted.push_back(std::move(name));
      words.push_back({});  // its place: the name is in `quoted`
      i = at + 1;
      want_word = false;
    } else if (is_word_byte(text, i)) {
      if (empty_set) return refuse("the empty set stands alone");
      const std::size_t start = i;
      while (i < text.size() && is_word_byte(text, i)) ++i;
      words.push_back(text.substr(start, i - start));
      want_word = false;
    } else {
      return refuse(
          "expected a name at " + describe(text, i) +
          (arrow_at(text, i) != 0 ? " (one set here, not a dependency)" : ""));
    }
  }
  if (!empty_set && words.empty()) return refuse("expected a set");
  if (want_word) return refuse("',' where a name was expected");
  std::size_t next_quoted = 0;
  for (std::string_view word : words) {
    if (word.empty()) {
      out.value.push_back(std::move(quoted[next_quoted++]));
      continue;
    }
    if (kind != notation_kind::letters) {
      out.value.emplace_back(word);
      continue;
    }
    for (char letter : word) {
      if (letter < 'A' || letter > 'Z') {
        out.error = quoted_byte(letter) +
                    " is not a capital letter: in the letters notation each "
                    "attribute is one capital letter " +
                    set_example(kind);
        out.value.clear();
        return out;
      }
      out.value.emplace_back(1, letter);
    }
  }
  return out;
}

}  // namespace

parsed_value<name_list> parse_set(std::string_view text, notation_kind kind) {
  if (kind == notation_kind::braces || has_braced_set(text)) {
    return parse_set(text);
  }
  return read_plain_set(text, kind);
}

parsed_value<std::vector<name_list>> parse_parts(std::string_view text,
                                                 notation_kind kind) {
  if (kind == notation_kind::braces || has_braced_set(text)) {
    return parse_parts(text);
  }
  parsed_value<std::vector<name_list>> out;
  // Letters: every word a part; names: every ';' ends one.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool ends = i == text.size() || text[i] == ';' ||
                      (kind == notation_kind::letters &&
                       (text[i] == ',' || is_blank(text[i])));
    if (!ends) continue;
    std::string_view piece = text.substr(start, i - start);
    start = i + 1;
    bool blank = true;
    for (char c : piece) blank = blank && is_blank(c);
    if (!blank) pieces.push_back(piece);
  }
  if (pieces.empty()) {
    out.error = std::string("expected a part ") +
                (kind == notation_kind::letters
                     ? "(write parts as AB BC or {A,B} {B,C})"
                     : "(write parts as A, B; B, C or {A,B} {B,C})");
    return out;
  }
  for (std::string_view piece : pieces) {
    parsed_value<name_list> part = read_plain_set(piece, kind);
    if (!part.error.empty()) {
      out.error = std::move(part.error);
      out.value.clear();
      return out;
    }
    out.value.push_back(std::move(part.value));
  }
  return out;
}

parsed_value<std::pair<name_list, name_list>> parse_dependency(
    std::string_view text, notation_kind kind) {
  parsed_value<std::pair<name_list, name_list>> out;
  std::size_t at = 0;
  while (at < text.size() && arrow_at(text, at) == 0) ++at;
  if (at == text.size()) {
    out.error = std::string("needs a dependency with an arrow, such as ") +
                (kind == notation_kind::braces || has_braced_set(text)
                     ? "\"{A} -> {B}\""
                 : kind == notation_kind::letters ? "\"AB -> C\""
                                                  : "\"A, B -> C\"");
    return out;
  }
  auto lhs = parse_set(text.substr(0, at), kind);
  auto rhs = parse_set(text.substr(at + arrow_at(text, at)), kind);
  out.error = !lhs.error.empty() ? lhs.error : rhs.error;
  out.value = {std::move(lhs.value), std::move(rhs.value)};
  return out;
}

}  // namespace fdkeys
