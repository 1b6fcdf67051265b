// preservation.cpp - Whether the parts of a decomposition preserve a
// dependency: what the projections reach from its left side, grown part by
// part, without ever computing the projections themselves.

#include "engine/decomposition/preservation.h"

#include <cstddef>
#include <vector>

#include "engine/decomposition.h"

namespace fdkeys {

namespace preservation {

namespace {

// Per attribute, the parts that hold it: a part can add to what the parts
// reach only once something of it is reached.
std::vector<std::vector<std::size_t>> parts_holding(
    std::size_t universe_size, const std::vector<attribute_set>& parts) {
  std::vector<std::vector<std::size_t>> holding(universe_size);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (attribute_id a = parts[i].first(); a != attribute_set::npos;
         a = parts[i].next(a)) {
      holding[a].push_back(i);
    }
  }
  return holding;
}

// `implied`: d is known to follow from F (a cover dependency). What the
// projections reach from d.lhs grows until no part adds to it; a part is
// looked at again only when something of it was newly reached. `holding`
// is parts_holding(parts); `from_nothing` is the closure of the empty set,
// which every part gives of itself.
bool preserved_by(closure_engine& engine,
                  const std::vector<attribute_set>& parts,
                  const std::vector<std::vector<std::size_t>>& holding,
                  const attribute_set& from_nothing, const dependency& d,
                  bool implied) {
  const attribute_set both = d.lhs | d.rhs;
  const std::vector<std::size_t>* fewest = nullptr;
  for (attribute_id a = both.first(); a != attribute_set::npos;
       a = both.next(a)) {
    if (fewest == nullptr || holding[a].size() < fewest->size()) {
      fewest = &holding[a];
    }
  }
  if (fewest != nullptr) {  // the usual case, at once
    for (std::size_t i : *fewest) {
      if (both.is_subset_of(parts[i])) return implied || engine.implies(d);
    }
  }
  attribute_set reached = d.lhs;
  std::vector<char> queued(parts.size(), 0);
  std::vector<std::size_t> queue;
  auto reach = [&](const attribute_set& gained) {
    for (attribute_id a = gained.first(); a != attribute_set::npos;
         a = gained.next(a)) {
      for (std::size_t i : holding[a]) {
        if (queued[i] != 0) continue;
        queued[i] = 1;
        queue.push_back(i);
      }
    }
  };
  if (!from_nothing.empty()) {
    for (const attribute_set& part : parts) reached |= from_nothing & part;
  }
  reach(reached);
  while (!queue.empty() && !d.rhs.is_subset_of(reached)) {
    const std::size_t i = queue.back();
    queue.pop_back();
    queued[i] = 0;
    const attribute_set& part = parts[i];
    const attribute_set inside = reached & part;
    const attribute_set gained = (engine.closure(inside) & part) - reached;
    if (gained.empty()) continue;
    reached |= gained;
    reach(gained);
  }
  return d.rhs.is_subset_of(reached);
}

}  // namespace

dependency_list lost_under(closure_engine& engine,
                           const std::vector<attribute_set>& parts,
                           const dependency_list& dependencies, bool implied) {
  const std::vector<std::vector<std::size_t>> holding =
      parts_holding(engine.universe_size(), parts);
  const attribute_set from_nothing =
      engine.closure(attribute_set(engine.universe_size()));
  dependency_list lost;
  for (const dependency& d : dependencies) {
    if (!preserved_by(engine, parts, holding, from_nothing, d, implied)) {
      lost.push_back(d);
    }
  }
  return lost;
}

}  // namespace preservation

bool is_preserved(const schema& s, const std::vector<attribute_set>& parts,
                  const dependency& d) {
  closure_engine engine(s);
  return preservation::preserved_by(
      engine, parts, preservation::parts_holding(s.attribute_count(), parts),
      engine.closure(s.empty_set()), d, false);
}

dependency_list lost_dependencies(const schema& s,
                                  const std::vector<attribute_set>& parts,
                                  const dependency_list& dependencies) {
  closure_engine engine(s);
  return preservation::lost_under(engine, parts, dependencies, false);
}

}  // namespace fdkeys
