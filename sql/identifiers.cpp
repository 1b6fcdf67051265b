// identifiers.cpp - SQL's delimited identifiers, and the one split of
// --table.

#include "sql/identifiers.h"

#include <cstddef>

namespace fdkeys {
namespace {

// One part from text[at]: quoted up to its closing quote, or plain up to
// the next '.' (all of the rest when `last`). False when malformed.
bool read_part(const std::string& text, std::size_t& at, bool last,
               std::string& part) {
  part.clear();
  if (at < text.size() && text[at] == '"') {
    for (++at;; ++at) {
      if (at >= text.size()) return false;
      if (text[at] == '"') {
        if (at + 1 < text.size() && text[at + 1] == '"') {
          part += '"';
          ++at;
          continue;
        }
        ++at;
        break;
      }
      part += text[at];
    }
    return !part.empty() && (at == text.size() || (!last && text[at] == '.'));
  }
  const std::size_t end = last ? text.size() : text.find('.', at);
  part =
      text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  at = end == std::string::npos ? text.size() : end;
  return !part.empty();
}

}  // namespace

bool split_table_name(const std::string& text, table_name& out) {
  std::size_t at = 0;
  std::string first;
  if (!read_part(text, at, false, first)) return false;
  table_name t;
  if (at == text.size()) {
    t.name = std::move(first);
  } else {
    ++at;  // the '.'
    t.schema = std::move(first);
    if (!read_part(text, at, true, t.name)) return false;
  }
  out = std::move(t);
  return true;
}

std::string quote_identifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string quoted_table(const table_name& table) {
  return table.schema.empty() ? quote_identifier(table.name)
                              : quote_identifier(table.schema) + "." +
                                    quote_identifier(table.name);
}

}  // namespace fdkeys
