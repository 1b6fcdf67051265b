// option_values.cpp - A small strict parser for sets in option values.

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

}  // namespace fdkeys
