// schema.h - A relation's attributes, interned once as dense ids, and its
// dependencies as pairs of attribute sets.
//
// Names appear only here and at the edges (the adapter, the writers); the
// algorithms work on ids. Ids follow the library's name order (bytes compared
// as unsigned), so id order is the order in which the notation writes a set.

#ifndef FDKEYS_ENGINE_SCHEMA_H_
#define FDKEYS_ENGINE_SCHEMA_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attribute_set.h"

namespace fdkeys {

/// lhs -> rhs. Regular value; ordered by left side, then right side, each in
/// the set order (the library's dependency order).
struct dependency {
  attribute_set lhs;
  attribute_set rhs;

  friend bool operator==(const dependency& x, const dependency& y) {
    return x.lhs == y.lhs && x.rhs == y.rhs;
  }
  friend bool operator!=(const dependency& x, const dependency& y) {
    return !(x == y);
  }
};

int compare_in_set_order(const dependency& x, const dependency& y);

struct dependency_order {
  bool operator()(const dependency& x, const dependency& y) const {
    return compare_in_set_order(x, y) < 0;
  }
};

using dependency_list = std::vector<dependency>;

/// The relation U with its dependency list F.
///
/// Invariant: names are unique and sorted in byte order; id i is names()[i];
/// every set of every dependency has universe_size attribute_count().
class schema {
 public:
  schema() = default;
  /// Attributes in any order, duplicates ignored.
  explicit schema(std::vector<std::string> attribute_names);

  [[nodiscard]] std::size_t attribute_count() const { return names_.size(); }
  [[nodiscard]] const std::string& name(attribute_id a) const {
    return names_[a];
  }
  [[nodiscard]] const std::vector<std::string>& names() const { return names_; }
  [[nodiscard]] std::optional<attribute_id> find(std::string_view name) const;

  [[nodiscard]] attribute_set empty_set() const;  // sized for this schema
  [[nodiscard]] attribute_set all() const;        // U
  /// The set of the given names; nullopt when one is not an attribute.
  [[nodiscard]] std::optional<attribute_set> make_set(
      const std::vector<std::string>& names) const;

  /// Kept in the order given (the adapter gives the library's order).
  void add_dependency(attribute_set lhs, attribute_set rhs);
  void reserve_dependencies(std::size_t count) { dependencies_.reserve(count); }
  [[nodiscard]] const dependency_list& dependencies() const {
    return dependencies_;
  }

 private:
  std::vector<std::string> names_;
  dependency_list dependencies_;
};

}  // namespace fdkeys

#endif  // FDKEYS_ENGINE_SCHEMA_H_
