// from_library.cpp - Names from the library's sets, interned once.

#include "from_library.h"

#include <utility>

namespace fdkeys {
namespace {

void add_names(const ::attribute_set& side, std::vector<std::string>& out) {
  ::attribute_set_iterator next(side);
  while (const ::attribute* a = next()) out.emplace_back(a->get_contents());
}

attribute_set to_engine(const schema& s, const ::attribute_set& side) {
  attribute_set out = s.empty_set();
  ::attribute_set_iterator next(side);
  while (const ::attribute* a = next()) out.insert(*s.find(a->get_contents()));
  return out;
}

}  // namespace

schema schema_from_library(const ::func_dep_set& fs,
                           const std::vector<std::string>& extra_attributes) {
  std::vector<std::string> names = extra_attributes;
  ::func_dep_set_iterator next(fs);
  while (const ::func_dep* d = next()) {
    add_names(d->lhs(), names);
    add_names(d->rhs(), names);
  }
  schema s(std::move(names));
  next.initialise(fs);
  while (const ::func_dep* d = next()) {
    s.add_dependency(to_engine(s, d->lhs()), to_engine(s, d->rhs()));
  }
  return s;
}

}  // namespace fdkeys
