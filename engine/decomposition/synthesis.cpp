// synthesis.cpp - 3NF synthesis: a part per left side of the cover, parts
// inside another dropped, a key part added when no part holds a key.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/decomposition.h"
#include "engine/decomposition/part_search.h"

namespace fdkeys {

std::vector<relation_part> synthesize_3nf(
    const schema& s, const dependency_list& cover,
    const std::vector<attribute_set>& keys,
    std::vector<decomposition_step>* steps) {
  return synthesize_3nf(s, cover, keys, steps, decomposition_limits());
}

std::vector<relation_part> synthesize_3nf(
    const schema& s, const dependency_list& cover,
    const std::vector<attribute_set>& keys,
    std::vector<decomposition_step>* steps,
    const decomposition_limits& limits) {
  decomposition_limits bounded;  // the default budget, as before
  bounded.tick = limits.tick;
  part_search::projected_closures p(s, cover, bounded);
  auto note = [&](decomposition_step step) {
    if (steps != nullptr) steps->push_back(std::move(step));
  };

  std::vector<relation_part> made;
  for (const dependency& d : cover) {
    relation_part part;
    part.attributes = d.lhs | d.rhs;
    part.dependencies.push_back(d);
    note({decomposition_step::kind::part_from_dependency, part.attributes,
          attribute_set(), d, attribute_set(), attribute_set()});
    made.push_back(std::move(part));
  }

  // A part goes when another strictly holds it, or an earlier one equals it;
  // its dependencies move to the first kept part that holds it. Only parts
  // holding a part's rarest attribute can hold the part.
  std::vector<std::vector<std::size_t>> holders(s.attribute_count());
  for (std::size_t j = 0; j < made.size(); ++j) {
    for (attribute_id a : made[j].attributes.members()) {
      holders[a].push_back(j);
    }
  }
  auto possible_holders =
      [&](std::size_t i) -> const std::vector<std::size_t>& {
    static const std::vector<std::size_t> none;
    const std::vector<std::size_t>* rarest = nullptr;
    for (attribute_id a : made[i].attributes.members()) {
      if (rarest == nullptr || holders[a].size() < rarest->size()) {
        rarest = &holders[a];
      }
    }
    return rarest != nullptr ? *rarest : none;  // no cover part is empty
  };
  auto dropped = [&](std::size_t i) {
    for (std::size_t j : possible_holders(i)) {
      if (j == i || !made[i].attributes.is_subset_of(made[j].attributes)) {
        continue;
      }
      if (made[i].attributes != made[j].attributes || j < i) return true;
    }
    return false;
  };
  std::vector<bool> gone(made.size());
  for (std::size_t i = 0; i < made.size(); ++i) gone[i] = dropped(i);
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!gone[i]) continue;
    for (std::size_t j : possible_holders(i)) {
      if (gone[j] || !made[i].attributes.is_subset_of(made[j].attributes)) {
        continue;
      }
      note({decomposition_step::kind::dropped_contained, made[i].attributes,
            made[j].attributes, dependency(), attribute_set(),
            attribute_set()});
      for (dependency& d : made[i].dependencies) {
        made[j].dependencies.push_back(std::move(d));
      }
      break;
    }
  }
  std::vector<relation_part> parts;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!gone[i]) parts.push_back(std::move(made[i]));
  }
  for (relation_part& part : parts) {
    std::sort(part.dependencies.begin(), part.dependencies.end(),
              dependency_order());
  }

  const bool holds_key =
      std::any_of(parts.begin(), parts.end(), [&](const relation_part& part) {
        return p.engine.is_superkey(part.attributes);
      });
  if (!holds_key && !keys.empty()) {
    relation_part part;
    part.attributes = keys.front();
    note({decomposition_step::kind::added_key_part, part.attributes,
          attribute_set(), dependency(), attribute_set(), attribute_set()});
    parts.push_back(std::move(part));
  }

  for (relation_part& part : parts) {
    part.keys_complete =
        part_search::keys_of_part(p, part.attributes, &part.keys);
  }
  return parts;
}

}  // namespace fdkeys
