// schema.cpp - Interning of names and the dependency order.

#include "schema.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace fdkeys {

int compare_in_set_order(const dependency& x, const dependency& y) {
  const int left = compare_in_set_order(x.lhs, y.lhs);
  if (left != 0) return left;
  return compare_in_set_order(x.rhs, y.rhs);
}

// std::string compares through char_traits<char>, which orders bytes as
// unsigned char: the library's name order.
schema::schema(std::vector<std::string> attribute_names)
    : names_(std::move(attribute_names)) {
  std::sort(names_.begin(), names_.end());
  names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
}

std::optional<attribute_id> schema::find(std::string_view name) const {
  auto it = std::lower_bound(
      names_.begin(), names_.end(), name,
      [](const std::string& x, std::string_view y) { return x < y; });
  if (it == names_.end() || *it != name) return std::nullopt;
  return static_cast<attribute_id>(it - names_.begin());
}

attribute_set schema::empty_set() const { return attribute_set(names_.size()); }

attribute_set schema::all() const { return attribute_set::all(names_.size()); }

std::optional<attribute_set> schema::make_set(
    const std::vector<std::string>& names) const {
  attribute_set s = empty_set();
  for (const std::string& n : names) {
    std::optional<attribute_id> a = find(n);
    if (!a) return std::nullopt;
    s.insert(*a);
  }
  return s;
}

void schema::add_dependency(attribute_set lhs, attribute_set rhs) {
  assert(lhs.universe_size() == names_.size());
  assert(rhs.universe_size() == names_.size());
  lhs.compact();  // kept for the schema's life: the smaller form
  rhs.compact();
  dependencies_.push_back({std::move(lhs), std::move(rhs)});
}

}  // namespace fdkeys
