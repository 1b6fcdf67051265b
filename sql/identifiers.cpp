// identifiers.cpp - SQL's delimited identifiers.

#include "sql/identifiers.h"

namespace fdkeys {

std::string quote_identifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace fdkeys
