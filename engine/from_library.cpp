// from_library.cpp - Names from the library's sets, interned once.

#include "from_library.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace fdkeys {
namespace {

// Each name once: a set of 100,000 dependencies names its attributes
// 200,000 times and more. The views point into fs, which outlives them.
void add_names(const ::attribute_set& side,
               std::unordered_set<std::string_view>& out) {
  ::attribute_set_iterator next(side);
  while (const ::attribute* a = next()) out.insert(a->get_contents());
}

// Ids by name, hashed: a set of 100,000 dependencies looks names up 200,000
// times and more, where the schema's own lookup is a binary search.
using id_table = std::unordered_map<std::string_view, attribute_id>;

attribute_set to_engine(const schema& s, const id_table& ids,
                        const ::attribute_set& side) {
  attribute_set out = s.empty_set();
  ::attribute_set_iterator next(side);
  while (const ::attribute* a = next()) {
    out.insert(ids.at(a->get_contents()));  // every name is in the table
  }
  return out;
}

}  // namespace

schema schema_from_library(const ::func_dep_set& fs,
                           const std::vector<std::string>& extra_attributes) {
  std::unordered_set<std::string_view> seen;
  ::func_dep_set_iterator next(fs);
  while (const ::func_dep* d = next()) {
    add_names(d->lhs(), seen);
    add_names(d->rhs(), seen);
  }
  std::vector<std::string> names = extra_attributes;
  names.insert(names.end(), seen.begin(), seen.end());
  schema s(std::move(names));
  s.reserve_dependencies(static_cast<std::size_t>(fs.cardinality()));
  id_table ids;
  ids.reserve(s.attribute_count());
  for (std::size_t i = 0; i < s.attribute_count(); ++i) {
    ids.emplace(s.name(static_cast<attribute_id>(i)),
                static_cast<attribute_id>(i));
  }
  next.initialise(fs);
  while (const ::func_dep* d = next()) {
    s.add_dependency(to_engine(s, ids, d->lhs()), to_engine(s, ids, d->rhs()));
  }
  return s;
}

}  // namespace fdkeys
